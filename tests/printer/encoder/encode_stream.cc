// The printer stream of a PBM picture (P4, a set bit prints) for options that logoimg does
// not take yet, for the comparisons of scripts/printer-test, which builds it against the
// printer library (it is no part of the unit tests):
//   encode_stream FORMAT [OPTION=VALUE ...] < picture.pbm > stream
//   encode_stream stored-graphic-label graphic-name=NAME [fragment=on] > stream
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "printer/printer_encoder.h"

namespace printer = dedovezir::printer;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string format = argv[1];
  const bool storedLabel = format == "stored-graphic-label";
  printer::EncodeOptions options;
  options.format = printer::FindFormat(storedLabel ? "zpl" : format);
  if (options.format == nullptr) return 2;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    const printer::OptionRow* row = printer::FindOption(arg.substr(0, equals));
    if (equals == std::string::npos || row == nullptr) return 2;
    if (const std::string problem = printer::SetOption(options, *row, arg.substr(equals + 1));
        !problem.empty()) {
      std::cerr << problem << "\n";
      return 2;
    }
  }
  printer::Encoded encoded;
  if (storedLabel) {
    encoded = printer::StoredGraphicLabel(options);
  } else {
    std::string magic;
    printer::DotPlanes planes;
    std::cin >> magic >> planes.width >> planes.height;
    std::cin.get();  // the one white-space byte before the rows
    if (magic != "P4") return 2;
    planes.first.assign(std::istreambuf_iterator<char>(std::cin), {});
    encoded = printer::Encode(planes.View(), options);
  }
  if (!encoded) {
    std::cerr << encoded.message << "\n";
    return 1;
  }
  std::fwrite(encoded.bytes.data(), 1, encoded.bytes.size(), stdout);
  return 0;
}
