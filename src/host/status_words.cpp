/*
 * Looks up status codes in two tables and builds failures and message lines from the rows. WordsOf
 * searches the library's statuses first and the link statuses second; FailureOf takes the phrase
 * from its row, FailureLine the name and the number. The rows point to string literals, so copies
 * of them stay valid for the whole run.
 */
#include "host/status_words.h"

namespace dedovezir::host {
namespace {

constexpr StatusWords kStatusWords[] = {
    {0, "LOGOIMG_SUCCESS", "done"},
    {17, "LOGOIMG_ERR_SOURCE", "the source cannot be read"},
    {18, "LOGOIMG_ERR_PARAM", "the parameters were refused"},
    {19, "LOGOIMG_ERR_DEST", "no destination given"},
    {32, "LOGOIMG_ERR_MEMORY", "not enough memory for the image (or its size exceeds 4 GiB)"},
    {51, "LOGOIMG_ERR_CREATE", "the destination cannot be written"},
    {52, "LOGOIMG_ERR_FORMAT", "the source is not a supported or intact picture"},
};

// The codes repeat the constants of link_status by value, so a change to one side needs the same
// change on the other. They must also differ from the library's codes, or the lookup would stop at
// the earlier table.
constexpr StatusWords kLinkStatusWords[] = {
    {60, "LINK_NO_HOST", "the printer's host name does not resolve"},
    {61, "LINK_REFUSED", "the printer refused the connection"},
    {62, "LINK_UNREACHABLE", "the printer's network or host cannot be reached"},
    {63, "LINK_TIMED_OUT", "the printer did not connect, take the stream or answer in time"},
    {64, "LINK_CLOSED", "the printer closed the link before it took the whole stream"},
    {65, "LINK_NO_LINE", "the serial line, device or print queue cannot be opened"},
    {66, "LINK_SETTING", "the line does not take its settings"},
    {67, "LINK_FAILED", "the link to the printer failed"},
    {68, "PRINTER_NOT_READY", "the printer cannot print now"},
    {69, "PRINTER_BAD_ANSWER", "the printer's answer is not a status"},
};

}  // namespace

std::span<const StatusWords> AllStatusWords() { return kStatusWords; }

std::span<const StatusWords> LinkStatusWords() { return kLinkStatusWords; }

StatusWords WordsOf(int32_t code) {
  for (const StatusWords& row : kStatusWords) {
    if (row.code == code) return row;
  }
  for (const StatusWords& row : kLinkStatusWords) {
    if (row.code == code) return row;
  }
  // The number is kept, so the line for code 99 still ends in "(unknown status, 99)".
  return {code, "unknown status", "the library failed"};
}

Failure FailureOf(Status status) {
  return {status, WordsOf(static_cast<int32_t>(status)).words};
}

std::string FailureLine(const Failure& failure) {
  const StatusWords words = WordsOf(static_cast<int32_t>(failure.status));
  return failure.message + " (" + words.name + ", " + std::to_string(words.code) + ")";
}

}  // namespace dedovezir::host
