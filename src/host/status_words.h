// Every status in words: its C name and what it means, for messages that have nothing more
// specific to say and for the lists that the front ends show.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/failure.h"

namespace dedovezir::host {

struct StatusWords {
  int32_t code;
  const char* name;   // "LOGOIMG_ERR_FORMAT"
  const char* words;  // "the source is not a supported or intact picture"
};

// Every status the library returns, success first.
std::span<const StatusWords> AllStatusWords();

// The statuses of sending a stream to a printer (host/destinations.h), beyond the library's
// own: each way a link fails has its code, which the command line exits with.
namespace link_status {
constexpr Status kNoHost = static_cast<Status>(60);
constexpr Status kRefused = static_cast<Status>(61);
constexpr Status kUnreachable = static_cast<Status>(62);
constexpr Status kTimedOut = static_cast<Status>(63);
constexpr Status kClosed = static_cast<Status>(64);
constexpr Status kNoLine = static_cast<Status>(65);
constexpr Status kSetting = static_cast<Status>(66);
constexpr Status kFailed = static_cast<Status>(67);
constexpr Status kNotReady = static_cast<Status>(68);
constexpr Status kBadAnswer = static_cast<Status>(69);
}  // namespace link_status

// The rows of the link statuses, in the order of their codes.
std::span<const StatusWords> LinkStatusWords();

// The row of `code` (a library or a link status); an unknown code gets a row of its own
// ("unknown status").
StatusWords WordsOf(int32_t code);

// A failure with the status's own words.
Failure FailureOf(Status status);

// "MESSAGE (LOGOIMG_ERR_FORMAT, 52)": the line a front end prints or raises.
std::string FailureLine(const Failure& failure);

}  // namespace dedovezir::host
