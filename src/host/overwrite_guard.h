// What a destination holds before a front end writes over it, so that a slip of the arguments
// does not cost a user a picture: the picture formats a file shows by its first bytes, whether
// two names are one file, and the rule of which output may replace what. Only a regular file
// is opened to be looked at; a device or a FIFO is never opened here (that could block, or
// take bytes meant for someone else), and a directory is left to the write, which refuses it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/failure.h"
#include "platform/path_char.h"

namespace dedovezir::host {

// The pictures a user keeps, by their signatures: more than the sources the library reads.
enum class PictureKind { kNone, kBmp, kPng, kJpeg, kGif };

// The kind the first bytes of a file show: "BM", the PNG signature, FF D8 FF, "GIF87a" or
// "GIF89a".
PictureKind PictureKindOf(std::span<const uint8_t> start);

// "BMP", "PNG", "JPEG", "GIF"; "" for kNone.
const char* PictureKindName(PictureKind kind);

// One file as the system knows it (device and inode on POSIX, volume and file index on
// Windows); `known` is false when it cannot be had (no such file, or no way to tell).
struct FileIdentity {
  bool known = false;
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
};

// The identity of the file at `path` (symbolic links followed), or of standard input.
FileIdentity IdentityOf(const PathChar* path);
FileIdentity StandardInputIdentity();

// What a path names, looked at without opening anything but a regular file.
struct DestinationLook {
  enum class Node { kMissing, kRegular, kDirectory, kOther } node = Node::kMissing;
  PictureKind picture = PictureKind::kNone;  // kRegular: what its first bytes show
  bool readable = true;                      // kRegular: its first bytes could be read
  FileIdentity identity;
};
DestinationLook LookAtDestination(const PathChar* path);

// What a command writes.
enum class OutputKind { kBitmap, kPrinterStream };

struct OverwriteRules {
  OutputKind output = OutputKind::kBitmap;
  // The command edits a bitmap where it is (brightness, resize): its own source may be the
  // destination when that is a bitmap.
  bool editsInPlace = false;
  // How the front end writes over a destination all the same, e.g. "--force replaces it".
  std::string overrideHint;
};

// A refusal (ParamError, by option) to write over a destination that holds a picture the
// output is not (a bitmap output may replace a BMP, a printer stream no picture), or over the
// command's own source (`source`, when known) unless the command edits in place and the file
// is a BMP; and over a regular file whose first bytes cannot be read. Nothing to refuse for a
// missing destination, a regular file that holds no picture, or a node that is no regular file
// (a device, a FIFO: they hold no picture; a directory: the write refuses it). `name` names
// the destination in the message.
std::optional<Failure> CheckOverwrite(const PathChar* destination, const std::string& name,
                                      const FileIdentity& source, const OverwriteRules& rules);

// True when the process's standard output is a terminal.
bool StandardOutputIsTerminal();

// True when `bytes` are text a terminal shows as it should: printable ASCII, tab, line feed,
// carriage return (a ZPL label is text; a bitmap or an ESC/POS stream is not).
bool IsPlainText(std::span<const uint8_t> bytes);

}  // namespace dedovezir::host
