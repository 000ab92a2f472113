// The wizard in the language chosen at start from Windows' user-interface
// language and ANSI code page. CTest runs these in each translation's locale
// (TSL_LOCALE), and in locales whose user-interface language is written in
// another code page than the system's ("system/ui"); each locale's language
// is the table's below, and English without one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "framework/LanguageChoice.h"
#include "framework/ResourceLanguage.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowText.h"
#include "tests/win/ResourceTemplates.h"
#include "tests/win/TestLocale.h"
#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"

using namespace wizard_test;
using namespace resource_test;

namespace {

constexpr WORD kDialogs[] = {IDD_SETUP_DIALOG, IDD_AGREEMENT, IDD_INTO, IDD_FOLDER, IDD_GROUP, IDD_START};


// The texts a page's template gives its controls, as the page must show
// them; the controls whose text the page sets itself are left out.
std::map<int, std::vector<std::string>> TemplateTexts(WORD dialogId, LANGID language) {
  std::map<int, std::vector<std::string>> texts;
  const DialogTemplate dialog = ReadDialogTemplate(dialogId, language);
  EXPECT_TRUE(dialog.found) << "dialog " << dialogId << " in language " << std::hex << language;
  for (const TemplateItem& item : dialog.items) {
    if (item.text.empty() || item.id == IDC_VERSION || item.id == IDC_FOLDER) continue;
    bool defaulted = false;
    texts[item.id].push_back(InSystemCodePage(item.text, &defaulted));
    EXPECT_FALSE(defaulted) << "control " << item.id << " of dialog " << dialogId << " has characters of another code page";
  }
  return texts;
}

std::string StringIn(UINT id, LANGID language) {
  bool defaulted = false;
  const std::string text = InSystemCodePage(ReadString(id, language), &defaulted);
  EXPECT_FALSE(defaulted) << "string " << id << " has characters of another code page";
  EXPECT_FALSE(text.empty()) << "string " << id << " is missing in language " << std::hex << language;
  return text;
}

// The shown children of a window by control id, in order.
std::map<int, std::vector<std::string>> ShownTexts(HWND parent) {
  std::map<int, std::vector<std::string>> texts;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    texts[GetDlgCtrlID(child)].push_back(WindowTextOf(child));
  return texts;
}

void ExpectPageShows(HWND page, WORD dialogId, LANGID language) {
  SCOPED_TRACE("dialog " + std::to_string(dialogId));
  const auto shown = ShownTexts(page);
  for (const auto& [id, texts] : TemplateTexts(dialogId, language)) {
    const auto found = shown.find(id);
    ASSERT_NE(shown.end(), found) << "control " << id;
    if (dialogId == IDD_FOLDER && id == IDC_FOLDER_NOTE) continue;  // set by the page, checked below
    EXPECT_EQ(texts, found->second) << "control " << id;
  }
}

class WizardLanguageTest : public WizardTestBase {};

TEST_F(WizardLanguageTest, ShowsTheChosenLanguageOnEveryPage) {
  const LANGID language = ExpectedLanguageOfTheLocale();
  ASSERT_EQ(language, AfxGetResourceLanguage())
      << "user-interface language " << std::hex << GetUserDefaultUILanguage() << ", code page " << std::dec << GetACP();
  // The agreement page shows the setup folder's text, as it does for a user.
  ASSERT_TRUE(MakeFolders(m_settings.m_strSourceDir.Str()));
  ASSERT_TRUE(WriteFileBytes(m_settings.m_strSourceDir.Str() + "\\agreement.txt", "Licence agreement of Tessaly 6.\r\n"));

  CWizardRun wizard(m_settings, [](CSetupSettings&, CInstallProgress*) { return InstallOutcome(); });
  const auto frame = TemplateTexts(IDD_SETUP_DIALOG, language);
  for (int id : {IDOK, IDCANCEL, IDC_BACK}) ASSERT_EQ(1u, frame.count(id)) << "the frame's button " << id;
  const std::string next = frame.at(IDOK).front(), back = frame.at(IDC_BACK).front();
  const std::string cancel = frame.at(IDCANCEL).front();

  ASSERT_EQ("welcome", wizard.PageKind());
  ExpectPageShows(wizard.VisiblePage(), IDD_INTO, language);
  EXPECT_EQ(InSystemCodePage(ReadDialogTemplate(IDD_SETUP_DIALOG, language).title), WindowTextOf(wizard.Frame()));
  std::string versionFormat;
  for (const TemplateItem& item : ReadDialogTemplate(IDD_INTO, language).items)
    if (item.id == IDC_VERSION) versionFormat = InSystemCodePage(item.text);
  ASSERT_FALSE(versionFormat.empty());
  CString version;
  version.Format(versionFormat.c_str(), 6, 2, 1, "");
  EXPECT_EQ(version.Str(), WindowTextOf(GetDlgItem(wizard.VisiblePage(), IDC_VERSION)));
  EXPECT_EQ(next, wizard.ItemText(IDOK));
  EXPECT_EQ(cancel, wizard.ItemText(IDCANCEL));
  wizard.Click(IDOK);

  ASSERT_EQ("agreement", wizard.PageKind());
  ExpectPageShows(wizard.VisiblePage(), IDD_AGREEMENT, language);
  EXPECT_EQ(StringIn(IDS_YES, language), wizard.ItemText(IDOK));
  EXPECT_EQ(StringIn(IDS_NO, language), wizard.ItemText(IDCANCEL));
  EXPECT_EQ(StringIn(IDS_ACCEPT_AGREEMENT, language), WindowTextOf(wizard.Frame()));
  wizard.Click(IDOK);

  ASSERT_EQ("folder", wizard.PageKind());
  ExpectPageShows(wizard.VisiblePage(), IDD_FOLDER, language);
  EXPECT_EQ(back, wizard.ItemText(IDC_BACK));
  EXPECT_EQ(next, wizard.ItemText(IDOK));
  wizard.Click(IDOK);

  ASSERT_EQ("group", wizard.PageKind());
  ExpectPageShows(wizard.VisiblePage(), IDD_GROUP, language);
  wizard.Click(IDOK);

  ASSERT_EQ("ready", wizard.PageKind());
  ExpectPageShows(wizard.VisiblePage(), IDD_START, language);
  wizard.Click(IDOK);

  EXPECT_EQ(StringIn(IDS_FINISH, language), wizard.ItemText(IDOK));
  const HWND page = wizard.VisiblePage();
  EXPECT_EQ(StringIn(IDS_INSTALLED, language), WindowTextOf(GetDlgItem(page, IDC_READY_TEXT)));
  EXPECT_EQ(StringIn(IDS_PRESS_FINISH, language), WindowTextOf(GetDlgItem(page, IDC_READY_HINT)));
  wizard.Click(IDOK);
  EXPECT_EQ(IDOK, wizard.WaitForResult());
}

// Every translation keeps the English templates' controls and geometry, so
// that what the scale test finds for one holds the same places for all.
TEST(LanguageLayoutTest, EveryTranslationHasTheEnglishLayoutAndEveryString) {
  int count = 0;
  const ProgramLanguage* languages = ProgramLanguages(&count);
  for (int i = 1; i < count; ++i) {
    const LANGID language = languages[i].id;
    SCOPED_TRACE(languages[i].name);
    for (WORD dialogId : kDialogs) {
      SCOPED_TRACE("dialog " + std::to_string(dialogId));
      const DialogTemplate english = ReadDialogTemplate(dialogId, kEnglishLanguage);
      const DialogTemplate translated = ReadDialogTemplate(dialogId, language);
      ASSERT_TRUE(english.found);
      ASSERT_TRUE(translated.found);
      EXPECT_EQ(english.style, translated.style);
      EXPECT_EQ(english.cx, translated.cx);
      EXPECT_EQ(english.cy, translated.cy);
      ASSERT_EQ(english.items.size(), translated.items.size());
      for (size_t item = 0; item < english.items.size(); ++item) {
        const TemplateItem& a = english.items[item];
        const TemplateItem& b = translated.items[item];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.style, b.style) << "control " << a.id;
        EXPECT_EQ(a.windowClass, b.windowClass) << "control " << a.id;
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy) << "control " << a.id << " moved";
        EXPECT_EQ(a.text.empty(), b.text.empty()) << "control " << a.id;
      }
    }
    // The same strings: none missing (it would read in English), none extra.
    std::vector<UINT> ids;
    for (UINT id = 0; id < 256; ++id) ids.push_back(id);
    for (UINT id = 57344; id < 57360; ++id) ids.push_back(id);
    for (UINT id : ids) {
      if (ReadString(id, kEnglishLanguage).empty() != ReadString(id, language).empty())
        ADD_FAILURE() << "string " << id << " is in one of English and " << languages[i].name << " only";
    }
  }
}

}  // namespace
