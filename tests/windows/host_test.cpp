// A host program that loads the library at run time, as an application does, and drives it.
// Built for 32- and 64-bit Windows against DEDOVEZIR.dll and for Linux against
// libdedovezir.so from this one source, so that the builds can run the same calls and their
// outputs be compared byte for byte.
//
//   host_test generate <dir>               writes the generated 24-bit inputs into <dir>
//   host_test checks <library> <dir>       export table, record layout, argument validation;
//                                          results that depend on the commands go into
//                                          <dir>/checks.txt
//   host_test run <library> <manifest> <dir>
//                                          every command and parameter set on each source
//                                          named in <manifest> (one path a line); outputs and
//                                          a statuses.txt go into <dir>
// Exit status 0 when every check passed (run: when every call was made).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "logo_api.h"
#include "platform/utf16.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using PathString = std::basic_string<LogoImgPathChar>;
using ExportFn = int32_t(LOGOIMG_CALL*)(const LogoImgPathChar*, const LogoImgParam*,
                                        const LogoImgPathChar*);

// The record as a Windows host lays it out: on 32-bit Windows seven 4-byte words without
// gaps; on 64-bit Windows the pointer takes 8 bytes on an 8-byte boundary, as a C compiler
// (and .NET's sequential layout) places it, 40 bytes in all.
#if defined(_WIN64)
constexpr size_t kRecordSize = 40;
constexpr size_t kRecordOffsets[7] = {0, 4, 8, 16, 24, 28, 32};
#elif defined(_WIN32)
constexpr size_t kRecordSize = 28;
constexpr size_t kRecordOffsets[7] = {0, 4, 8, 12, 16, 20, 24};
#endif
#if defined(_WIN32)
static_assert(sizeof(LogoImgParam) == kRecordSize);
static_assert(offsetof(LogoImgParam, width) == kRecordOffsets[0]);
static_assert(offsetof(LogoImgParam, height) == kRecordOffsets[1]);
static_assert(offsetof(LogoImgParam, colorCount) == kRecordOffsets[2]);
static_assert(offsetof(LogoImgParam, colors) == kRecordOffsets[3]);
static_assert(offsetof(LogoImgParam, halftone) == kRecordOffsets[4]);
static_assert(offsetof(LogoImgParam, brightness) == kRecordOffsets[5]);
static_assert(offsetof(LogoImgParam, pixelFormat) == kRecordOffsets[6]);
#endif

// UTF-8 (command line and manifest) to the library's UTF-16 path type.
PathString ToPath(const std::string& utf8) {
  return dedovezir::platform::Utf8ToUtf16<LogoImgPathChar>(utf8);
}

// ---- Loading the library --------------------------------------------------------------

struct Library {
  void* handle = nullptr;
  ExportFn proc = nullptr;
  ExportFn resize = nullptr;
  ExportFn brightness = nullptr;
  ExportFn extract = nullptr;
};

#if defined(_WIN32)
ExportFn ByName(void* handle, const char* name) {
  return reinterpret_cast<ExportFn>(
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
}
ExportFn ByOrdinal(void* handle, unsigned ordinal) {
  return reinterpret_cast<ExportFn>(reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(handle), MAKEINTRESOURCEA(ordinal))));
}
#else
ExportFn ByName(void* handle, const char* name) {
  return reinterpret_cast<ExportFn>(dlsym(handle, name));
}
#endif

bool Load(const std::string& path, Library& library) {
#if defined(_WIN32)
  // A full path, so that the search order cannot pick another copy of the DLL.
  const PathString relative = ToPath(path);
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  library.handle = LoadLibraryW(full);
#else
  library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (library.handle == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    return false;
  }
  library.proc = ByName(library.handle, "QORLogoImgProc");
  library.resize = ByName(library.handle, "QORLogoImgReSize");
  library.brightness = ByName(library.handle, "QORLogoImgBrightness");
  library.extract = ByName(library.handle, "QORLogoImgExtractPix");
  if (!library.proc || !library.resize || !library.brightness || !library.extract) {
    std::fprintf(stderr, "an export is missing by name\n");
    return false;
  }
  return true;
}

