// Destinations from their text: the kind, host, port, time limit and line settings each text
// and option gives, and the ESC/POS status bytes read into a printer's state bit by bit.
#include "host/destinations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dedovezir::host {
namespace {

using Kind = Destination::Kind;

// Every row states a port and a time limit, even where the kind has no use for them. With no text
// given they stay at 9100 and 10000 ms, so "-" and "logo.bin" show the same numbers as a plain tcp
// host.
TEST(Destinations, TextsGiveTheirKindHostPortAndTimeLimit) {
  struct Case {
    std::string text;
    std::optional<std::string> timeout;
    Kind kind;
    std::string host;
    uint16_t port;
    // The option's text counts seconds and this counts milliseconds: "2.5" gives 2500, ".25" gives
    // 250 and "1." gives 1000.
    int timeoutMs;
  };
  // The brackets in a tcp text keep an IPv6 host's own colons apart from the one before the port,
  // and they are not part of the host that comes out. The last two rows sit on the limits: port
  // 65535, one millisecond, and 86400 seconds, whose 86400000 ms still fit an int.
  const std::vector<Case> cases = {
      {"-", std::nullopt, Kind::kStandardOutput, "", 9100, 10000},
      {"logo.bin", std::nullopt, Kind::kPath, "", 9100, 10000},
      {"tcp://192.168.1.50", std::nullopt, Kind::kTcp, "192.168.1.50", 9100, 10000},
      {"tcp://printer.local:9101", "2.5", Kind::kTcp, "printer.local", 9101, 2500},
      {"tcp://[2001:db8::5]:515", ".25", Kind::kTcp, "2001:db8::5", 515, 250},
      {"tcp://[::1]", "1.", Kind::kTcp, "::1", 9100, 1000},
      {"tcp://my_printer-2:65535", "0.001", Kind::kTcp, "my_printer-2", 65535, 1},
      {"tcp://p", "86400", Kind::kTcp, "p", 9100, 86400000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LinkTexts options;
    options.timeout = c.timeout;
    const Result<Destination> parsed = ParseDestination(c.text, options);
    ASSERT_TRUE(parsed) << parsed.failure().message;
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->timeoutMs, c.timeoutMs);
  }
}

TEST(Destinations, BadTextsAndOptionsAreRefusedByOption) {
  // The braces fill LinkTexts by position: timeout, baud, flow, then a flag. A field added in
  // between would move these texts to another option. "0.0004" is less than one millisecond,
  // "86400.001" is one millisecond over the longest limit taken above, and "96OO" ends in letters,
  // not zeros.
  const std::vector<std::pair<std::string, LinkTexts>> cases = {
      {"tcp://p:", {}},         {"tcp://:9100", {}},     {"tcp://p:9100:1", {}},
      {"tcp://p:+1", {}},       {"tcp://p:01x", {}},     {"tcp://p/queue", {}},
      {"tcp://-p", {}},         {"tcp://[1:2]x", {}},    {"tcp://[]", {}},
      {"tcp://p", {"0", {}, {}, false}},
      {"tcp://p", {"0.0004", {}, {}, false}},
      {"tcp://p", {"86400.001", {}, {}, false}},
      {"tcp://p", {"1e3", {}, {}, false}},
      {"tcp://p", {".", {}, {}, false}},
      {"tcp://p", {"-1", {}, {}, false}},
      {"line", {{}, "4000001", {}, false}},
      {"line", {{}, "96OO", {}, false}},
      {"line", {{}, "", {}, false}},
      {"-", {{}, {}, "none", false}},
      {"printer:", {}},
  };
  for (const auto& [text, options] : cases) {
    SCOPED_TRACE(text);
    const Result<Destination> parsed = ParseDestination(text, options);
    ASSERT_FALSE(parsed);
    // The flag is expected for a bad destination text as well as for a bad option beside it.
    EXPECT_TRUE(parsed.failure().byOption);
    EXPECT_EQ(parsed.failure().status, Status::ParamError);
  }
}

TEST(Destinations, ASpeedMakesAnyPathASerialLine) {
  LinkTexts options;
  // The speed alone decides the kind here: the text has no scheme, and without a speed such a name
  // is a plain path, as "logo.bin" is above.
  options.baud = "115200";
  options.flow = "xonxoff";
  const Result<Destination> parsed = ParseDestination("printer-port", options);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->kind, Kind::kSerial);
  EXPECT_EQ(parsed->line.baud, 115200u);
  EXPECT_EQ(parsed->line.flow, platform::FlowControl::kXonXoff);
  EXPECT_TRUE(parsed->TwoWay());
}

TEST(PrinterState, EachBitOfTheAnswersSaysItsPart) {
  // Bits 1 and 4 must be set and bits 0 and 7 clear, which is 0x12. The other four bits are free,
  // and 0x7E sets them all. 0x13, 0x10, 0x02 and 0x92 each break just one of the fixed bits.
  EXPECT_TRUE(IsStatusByte(0x12));
  EXPECT_TRUE(IsStatusByte(0x7E));
  for (const uint8_t wrong : {0x00, 0x13, 0x10, 0x02, 0x92, 0xFF}) {
    EXPECT_FALSE(IsStatusByte(wrong));
  }

  struct Case {
    std::array<uint8_t, 4> answers;
    bool online, coverOpen, nearEnd, out;
    size_t errors;
    bool canPrint;
  };
  // A row changes at most one answer from 0x12, which reports nothing. In the third answer 0x7E
  // sets bits 2, 3, 5 and 6, hence four errors. In the fourth, bit 2 or 3 means paper near its
  // end, which still allows printing, and bit 5 or 6 means paper out, which does not. An open
  // cover or an error stops printing even while the printer is online.
  const std::vector<Case> cases = {
      {{0x12, 0x12, 0x12, 0x12}, true, false, false, false, 0, true},
      {{0x16, 0x12, 0x12, 0x12}, true, false, false, false, 0, true},  // drawer pin high
      {{0x1A, 0x12, 0x12, 0x12}, false, false, false, false, 0, false},
      {{0x12, 0x16, 0x12, 0x12}, true, true, false, false, 0, false},
      {{0x12, 0x32, 0x12, 0x12}, true, false, false, true, 0, false},  // stopped at paper end
      {{0x12, 0x52, 0x12, 0x12}, true, false, false, false, 1, false},  // an error, unnamed
      {{0x12, 0x12, 0x16, 0x12}, true, false, false, false, 1, false},
      {{0x12, 0x12, 0x7E, 0x12}, true, false, false, false, 4, false},
      {{0x12, 0x12, 0x12, 0x16}, true, false, true, false, 0, true},
      {{0x12, 0x12, 0x12, 0x1A}, true, false, true, false, 0, true},
      {{0x12, 0x12, 0x12, 0x32}, true, false, false, true, 0, false},
      {{0x12, 0x12, 0x12, 0x52}, true, false, false, true, 0, false},
  };
  for (const Case& c : cases) {
    const PrinterState state = ReadPrinterState(c.answers);
    SCOPED_TRACE(StateWords(state));
    EXPECT_EQ(state.online, c.online);
    EXPECT_EQ(state.coverOpen, c.coverOpen);
    EXPECT_EQ(state.paperNearEnd, c.nearEnd);
    EXPECT_EQ(state.paperOut, c.out);
    EXPECT_EQ(state.errors.size(), c.errors);
    EXPECT_EQ(state.CanPrint(), c.canPrint);
  }
}

}  // namespace
}  // namespace dedovezir::host
