// Runs one logoimg subcommand in this process, as `logoimg COMMAND ARGS...` would, and keeps
// its exit code and what it wrote to standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"

#if defined(_WIN32)
#include <io.h>
#define DEDOVEZIR_TEST_DUP _dup
#define DEDOVEZIR_TEST_DUP2 _dup2
#define DEDOVEZIR_TEST_CLOSE _close
#include <process.h>
#define DEDOVEZIR_TEST_GETPID _getpid
#else
#include <unistd.h>
#define DEDOVEZIR_TEST_DUP dup
#define DEDOVEZIR_TEST_DUP2 dup2
#define DEDOVEZIR_TEST_CLOSE close
#define DEDOVEZIR_TEST_GETPID getpid
#endif

namespace dedovezir::test {

using Subcommand = int (*)(int, char**);

struct Outcome {
  int exit = 0;
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.exit << " \"" << o.err << "\" (" << o.out.size() << " bytes out)";
}

// Standard output into a file of its own, read back byte for byte: the test framework's own
// capture reads its file as text on Windows, which would turn a stream's CR LF into LF.
class StdoutCapture {
 public:
  StdoutCapture() {
    // A name of its own in the system's temporary folder: the C library's unnamed temporary
    // files go to the root of the current drive on Windows, which a test may not write.
    // The process's own id in it: ctest runs many test processes at once.
    static int count = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("dedovezir-stdout-" + std::to_string(DEDOVEZIR_TEST_GETPID()) + "-" +
             std::to_string(++count) + ".bin");
    file_ = std::fopen(path_.string().c_str(), "w+b");
    std::fflush(stdout);
    saved_ = DEDOVEZIR_TEST_DUP(fileno(stdout));
    if (file_ != nullptr) DEDOVEZIR_TEST_DUP2(fileno(file_), fileno(stdout));
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture() { Take(); }

  std::string Take() {
    std::string bytes;
    if (saved_ < 0) return bytes;
    std::fflush(stdout);
    DEDOVEZIR_TEST_DUP2(saved_, fileno(stdout));
    DEDOVEZIR_TEST_CLOSE(saved_);
    saved_ = -1;
    if (file_ == nullptr) return bytes;
    std::rewind(file_);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) bytes.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    return bytes;
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

inline Outcome RunTool(Subcommand command, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStderr();
  Outcome run;
  {
    StdoutCapture out;
    run.exit = command(static_cast<int>(argv.size()), argv.data());
    run.out = out.Take();
  }
  run.err = testing::internal::GetCapturedStderr();
  return run;
}

// `args` with more arguments after them.
inline std::vector<std::string> With(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace dedovezir::test
