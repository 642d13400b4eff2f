/*
 * Keeps benchmark inputs in function-local statics, built on first use and reused until exit:
 * pictures in memory by size, files in one temporary directory. File requests go through the
 * shared scratch object, which remembers the names already written.
 */
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

namespace bench {
namespace {

struct Scratch {
  std::filesystem::path dir;
  std::set<std::string> written;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dedovezir-bench-XXXXXX");
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "bench: cannot create a scratch directory\n");
      std::exit(1);
    }
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ignored);
  }
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

}  // namespace

const Picture& PictureFor(const benchmark::State& state) {
  static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Picture>> pictures;
  const std::pair<int32_t, int32_t> size{Width(state), Height(state)};
  // Width comes first in the key, so 384x240 and 240x384 are separate pictures.
  auto found = pictures.find(size);
  if (found == pictures.end()) {
    found = pictures
                .emplace(size, std::make_unique<Picture>(MakePhotoLike(size.first, size.second)))
                .first;
  }
  return *found->second;
}

std::string ScratchPath(const std::string& name) { return (TheScratch().dir / name).string(); }

std::string ScratchFile(const std::string& name, const std::function<Bytes()>& make) {
  Scratch& scratch = TheScratch();
  const std::string path = ScratchPath(name);
  // insert reports true only for a new name, so a repeated name skips make() and returns the
  // existing file, even if make differs.
  if (scratch.written.insert(name).second && !WriteFile(path, make())) {
    std::fprintf(stderr, "bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

std::u16string LibraryPath(const std::string& path) {
  // The scratch paths are ASCII.
  return std::u16string(path.begin(), path.end());
}

}  // namespace bench
