/*
 * Decodes the four bytes a printer answers to DLE EOT 1 to 4 into a PrinterState, and puts that
 * state into words. ReadPrinterState reads the bits once; CanPrint, StateWords and WhyNotReady
 * work from the decoded fields, and StateWords also shows the raw answers. The decoding does not
 * test the fixed bits itself, so IsStatusByte is the test to apply to each answer beforehand.
 */
#include "host/printer_status.h"

#include <cstdio>

namespace dedovezir::host {

namespace {

bool Bit(uint8_t byte, int bit) { return (byte >> bit & 1) != 0; }

// Two hexadecimal digits, the "0x" and the closing zero fill the five characters exactly.
std::string Hex(uint8_t byte) {
  char text[5];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* none) {
  if (parts.empty()) return none;
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

}  // namespace

std::array<uint8_t, 3> StatusRequest(uint8_t n) { return {0x10, 0x04, n}; }

// The mask 0x93 keeps bits 0, 1, 4 and 7 and ignores the four that carry the state: 0x16 gives
// 0x12 and passes, 0xFF gives 0x93 and fails.
bool IsStatusByte(uint8_t answer) { return (answer & 0x93) == 0x12; }

bool PrinterState::CanPrint() const {
  return online && !coverOpen && !paperOut && errors.empty();
}

PrinterState ReadPrinterState(const std::array<uint8_t, 4>& answers) {
  PrinterState state;
  state.answers = answers;
  const uint8_t printer = answers[0], offline = answers[1], error = answers[2],
                paper = answers[3];
  // This bit is set when the printer is offline, hence the negation: 0x12 reads as online, 0x1A as
  // offline.
  state.online = !Bit(printer, 3);
  state.coverOpen = Bit(offline, 2);
  // The paper sensor's two bits of each pair belong to two sensors on some printers; either
  // one is enough.
  state.paperNearEnd = Bit(paper, 2) || Bit(paper, 3);
  state.paperOut = Bit(paper, 5) || Bit(paper, 6) || Bit(offline, 5);
  if (Bit(error, 2)) state.errors.emplace_back("mechanical error");
  if (Bit(error, 3)) state.errors.emplace_back("autocutter error");
  if (Bit(error, 5)) state.errors.emplace_back("unrecoverable error");
  if (Bit(error, 6)) state.errors.emplace_back("recoverable error (such as a hot head)");
  // The general error bit counts only when the error byte named no cause, so one fault is not
  // listed twice, yet CanPrint still sees an error.
  if (Bit(offline, 6) && state.errors.empty()) state.errors.emplace_back("error");
  return state;
}

std::string StateWords(const PrinterState& state) {
  std::string text = "printer: ";
  text += state.online ? "online" : "offline";
  text += "\ncover: ";
  text += state.coverOpen ? "open" : "closed";
  text += "\npaper: ";
  text += state.paperOut ? "out" : state.paperNearEnd ? "near end" : "present";
  text += "\nerrors: ";
  text += Joined(state.errors, "none");
  text += "\ncan print: ";
  text += state.CanPrint() ? "yes" : "no";
  text += "\nanswers (DLE EOT 1 to 4):";
  for (const uint8_t answer : state.answers) {
    text += ' ';
    text += Hex(answer);
  }
  text += '\n';
  return text;
}

// Tests the same conditions as CanPrint, so "ready" comes back exactly when that is true; paper
// near its end is left out because it does not stop printing.
std::string WhyNotReady(const PrinterState& state) {
  std::vector<std::string> parts;
  if (!state.online) parts.emplace_back("offline");
  if (state.coverOpen) parts.emplace_back("cover open");
  if (state.paperOut) parts.emplace_back("paper out");
  for (const std::string& error : state.errors) parts.push_back(error);
  return Joined(parts, "ready");
}

}  // namespace dedovezir::host
