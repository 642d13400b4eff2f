// A stream sent where it prints: a printer on the network, a serial line or device, a Windows
// print queue, or a file, by the host's destinations (host/destinations.h).
#include <span>
#include <string>
#include <vector>

#include "calls.h"
#include "host/destinations.h"
#include "host/files.h"
#include "host/paths.h"

namespace dedovezir::print_api {
namespace {

constexpr size_t kOldestLinkOptions = sizeof(DedovezirLinkOptions);
// The host's longest time limit, a day.
constexpr uint32_t kMaxTimeoutMs = 86'400'000;

// Expects a non-null text and a record that dedovezir_send has checked or built from defaults.
// Field ranges are tested before the destination is parsed, so a bad checkStatus or timeoutMs is
// reported even when the destination is wrong too.
int32_t Send(const char* text, const DedovezirLinkOptions& link, std::span<const uint8_t> bytes,
             DedovezirOutput* output) {
  if (link.checkStatus != 0 && link.checkStatus != 1) {
    return Deliver(Refused("checkStatus is " + std::to_string(link.checkStatus) + "; give 0 or 1"),
                   output);
  }
  // This bound also keeps the later cast to int in range: 86400000 is well below the 2147483647
  // that a 32-bit int holds.
  if (link.timeoutMs > kMaxTimeoutMs) {
    return Deliver(Refused("timeoutMs is " + std::to_string(link.timeoutMs) +
                           "; give 1 to 86400000, or 0 for 10000"),
                   output);
  }
  host::LinkTexts texts;
  // A baud of 0 and a null flow mean not given: those texts keep the state LinkTexts starts with.
  if (link.baud != 0) texts.baud = std::to_string(link.baud);
  if (link.flow != nullptr) texts.flow = link.flow;
  texts.checkStatus = link.checkStatus == 1;
  host::Result<host::Destination> destination = host::ParseDestination(text, texts);
  if (!destination) return Deliver(destination.failure(), output);
  // Applied after parsing, so a timeout in the record replaces the one the parsed destination
  // carries; 0 leaves that one in place.
  if (link.timeoutMs != 0) destination->timeoutMs = static_cast<int>(link.timeoutMs);
  switch (destination->kind) {
    case host::Destination::Kind::kStandardOutput:
      return Deliver(Refused("'-' is standard output, which the caller writes itself"), output);
    case host::Destination::Kind::kPath:
      if (auto failed = host::WriteOutput(host::PathFromUtf8(destination->path).c_str(), bytes,
                                          "the destination '" + destination->text + "'")) {
        return Deliver(*failed, output);
      }
      break;
    // Every kind other than standard output and a path goes through SendStream, including a kind
    // added to the enum later.
    default:
      if (auto failed = host::SendStream(*destination, bytes)) return Deliver(*failed, output);
      break;
  }
  // Success carries no bytes back: the output is delivered empty.
  return Deliver(host::Output(std::vector<uint8_t>()), output);
}

}  // namespace
}  // namespace dedovezir::print_api

using namespace dedovezir;

extern "C" int32_t DEDOVEZIR_CALL dedovezir_init_link_options(DedovezirLinkOptions* options,
                                                              uint32_t size) {
  return print_api::InitRecord(options, size, DedovezirLinkOptions{},
                               print_api::kOldestLinkOptions);
}

extern "C" int32_t DEDOVEZIR_CALL dedovezir_send(const char* destination,
                                                 const DedovezirLinkOptions* link,
                                                 const uint8_t* bytes, size_t size,
                                                 DedovezirOutput* output) {
  return print_api::Guarded(output, [&] {
    if (destination == nullptr) {
      return print_api::Deliver(
          host::Failure{Status::DestError, "no destination (a null pointer)"}, output);
    }
    // Refused whatever the size, so a null pointer with a size of 0 is an error and not an empty
    // stream.
    if (bytes == nullptr) {
      return print_api::Deliver(host::Failure{Status::SourceError, "no bytes (a null pointer)"},
                                output);
    }
    // Written as a subtraction because adding size to the address could itself wrap. With 32-bit
    // pointers, bytes at 0xFFFFFF00 leave room for a size of at most 255.
    if (size > SIZE_MAX - reinterpret_cast<uintptr_t>(bytes)) {
      return print_api::Deliver(
          print_api::Refused("the length " + std::to_string(size) + " runs past the end of memory"),
          output);
    }
    // Stands in for a null link: no baud, no flow, no status check and a timeoutMs of 0. A link
    // that is given must pass CheckRecord before Send reads its fields.
    DedovezirLinkOptions defaults{};
    defaults.size = sizeof defaults;
    if (link != nullptr) {
      if (auto refused = print_api::CheckRecord(link, "DedovezirLinkOptions",
                                                print_api::kOldestLinkOptions)) {
        return print_api::Deliver(*refused, output);
      }
    }
    return print_api::Send(destination, link != nullptr ? *link : defaults, {bytes, size},
                           output);
  });
}