// ---- Files ------------------------------------------------------------------------------

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A classic bitmap file: 54 header bytes, `table` bytes, then `rows` of `stride` bytes.
std::vector<uint8_t> MakeFile(int32_t width, int32_t height, uint16_t bits, uint32_t table,
                              uint32_t stride) {
  const uint32_t pixels = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> bytes(54 + table + pixels, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  Put32(bytes, 10, 54 + table);
  Put32(bytes, 14, 40);
  Put32(bytes, 18, static_cast<uint32_t>(width));
  Put32(bytes, 22, static_cast<uint32_t>(height));
  Put16(bytes, 26, 1);
  Put16(bytes, 28, bits);
  Put32(bytes, 34, pixels);
  return bytes;
}

// ---- Generated inputs -------------------------------------------------------------------

struct Generated {
  const char* name;
  int32_t width;
  int32_t height;
  int pattern;
};

// Sizes with every row padding (widths 1 to 4 modulo 4), a tall and a wide shape; patterns
// with flat areas of the key colours, smooth gradients and noise.
constexpr Generated kGenerated[] = {
    {"gen-1x1.bmp", 1, 1, 0},      {"gen-7x5.bmp", 7, 5, 1},     {"gen-33x17.bmp", 33, 17, 2},
    {"gen-64x48.bmp", 64, 48, 3},  {"gen-3x90.bmp", 3, 90, 1},   {"gen-130x6.bmp", 130, 6, 2},
    {"gen-50x50.bmp", 50, 50, 4},
};

void PixelOf(int pattern, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t& seed,
             uint8_t bgr[3]) {
  switch (pattern) {
    case 0:
      bgr[0] = 10, bgr[1] = 200, bgr[2] = 90;
      break;
    case 1:  // horizontal and vertical ramps
      bgr[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
      bgr[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
      bgr[2] = static_cast<uint8_t>((x + y) * 7);
      break;
    case 2:  // bands of pure black, white, red and a grey ramp
      switch ((x / 5 + y / 4) % 4) {
        case 0: bgr[0] = bgr[1] = bgr[2] = 0; break;
        case 1: bgr[0] = bgr[1] = bgr[2] = 255; break;
        case 2: bgr[0] = 0, bgr[1] = 0, bgr[2] = 255; break;
        default: bgr[0] = bgr[1] = bgr[2] = static_cast<uint8_t>(x * 3 + y * 5); break;
      }
      break;
    case 3:  // noise from a fixed linear congruential sequence
      for (int i = 0; i < 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        bgr[i] = static_cast<uint8_t>(seed >> 16);
      }
      break;
    default: {  // a dark disc on a light ground with a soft edge
      const int32_t dx = 2 * x - width;
      const int32_t dy = 2 * y - height;
      const int32_t r2 = dx * dx + dy * dy;
      const int32_t edge = width * width / 2;
      const int32_t v = r2 < edge ? 20 : (r2 < edge + 400 ? 20 + (r2 - edge) * 200 / 400 : 235);
      bgr[0] = static_cast<uint8_t>(v);
      bgr[1] = static_cast<uint8_t>(v);
      bgr[2] = static_cast<uint8_t>(255 - v / 2);
      break;
    }
  }
}

int Generate(const std::string& directory) {
  for (const Generated& g : kGenerated) {
    const uint32_t stride = (3u * static_cast<uint32_t>(g.width) + 3u) & ~3u;
    std::vector<uint8_t> file = MakeFile(g.width, g.height, 24, 0, stride);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < g.height; ++y) {
      for (int32_t x = 0; x < g.width; ++x) {
        uint8_t* p = file.data() + 54 + static_cast<size_t>(y) * stride + 3u * static_cast<size_t>(x);
        PixelOf(g.pattern, x, y, g.width, g.height, seed, p);
      }
    }
    if (!WriteBytes(directory + "/" + g.name, file)) {
      std::fprintf(stderr, "cannot write %s\n", g.name);
      return 1;
    }
  }
  return 0;
}

// ---- Checks -----------------------------------------------------------------------------

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  }
}

