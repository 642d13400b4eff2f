// What a job makes: the bytes of a file or of a printer stream, held until the front end has
// written or copied them.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "api/commands.h"

namespace dedovezir::host {

class Output {
 public:
  Output() = default;
  // A command's output file, in its locked block.
  explicit Output(CommandOutput file) : file_(std::move(file)) {}
  explicit Output(std::vector<uint8_t> stream) : stream_(std::move(stream)) {}

  std::span<const uint8_t> bytes() const {
    if (file_.block) return {file_.block.data(), file_.length};
    return stream_;
  }

 private:
  CommandOutput file_;
  std::vector<uint8_t> stream_;
};

}  // namespace dedovezir::host
