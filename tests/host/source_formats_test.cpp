// Sources are recognised by their content: the same file gives the same picture, or the same
// status and words, whatever it is called.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "host/files.h"
#include "host/jobs.h"
#include "host/source_formats.h"
#include "host/status_words.h"
#include "platform/memory_block.h"
#include "support/bmp_builder.h"
#include "support/files.h"
#include "support/png_builder.h"

namespace dedovezir::test {
namespace {

// Five pixels of three bytes make 15, so each stored row carries a padding byte, and the
// byte-for-byte comparisons below cover the padding too.
Bytes Checkerboard24() {
  return Make24(5, 3, [](int32_t x, int32_t y) {
    return (x + y) % 2 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
}

// The same pixels as Checkerboard24, as a PNG (rows top first).
Bytes CheckerboardPng() {
  Bytes rgba;
  for (int32_t top = 0; top < 3; ++top) {
    // The bitmap's y counts stored rows from the bottom, while PNG rows run from the top, so top
    // row 0 takes the colours of stored row 2.
    const int32_t stored = 2 - top;
    for (int32_t x = 0; x < 5; ++x) {
      const uint8_t v = (x + stored) % 2 == 0 ? 0 : 255;
      // The alpha is fully opaque, so the 24-bit result has to carry exactly these colours.
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  }
  return MakeRgbaPng(5, 3, rgba);
}

// PNG support depends on the build, so the tests ask the format table and leave out their PNG
// parts when it has no such entry.
bool HavePng() {
  for (const host::SourceFormat& format : host::SourceFormats()) {
    if (std::string(format.name) == "PNG") return true;
  }
  return false;
}

// Writes the bytes under the given file name and reads them back through ReadSource. Since the
// message name is fixed, the file name is the only thing that changes between calls with the same
// bytes and limit, so any difference in the result must come from it.
host::Result<host::Source> ReadNamed(const TempDir& dir, const std::string& name,
                                     const Bytes& bytes, int64_t maxPixels = host::kDefaultMaxPixels) {
  const std::string path = dir.File(name);
  WriteFileBytes(path, bytes);
  host::SourceRules rules;
  rules.name = "shop";  // the same name in every message, whatever the file is called
  rules.maxPixels = maxPixels;
  return host::ReadSource(U16(path).c_str(), rules);
}

// The bitmap's bytes are read only between Lock and Unlock. They are copied out in between, so the
// returned value does not depend on the block afterwards.
Bytes BitmapOf(host::Source& source) {
  EXPECT_NE(source.bitmap.Lock(), nullptr);
  Bytes bytes(source.bitmap.data(), source.bitmap.data() + source.bitmap.size());
  source.bitmap.Unlock();
  return bytes;
}

TEST(SourceFormats, AFileIsReadByItsContentWhateverItsName) {
  TempDir dir;
  for (const char* name : {"logo.bmp", "logo.png", "logo.txt", "logo"}) {
    SCOPED_TRACE(name);
    host::Result<host::Source> bmp = ReadNamed(dir, name, Checkerboard24());
    ASSERT_TRUE(bmp) << bmp.failure().message;
    EXPECT_STREQ(bmp->format->name, "BMP");
    EXPECT_EQ(bmp->size.width, 5);
    // The whole file is compared, headers included: a BMP source comes through unchanged, even
    // when it is called logo.png.
    EXPECT_EQ(BitmapOf(*bmp), Checkerboard24());
    if (!HavePng()) continue;
    host::Result<host::Source> png = ReadNamed(dir, name, CheckerboardPng());
    ASSERT_TRUE(png) << png.failure().message;
    EXPECT_STREQ(png->format->name, "PNG");
    // The PNG becomes the classic 24-bit bitmap of the same pixels.
    EXPECT_EQ(BitmapOf(*png), Checkerboard24());
  }
}

// `words` is matched as the start of the message only, so a row can stop before the part that
// lists the formats of the build.
struct BadSource {
  const char* what;
  Bytes bytes;
  Status status;
  const char* words;  // the message after "the source 'shop' "
  bool needsPng = false;
};

TEST(SourceFormats, ABadSourceGivesTheSameStatusAndWordsUnderEveryName) {
  Bytes truncatedPng = CheckerboardPng();
  // 20 bytes hold the signature (8), the length and type of the first chunk (4 + 4) and the width
  // (4). The file is therefore recognised as a PNG but ends before its height.
  truncatedPng.resize(20);
  Bytes truncatedBmp = Checkerboard24();
  // 30 bytes keep the 14-byte file header, so the file is still known as a BMP, but cut the info
  // header that follows it.
  truncatedBmp.resize(30);
  const std::vector<BadSource> cases = {
      {"text file", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, Status::FormatError,
       "is not a BMP"},
      {"empty file", Bytes{}, Status::FormatError, "is not a BMP"},
      {"truncated bitmap header", truncatedBmp, Status::FormatError,
       "is not a supported or intact bitmap"},
      {"truncated PNG header", truncatedPng, Status::FormatError,
       "is not an intact PNG file", true},
  };
  TempDir dir;
  for (const BadSource& c : cases) {
    if (c.needsPng && !HavePng()) continue;
    std::string firstMessage;
    for (const char* name : {"shop.bmp", "shop.png", "shop.txt"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      host::Result<host::Source> read = ReadNamed(dir, name, c.bytes);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.failure().status, c.status);
      // rfind with position 0 can match only at the very start, so a result of 0 means that the
      // message begins with these words.
      EXPECT_EQ(read.failure().message.rfind(std::string("the source 'shop' ") + c.words, 0), 0u)
          << read.failure().message;
      // The message under the first name becomes the reference for the others, which also compares
      // the part after `words` that the check above leaves open.
      if (firstMessage.empty()) firstMessage = read.failure().message;
      EXPECT_EQ(read.failure().message, firstMessage);
    }
  }
}

TEST(SourceFormats, AMissingFileSaysWhatASourceMustBe) {
  TempDir dir;
  host::SourceRules rules;
  rules.name = "gone.bmp";
  host::Result<host::Source> read = host::ReadSource(U16(dir.File("gone.bmp")).c_str(), rules);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().status, Status::SourceError);
  // The line is the failure's message followed by the status name and its number, and the accepted
  // formats come from the build's own list, so the expectation holds with or without PNG.
  EXPECT_EQ(host::FailureLine(read.failure()),
            "cannot read the source 'gone.bmp' (it must be a readable " +
                host::SourceFormatNames() + " file) (LOGOIMG_ERR_SOURCE, 17)");
}

TEST(SourceFormats, ThePixelGuardRefusesBeforeAnythingIsDecoded) {
  TempDir dir;
  // Counted before any source is read and again after the loop, when every result has been
  // destroyed. A refusal that left a block behind would show up as a difference.
  const int64_t live = platform::LiveBlockCount();
  std::vector<Bytes> sources = {Checkerboard24()};
  if (HavePng()) sources.push_back(CheckerboardPng());
  for (const Bytes& bytes : sources) {
    host::Result<host::Source> read = ReadNamed(dir, "big", bytes, 14);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().status, Status::FormatError);
    EXPECT_EQ(read.failure().message,
              "the source 'shop' is 5 x 3 pixels, more than the limit of 14");
    // The same 15 pixels pass at a limit of 15, so the refusal above came from the limit and not
    // from the file. This result is a temporary and is released at the end of the statement.
    EXPECT_TRUE(ReadNamed(dir, "big", bytes, 15));
  }
  EXPECT_EQ(platform::LiveBlockCount(), live);
}

}  // namespace
}  // namespace dedovezir::test

#if !defined(_WIN32)
namespace dedovezir::test {
namespace {

// A FIFO is read through one open, to its end: the writer is a child process.
host::Result<host::Source> ReadThroughFifo(const TempDir& dir, const Bytes& bytes,
                                           int64_t maxPixels = host::kDefaultMaxPixels) {
  const std::string fifo = dir.File("pipe");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO blocks until its other end is opened too, so writer and reader have to be
  // separate processes. The child leaves through _exit, which runs no destructors or exit handlers
  // and so keeps it from removing the parent's TempDir or going on with the tests.
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      // A write may take only part of the bytes, and it waits when the pipe is full, so the loop
      // goes on from `done` until everything is through or the write fails.
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  host::SourceRules rules;
  rules.name = "pipe";
  rules.maxPixels = maxPixels;
  // The result is kept before the writer is stopped and the FIFO removed. Once the name is gone,
  // the same test can call this helper again in the same directory.
  host::Result<host::Source> read = host::ReadSource(U16(fifo).c_str(), rules);
  ::kill(writer, SIGKILL);  // a writer refused before its end waits no longer
  ::waitpid(writer, nullptr, 0);
  ::unlink(fifo.c_str());
  return read;
}

TEST(StreamSources, AFifoIsReadToItsEnd) {
  TempDir dir;
  // Larger than the first chunk, so that the stream's block grows.
  const Bytes big = Make24(300, 200, [](int32_t x, int32_t y) {
    // Rows of 900 bytes need no padding, so the pixel data alone come to 180,000 bytes. The cast
    // wraps x beyond 255, which does no harm in a test pattern.
    return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
  });
  host::Result<host::Source> read = ReadThroughFifo(dir, big);
  ASSERT_TRUE(read) << read.failure().message;
  EXPECT_EQ(BitmapOf(*read), big);
  if (HavePng()) {
    host::Result<host::Source> png = ReadThroughFifo(dir, CheckerboardPng());
    ASSERT_TRUE(png) << png.failure().message;
    EXPECT_EQ(BitmapOf(*png), Checkerboard24());
  }
}

TEST(StreamSources, AStreamOfNoKnownFormatIsRefusedAtItsFirstChunk) {
  host::SourceRules rules;
  rules.name = "/dev/zero";
  // This device never ends, so a reader that waited for the end before judging the content would
  // not return.
  host::Result<host::Source> zeros = host::ReadSource(U16("/dev/zero").c_str(), rules);
  ASSERT_FALSE(zeros);
  EXPECT_EQ(zeros.failure().status, Status::FormatError);
  EXPECT_EQ(zeros.failure().message,
            "the source '/dev/zero' is not a " + host::SourceFormatNames() + " file");
}

TEST(StreamSources, AStreamIsReadNoFurtherThanThePixelLimitAllows) {
  TempDir dir;
  // A bitmap header, then more bytes than any picture within a limit of one pixel needs.
  Bytes endless = Checkerboard24();
  // The resize keeps the valid header and adds zeros until the stream is 100,000 bytes past the
  // bound for one pixel.
  endless.resize(host::StreamBound(1) + 100000, 0);
  host::Result<host::Source> read = ReadThroughFifo(dir, endless, 1);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().status, Status::FormatError);
  // The header states 5 x 3 pixels, which is already over the limit of 1, but the expected words
  // speak of the amount of data: for a stream, the byte bound is what refuses this source.
  EXPECT_NE(read.failure().message.find("more than a picture within the pixel limit"),
            std::string::npos)
      << read.failure().message;
}

}  // namespace
}  // namespace dedovezir::test
#endif
