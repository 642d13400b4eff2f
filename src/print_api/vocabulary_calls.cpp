// The words and tables of the host layer: the statuses, the whole vocabulary as JSON, and
// the version.
#include "calls.h"
#include "host/description.h"
#include "host/status_words.h"

using namespace dedovezir;

extern "C" int32_t DEDOVEZIR_CALL dedovezir_describe(DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    const std::string text = host::DescribeVocabulary();
    return print_api::Deliver(
        host::Output(std::vector<uint8_t>(text.begin(), text.end())), output);
  });
}

extern "C" const char* DEDOVEZIR_CALL dedovezir_status_name(int32_t status) {
  return host::WordsOf(status).name;
}

extern "C" const char* DEDOVEZIR_CALL dedovezir_status_words(int32_t status) {
  return host::WordsOf(status).words;
}

extern "C" const char* DEDOVEZIR_CALL dedovezir_version(void) { return DEDOVEZIR_VERSION; }
