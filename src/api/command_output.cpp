#include "api/commands.h"
#include "bitmap/whole_file.h"

namespace dedovezir {

Status WriteCommandOutput(const PathChar* destination, const CommandOutput& output) {
  return WriteWholeFile(destination, output.length, output.block.data());
}

}  // namespace dedovezir
