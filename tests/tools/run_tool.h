// Runs one logoimg subcommand in this process, as `logoimg COMMAND ARGS...` would, and keeps
// its exit code and what it wrote to standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"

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

inline Outcome RunTool(Subcommand command, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome run;
  run.exit = command(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  run.out = testing::internal::GetCapturedStdout();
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
