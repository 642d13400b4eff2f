/*
 * Drives the argument checks, first through ValidateArguments itself and then through the four
 * exported functions. A table starts from one valid record, changes one or more fields and lists
 * the status expected of each command, which shows the fields a command looks at. Two further
 * tests pin the order in which source, record and destination are judged, and that these checks
 * come before the loader's own. Statuses are compared as exported integers, where 0 lets the call
 * go on and 18 refuses the record.
 */
#include <gtest/gtest.h>

#include "api/logo_api.h"
#include "api/status_code.h"
#include "api/validation.h"
#include "support/api_call.h"

namespace dedovezir {
namespace {

const uint32_t kColors[2] = {0xFF, 0xFF00};
const char16_t kSource[] = u"missing-source.bmp";
const char16_t kDestination[] = u"out.bmp";
const char16_t kEmpty[] = u"";

// Each field lies inside the range its check accepts, so a case that changes one field can be
// refused for that field alone. The colour array is static, so the pointer stays good in the
// returned copy.
LogoImgParam Valid() {
  LogoImgParam p{};
  p.width = 4;
  p.height = 4;
  p.colorCount = 1;
  p.colors = kColors;
  p.halftone = 1;
  p.brightness = 3;
  p.pixelFormat = 2;
  return p;
}

// One row of the table. The lambdas capture nothing, which is what lets them convert to a plain
// function pointer.
struct Case {
  const char* name;
  void (*mutate)(LogoImgParam&);
  // Expected status per export: logo, resize, brightness, extract. 0 = passes validation.
  int32_t expected[4];
};

// Limits are tried from both sides: halftone passes at 0 and 2 and fails at -1 and 3, brightness
// passes at 1 and 5 and fails at 0 and 6. For extract, pixel formats 2 and 256 pass, while 8, 255
// and 257 fail.
const Case kCases[] = {
    {"all valid", [](LogoImgParam&) {}, {0, 0, 0, 0}},
    {"width 0", [](LogoImgParam& p) { p.width = 0; }, {18, 18, 0, 18}},
    {"width negative", [](LogoImgParam& p) { p.width = INT32_MIN; }, {18, 18, 0, 18}},
    {"height 0", [](LogoImgParam& p) { p.height = 0; }, {18, 18, 0, 18}},
    {"height negative", [](LogoImgParam& p) { p.height = -1; }, {18, 18, 0, 18}},
    {"colorCount 0", [](LogoImgParam& p) { p.colorCount = 0; }, {18, 0, 0, 18}},
    {"colorCount negative", [](LogoImgParam& p) { p.colorCount = -5; }, {18, 0, 0, 18}},
    {"colors null", [](LogoImgParam& p) { p.colors = nullptr; }, {18, 0, 0, 18}},
    {"halftone 3", [](LogoImgParam& p) { p.halftone = 3; }, {18, 0, 0, 0}},
    {"halftone -1", [](LogoImgParam& p) { p.halftone = -1; }, {18, 0, 0, 0}},
    {"halftone 0", [](LogoImgParam& p) { p.halftone = 0; }, {0, 0, 0, 0}},
    {"halftone 2", [](LogoImgParam& p) { p.halftone = 2; }, {0, 0, 0, 0}},
    {"brightness 0", [](LogoImgParam& p) { p.brightness = 0; }, {18, 0, 18, 0}},
    {"brightness 6", [](LogoImgParam& p) { p.brightness = 6; }, {18, 0, 18, 0}},
    {"brightness 1", [](LogoImgParam& p) { p.brightness = 1; }, {0, 0, 0, 0}},
    {"brightness 5", [](LogoImgParam& p) { p.brightness = 5; }, {0, 0, 0, 0}},
    {"pixelFormat 256", [](LogoImgParam& p) { p.pixelFormat = 256; }, {0, 0, 0, 0}},
    {"pixelFormat 255", [](LogoImgParam& p) { p.pixelFormat = 255; }, {0, 0, 0, 18}},
    {"pixelFormat 257", [](LogoImgParam& p) { p.pixelFormat = 257; }, {0, 0, 0, 18}},
    {"pixelFormat 8", [](LogoImgParam& p) { p.pixelFormat = 8; }, {0, 0, 0, 18}},
    // The checks run top to bottom: the first that fails decides.
    {"width 0 and brightness 0", [](LogoImgParam& p) { p.width = 0; p.brightness = 0; },
     {18, 18, 18, 18}},
    {"resize ignores colours", [](LogoImgParam& p) { p.colorCount = 0; p.colors = nullptr;
       p.halftone = 99; p.brightness = 99; p.pixelFormat = 7; }, {18, 0, 18, 18}},
    {"brightness ignores size", [](LogoImgParam& p) { p.width = 0; p.height = 0; },
     {18, 18, 0, 18}},
};

// The order matches the columns of Case::expected, since one index walks both arrays.
const Command kCommands[4] = {Command::Logo, Command::Resize, Command::Brightness,
                              Command::Extract};

// The checks' status as the exported code, so that it compares with the codes of the tables
// and prints as a number.
int32_t Checked(Command command, const PathChar* source, const LogoImgParam* param,
                const PathChar* destination) {
  return StatusCode(ValidateArguments(command, source, param, destination));
}

TEST(Validation, EveryExportAppliesItsChecksInOrder) {
  for (const Case& c : kCases) {
    LogoImgParam p = Valid();
    c.mutate(p);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Checked(kCommands[i], kSource, &p, kDestination), c.expected[i])
          << c.name << ", export " << i;
    }
  }
}

