// What every entry point shares: the options record's size check, the source bytes opened
// as the host opens them, and the hand-over of a job's result (or its failure, as the one
// line the front ends show) into the caller's DedovezirOutput. Nothing escapes an entry
// point: an exception becomes a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include <dedovezir/print.h>
#include "host/failure.h"
#include "host/output.h"
#include "host/source_formats.h"

namespace dedovezir::print_api {

// A record's size field against the sizes this library takes: from `oldest` (the record of
// the first version) to sizeof(T).
template <typename T>
std::optional<host::Failure> CheckRecord(const T* record, const char* name, size_t oldest) {
  if (record == nullptr) {
    return host::Failure{Status::ParamError, std::string("no ") + name + " record (a null pointer)"};
  }
  if (record->size >= oldest && record->size <= sizeof(T)) return std::nullopt;
  std::string message(name);
  message += " record's size is ";
  message += std::to_string(record->size);
  message += " bytes; this library takes ";
  message += oldest == sizeof(T) ? std::to_string(oldest)
                                 : std::to_string(oldest) + " to " + std::to_string(sizeof(T));
  message += record->size > sizeof(T)
                 ? " (a newer header than this library: its fields are unknown here)"
                 : " (set it to sizeof the record, or fill it with its dedovezir_init_ call)";
  return host::Failure{Status::ParamError, std::move(message)};
}

// The record's size (as above), then, once the record is known to be whole, its fields by
// `fields` (which returns the refusal of one, or nothing).
template <typename T, typename Fields>
std::optional<host::Failure> CheckRecord(const T* record, const char* name, size_t oldest,
                                         Fields fields) {
  if (auto refused = CheckRecord(record, name, oldest)) return refused;
  return fields(*record);
}

// The size and defaults of a record the caller fills: `defaults` holds every field.
template <typename T>
int32_t InitRecord(T* record, uint32_t size, const T& defaults, size_t oldest) {
  if (record == nullptr || size < oldest || size > sizeof(T)) return DEDOVEZIR_ERR_PARAM;
  T filled = defaults;
  filled.size = size;
  // Only the bytes the caller's record has.
  std::memcpy(static_cast<void*>(record), &filled, size);
  return DEDOVEZIR_OK;
}

// The caller's bytes as a source: refused when the pointer is null or the length runs past
// the end of the address space; a `maxPixels` of 0 is the host's default limit.
host::Result<host::Source> OpenBytes(const uint8_t* source, size_t size, uint32_t maxPixels);

// "0x0000FF": a colour as messages name it.
std::string HexColor(uint32_t color);

// A refusal of the caller's value in words (ParamError).
host::Failure Refused(std::string message);

// The result of a job into `output` (bytes, or the failure's line), and its status.
int32_t Deliver(host::Result<host::Output> result, DedovezirOutput* output);
int32_t Deliver(const host::Failure& failure, DedovezirOutput* output);

// Runs `call` (which returns a status) with `output` cleared first; a failed allocation or
// any other exception is a memory failure, never a crash across the C boundary.
template <typename Call>
int32_t Guarded(DedovezirOutput* output, Call call) {
  if (output == nullptr) return DEDOVEZIR_ERR_OUTPUT;
  *output = DedovezirOutput{nullptr, 0, nullptr};
  try {
    return call();
  } catch (...) {
    dedovezir_release(output);
    return Deliver(host::Failure{Status::MemoryError, "not enough memory for the job"}, output);
  }
}

}  // namespace dedovezir::print_api
