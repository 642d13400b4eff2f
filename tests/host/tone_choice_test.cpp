// The halftone method and tone settings as the front ends' users write them: what is
// accepted, and the words of every refusal, under the front end's own name of the option.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/tone_choice.h"

namespace dedovezir::test {
namespace {

// Runs text such as a user would type through host::ChooseHalftone and host::ChooseTone and checks
// both the parsed values and the failures. The first gives a method's number; the second takes
// such a number with two optional strings and gives a ToneOptions or a failure. The tone cases
// share one table, in which a filled accepted field selects the success checks and an empty one
// the refusal checks.
constexpr int32_t kDbs = 21;
constexpr int32_t kBayer = 17;

const host::ToneOptionNames kNames{"--gamma", "--stretch"};

TEST(ToneChoice, HalftoneByNameOrNumber) {
  // The assert leaves the test on a failure, before the next line dereferences the result.
  ASSERT_TRUE(host::ChooseHalftone("dbs", "--halftone"));
  EXPECT_EQ(*host::ChooseHalftone("dbs", "--halftone"), kDbs);
  EXPECT_EQ(*host::ChooseHalftone("1", "halftone"), LOGOIMG_HALFTONE_ORDERED_DITHER);
  const host::Result<int32_t> refused = host::ChooseHalftone("stipple", "halftone");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.failure().byOption);
  EXPECT_EQ(refused.failure().status, Status::ParamError);
  // The list comes from HalftoneChoices(), so this checks the sentence around it; the Vocabulary
  // tests spell the list itself out.
  EXPECT_EQ(refused.failure().message,
            "halftone must be " + host::HalftoneChoices() + ", not 'stipple'");
}

TEST(ToneChoice, SettingsAcceptedAndRefused) {
  // Ends in "not " so that each row can add its own input in quotes, such as '24'.
  const std::string gammaWords =
      "--gamma must be a whole number from 25 to 400 (hundredths; 100 or darkness, ink cover "
      "equal to darkness; 220 or linear, linear light), not ";
  // Starts with a space and names no option, so it can follow either --gamma or --stretch.
  const std::string exportWords =
      " is read by the tone-keeping methods only (threshold, bayer, floyd-steinberg, atkinson, "
      "jarvis or dbs); ";
  const struct Case {
    int32_t halftone;
    // An empty optional is an option not given, which takes the default; "" is one given without
    // text, which is refused.
    std::optional<std::string> gamma, stretch;
    std::optional<host::ToneOptions> accepted;
    std::string refusal;  // for a refusal
  } cases[] = {
      {kDbs, {}, {}, host::ToneOptions{100, false}, ""},
      {LOGOIMG_HALFTONE_ORDERED_DITHER, {}, {}, host::ToneOptions{100, false}, ""},
      {kDbs, "220", "on", host::ToneOptions{220, true}, ""},
      {kBayer, "linear", "off", host::ToneOptions{220, false}, ""},
      {kBayer, "darkness", {}, host::ToneOptions{100, false}, ""},
      {kDbs, "25", {}, host::ToneOptions{25, false}, ""},
      {kDbs, "400", {}, host::ToneOptions{400, false}, ""},
      {kDbs, "24", {}, {}, gammaWords + "'24'"},
      {kDbs, "401", {}, {}, gammaWords + "'401'"},
      {kDbs, "-100", {}, {}, gammaWords + "'-100'"},
      {kDbs, "1.5", {}, {}, gammaWords + "'1.5'"},
      {kDbs, "", {}, {}, gammaWords + "''"},
      {kDbs, "99999999999", {}, {}, gammaWords + "'99999999999'"},
      {kDbs, "Linear", {}, {}, gammaWords + "'Linear'"},
      {kDbs, {}, "yes", {}, "--stretch must be off or on, not 'yes'"},
      // The exports' methods read neither, whatever the value; the method is named.
      {LOGOIMG_HALFTONE_ORDERED_DITHER, "100", {}, {},
       "--gamma" + exportWords + "dither keeps the four C functions' pipeline, which has no such "
                                 "setting: leave --gamma out or choose one of those methods"},
      {LOGOIMG_HALFTONE_GREY, {}, "off", {}, "--stretch" + exportWords + "grey keeps"},
      {LOGOIMG_HALFTONE_ERROR_DIFFUSION, "900", "maybe", {}, "--gamma" + exportWords},
  };
  // The row with 900 and maybe fixes the order of the checks: the method's refusal comes before
  // that of a bad value, and gamma is named before stretch.
  for (const Case& c : cases) {
    const host::Result<host::ToneOptions> tone =
        host::ChooseTone(c.halftone, {c.gamma, c.stretch}, kNames);
    const std::string label = std::to_string(c.halftone) + " " + c.gamma.value_or("-") + " " +
                              c.stretch.value_or("-");
    if (c.accepted) {
      ASSERT_TRUE(tone) << label << ": " << tone.failure().message;
      EXPECT_EQ(tone->gamma, c.accepted->gamma) << label;
      EXPECT_EQ(tone->stretch, c.accepted->stretch) << label;
      continue;
    }
    ASSERT_FALSE(tone) << label;
    EXPECT_TRUE(tone.failure().byOption) << label;
    EXPECT_EQ(tone.failure().status, Status::ParamError) << label;
    // rfind from position 0 can match only at the start, so a row may hold just the opening words,
    // as "grey keeps" does. A refused row needs some words, since an empty string would match
    // every message.
    EXPECT_EQ(tone.failure().message.rfind(c.refusal, 0), 0u)
        << label << ": " << tone.failure().message;
  }
}

}  // namespace
}  // namespace dedovezir::test
