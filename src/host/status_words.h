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

// The row of `code`; an unknown code gets a row of its own ("unknown status").
StatusWords WordsOf(int32_t code);

// A failure with the status's own words.
Failure FailureOf(Status status);

// "MESSAGE (LOGOIMG_ERR_FORMAT, 52)": the line a front end prints or raises.
std::string FailureLine(const Failure& failure);

}  // namespace dedovezir::host
