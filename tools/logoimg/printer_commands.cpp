#include "printer_commands.h"

#include <cstdio>
#include <new>
#include <vector>

#include "bitmap/loader.h"
#include "bitmap/whole_file.h"
#include "png_source.h"
#include "printer/dot_planes.h"
#include "source_check.h"
#include "temp_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace logoimg {

namespace printer = dedovezir::printer;
using dedovezir::Status;

const char* const kPrinterOptionsHelp =
    "  --printer FORMAT  the printer command stream to write:\n"
    "                      escpos-raster    ESC/POS GS v 0, bands of 255 rows (most receipt\n"
    "                                       printers)\n"
    "                      escpos-column    ESC/POS ESC *, 24-dot strips (old printers)\n"
    "                      escpos-graphics  ESC/POS GS ( L, one or two colours, at most\n"
    "                                       2047 dots across\n"
    "                      escpos-nv        ESC/POS GS ( L function 67: stores the logo in\n"
    "                                       the printer's non-volatile memory under --key\n"
    "                                       (at most 2047 x 1662 dots); print it with\n"
    "                                       'logoimg nv-print'\n"
    "                      star-line        Star line mode, 24-dot strips\n"
    "                      zpl              one ZPL label (at most 32000 x 32000 dots)\n"
    "                    Only escpos-graphics and escpos-nv print two colours. DST '-'\n"
    "                    writes to standard output\n"
    "  --key XY          the two-character key of an escpos-nv logo, each character from\n"
    "                    space to '~' (default L1)\n";

namespace {

constexpr const char* kEncodeHelp =
    "Usage: logoimg encode --printer FORMAT [--key XY] [--second-color COLOR] SRC DST\n"
    "\n"
    "Writes the printer's command stream for the bitmap SRC (a .bmp of any depth, such as a\n"
    "logo bitmap written by 'logoimg logo' or the library) to DST, or to standard output\n"
    "when DST is '-'. White (0xFFFFFF) prints nothing; every other pixel prints.\n"
    "\n"
    "A bitmap is two-colour when its colour table or its pixels hold both the second\n"
    "colour and another colour that prints (as the 8-bit logo bitmap of black and red\n"
    "does). The two-colour formats print its pixels of the second colour in the second\n"
    "colour (red on two-colour paper) and every other pixel in the first (black); the\n"
    "one-colour formats refuse it, unless --second-color none prints every pixel in the\n"
    "one colour. A bitmap whose only print colour is the second colour is one colour.\n"
    "\n"
    "Options:\n"
    "%s"
    "  --second-color C  the colour printed in the second colour: black, red, green, blue,\n"
    "                    hexadecimal 0x00BBGGRR, or none (default red)\n"
    "  --max-pixels N    refuse a source of more than N pixels (default 100000000)\n"
    "  --help            show this text\n";

constexpr const char* kNvPrintHelp =
    "Usage: logoimg nv-print [--key XY] DST\n"
    "\n"
    "Writes the ESC/POS command that prints the logo stored in the printer's non-volatile\n"
    "memory under the key XY (GS ( L function 69) to DST, or to standard output when DST\n"
    "is '-'. Store the logo once with 'logoimg logo --printer escpos-nv' (or 'logoimg\n"
    "encode --printer escpos-nv'), then send this command with every receipt.\n"
    "\n"
    "Options:\n"
    "  --key XY  the logo's two-character key, each from space to '~' (default L1)\n"
    "  --help    show this text\n";

constexpr uint32_t kDefaultSecondColor = 0x0000FF;  // red
constexpr const char* kKeyError = "--key must be two characters from space to '~', such as L1";

int ReportMemory(const std::string& message) {
  std::fprintf(stderr, "logoimg: %s (LOGOIMG_ERR_MEMORY, %d)\n", message.c_str(),
               LOGOIMG_ERR_MEMORY);
  return LOGOIMG_ERR_MEMORY;
}

// --printer and --key; on a usage error prints it and returns nothing.
std::optional<printer::EncodeOptions> ParsePrinterOptions(const char* command,
                                                          const Options& options) {
  printer::EncodeOptions chosen;
  const auto format = options.values.find("printer");
  if (format == options.values.end()) {
    UsageError(command, "--printer FORMAT is needed");
    return std::nullopt;
  }
  const printer::Format parsed = printer::FindFormat(format->second);
  if (!parsed) {
    UsageError(command, "unknown --printer format '" + format->second +
                            "' (escpos-raster, escpos-column, escpos-graphics, escpos-nv, "
                            "star-line or zpl)");
    return std::nullopt;
  }
  chosen.format = parsed;
  if (const auto key = options.values.find("key"); key != options.values.end()) {
    if (!chosen.format->takesKey) {
      UsageError(command, "--key applies to --printer escpos-nv only");
      return std::nullopt;
    }
    const std::optional<printer::NvKey> nvKey = printer::ParseNvKey(key->second);
    if (!nvKey) {
      UsageError(command, kKeyError);
      return std::nullopt;
    }
    chosen.key = *nvKey;
  }
  return chosen;
}

// Writes the stream to standard output or replaces the file atomically; the exit code.
int WriteStream(const std::vector<uint8_t>& bytes, const std::string& source,
                const std::string& destination) {
  if (destination == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "logoimg: cannot write to standard output (LOGOIMG_ERR_CREATE, %d)\n",
                   LOGOIMG_ERR_CREATE);
      return LOGOIMG_ERR_CREATE;
    }
    return 0;
  }
  // Encode refuses streams of 4 GiB or more.
  const Status status = dedovezir::WriteWholeFile(ToLibraryPath(destination).c_str(),
                                                  static_cast<uint32_t>(bytes.size()),
                                                  bytes.data());
  return ReportStatus(static_cast<int32_t>(status), source, destination);
}

