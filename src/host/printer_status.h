// An ESC/POS printer's state from its answers to the real-time status requests DLE EOT 1 to 4
// (10 04 n): one byte each, bits 1 and 4 set and bits 0 and 7 clear.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dedovezir::host {

// The request for status `n` (1 printer, 2 offline cause, 3 error cause, 4 paper sensor).
std::array<uint8_t, 3> StatusRequest(uint8_t n);

// Whether `answer` has the fixed bits of a status byte.
bool IsStatusByte(uint8_t answer);

struct PrinterState {
  std::array<uint8_t, 4> answers{};  // to DLE EOT 1, 2, 3 and 4
  bool online = true;
  bool coverOpen = false;
  bool paperNearEnd = false;
  bool paperOut = false;
  std::vector<std::string> errors;  // in words: "autocutter error", ...

  // Online, cover closed, paper in and no error: a stream sent now prints.
  bool CanPrint() const;
};

PrinterState ReadPrinterState(const std::array<uint8_t, 4>& answers);

// One line per part: "printer: online", "cover: closed", "paper: near end", "errors: none",
// "can print: yes", and the answers in hexadecimal.
std::string StateWords(const PrinterState& state);

// The state in one phrase, for a refusal: "offline, cover open, paper out".
std::string WhyNotReady(const PrinterState& state);

}  // namespace dedovezir::host
