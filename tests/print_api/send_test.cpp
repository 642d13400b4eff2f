// A stream sent where it prints: to a printer on the network (a fake one on the loopback
// interface) as it is, to a file whole, and every refusal and failed link a status and one
// line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "made.h"
#include "support/fake_printer.h"
#include "support/files.h"

namespace dedovezir::test {
namespace {

// A real command followed by 20000 bytes of i * 7 cut to 8 bits, so that i = 37 gives 259 - 256 =
// 3. As 7 is odd, each run of 256 bytes holds every byte value, and a link that changed or
// swallowed control bytes would be noticed.
Bytes Stream() {
  const Made made = Take([](DedovezirOutput* out) { return dedovezir_stored_logo("A7", out); });
  EXPECT_EQ(made.status, DEDOVEZIR_OK);
  Bytes stream = made.bytes;
  // Long enough to take more than one write.
  for (int i = 0; i < 20000; ++i) stream.push_back(static_cast<uint8_t>(i * 7));
  return stream;
}

// A null link is passed on as it is and leaves the link settings to the library.
Made Send(const std::string& destination, const DedovezirLinkOptions* link, const Bytes& bytes) {
  return Take([&](DedovezirOutput* out) {
    return dedovezir_send(destination.c_str(), link, bytes.data(), bytes.size(), out);
  });
}

// An initialised record, so that a test sets only the field it is about.
DedovezirLinkOptions Link() {
  DedovezirLinkOptions link;
  dedovezir_init_link_options(&link, sizeof link);
  return link;
}

TEST(PrintApiSend, APrinterOnTheNetworkGetsTheStreamAsItIs) {
  const Bytes stream = Stream();
  FakePrinter printer;
  const Made sent = Send(printer.Url(), nullptr, stream);
  ASSERT_EQ(sent.status, DEDOVEZIR_OK) << sent.message;
  // A send has no bytes to hand back, yet success leaves data non-null with size 0. A refusal
  // leaves it null, as the table of cases below checks.
  EXPECT_TRUE(sent.hadData);
  EXPECT_EQ(sent.bytes.size(), 0u);
  EXPECT_EQ(printer.Received(), stream);
}

TEST(PrintApiSend, CheckStatusAsksFirstAndThenSends) {
  const Bytes stream = Stream();
  // Four planned bytes, one for each of the four status requests expected below.
  FakePrinter printer(FakePrinterPlan{{0x16, 0x12, 0x12, 0x12}});
  DedovezirLinkOptions link = Link();
  link.checkStatus = 1;
  const Made sent = Send(printer.Url(), &link, stream);
  ASSERT_EQ(sent.status, DEDOVEZIR_OK) << sent.message;
  // The ESC/POS real-time status request is 0x10 0x04 n. All four, n from 1 to 4, must arrive
  // before the first byte of the stream.
  Bytes expected = {0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4};
  expected.insert(expected.end(), stream.begin(), stream.end());
  EXPECT_EQ(printer.Received(), expected);
}

TEST(PrintApiSend, AFileIsWrittenWhole) {
  TempDir dir;
  const Bytes stream = Stream();
  const Made sent = Send(dir.File("logo.bin"), nullptr, stream);
  ASSERT_EQ(sent.status, DEDOVEZIR_OK) << sent.message;
  EXPECT_EQ(ReadFileBytes(dir.File("logo.bin")), stream);
}

TEST(PrintApiSend, EachRefusalAndFailedLinkIsAStatusAndOneLine) {
  const Bytes stream = Stream();
  // A port where nothing listens. Cases with a bad link record use it too and still expect
  // DEDOVEZIR_ERR_PARAM, which shows that the record is checked before any connection is tried.
  const std::string closed = "tcp://127.0.0.1:" + std::to_string(ClosedPort());
  TempDir dir;
  struct Case {
    const char* name;
    std::string destination;
    // Changes one field of an initialised link. Cases that are only about the destination pass
    // nullptr, which makes an empty function that the loop skips.
    std::function<void(DedovezirLinkOptions&)> change;
    int32_t status;
    const char* words;
  };
  // The numbers lie just outside what is allowed or well past it: a port ends at 65535, and a day
  // is 24 x 60 x 60 x 1000 = 86400000 ms, so 86400001 is one too many.
  const std::vector<Case> cases = {
      {"nothing listens", closed, nullptr, DEDOVEZIR_ERR_LINK_REFUSED, "refused the connection"},
      {"a host that does not resolve", "tcp://printer.invalid", nullptr,
       DEDOVEZIR_ERR_LINK_NO_HOST, "does not resolve"},
      {"a bad port", "tcp://p:70000", nullptr, DEDOVEZIR_ERR_PARAM, "70000"},
      {"standard output", "-", nullptr, DEDOVEZIR_ERR_PARAM, "standard output"},
      {"a file in no folder", dir.File("no/such/folder/logo.bin"), nullptr, DEDOVEZIR_ERR_CREATE,
       "logo.bin"},
      {"an unknown flow control", "tcp://p", [](auto& l) { l.flow = "both"; },
       DEDOVEZIR_ERR_PARAM, "both"},
      {"a speed for the network", "tcp://p", [](auto& l) { l.baud = 9600; }, DEDOVEZIR_ERR_PARAM,
       "serial"},
      {"checkStatus neither 0 nor 1", closed, [](auto& l) { l.checkStatus = 3; },
       DEDOVEZIR_ERR_PARAM, "checkStatus is 3"},
      {"a time limit past a day", closed, [](auto& l) { l.timeoutMs = 86400001; },
       DEDOVEZIR_ERR_PARAM, "timeoutMs is 86400001"},
      {"a link record too small", closed, [](auto& l) { l.size = 8; }, DEDOVEZIR_ERR_PARAM,
       "DedovezirLinkOptions record's size is 8 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, so that no change carries over to the next.
    DedovezirLinkOptions link = Link();
    if (c.change) c.change(link);
    const Made sent = Send(c.destination, &link, stream);
    EXPECT_EQ(sent.status, c.status) << sent.message;
    EXPECT_FALSE(sent.hadData);
    EXPECT_NE(sent.message.find(c.words), std::string::npos) << sent.message;
    // Every line ends with the status in brackets, name first and number second, so a reader of
    // the message alone can tell which it was.
    EXPECT_TRUE(sent.message.ends_with(std::string(" (") + dedovezir_status_name(c.status) +
                                       ", " + std::to_string(c.status) + ")"))
        << sent.message;
  }
  // Link and bytes are acceptable here, so the refusal can only be about the missing destination.
  const Made noDestination = Take([&](DedovezirOutput* out) {
    return dedovezir_send(nullptr, nullptr, stream.data(), stream.size(), out);
  });
  EXPECT_EQ(noDestination.status, DEDOVEZIR_ERR_OUTPUT);
  EXPECT_NE(noDestination.message.find("no destination"), std::string::npos);
  // Null bytes with a size of 10 are refused as a source. Nothing listens at this address, so the
  // status also shows that the check comes before connecting.
  const Made noBytes = Take([&](DedovezirOutput* out) {
    return dedovezir_send(closed.c_str(), nullptr, nullptr, 10, out);
  });
  EXPECT_EQ(noBytes.status, DEDOVEZIR_ERR_SOURCE);
}

}  // namespace
}  // namespace dedovezir::test