void ExpectStatus(int32_t got, int32_t want, const std::string& what) {
  Expect(got == want, what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

void CheckExportTable(const Library& library) {
#if defined(_WIN32)
  const struct {
    unsigned ordinal;
    ExportFn byName;
    const char* name;
  } exports[] = {{2, library.proc, "QORLogoImgProc"},
                 {6, library.resize, "QORLogoImgReSize"},
                 {7, library.brightness, "QORLogoImgBrightness"},
                 {8, library.extract, "QORLogoImgExtractPix"}};
  for (const auto& e : exports) {
    Expect(ByOrdinal(library.handle, e.ordinal) == e.byName,
           std::string("ordinal ") + std::to_string(e.ordinal) + " is " + e.name);
  }
  for (unsigned empty : {1u, 3u, 4u, 5u, 9u}) {
    Expect(ByOrdinal(library.handle, empty) == nullptr,
           "ordinal " + std::to_string(empty) + " resolves to nothing");
  }
  // The names are undecorated: the stdcall forms are not exported.
  for (const char* decorated : {"QORLogoImgProc@12", "_QORLogoImgProc@12", "_QORLogoImgProc"}) {
    Expect(ByName(library.handle, decorated) == nullptr,
           std::string("no export named ") + decorated);
  }
  Expect(sizeof(LogoImgParam) == kRecordSize,
         "sizeof(LogoImgParam) is " + std::to_string(kRecordSize));
  const LogoImgParam probe{};
  const auto at = [&probe](const void* field) {
    return static_cast<size_t>(static_cast<const char*>(field) -
                               reinterpret_cast<const char*>(&probe));
  };
  const size_t offsets[7] = {at(&probe.width),    at(&probe.height),     at(&probe.colorCount),
                             at(&probe.colors),   at(&probe.halftone),   at(&probe.brightness),
                             at(&probe.pixelFormat)};
  Expect(std::memcmp(offsets, kRecordOffsets, sizeof offsets) == 0,
         "LogoImgParam field offsets as the platform's C compiler lays them out");
#else
  (void)library;
#endif
}

// Results that depend on the commands rather than on validation, one "case status" a line
// (binary mode: the same bytes on every platform).
std::FILE* recorded = nullptr;

void Record(const std::string& what, int32_t status) {
  if (recorded != nullptr) std::fprintf(recorded, "%s %d\n", what.c_str(), status);
}

const uint32_t kColors[4] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00};

// A record that every export accepts.
LogoImgParam ValidParam() {
  LogoImgParam p{};
  p.width = 4;
  p.height = 3;
  p.colorCount = 1;
  p.colors = kColors;
  p.halftone = 0;
  p.brightness = 3;
  p.pixelFormat = 2;
  return p;
}

struct FieldCase {
  const char* what;
  void (*spoil)(LogoImgParam&);
  bool proc, resize, brightness, extract;  // which exports read the field
};

const FieldCase kFieldCases[] = {
    {"width 0", [](LogoImgParam& p) { p.width = 0; }, true, true, false, true},
    {"width -1", [](LogoImgParam& p) { p.width = -1; }, true, true, false, true},
    {"height 0", [](LogoImgParam& p) { p.height = 0; }, true, true, false, true},
    {"height INT32_MIN", [](LogoImgParam& p) { p.height = INT32_MIN; }, true, true, false, true},
    {"colorCount 0", [](LogoImgParam& p) { p.colorCount = 0; }, true, false, false, true},
    {"colors null", [](LogoImgParam& p) { p.colors = nullptr; }, true, false, false, true},
    {"halftone 3", [](LogoImgParam& p) { p.halftone = 3; }, true, false, false, false},
    {"halftone -1", [](LogoImgParam& p) { p.halftone = -1; }, true, false, false, false},
    {"brightness 0", [](LogoImgParam& p) { p.brightness = 0; }, true, false, true, false},
    {"brightness 6", [](LogoImgParam& p) { p.brightness = 6; }, true, false, true, false},
    {"pixelFormat 255", [](LogoImgParam& p) { p.pixelFormat = 255; }, false, false, false, true},
    {"pixelFormat 257", [](LogoImgParam& p) { p.pixelFormat = 257; }, false, false, false, true},
    {"pixelFormat 8", [](LogoImgParam& p) { p.pixelFormat = 8; }, false, false, false, true},
};

// Values at the edges of the accepted ranges, which every export passes on to its command.
const FieldCase kAcceptedCases[] = {
    {"brightness 1", [](LogoImgParam& p) { p.brightness = 1; }, true, true, true, true},
    {"brightness 5", [](LogoImgParam& p) { p.brightness = 5; }, true, true, true, true},
    {"halftone 1", [](LogoImgParam& p) { p.halftone = 1; }, true, true, true, true},
    {"halftone 2", [](LogoImgParam& p) { p.halftone = 2; }, true, true, true, true},
    {"pixelFormat 256", [](LogoImgParam& p) { p.pixelFormat = 256; }, true, true, true, true},
};

int Checks(const std::string& libraryPath, const std::string& directory) {
  Library library;
  if (!Load(libraryPath, library)) return 1;
  CheckExportTable(library);
  recorded = std::fopen((directory + "/checks.txt").c_str(), "wb");
  if (recorded == nullptr) {
    std::fprintf(stderr, "cannot write into %s\n", directory.c_str());
    return 1;
  }

  // A source that passes every argument check and that the loader refuses (2 bits per
  // pixel, 52): a call that returns 52 has passed validation and reached the command.
  std::vector<uint8_t> twoBit = MakeFile(1, 1, 2, 16, 4);
  const std::string unsupported = directory + "/two-bit.bmp";
  if (!WriteBytes(unsupported, twoBit)) {
    std::fprintf(stderr, "cannot write %s\n", unsupported.c_str());
    return 1;
  }
  const PathString source = ToPath(unsupported);
  const PathString missing = ToPath(directory + "/no-such-file.bmp");
  const PathString text = ToPath(directory + "/picture.txt");
  const PathString destination = ToPath(directory + "/out.bmp");
  const PathString empty;

  const struct {
    const char* name;
    ExportFn fn;
    bool FieldCase::*reads;
  } exports[] = {{"QORLogoImgProc", library.proc, &FieldCase::proc},
                 {"QORLogoImgReSize", library.resize, &FieldCase::resize},
                 {"QORLogoImgBrightness", library.brightness, &FieldCase::brightness},
                 {"QORLogoImgExtractPix", library.extract, &FieldCase::extract}};

  for (const auto& e : exports) {
    const std::string n = e.name;
    const LogoImgParam valid = ValidParam();
    // The source comes first, then the record, then the destination.
    ExpectStatus(e.fn(nullptr, nullptr, nullptr), 17, n + " null source, null record and destination");
    ExpectStatus(e.fn(empty.c_str(), nullptr, nullptr), 17, n + " empty source");
    ExpectStatus(e.fn(nullptr, &valid, destination.c_str()), 17, n + " null source");
    ExpectStatus(e.fn(source.c_str(), nullptr, nullptr), 18, n + " null record, null destination");
    ExpectStatus(e.fn(source.c_str(), nullptr, destination.c_str()), 18, n + " null record");
    ExpectStatus(e.fn(source.c_str(), &valid, nullptr), 19, n + " null destination");
    ExpectStatus(e.fn(source.c_str(), &valid, empty.c_str()), 19, n + " empty destination");
    // The extension is the loader's business, after validation.
    ExpectStatus(e.fn(text.c_str(), &valid, nullptr), 19, n + " .txt source, null destination");
    // What the command makes of these is compared with the other platform's build.
    Record(n + " .txt source", e.fn(text.c_str(), &valid, destination.c_str()));
    Record(n + " missing source", e.fn(missing.c_str(), &valid, destination.c_str()));
    ExpectStatus(e.fn(source.c_str(), &valid, destination.c_str()), 52, n + " valid arguments");

    for (const FieldCase& c : kFieldCases) {
      LogoImgParam p = ValidParam();
      c.spoil(p);
      const bool reads = c.*(e.reads);
      // A field the export reads is checked before the destination; one it does not read
      // is not checked at all.
      ExpectStatus(e.fn(source.c_str(), &p, nullptr), reads ? 18 : 19, n + " " + c.what + ", null destination");
      ExpectStatus(e.fn(source.c_str(), &p, destination.c_str()), reads ? 18 : 52, n + " " + c.what);
    }
    for (const FieldCase& c : kAcceptedCases) {
      LogoImgParam p = ValidParam();
      c.spoil(p);
      ExpectStatus(e.fn(source.c_str(), &p, destination.c_str()), 52, n + " " + c.what);
    }
  }

  // Fields that an export does not read may hold anything.
  LogoImgParam unread = ValidParam();
  unread.colorCount = 0;
  unread.colors = nullptr;
  unread.halftone = 99;
  unread.brightness = 0;
  unread.pixelFormat = 7;
  ExpectStatus(library.resize(source.c_str(), &unread, destination.c_str()), 52,
               "QORLogoImgReSize ignores colorCount, colors, halftone, brightness, pixelFormat");
  unread = LogoImgParam{};
  unread.brightness = 3;
  ExpectStatus(library.brightness(source.c_str(), &unread, destination.c_str()), 52,
               "QORLogoImgBrightness ignores every field but brightness");
  unread = ValidParam();
  unread.halftone = 7;
  unread.brightness = -4;
  unread.pixelFormat = 256;
  ExpectStatus(library.extract(source.c_str(), &unread, destination.c_str()), 52,
               "QORLogoImgExtractPix ignores halftone and brightness");

  Expect(std::fclose(recorded) == 0, "checks.txt written");
  std::printf("%s\n", failures == 0 ? "checks passed" : "checks FAILED");
  return failures == 0 ? 0 : 1;
}

// ---- Running every command on the manifest ----------------------------------------------

struct ParamSet {
  const char* name;  // output suffix
  int command;       // 0 logo, 1 resize, 2 brightness, 3 extract
  LogoImgParam param;
};

const uint32_t kPrint2[4] = {0x0000FF, 0x000000, 0, 0};
const uint32_t kPrint3[4] = {0xFF0000, 0x00FF00, 0, 0};
const uint32_t kKeysBw[4] = {0x000000, 0xFFFFFF, 0, 0};
const uint32_t kKeysRed[4] = {0x0000FF, 0xFFFFFF, 0, 0};

const ParamSet kParamSets[] = {
    {"resize-1x1", 1, {1, 1, 0, nullptr, 0, 0, 0}},
    {"resize-17x9", 1, {17, 9, 0, nullptr, 0, 0, 0}},
    {"resize-96x64", 1, {96, 64, 0, nullptr, 0, 0, 0}},
    {"resize-5x120", 1, {5, 120, 0, nullptr, 0, 0, 0}},
    {"bright-1", 2, {0, 0, 0, nullptr, 0, 1, 0}},
    {"bright-2", 2, {0, 0, 0, nullptr, 0, 2, 0}},
    {"bright-3", 2, {0, 0, 0, nullptr, 0, 3, 0}},
    {"bright-4", 2, {0, 0, 0, nullptr, 0, 4, 0}},
    {"bright-5", 2, {0, 0, 0, nullptr, 0, 5, 0}},
    {"logo-grey-1c", 0, {32, 24, 1, kColors, 0, 3, 0}},
    {"logo-dither-2c", 0, {40, 30, 2, kPrint2, 1, 2, 0}},
    {"logo-diffuse-2c", 0, {64, 48, 2, kPrint3, 2, 4, 0}},
    {"logo-diffuse-1c", 0, {127, 63, 1, kColors, 2, 5, 0}},
    {"logo-dither-1c", 0, {9, 200, 1, kColors, 1, 1, 0}},
    {"logo-grey-2c", 0, {81 * 4 + 3, 20, 2, kPrint2, 0, 3, 0}},
    {"extract-1bit", 3, {24, 16, 1, kKeysBw, 0, 0, 2}},
    {"extract-1bit-red", 3, {33, 17, 1, kKeysRed, 0, 0, 2}},
    {"extract-8bit-2", 3, {32, 32, 2, kKeysBw, 0, 0, 256}},
    {"extract-8bit-1", 3, {50, 20, 1, kKeysRed, 0, 0, 256}},
    {"extract-8bit-5", 3, {7, 5, 5, kKeysRed, 0, 0, 256}},
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

int Run(const std::string& libraryPath, const std::string& manifest, const std::string& directory) {
  Library library;
  if (!Load(libraryPath, library)) return 1;
  std::FILE* list = std::fopen(manifest.c_str(), "r");
  if (list == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::FILE* statuses = std::fopen((directory + "/statuses.txt").c_str(), "wb");
  if (statuses == nullptr) {
    std::fclose(list);
    std::fprintf(stderr, "cannot write into %s\n", directory.c_str());
    return 1;
  }
  const ExportFn fns[4] = {library.proc, library.resize, library.brightness, library.extract};
  char line[4096];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string source = line;
    while (!source.empty() && (source.back() == '\n' || source.back() == '\r')) source.pop_back();
    if (source.empty()) continue;
    const PathString sourcePath = ToPath(source);
    for (const ParamSet& set : kParamSets) {
      const std::string output = directory + "/" + BaseName(source) + "." + set.name + ".bmp";
      const PathString outputPath = ToPath(output);
      const int32_t status = fns[set.command](sourcePath.c_str(), &set.param, outputPath.c_str());
      std::fprintf(statuses, "%s %s %d\n", BaseName(source).c_str(), set.name, status);
    }
  }
  std::fclose(list);
  return std::fclose(statuses) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) return Generate(argv[2]);
  if (mode == "checks" && argc == 4) return Checks(argv[2], argv[3]);
  if (mode == "run" && argc == 5) return Run(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: host_test generate <dir>\n"
               "       host_test checks <library> <dir>\n"
               "       host_test run <library> <manifest> <dir>\n");
  return 2;
}