// Encodes the planes and writes them; a refusal is a usage error naming what to change.
int EncodeAndWrite(const char* command, const printer::DotPlanes& planes,
                   const printer::EncodeOptions& options, const std::string& hint,
                   const std::string& source, const std::string& destination) {
  const printer::Encoded encoded = printer::Encode(planes.View(), options);
  if (encoded.refusal == printer::Refusal::kMemory) return ReportMemory(encoded.message);
  if (!encoded) {
    const std::string extra =
        encoded.refusal == printer::Refusal::kTwoColors ? hint : std::string();
    return UsageError(command, encoded.message + extra);
  }
  return WriteStream(encoded.bytes, source, destination);
}

}  // namespace

std::optional<PrinterChoice> ParseLogoPrinter(const Options& options, int colorCount) {
  PrinterChoice choice;
  if (!options.values.count("printer")) {
    if (options.values.count("key")) {
      UsageError("logo", "--key applies to --printer escpos-nv only");
      return std::nullopt;
    }
    return choice;
  }
  const std::optional<printer::EncodeOptions> parsed = ParsePrinterOptions("logo", options);
  if (!parsed) return std::nullopt;
  choice.given = true;
  choice.options = *parsed;
  if (const printer::Encoded fits = printer::CheckFits(choice.options.format, 1, 1, colorCount > 1);
      !fits) {
    UsageError("logo", fits.message + ", or give one --colors");
    return std::nullopt;
  }
  return choice;
}

int CheckLogoFits(const PrinterChoice& choice, int32_t width, int32_t height, int colorCount) {
  if (!choice.given || width <= 0 || height <= 0) return 0;
  const printer::Encoded fits =
      printer::CheckFits(choice.options.format, static_cast<uint32_t>(width),
                         static_cast<uint32_t>(height), colorCount > 1);
  if (fits) return 0;
  return UsageError("logo", fits.message +
                                (fits.refusal == printer::Refusal::kTooTall ? " with --height"
                                                                            : " with --width"));
}

