// A scratch folder that is the working directory while a test runs, so that the tool is given
// short names and its messages read as a user sees them; and a snapshot of what the folder
// holds, to prove that a command changed nothing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/files.h"

namespace dedovezir::test {

class ScratchFolder : public testing::Test {
 protected:
  ScratchFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~ScratchFolder() override { std::filesystem::current_path(previous_); }

  // Every name in the folder with its content (a directory, a FIFO or a device as a mark of
  // its kind; a symbolic link as its target's name).
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      const std::filesystem::file_status status = entry.symlink_status();
      if (std::filesystem::is_symlink(status)) {
        files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
      } else if (std::filesystem::is_regular_file(status)) {
        const std::optional<Bytes> bytes = ReadFileBytes(entry.path().string());
        files[name] = std::string(bytes->begin(), bytes->end());
      } else {
        files[name] = "(" + std::to_string(static_cast<int>(status.type())) + ")";
      }
    }
    return files;
  }

  TempDir dir_;

 private:
  std::filesystem::path previous_;
};

}  // namespace dedovezir::test
