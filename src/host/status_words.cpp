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

}  // namespace

std::span<const StatusWords> AllStatusWords() { return kStatusWords; }

StatusWords WordsOf(int32_t code) {
  for (const StatusWords& row : kStatusWords) {
    if (row.code == code) return row;
  }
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