int RunLogoForPrinter(const PrinterChoice& choice, const std::string& source,
                      const LogoImgParam& param, const std::string& destination) {
  TempFile temp;
  std::string error;
  std::FILE* created = CreateTempFile(".bmp", temp, error);
  if (created == nullptr) {
    std::fprintf(stderr, "logoimg: %s (LOGOIMG_ERR_CREATE, %d)\n", error.c_str(),
                 LOGOIMG_ERR_CREATE);
    return LOGOIMG_ERR_CREATE;
  }
  std::fclose(created);
  if (const int status = RunExport(QORLogoImgProc, source, param, temp.path()); status != 0) {
    return status;
  }
  try {
    dedovezir::platform::OwnedBlock logo;
    const Status read =
        dedovezir::ReadWholeFile(ToLibraryPath(temp.path()).c_str()).TakeLocked(logo);
    temp.Remove();
    if (read == Status::MemoryError) {
      return ReportMemory("not enough memory for the printer stream");
    }
    if (read != Status::Success) {
      std::fprintf(stderr, "logoimg: cannot read back the logo bitmap (LOGOIMG_ERR_CREATE, %d)\n",
                   LOGOIMG_ERR_CREATE);
      return LOGOIMG_ERR_CREATE;
    }
    const printer::Planes planes = printer::PlanesFromLogoBitmap({logo.data(), logo.size()});
    logo.Reset();
    if (!planes) return ReportMemory(planes.error);
    return EncodeAndWrite("logo", planes.planes, choice.options, "", source, destination);
  } catch (const std::bad_alloc&) {
    return ReportMemory("not enough memory for the printer stream");
  }
}

int RunEncode(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"printer", "key", "second-color", kMaxPixelsOption}, options,
                    error)) {
    return UsageError("encode", error);
  }
  if (options.help) {
    std::printf(kEncodeHelp, kPrinterOptionsHelp);
    return 0;
  }
  if (options.positional.size() != 2) return UsageError("encode", "expected SRC and DST");
  const std::string& source = options.positional[0];
  const std::string& destination = options.positional[1];
  if (IsPngPath(source)) {
    return UsageError("encode", "SRC must be a .bmp bitmap (for a PNG use 'logoimg logo --printer')");
  }
  const std::optional<printer::EncodeOptions> chosen = ParsePrinterOptions("encode", options);
  if (!chosen) return kUsageError;
  std::optional<uint32_t> secondColor = kDefaultSecondColor;
  if (const auto it = options.values.find("second-color"); it != options.values.end()) {
    secondColor = it->second == "none" ? std::nullopt : ParseColor(it->second);
    if (!secondColor && it->second != "none") {
      return UsageError("encode", "unknown --second-color '" + it->second + "'");
    }
  }

  SourceSize size;
  if (const int status = CheckSource("encode", options, source, destination, size); status != 0) {
    return status;
  }

  const std::basic_string<LogoImgPathChar> path = ToLibraryPath(source);
  try {
    // The colour table decides too: a two-colour logo stays two-colour where no pixel has
    // one of its colours.
    bool tableHolds = false;
    if (secondColor) {
      dedovezir::BlockResult whole = dedovezir::ReadWholeFile(path.c_str());
      dedovezir::platform::OwnedBlock file;
      if (const Status status = whole.TakeLocked(file); status != Status::Success) {
        return ReportStatus(static_cast<int32_t>(status), source, destination);
      }
      tableHolds = printer::ColorTableIsTwoColor({file.data(), file.size()}, *secondColor);
    }
    dedovezir::platform::OwnedBlock image;
    if (const Status status = dedovezir::LoadRgb24Image(path.c_str()).TakeLocked(image);
        status != Status::Success) {
      return ReportStatus(static_cast<int32_t>(status), source, destination);
    }
    const printer::Planes planes =
        printer::PlanesFromRgb24({image.data(), image.size()}, secondColor, tableHolds);
    image.Reset();
    if (!planes) return ReportMemory(planes.error);
    return EncodeAndWrite("encode", planes.planes, *chosen,
                          ", or --second-color none to print every pixel in one colour", source,
                          destination);
  } catch (const std::bad_alloc&) {
    return ReportMemory("not enough memory for the printer stream");
  }
}

int RunNvPrint(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, {"key"}, options, error)) return UsageError("nv-print", error);
  if (options.help) {
    std::fputs(kNvPrintHelp, stdout);
    return 0;
  }
  if (options.positional.size() != 1) return UsageError("nv-print", "expected DST");
  printer::NvKey key = printer::kDefaultNvKey;
  if (const auto it = options.values.find("key"); it != options.values.end()) {
    const std::optional<printer::NvKey> parsed = printer::ParseNvKey(it->second);
    if (!parsed) return UsageError("nv-print", kKeyError);
    key = *parsed;
  }
  return WriteStream(printer::NvPrintCommand(key).bytes, "", options.positional[0]);
}

}  // namespace logoimg
