// The four commands, run after the export has validated its arguments. Each is its making
// step (from the loaded 24-bit image to the finished output file, in memory) followed by the
// write of that file to the destination.
#pragma once

#include <cstdint>

#include "api/logo_api.h"
#include "api/validation.h"
#include "platform/block_result.h"
#include "platform/memory_block.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

// Runs a command from its source file to its destination: load, make, write.
Status RunCommand(Command command, const PathChar* source, const LogoImgParam& param,
                  const PathChar* destination);

// A command's finished output file: the first `length` bytes of a locked block.
struct CommandOutput {
  platform::OwnedBlock block;
  uint32_t length = 0;
};

// The making steps. `loaded` is what LoadRgb24Image (or DecodeRgb24Image) returned: its
// failure is passed on as it is. On success `output` holds the file the command writes.
Status MakeLogo(BlockResult loaded, const LogoImgParam& param, CommandOutput& output);
Status MakeResized(BlockResult loaded, const LogoImgParam& param, CommandOutput& output);
Status MakeBrightened(BlockResult loaded, const LogoImgParam& param, CommandOutput& output);
Status MakeExtraction(BlockResult loaded, const LogoImgParam& param, CommandOutput& output);
// The making step of `command`.
Status MakeCommandOutput(Command command, BlockResult loaded, const LogoImgParam& param,
                         CommandOutput& output);

// Writes a made output to the destination: Success or CreateError.
Status WriteCommandOutput(const PathChar* destination, const CommandOutput& output);

}  // namespace dedovezir
