// A job's bytes or its failure's line, copied into blocks of the C allocator that
// dedovezir_release frees, so that a caller in any language frees them one way.
#include <cstdlib>
#include <cstring>
#include <span>

#include "calls.h"
#include "host/status_words.h"

namespace dedovezir::print_api {

int32_t Deliver(const host::Failure& failure, DedovezirOutput* output) {
  const auto status = static_cast<int32_t>(failure.status);
  try {
    const std::string line = host::FailureLine(failure);
    output->message = static_cast<char*>(std::malloc(line.size() + 1));
    if (output->message != nullptr) std::memcpy(output->message, line.c_str(), line.size() + 1);
  } catch (...) {
    // The status still says what failed; the words are dedovezir_status_words'.
  }
  return status;
}

int32_t Deliver(host::Result<host::Output> result, DedovezirOutput* output) {
  if (!result) return Deliver(result.failure(), output);
  const std::span<const uint8_t> bytes = result->bytes();
  // At least one byte, so that a success always has a block to free.
  output->data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (output->data == nullptr) {
    return Deliver(host::Failure{Status::MemoryError, "not enough memory for the result"},
                   output);
  }
  if (!bytes.empty()) std::memcpy(output->data, bytes.data(), bytes.size());
  output->size = bytes.size();
  return DEDOVEZIR_OK;
}

}  // namespace dedovezir::print_api

extern "C" void DEDOVEZIR_CALL dedovezir_release(DedovezirOutput* output) {
  if (output == nullptr) return;
  std::free(output->data);
  std::free(output->message);
  *output = DedovezirOutput{nullptr, 0, nullptr};
}

namespace dedovezir::print_api {

std::string HexColor(uint32_t color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text("0x");
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(color >> shift) & 0xF];
  return text;
}

host::Failure Refused(std::string message) {
  return host::Failure{Status::ParamError, std::move(message), true};
}

}  // namespace dedovezir::print_api
