#include "app/VersionQuestion.h"

#include <gtest/gtest.h>

namespace {

const char kOlderFormat[] =
    "Tessaly v. %d.%02d.%02d.%02d is already installed on this machine. You are trying to install an older "
    "version %d.%02d.%02d.%02d .\n\nDo you still want to continue?";
const char kSameFormat[] =
    "Tessaly ver. %d.%02d.%02d.%02d is already installed on this machine.\n\nWould you like to run this setup "
    "again to select different options or repair the files?";

}  // namespace

TEST(VersionQuestionTest, AsksOnlyWhenTheInstalledVersionIsNotOlder) {
  struct Case {
    const char* name;
    bool silent;
    CVersion installed;
    CVersion incoming;
    VersionQuestion expected;
  };
  const Case cases[] = {
      {"older installed", false, CVersion{6, 1, 0, 0}, CVersion{6, 20, 0, 0}, VersionQuestion::kNone},
      {"same", false, CVersion{6, 2, 1, 0}, CVersion{6, 2, 1, 0}, VersionQuestion::kSameVersion},
      {"newer installed", false, CVersion{6, 20, 1, 0}, CVersion{6, 2, 1, 3}, VersionQuestion::kOlderVersion},
      // Two decimal digits a part: 6.100 carries into the major part.
      {"6.100 equals 7.0", false, CVersion{7, 0, 0, 0}, CVersion{6, 100, 0, 0}, VersionQuestion::kSameVersion},
      {"revision decides", false, CVersion{6, 2, 1, 3}, CVersion{6, 2, 1, 0}, VersionQuestion::kOlderVersion},
      {"no installed version", false, CVersion{0, 0, 0, 0}, CVersion{6, 2, 1, 0}, VersionQuestion::kNone},
      {"neither has a version", false, CVersion{0, 0, 0, 0}, CVersion{0, 0, 0, 0},
       VersionQuestion::kSameVersion},
      {"silent over same", true, CVersion{6, 2, 1, 0}, CVersion{6, 2, 1, 0}, VersionQuestion::kNone},
      {"silent over newer", true, CVersion{7, 0, 0, 0}, CVersion{6, 2, 1, 0}, VersionQuestion::kNone},
      // Compared as unsigned numbers after wrapping: 4295.0.0.0 is 32704, below 0.4.0.0.
      {"wrapped major", false, CVersion{4295, 0, 0, 0}, CVersion{0, 4, 0, 0}, VersionQuestion::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, DecideVersionQuestion(c.silent, c.installed, c.incoming)) << c.name;
}

TEST(VersionQuestionTest, TextsShowInstalledFirstWithTwoDigitParts) {
  EXPECT_EQ(CString("Tessaly v. 6.20.01.00 is already installed on this machine. You are trying to install an "
                    "older version 6.02.01.03 .\n\nDo you still want to continue?"),
            FormatVersionQuestion(VersionQuestion::kOlderVersion, kOlderFormat, CVersion{6, 20, 1, 0},
                                  CVersion{6, 2, 1, 3}));
  EXPECT_EQ(CString("Tessaly ver. 0.00.00.00 is already installed on this machine.\n\nWould you like to run this "
                    "setup again to select different options or repair the files?"),
            FormatVersionQuestion(VersionQuestion::kSameVersion, kSameFormat, CVersion{0, 0, 0, 0},
                                  CVersion{0, 0, 0, 0}));
  EXPECT_EQ(CString("Tessaly ver. 6.100.00.00 is already installed on this machine.\n\nWould you like to run this "
                    "setup again to select different options or repair the files?"),
            FormatVersionQuestion(VersionQuestion::kSameVersion, kSameFormat, CVersion{7, 0, 0, 0},
                                  CVersion{6, 100, 0, 0}));
}
