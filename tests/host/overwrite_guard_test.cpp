// The overwrite guard: pictures known by their signatures, which output may replace what, a
// file written over itself only by a command that edits in place, and a FIFO never opened to
// be looked at.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <string>

#include "host/overwrite_guard.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

using host::OutputKind;
using host::PictureKind;

// The rows pair each accepted signature with near misses. "GIF88a" is one byte away from both
// accepted GIF versions, while FF D8 and the first four bytes of a PNG are prefixes that must not
// count until the signature is complete. The one-byte and empty rows hold PictureKindOf to kNone
// for input shorter than any signature.
TEST(OverwriteGuard, PicturesAreKnownByTheirSignatures) {
  const struct {
    Bytes start;
    PictureKind kind;
  } cases[] = {
      {{'B', 'M', 0, 0}, PictureKind::kBmp},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, PictureKind::kPng},
      {{0xFF, 0xD8, 0xFF, 0xE0}, PictureKind::kJpeg},
      {{'G', 'I', 'F', '8', '7', 'a'}, PictureKind::kGif},
      {{'G', 'I', 'F', '8', '9', 'a', 1}, PictureKind::kGif},
      {{'G', 'I', 'F', '8', '8', 'a'}, PictureKind::kNone},
      {{0xFF, 0xD8}, PictureKind::kNone},
      {{0x89, 'P', 'N', 'G'}, PictureKind::kNone},
      {{'B'}, PictureKind::kNone},
      {{}, PictureKind::kNone},
      {{'^', 'X', 'A'}, PictureKind::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::PictureKindOf(c.start), c.kind) << testing::PrintToString(c.start);
  }
}

TEST(OverwriteGuard, AnOutputReplacesNoPictureOfAnotherKindNorItsOwnSource) {
  TempDir dir;
  const Bytes bmp = {'B', 'M', 1, 2, 3};
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const Bytes text = {'n', 'o', 't', 'e'};
  WriteFileBytes(dir.File("source.bmp"), bmp);
  // The source must be on disk before its identity is taken: the same call on a path with no file
  // gives known == false, which is what the next line relies on for `other`.
  const host::FileIdentity source = host::IdentityOf(U16(dir.File("source.bmp")).c_str());
  const host::FileIdentity other = host::IdentityOf(U16(dir.File("missing")).c_str());
  ASSERT_TRUE(source.known);
  ASSERT_FALSE(other.known);
  const struct {
    const char* label;
    std::optional<Bytes> content;  // nothing: the destination is the source itself
    OutputKind output;
    // The flag alone does not open the source to every output. The last two rows both set it, yet
    // the bitmap edit passes and the printer stream is refused.
    bool editsInPlace;
    const char* refusal;  // nullptr: written
  } cases[] = {
      {"a bitmap over a BMP", bmp, OutputKind::kBitmap, false, nullptr},
      {"a bitmap over a PNG", png, OutputKind::kBitmap, false,
       "holds a PNG picture, which a bitmap would replace"},
      {"a stream over a BMP", bmp, OutputKind::kPrinterStream, false,
       "holds a BMP picture, which a printer stream would replace"},
      {"a stream over text", text, OutputKind::kPrinterStream, false, nullptr},
      {"a bitmap over text", text, OutputKind::kBitmap, false, nullptr},
      {"a bitmap over an empty file", Bytes{}, OutputKind::kBitmap, false, nullptr},
      {"a conversion over its source", std::nullopt, OutputKind::kBitmap, false,
       "is the source itself, which the output would replace"},
      {"an edit over its source", std::nullopt, OutputKind::kBitmap, true, nullptr},
      {"a stream over its source", std::nullopt, OutputKind::kPrinterStream, true,
       "is the source itself, which the output would replace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A row without content keeps this path, so the guard is asked about the very file whose
    // identity it holds. Rows with content write a separate file instead, which leaves source.bmp
    // as the bitmap written at the start.
    std::string destination = dir.File("source.bmp");
    if (c.content) {
      destination = dir.File("destination");
      WriteFileBytes(destination, *c.content);
    }
    // The third member is the hint that closes a refusal. With "out" passed as the name, the
    // second row reads: the destination 'out' holds a PNG picture, which a bitmap would replace;
    // --force replaces it.
    const host::OverwriteRules rules{c.output, c.editsInPlace, "--force replaces it"};
    const std::optional<host::Failure> refused =
        host::CheckOverwrite(U16(destination).c_str(), "out", source, rules);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused) << refused->message;
    } else {
      // This has to be an ASSERT, since the lines below dereference the optional, which has no
      // value when the guard allows the output.
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->message,
                std::string("the destination 'out' ") + c.refusal + "; --force replaces it");
      EXPECT_EQ(refused->status, Status::ParamError);
      EXPECT_TRUE(refused->byOption);
    }
  }
  // A missing destination and a directory are the write's to judge.
  const host::OverwriteRules stream{OutputKind::kPrinterStream, false, ""};
  // `other` has known == false, so these two calls also show that an unknown source identity is
  // not taken as a match for the destination.
  EXPECT_FALSE(host::CheckOverwrite(U16(dir.File("missing")).c_str(), "m", other, stream));
  EXPECT_FALSE(host::CheckOverwrite(U16(dir.path().string()).c_str(), "d", other, stream));
}

#if !defined(_WIN32)
// A FIFO with no writer would block an open for reading; it is looked at without one.
TEST(OverwriteGuard, AFifoIsNeverOpened) {
  // No process ever opens the writing end, so a guard that opened the FIFO for reading would hang
  // the test instead of failing it. The node must come back as kOther, and CheckOverwrite must
  // then raise no objection.
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const host::DestinationLook look = host::LookAtDestination(U16(fifo).c_str());
  EXPECT_EQ(look.node, host::DestinationLook::Node::kOther);
  EXPECT_FALSE(host::CheckOverwrite(U16(fifo).c_str(), "fifo", {},
                                    {OutputKind::kPrinterStream, false, ""}));
}
#endif

TEST(OverwriteGuard, PlainTextIsPrintableAsciiAndLineEnds) {
  // '~' is 0x7E, the last printable ASCII character, so this row covers the upper edge together
  // with CR, LF and tab. Empty input counts as plain text.
  EXPECT_TRUE(host::IsPlainText(Bytes{'^', 'X', 'A', '\r', '\n', '\t', '~'}));
  EXPECT_TRUE(host::IsPlainText(Bytes{}));
  // 'B' and 'M' are printable, so the zero byte alone decides here. The rows below do the same
  // with the control bytes 0x1D and 0x1B, and with two bytes above the ASCII range.
  EXPECT_FALSE(host::IsPlainText(Bytes{'B', 'M', 0}));
  EXPECT_FALSE(host::IsPlainText(Bytes{0x1D, '(', 'L'}));
  EXPECT_FALSE(host::IsPlainText(Bytes{0x1B}));
  EXPECT_FALSE(host::IsPlainText(Bytes{0xC3, 0xA9}));
}

}  // namespace
}  // namespace dedovezir::test
