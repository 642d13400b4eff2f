/*
 * Carries a command from its loaded image to its written file. The making step finishes the whole
 * output in memory, so a failed load or making step returns before the destination is touched.
 */
#include <utility>

#include "api/commands.h"
#include "bitmap/loader.h"
#include "bitmap/whole_file.h"

namespace dedovezir {

Status MakeCommandOutput(Command command, BlockResult loaded, const LogoImgParam& param,
                         CommandOutput& output) {
  switch (command) {
    case Command::Logo: return MakeLogo(std::move(loaded), param, output);
    case Command::Resize: return MakeResized(std::move(loaded), param, output);
    case Command::Brightness: return MakeBrightened(std::move(loaded), param, output);
    case Command::Extract: return MakeExtraction(std::move(loaded), param, output);
  }
  // Reached only by a value outside the four cases above.
  return Status::ParamError;
}

Status RunCommand(Command command, const PathChar* source, const LogoImgParam& param,
                  const PathChar* destination) {
  CommandOutput output;
  // A load failure needs no check here: it travels inside the BlockResult, and the making step
  // returns it.
  const Status status = MakeCommandOutput(command, LoadRgb24Image(source), param, output);
  if (status != Status::Success) return status;
  return WriteCommandOutput(destination, output);
}

Status WriteCommandOutput(const PathChar* destination, const CommandOutput& output) {
  return WriteWholeFile(destination, output.length, output.block.data());
}

}  // namespace dedovezir
