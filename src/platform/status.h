// Why an operation failed, or that it did not: one code per cause, shared by every layer. The
// values are the status codes that the exports return (api/status_code.h checks that the
// public header spells the same numbers).
#pragma once

#include <cstdint>

namespace dedovezir {

enum class Status : int32_t {
  Success = 0,
  SourceError = 17,  // source path missing, not ".bmp", or unreadable
  ParamError = 18,   // a parameter out of range
  DestError = 19,    // destination path missing
  MemoryError = 32,  // a block cannot be allocated or locked
  CreateError = 51,  // the destination cannot be created or written
  FormatError = 52,  // unsupported or damaged source bitmap
};

}  // namespace dedovezir
