/*
 * Opens the wizard's group page by itself, with no wizard around it, and checks what it shows and
 * what it stores. Each case fills the settings record, creates a page over it inside the shared
 * host window, then reads or works the controls through their handles. DestroyWindow is where the
 * page checks and stores: a refusal returns FALSE and leaves the page open. The cases loop inside
 * one test, so SetUp does not run between them.
 */
#include "wizard/GroupDlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"

using namespace wizard_test;

namespace {

class WizardGroupTest : public WizardTestBase {
 protected:
  HWND Item(const CGroupDlg& page, int id) const { return GetDlgItem(page.m_hWnd, id); }

  CPageHost m_host;
};

TEST_F(WizardGroupTest, OpensWithTheStoredGroupAndOptions) {
  struct Case {
    const char* group;
    int autoStart;
    int desktopIcon;
  };
  // The two flags are opposite in both cases, so a page that swapped the check boxes would fail.
  for (const Case c : {Case{"Tessaly 6", 0, 1}, Case{"Earlier Group", 1, 0}}) {
    SCOPED_TRACE(c.group);
    m_settings.m_strGroupName = c.group;
    m_settings.m_bAutoStart = c.autoStart;
    m_settings.m_bDesktopIcon = c.desktopIcon;
    CGroupDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_GROUP, &m_host));
    EXPECT_EQ(c.group, WindowTextOf(Item(page, IDC_GROUP)));
    EXPECT_EQ(c.autoStart, IsDlgButtonChecked(page.m_hWnd, IDC_AUTOSTART));
    EXPECT_EQ(c.desktopIcon, IsDlgButtonChecked(page.m_hWnd, IDC_DESKTOP_ICON));
  }
}

// Typed names against the user's Startup folder "...\Startup" and the
// all-users one "...\Autostart All", or against no folder values at all.
TEST_F(WizardGroupTest, NameIsCheckedForLengthAndAgainstTheStartupFolders) {
  struct Case {
    const char* typed;
    bool folderValues;
    UINT refusal;        // 0: accepted
    const char* stored;  // the name stored when accepted
  };
  // Length counts after trimming: "  ab \t" is six characters typed but two kept, so it is
  // refused, while "abc" passes. The Startup comparison ignores case and takes the whole name
  // against the folder's last part, so "Startup Tools" passes.
  const Case cases[] = {
      {"ab", true, IDS_GROUP_TOO_SHORT, nullptr},
      {"  ab \t", true, IDS_GROUP_TOO_SHORT, nullptr},
      {"", true, IDS_GROUP_TOO_SHORT, nullptr},
      {"     ", true, IDS_GROUP_TOO_SHORT, nullptr},
      {"abc", true, 0, "abc"},
      {"Tessaly 6", true, 0, "Tessaly 6"},
      {" \tMy Tools  ", true, 0, "My Tools"},
      {"Startup", true, IDS_GROUP_IS_STARTUP, nullptr},
      {"STARTUP", true, IDS_GROUP_IS_STARTUP, nullptr},
      {"  sTaRtUp  ", true, IDS_GROUP_IS_STARTUP, nullptr},
      {"autostart all", true, IDS_GROUP_IS_STARTUP, nullptr},
      {"Programs\\Startup", true, 0, "Programs\\Startup"},
      {"Startup Tools", true, 0, "Startup Tools"},
      {"Startup", false, 0, "Startup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + (c.folderValues ? "\"" : "\" without folder values"));
    CStartupFolders startup(c.folderValues ? "C:\\Users\\Test\\Start Menu\\Programs\\Startup" : nullptr,
                            c.folderValues ? "C:\\ProgramData\\Start Menu\\Autostart All" : nullptr);
    // An accepted case leaves its own name and flipped flags in the record, so the starting values
    // are set again.
    m_settings.m_strGroupName = "Tessaly 6";
    m_settings.m_bAutoStart = 0;
    m_settings.m_bDesktopIcon = 1;
    CGroupDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_GROUP, &m_host));
    SetWindowTextA(Item(page, IDC_GROUP), c.typed);
    // The clicks turn 0 into 1 and 1 into 0, so storing and not storing give different flags.
    SendMessageA(Item(page, IDC_AUTOSTART), BM_CLICK, 0, 0);
    SendMessageA(Item(page, IDC_DESKTOP_ICON), BM_CLICK, 0, 0);

    // Must exist before DestroyWindow: a refusal opens a modal box inside that call, which returns
    // only once the box is answered.
    CBoxAnswerer boxes;
    const BOOL left = page.DestroyWindow();
    const std::vector<BoxView> seen = boxes.Seen();

    if (c.refusal == 0) {
      EXPECT_TRUE(left);
      EXPECT_EQ(nullptr, page.m_hWnd);
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(c.stored, m_settings.m_strGroupName.Str());
      EXPECT_EQ(1, m_settings.m_bAutoStart);
      EXPECT_EQ(0, m_settings.m_bDesktopIcon);
    } else {
      EXPECT_FALSE(left);
      EXPECT_TRUE(IsWindow(page.m_hWnd));
      // Fatal because the lines below read seen[0].
      ASSERT_EQ(1u, seen.size());
      EXPECT_EQ(StringOf(c.refusal), seen[0].text);
      EXPECT_EQ("Tessaly Setup", seen[0].title);
      EXPECT_EQ(std::vector<int>{IDOK}, seen[0].buttons);
      EXPECT_EQ(c.typed, WindowTextOf(Item(page, IDC_GROUP))) << "the text stays as typed";
      // Nothing stored, the check boxes neither.
      EXPECT_EQ("Tessaly 6", m_settings.m_strGroupName.Str());
      EXPECT_EQ(0, m_settings.m_bAutoStart);
      EXPECT_EQ(1, m_settings.m_bDesktopIcon);
    }
  }
}

}  // namespace
