// A printer on the loopback interface for the tests of the links (POSIX): it takes one
// connection on 127.0.0.1 and records what arrives, and may answer the status requests
// DLE EOT 1 to 4 with given bytes, stay silent, close after some bytes, or never accept.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace dedovezir::test {

struct FakePrinterPlan {
  // Answers to DLE EOT 1, 2, 3 and 4; empty: the printer never answers.
  Bytes statusAnswers;
  // Close the connection once this many bytes have arrived (0: read to the end).
  size_t closeAfter = 0;
  // Never accept: the queue of pending connections is kept full, so a connect waits.
  bool neverAccept = false;
};

class FakePrinter {
 public:
  explicit FakePrinter(FakePrinterPlan plan = {});
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;
  ~FakePrinter();

  uint16_t port() const { return port_; }
  // "tcp://127.0.0.1:PORT".
  std::string Url() const;
  // What arrived, once the connection has ended (or after a generous limit).
  Bytes Received();

 private:
  void Serve();

  FakePrinterPlan plan_;
  int listener_ = -1;
  int filler_ = -1;  // the connection that fills the queue when neverAccept
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  Bytes received_;
  std::thread thread_;
};

// A port on 127.0.0.1 at which nothing listens.
uint16_t ClosedPort();

}  // namespace dedovezir::test
