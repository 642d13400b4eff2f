// One fuzz input through one export: the first bytes choose the parameter record, the rest is
// the source file. The call must give a status its export can give for that record, leave no
// block behind, write a whole, well-formed file on success and nothing (not even a temporary
// file) on failure, and read no colour beyond those the record supplies.
//
// The parameter prefix and its layout, the image limit and the output checks are in
// export_input.h.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/logo_api.h"
#include "export_input.h"
#include "platform/fault_injection.h"
#include "platform/memory_block.h"

namespace dedovezir::fuzz {

// One scratch directory per process, made on the first input inside DEDOVEZIR_FUZZ_SCRATCH
// when set, else in memory where the system has such a file system. A plain array, so that it
// is still there when the exit handler removes the directory.
inline char scratchDir[4096];

inline void RemoveScratch() {
  std::remove((std::string(scratchDir) + "/input.bmp").c_str());
  std::remove((std::string(scratchDir) + "/output.bmp").c_str());
  rmdir(scratchDir);
}

inline std::string ScratchDir() {
  if (scratchDir[0] == 0) {
    const char* base = std::getenv("DEDOVEZIR_FUZZ_SCRATCH");
    if (base == nullptr || base[0] == 0) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const int length =
        std::snprintf(scratchDir, sizeof scratchDir, "%s/dedovezir-export-fuzz-XXXXXX", base);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof scratchDir) std::abort();
    if (mkdtemp(scratchDir) == nullptr) std::abort();
    std::atexit(RemoveScratch);
  }
  return scratchDir;
}

inline size_t EntriesIn(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) std::abort();
  size_t entries = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
  }
  closedir(dir);
  return entries;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

inline int Run(Export which, const uint8_t* data, size_t size) {
  const std::string source = ScratchDir() + "/input.bmp";
  const std::string destination = ScratchDir() + "/output.bmp";
  const ExportInput input = DecodeInput(data, size);
  FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (input.fileSize != 0 && std::fwrite(input.file, 1, input.fileSize, file) != input.fileSize) {
    std::abort();
  }
  std::fclose(file);
  std::remove(destination.c_str());

  const std::u16string sourcePath(source.begin(), source.end());
  const std::u16string destinationPath(destination.begin(), destination.end());
  const int64_t liveBefore = platform::LiveBlockCount();
  const int64_t lockedBefore = platform::LockedBlockCount();

  LimitImageBlock(input);
  using Fn = int32_t (*)(const LogoImgPathChar*, const LogoImgParam*, const LogoImgPathChar*);
  const Fn fns[4] = {QORLogoImgProc, QORLogoImgReSize, QORLogoImgBrightness,
                     QORLogoImgExtractPix};
  const int32_t status = fns[static_cast<int>(which)](sourcePath.c_str(), &input.param,
                                                      destinationPath.c_str());
  fault::Reset();

  Require(platform::LiveBlockCount() == liveBefore, "a block leaked");
  Require(platform::LockedBlockCount() == lockedBefore, "a block was left locked");
  const int32_t validation = ValidationStatus(which, input.param);
  if (validation != LOGOIMG_SUCCESS) {
    Require(status == validation, "a record the checks refuse was not refused as such");
  } else {
    // The source is a readable file and the destination's directory is writable: only the
    // memory and format refusals remain.
    Require(status == LOGOIMG_SUCCESS || status == LOGOIMG_ERR_MEMORY ||
                status == LOGOIMG_ERR_FORMAT,
            "a status the command cannot give here");
  }
  if (status == LOGOIMG_SUCCESS) {
    CheckOutput(which, input.param, ReadAll(destination));
    Require(EntriesIn(ScratchDir()) == 2, "a file beside the output");
  } else {
    Require(EntriesIn(ScratchDir()) == 1, "a failed call left a file behind");
  }
  return 0;
}

}  // namespace dedovezir::fuzz