TEST(Validation, PathsAndRecordAreCheckedSourceFirstThenRecordThenDestination) {
  const LogoImgParam p = Valid();
  LogoImgParam bad = Valid();
  bad.width = 0;
  for (const Command command : kCommands) {
    EXPECT_EQ(Checked(command, nullptr, nullptr, nullptr), LOGOIMG_ERR_SOURCE);
    EXPECT_EQ(Checked(command, kEmpty, &p, kDestination), LOGOIMG_ERR_SOURCE);
    EXPECT_EQ(Checked(command, kSource, nullptr, nullptr), LOGOIMG_ERR_PARAM);
    EXPECT_EQ(Checked(command, kSource, &p, nullptr), LOGOIMG_ERR_DEST);
    EXPECT_EQ(Checked(command, kSource, &p, kEmpty), LOGOIMG_ERR_DEST);
    // Brightness accepts a record of width 0, so it would go on to the null destination and answer
    // LOGOIMG_ERR_DEST instead.
    if (command != Command::Brightness) {
      EXPECT_EQ(Checked(command, kSource, &bad, nullptr), LOGOIMG_ERR_PARAM);
    }
  }
}

TEST(Validation, ExportsValidateBeforeTheLoaderLooksAtTheSource) {
  // kSource must not exist in the working directory, or the call below that expects a missing file
  // would find one.
  const test::ExportFn exports[4] = {QORLogoImgProc, QORLogoImgReSize, QORLogoImgBrightness,
                                     QORLogoImgExtractPix};
  const LogoImgParam p = Valid();
  const char16_t txt[] = u"picture.txt";
  for (const test::ExportFn fn : exports) {
    // A wrong extension is the loader's business, so a missing destination wins.
    EXPECT_EQ(fn(txt, &p, nullptr), LOGOIMG_ERR_DEST);
    // The arguments now pass, and the refusal comes from the loader with the same status a null
    // source gives.
    EXPECT_EQ(fn(txt, &p, kDestination), LOGOIMG_ERR_SOURCE);
    EXPECT_EQ(fn(kSource, &p, kDestination), LOGOIMG_ERR_SOURCE);  // no such file
    EXPECT_EQ(fn(nullptr, nullptr, nullptr), LOGOIMG_ERR_SOURCE);
    EXPECT_EQ(fn(kSource, nullptr, nullptr), LOGOIMG_ERR_PARAM);
  }
}

}  // namespace
}  // namespace dedovezir
