#include "cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/utf16.h"
#include "png_source.h"
#include "printer_commands.h"
#include "utf8_arguments.h"

namespace logoimg {

const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> commands = {
      {"logo", "convert a picture into a 1- or 2-colour logo bitmap", RunLogo},
      {"resize", "resize a picture, written as a 24-bit bitmap", RunResize},
      {"brightness", "apply a brightness curve and auto-levels (24-bit output)", RunBrightness},
      {"extract", "keep the pixels of one or two key colours (1- or 8-bit output)", RunExtract},
      {"encode", "write a bitmap as a printer's command stream (ESC/POS, Star, ZPL)", RunEncode},
      {"nv-print", "write the command that prints a logo stored in the printer", RunNvPrint},
  };
  return commands;
}

bool ParseOptions(int argc, char** argv, std::initializer_list<const char*> known,
                  Options& options, std::string& error) {
  for (int i = 0; i < argc; ++i) {
    if (!IsWellFormedUtf8(argv[i])) {
      error = "the argument '" + Escaped(argv[i]) + "' is not valid UTF-8";
      return false;
    }
  }
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--") {
      for (++i; i < argc; ++i) options.positional.emplace_back(argv[i]);
      break;
    }
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2);
      std::optional<std::string> value;
      if (const size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      bool isKnown = false;
      for (const char* k : known) isKnown = isKnown || name == k;
      if (!isKnown) {
        error = "unknown option '--" + name + "'";
        return false;
      }
      if (!value) {
        if (i + 1 >= argc) {
          error = "option '--" + name + "' needs a value";
          return false;
        }
        value = argv[++i];
      }
      options.values[name] = *value;
      continue;
    }
    options.positional.push_back(arg);
  }
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    parts.push_back(text.substr(start, comma - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<uint32_t> ParseColor(const std::string& text) {
  static const std::map<std::string, uint32_t> names = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF},
      {"green", 0x00FF00}, {"blue", 0xFF0000}};
  if (const auto it = names.find(text); it != names.end()) return it->second;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text.size() <= 10) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str() + 2, &end, 16);
    if (errno == 0 && *end == '\0') return static_cast<uint32_t>(value);
  }
  return std::nullopt;
}

int UsageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "logoimg %s: %s (try 'logoimg %s --help')\n", command, message.c_str(),
               command);
  return kUsageError;
}

std::basic_string<LogoImgPathChar> ToLibraryPath(const std::string& utf8) {
  return dedovezir::platform::Utf8ToUtf16<LogoImgPathChar>(utf8);
}

int RunExport(ExportFn fn, const std::string& source, const LogoImgParam& param,
              const std::string& destination) {
  if (IsPngPath(source)) return RunExportOnPng(fn, source, param, destination);
  const int32_t status =
      fn(ToLibraryPath(source).c_str(), &param, ToLibraryPath(destination).c_str());
  return ReportStatus(status, source, destination);
}

int ReportStatus(int32_t status, const std::string& source, const std::string& destination) {
  const char* what = nullptr;
  std::string message;
  switch (status) {
    case LOGOIMG_SUCCESS: return 0;
    case LOGOIMG_ERR_SOURCE:
      what = "LOGOIMG_ERR_SOURCE";
      message = "cannot read the source '" + source + "' (it must be a readable file named *.bmp or *.png)";
      break;
    case LOGOIMG_ERR_PARAM:
      what = "LOGOIMG_ERR_PARAM";
      message = "the library refused the parameters";
      break;
    case LOGOIMG_ERR_DEST:
      what = "LOGOIMG_ERR_DEST";
      message = "no destination given";
      break;
    case LOGOIMG_ERR_MEMORY:
      what = "LOGOIMG_ERR_MEMORY";
      message = "not enough memory for the image (or its size exceeds 4 GiB)";
      break;
    case LOGOIMG_ERR_CREATE:
      what = "LOGOIMG_ERR_CREATE";
      message = "cannot create the destination '" + destination + "'";
      break;
    case LOGOIMG_ERR_FORMAT:
      what = "LOGOIMG_ERR_FORMAT";
      message = "the source '" + source + "' is not a supported or intact bitmap";
      break;
    default:
      what = "unknown status";
      message = "the library failed";
      break;
  }
  std::fprintf(stderr, "logoimg: %s (%s, %d)\n", message.c_str(), what, status);
  return status;
}

}  // namespace logoimg
