// Every logoimg command reads its source by content, whatever the file is called: a bitmap
// under a PNG name and a PNG under a bitmap name give the output of the same file under its
// own name, and a file that is no intact picture is refused with the same status and the
// same words under every name, with nothing written.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "opaque_png.h"
#include "run_tool.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/sample_sources.h"

namespace dedovezir::test {
namespace {

#if defined(DEDOVEZIR_HAVE_SPNG)
constexpr bool kReadsPng = true;
constexpr const char* kFormatNames = "BMP or PNG";
#else
constexpr bool kReadsPng = false;
constexpr const char* kFormatNames = "BMP";
#endif

struct Command {
  const char* name;
  Subcommand run;
  std::vector<std::string> args;  // SRC and DST follow
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"logo", logoimg::RunLogo, {}},
      {"logo to a printer", logoimg::RunLogo, {"--width", "16", "--printer", "zpl"}},
      {"resize", logoimg::RunResize, {"--width", "10", "--height", "10"}},
      {"brightness", logoimg::RunBrightness, {"--level", "2"}},
      {"extract", logoimg::RunExtract, {"--width", "10", "--height", "10", "--keys", "red"}},
      {"encode", logoimg::RunEncode, {"--printer", "escpos-raster", "--second-color", "none"}},
  };
  return commands;
}

// The names a source takes in every case: its content decides, never its name.
const char* const kNames[] = {"picture.bmp", "picture.png", "Picture.PnG", "picture.txt",
                              "picture"};

Bytes ValidBitmap() { return SampleSource24(12, 9, 0); }

Bytes ValidPng() {
  return OpaquePng(12, 9, [](uint32_t x, uint32_t y) {
    return SamplePixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 12, 1);
  });
}

// What a command said and what its destination holds after it.
struct Ran {
  Outcome outcome;
  std::optional<Bytes> written;
};

class SourceByContent : public testing::Test {
 protected:
  Ran RunOn(const Command& c, const std::string& source) {
    const std::string destination = dir_.File("out.bin");
    WriteFileBytes(destination, kEarlier);
    Ran run;
    run.outcome = RunTool(c.run, With(c.args, {source, destination}));
    run.written = ReadFileBytes(destination);
    std::filesystem::remove(destination);
    return run;
  }
  std::string Place(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  const Bytes kEarlier = {'o', 'l', 'd'};
  TempDir dir_;
};

// A bitmap named as a PNG, a PNG named as a bitmap, and either under any other name: the
// bytes that the same file under its own name gives.
TEST_F(SourceByContent, APictureUnderAnyNameGivesTheOutputOfItsOwnName) {
  struct Content {
    const char* what;
    Bytes bytes;
    const char* ownName;
  };
  std::vector<Content> contents = {{"bitmap", ValidBitmap(), "own.bmp"}};
  if (kReadsPng) contents.push_back({"PNG", ValidPng(), "own.png"});
  for (const Content& content : contents) {
    const std::string own = Place(content.ownName, content.bytes);
    for (const Command& c : Commands()) {
      const Ran reference = RunOn(c, own);
      ASSERT_EQ(reference.outcome.exit, 0) << content.what << ", " << c.name << ": "
                                           << reference.outcome.err;
      ASSERT_NE(reference.written, kEarlier);
      for (const char* name : kNames) {
        SCOPED_TRACE(std::string(content.what) + " named " + name + ", " + c.name);
        const std::string source = Place(name, content.bytes);
        Ran run = RunOn(c, source);
        // A warning names the source by the name it was given.
        for (size_t at; (at = run.outcome.err.find(source)) != std::string::npos;) {
          run.outcome.err.replace(at, source.size(), own);
        }
        EXPECT_EQ(run.outcome, reference.outcome);
        EXPECT_EQ(run.written, reference.written);
        std::filesystem::remove(source);
      }
    }
  }
}

// Files that are no intact picture, and sources that cannot be read: the same exit status
// and line under every name and through every command; an earlier destination stays.
TEST_F(SourceByContent, ARefusedSourceGivesTheSameStatusAndWordsUnderEveryName) {
  const Bytes bitmap = ValidBitmap();
  const Bytes png = ValidPng();
  struct Refused {
    const char* what;
    std::optional<Bytes> bytes;  // nothing: no file of that name
    bool directory;
    int exit;
    std::string words;  // after "the source 'NAME'" ...
    const char* status;
  };
  std::vector<Refused> refused = {
      {"text", Bytes(80, 'x'), false, 52, " is not a " + std::string(kFormatNames) + " file",
       "LOGOIMG_ERR_FORMAT"},
      {"empty file", Bytes{}, false, 52, " is not a " + std::string(kFormatNames) + " file",
       "LOGOIMG_ERR_FORMAT"},
      {"bitmap cut in its header", Bytes(bitmap.begin(), bitmap.begin() + 20),
       false, 52, " is not a supported or intact bitmap", "LOGOIMG_ERR_FORMAT"},
      {"missing", std::nullopt, false, 17, "", "LOGOIMG_ERR_SOURCE"},
      {"directory", std::nullopt, true, 17, "", "LOGOIMG_ERR_SOURCE"},
  };
  if (kReadsPng) {
    refused.push_back({"PNG cut in its pixels", Bytes(png.begin(), png.end() - 40), false, 52,
                       " is not an intact PNG file (", "LOGOIMG_ERR_FORMAT"});
  }
  for (const Refused& r : refused) {
    for (const char* name : kNames) {
      const std::string source = dir_.File(name);
      if (r.bytes) WriteFileBytes(source, *r.bytes);
      if (r.directory) std::filesystem::create_directory(source);
      for (const Command& c : Commands()) {
        SCOPED_TRACE(std::string(r.what) + " named " + name + ", " + c.name);
        const Ran run = RunOn(c, source);
        EXPECT_EQ(run.outcome.exit, r.exit);
        EXPECT_EQ(run.outcome.out, "");
        EXPECT_EQ(run.written, kEarlier);
        const std::string& said = run.outcome.err;
        const std::string tail =
            " (" + std::string(r.status) + ", " + std::to_string(r.exit) + ")\n";
        if (r.exit == 17) {
          EXPECT_EQ(said, "logoimg: cannot read the source '" + source + "' (it must be a "
                              "readable " + kFormatNames + " file)" + tail);
        } else if (r.words.back() == '(') {
          // The decoder's own reason fills the parentheses.
          EXPECT_EQ(said.rfind("logoimg: the source '" + source + "'" + r.words, 0), 0u) << said;
          EXPECT_TRUE(said.ends_with(")" + tail)) << said;
        } else {
          EXPECT_EQ(said, "logoimg: the source '" + source + "'" + r.words + tail);
        }
      }
      std::filesystem::remove(source);
    }
  }
}

#if !defined(_WIN32)
// A file that cannot be opened is a source that cannot be read, as a missing one is.
TEST_F(SourceByContent, AnUnreadableFileIsASourceError) {
  // A privileged process reads a file whatever its permission bits say.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string source = Place("locked.bmp", ValidBitmap());
  ::chmod(source.c_str(), 0);
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    const Ran run = RunOn(c, source);
    EXPECT_EQ(run.outcome.exit, 17);
    EXPECT_EQ(run.outcome.err, "logoimg: cannot read the source '" + source +
                                   "' (it must be a readable " + kFormatNames +
                                   " file) (LOGOIMG_ERR_SOURCE, 17)\n");
    EXPECT_EQ(run.written, kEarlier);
  }
}
#endif

}  // namespace
}  // namespace dedovezir::test
