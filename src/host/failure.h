// What a host job returns: its value, or why there is none. A failure is a status (the same
// codes as the exports) and one line in words that names what went wrong and, where there is
// one, what to change. Front ends show the line and map the status to their own kind of
// error; they add no words of their own.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/status.h"

namespace dedovezir::host {

struct Failure {
  Status status = Status::MemoryError;
  std::string message;
  // The caller's choice of options is what failed (a picture too wide for the printer
  // format, a key for a format that takes none): a command-line front end reports it as a
  // usage error.
  bool byOption = false;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : failure_(std::move(failure)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Meaningful only when there is no value.
  const Failure& failure() const { return failure_; }
  Status status() const { return value_ ? Status::Success : failure_.status; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

}  // namespace dedovezir::host
