#include "api/kept_output.h"

#include <cstring>
#include <utility>

#include "bitmap/loader.h"

namespace dedovezir {
namespace {

// Stand-ins for the paths that the checks look at: a source given as bytes, and the output
// kept in memory. Both are present and not empty.
constexpr PathChar kSourceInMemory[] = u"<memory>";
constexpr PathChar kOutputInMemory[] = u"<memory>";

}  // namespace

Status RunKeepingOutput(Command command, const PathChar* source, const LogoImgParam* param,
                        CommandOutput& output) {
  const Status checked = ValidateArguments(command, source, param, kOutputInMemory);
  if (checked != Status::Success) return checked;
  return MakeCommandOutput(command, LoadRgb24Image(source), *param, output);
}

Status RunOnBytesKeepingOutput(Command command, std::optional<std::span<const uint8_t>> file,
                               const LogoImgParam* param, CommandOutput& output) {
  if (!file) return ValidateArguments(command, nullptr, param, kOutputInMemory);
  // The file's bytes in a block of their own, as the loader reads a file.
  platform::OwnedBlock block = platform::OwnedBlock::Allocate(file->size());
  if (block && block.Lock() != nullptr) {
    if (!file->empty()) std::memcpy(block.data(), file->data(), file->size());
    block.Unlock();
  } else {
    block.Reset();
  }
  return RunOnBlockKeepingOutput(command, std::move(block), param, output);
}

Status RunOnBlockKeepingOutput(Command command, platform::OwnedBlock file,
                               const LogoImgParam* param, CommandOutput& output) {
  const Status checked = ValidateArguments(command, kSourceInMemory, param, kOutputInMemory);
  if (checked != Status::Success) return checked;
  if (!file) return Status::MemoryError;
  return MakeCommandOutput(command, DecodeRgb24Image(std::move(file)), *param, output);
}

}  // namespace dedovezir
