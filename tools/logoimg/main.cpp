// logoimg: the library's commands from the command line.
#include <cstdio>
#include <cstring>

#include "cli.h"

namespace {

const logoimg::Subcommand* Find(const char* name) {
  for (const logoimg::Subcommand& command : logoimg::Subcommands()) {
    if (std::strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

void PrintHelp() {
  std::printf(
      "Usage: logoimg COMMAND [OPTIONS] SRC DST\n"
      "\n"
      "Prepares logo pictures for printing in one or two print colours. SRC is a .bmp file\n"
      "(1, 4, 8, 16, 24 or 32 bits, uncompressed, run-length or with colour masks) or a .png\n"
      "file (transparent pixels become white); DST is a bitmap, created or replaced only when\n"
      "the command succeeds.\n"
      "\n"
      "Commands:\n");
  for (const logoimg::Subcommand& command : logoimg::Subcommands()) {
    std::printf("  %-11s %s\n", command.name, command.summary);
  }
  std::printf(
      "\n"
      "Run 'logoimg COMMAND --help' for the options of a command.\n"
      "Exit status: 0 on success, 2 for a usage error, otherwise the library's status code.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "logoimg: no command given (try 'logoimg --help')\n");
    return logoimg::kUsageError;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("logoimg %s\n", logoimg::kVersion);
    return 0;
  }
  const logoimg::Subcommand* command = Find(argv[1]);
  if (command == nullptr) {
    std::fprintf(stderr, "logoimg: unknown command '%s' (try 'logoimg --help')\n", argv[1]);
    return logoimg::kUsageError;
  }
  return command->run(argc - 2, argv + 2);
}
