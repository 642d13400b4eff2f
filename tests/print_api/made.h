// What a call of the C interface made, held by the test: the status, the bytes or the line,
// released once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dedovezir/print.h>

namespace dedovezir::test {

struct Made {
  int32_t status = -1;
  std::vector<uint8_t> bytes;
  std::string message;
  bool hadData = false;
  bool hadMessage = false;
};

// Runs `call` on a fresh output and takes what it put there.
template <typename Call>
Made Take(Call call) {
  DedovezirOutput output{reinterpret_cast<uint8_t*>(1), 7, reinterpret_cast<char*>(1)};
  Made made;
  made.status = call(&output);
  made.hadData = output.data != nullptr;
  made.hadMessage = output.message != nullptr;
  if (output.data != nullptr) made.bytes.assign(output.data, output.data + output.size);
  if (output.message != nullptr) made.message = output.message;
  dedovezir_release(&output);
  return made;
}

inline DedovezirLogoOptions LogoOptions() {
  DedovezirLogoOptions options;
  dedovezir_init_logo_options(&options, sizeof options);
  return options;
}

inline DedovezirPrinterOptions PrinterOptions(const char* format) {
  DedovezirPrinterOptions options;
  dedovezir_init_printer_options(&options, sizeof options);
  options.format = format;
  return options;
}

}  // namespace dedovezir::test
