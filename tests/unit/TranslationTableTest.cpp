// The translations as the resource scripts hold them: each file in the code
// page its LANGUAGE needs and nothing the resource compiler would misread,
// every English string and control text translated, the same placeholders in
// the same order (the program passes its arguments by position), each
// format taking the program's own arguments, and the accelerator keys of
// each page told apart.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/LanguageChoice.h"
#include "framework/Mbcs.h"
#include "framework/String.h"

namespace {

struct LanguageFile {
  const char* file;
  LanguageId id;
  const char* primary;  // as the script names it
  const char* iconvName;
};

const LanguageFile kFiles[] = {
    {"lang/de.rc", 0x0407, "LANG_GERMAN", "CP1252"},     {"lang/fr.rc", 0x040C, "LANG_FRENCH", "CP1252"},
    {"lang/es.rc", 0x0C0A, "LANG_SPANISH", "CP1252"},    {"lang/it.rc", 0x0410, "LANG_ITALIAN", "CP1252"},
    {"lang/pt.rc", 0x0416, "LANG_PORTUGUESE", "CP1252"}, {"lang/ja.rc", 0x0411, "LANG_JAPANESE", "CP932"},
    {"lang/zh.rc", 0x0804, "LANG_CHINESE", "CP936"},     {"lang/ko.rc", 0x0412, "LANG_KOREAN", "CP949"},
    {"lang/ru.rc", 0x0419, "LANG_RUSSIAN", "CP1251"},    {"lang/pl.rc", 0x0415, "LANG_POLISH", "CP1250"},
};

void PrintTo(const LanguageFile& language, std::ostream* out) { *out << language.file; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ResPath(const char* name) { return std::string(TSL_RES_DIR) + "/" + name; }

// The text in UTF-8; false when a byte sequence is not of the code page.
bool Decode(const std::string& bytes, const char* codePage, std::string* utf8) {
  iconv_t convert = iconv_open("UTF-8", codePage);
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = &out[0];
  size_t outLeft = out.size();
  const size_t done = iconv(convert, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(convert);
  if (done == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - outLeft);
  *utf8 = out;
  return true;
}

bool IsDoubleByteCodePage(const char* iconvName) {
  return std::string(iconvName) == "CP932" || std::string(iconvName) == "CP936" || std::string(iconvName) == "CP949";
}

// Lead bytes of the double-byte code pages, as Windows' tables give them.
bool LeadByteOf(const char* iconvName, unsigned char byte) {
  const std::string page = iconvName;
  if (page == "CP932") return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  if (page == "CP936" || page == "CP949") return byte >= 0x81 && byte <= 0xFE;
  return false;
}

// One text of a script: the literal's bytes with the script's "" and
// backslash escapes taken as the resource compiler takes them.
struct ScriptText {
  std::string key;  // "STRING <id>" or "<dialog> <control id> <n>"
  std::string dialog;
  std::string bytes;
};

// Reads a quoted literal at line[pos] (the opening quote); false if unclosed.
bool ReadLiteral(const std::string& line, size_t pos, const char* iconvName, std::string* text, size_t* end) {
  text->clear();
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (LeadByteOf(iconvName, c) && i + 1 < line.size()) {
      text->push_back(line[i]);
      text->push_back(line[++i]);
      continue;
    }
    if (c == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        text->push_back('"');
        ++i;
        continue;
      }
      *end = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      text->push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
      continue;
    }
    text->push_back(line[i]);
  }
  return false;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The dialogs' and string table's texts, in script order.
std::vector<ScriptText> ReadScript(const std::string& bytes, const char* iconvName) {
  std::vector<ScriptText> texts;
  std::istringstream lines(bytes);
  std::string line, dialog;
  bool inStrings = false;
  std::map<std::string, int> seen;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trim(line);
    if (trimmed.rfind("//", 0) == 0 || trimmed.empty()) continue;
    if (trimmed.find(" DIALOGEX ") != std::string::npos) {
      dialog = trimmed.substr(0, trimmed.find(' '));
      inStrings = false;
      continue;
    }
    if (trimmed == "STRINGTABLE") {
      inStrings = true;
      dialog.clear();
      continue;
    }
    if (trimmed == "END") {
      inStrings = false;
      dialog.clear();
      continue;
    }
    const size_t quote = trimmed.find('"');
    if (quote == std::string::npos || (dialog.empty() && !inStrings)) continue;
    ScriptText text;
    size_t end = 0;
    if (!ReadLiteral(trimmed, quote, iconvName, &text.bytes, &end)) continue;
    const std::string head = Trim(trimmed.substr(0, quote));
    if (inStrings) {
      text.key = "STRING " + head;
    } else {
      // The control's id follows the text; the caption has none.
      std::string rest = trimmed.substr(end);
      const size_t comma = rest.find(',');
      std::string id = head == "CAPTION" ? "CAPTION" : Trim(rest.substr(comma + 1, rest.find(',', comma + 1) - comma - 1));
      if (head.rfind("FONT", 0) == 0) continue;
      // A CONTROL's text comes first; a quote further on is its class.
      if (head.rfind("CONTROL", 0) == 0 && (head != "CONTROL" || text.bytes.empty())) continue;
      text.dialog = dialog;
      text.key = dialog + " " + id;
      text.key += " " + std::to_string(seen[text.key]++);
    }
    texts.push_back(text);
  }
  return texts;
}

std::map<std::string, std::string> ByKey(const std::vector<ScriptText>& texts) {
  std::map<std::string, std::string> map;
  for (const ScriptText& text : texts) map[text.key] = text.bytes;
  return map;
}

// The conversions of a printf format, in order ("%%" left out).
std::vector<std::string> Conversions(const std::string& format) {
  std::vector<std::string> found;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      i = j;
      continue;
    }
    while (j < format.size() && std::string("0123456789.-+ #lh").find(format[j]) != std::string::npos) ++j;
    found.push_back(format.substr(i, j + 1 - i));
    i = j;
  }
  return found;
}

// The program's own calls of each format, with sample arguments, and what
// each result must show.
struct FormatCase {
  std::string key;
  std::function<CString(const char*)> format;
  std::vector<std::string> shows;
};

const std::vector<FormatCase>& FormatCases() {
  static const std::vector<FormatCase> cases = {
      {"STRING IDS_N_INSTANCES", [](const char* f) { CString s; s.Format(f, 3); return s; }, {"3"}},
      {"STRING IDS_OLDER_VERSION",
       [](const char* f) { CString s; s.Format(f, 6, 2, 1, 7, 6, 1, 0, 0); return s; },
       {"6.02.01.07", "6.01.00.00"}},
      {"STRING IDS_SAME_VERSION", [](const char* f) { CString s; s.Format(f, 6, 2, 1, 0); return s; }, {"6.02.01.00"}},
      {"STRING IDS_DAMAGED_SETUP", [](const char* f) { CString s; s.Format(f, "http://www.corvantis.com"); return s; },
       {"http://www.corvantis.com"}},
      {"STRING IDS_NOT_ENOUGH_SPACE", [](const char* f) { CString s; s.Format(f, "12.5 MB", "3.1 MB"); return s; },
       {"12.5 MB", "3.1 MB"}},
      {"STRING IDS_FOLDER_NOT_WRITABLE",
       [](const char* f) { CString s; s.Format(f, "C:\\Program Files (x86)\\Tessaly 6"); return s; },
       {"C:\\Program Files (x86)\\Tessaly 6"}},
      {"IDD_INTO IDC_VERSION 0", [](const char* f) { CString s; s.Format(f, 6, 2, 1, "Beta 3"); return s; },
       {"6.02.01 Beta 3"}},
  };
  return cases;
}

const std::set<std::string> kKeptInEnglish = {"STRING IDS_PRODUCT_NAME", "STRING IDS_HELP_LINK",
                                              "STRING IDS_README_LINK", "STRING IDS_UNINSTALL_LINK",
                                              "IDD_FOLDER IDC_FOLDER 0"};

class TranslationTableTest : public ::testing::TestWithParam<LanguageFile> {
 protected:
  void SetUp() override {
    english_ = ByKey(ReadScript(ReadFile(ResPath("setup.rc")), "CP1252"));
    bytes_ = ReadFile(ResPath(GetParam().file));
    ASSERT_FALSE(bytes_.empty()) << GetParam().file;
    texts_ = ReadScript(bytes_, GetParam().iconvName);
    translated_ = ByKey(texts_);
    if (IsDoubleByteCodePage(GetParam().iconvName)) {
      SetLeadByteTest([](unsigned char byte) { return LeadByteOf(g_codePage, byte); });
      g_codePage = GetParam().iconvName;
    }
  }
  void TearDown() override { SetLeadByteTest(nullptr); }

  static const char* g_codePage;
  std::map<std::string, std::string> english_, translated_;
  std::vector<ScriptText> texts_;
  std::string bytes_;
};
const char* TranslationTableTest::g_codePage = "CP932";

TEST_P(TranslationTableTest, IsWrittenInItsLanguagesCodePageAndSaysSo) {
  const LanguageFile& language = GetParam();
  const ProgramLanguage* entry = FindProgramLanguage(language.id);
  ASSERT_NE(nullptr, entry);
  EXPECT_NE(std::string::npos, bytes_.find("#pragma code_page(" + std::to_string(entry->codePage) + ")"));
  EXPECT_NE(std::string::npos, bytes_.find(std::string("LANGUAGE ") + language.primary + ","));
  std::string utf8;
  EXPECT_TRUE(Decode(bytes_, language.iconvName, &utf8)) << "a byte sequence outside code page " << entry->codePage;
  // The resource compiler reads a backslash as an escape wherever it is: a
  // double-byte character whose second byte is one would be read apart.
  for (size_t i = 0; i + 1 < bytes_.size(); ++i) {
    if (!LeadByteOf(language.iconvName, static_cast<unsigned char>(bytes_[i]))) continue;
    EXPECT_NE('\\', bytes_[i + 1]) << "a character with a backslash for its second byte at offset " << i;
    ++i;
  }
}

TEST_P(TranslationTableTest, TranslatesEveryTextWithTheSamePlaceholders) {
  ASSERT_FALSE(english_.empty());
  for (const auto& [key, englishText] : english_) {
    SCOPED_TRACE(key);
    const auto found = translated_.find(key);
    ASSERT_NE(translated_.end(), found) << "no translation";
    EXPECT_EQ(Conversions(englishText), Conversions(found->second));
    // The product's names stay as they are (the shortcuts' names too: the
    // uninstaller finds them by name); every sentence is translated.
    const bool isName = kKeptInEnglish.count(key) != 0;
    if (isName) {
      EXPECT_EQ(englishText, found->second);
    } else if (englishText.size() > 12) {
      EXPECT_NE(englishText, found->second) << "left in English";
    }
  }
  for (const auto& [key, text] : translated_) EXPECT_EQ(1u, english_.count(key)) << key << " is not in English";
}

TEST_P(TranslationTableTest, FormatsTakeTheProgramsArguments) {
  for (const FormatCase& formatCase : FormatCases()) {
    SCOPED_TRACE(formatCase.key);
    const auto found = translated_.find(formatCase.key);
    ASSERT_NE(translated_.end(), found);
    const CString shown = formatCase.format(found->second.c_str());
    const std::string result(shown.GetString(), shown.GetLength());
    for (const std::string& part : formatCase.shows) EXPECT_NE(std::string::npos, result.find(part)) << result;
    std::string utf8;
    EXPECT_TRUE(Decode(result, GetParam().iconvName, &utf8)) << "the result is not text of the code page";
    EXPECT_EQ(std::string::npos, result.find('%')) << result;
  }
}

// What is shown at once: the frame's buttons with the page's controls, and
// on the last page Finish in place of Next.
TEST_P(TranslationTableTest, AcceleratorsAreUniqueOnEveryPage) {
  auto accelerator = [](const std::string& text) -> std::string {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      std::string key = text.substr(i + 1, 1);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return key;
    }
    return std::string();
  };
  std::vector<std::string> frame;
  for (const ScriptText& text : texts_)
    if (text.dialog == "IDD_SETUP_DIALOG" && text.key.find("CAPTION") == std::string::npos) frame.push_back(text.bytes);
  for (const char* page : {"IDD_AGREEMENT", "IDD_INTO", "IDD_FOLDER", "IDD_GROUP", "IDD_START"}) {
    std::vector<std::string> shown = frame;
    for (const ScriptText& text : texts_)
      if (text.dialog == page) shown.push_back(text.bytes);
    if (std::string(page) == "IDD_START") shown.push_back(translated_["STRING IDS_FINISH"]);
    std::map<std::string, std::string> owners;
    for (const std::string& text : shown) {
      const std::string key = accelerator(text);
      if (key.empty()) continue;
      EXPECT_TRUE(owners.emplace(key, text).second) << page << ": \"" << text << "\" and \"" << owners[key]
                                                    << "\" share their key";
    }
  }
  EXPECT_FALSE(accelerator(translated_["STRING IDS_FINISH"]).empty());
}

// The welcome page names the frame's buttons: by the names they have.
TEST_P(TranslationTableTest, WelcomeTextNamesTheButtonsAsTheyRead) {
  auto plain = [](std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&') continue;
      out.push_back(text[i]);
    }
    // "Next(N) >" of the East Asian scripts reads "Next >".
    for (size_t open = out.find('('); open != std::string::npos; open = out.find('(')) {
      const size_t close = out.find(')', open);
      if (close == std::string::npos || close - open != 2) break;
      out.erase(open, 3);
    }
    return out;
  };
  const std::string welcome = translated_["IDD_INTO -1 1"];
  EXPECT_NE(std::string::npos, welcome.find(plain(translated_["IDD_SETUP_DIALOG IDOK 0"]))) << welcome;
  EXPECT_NE(std::string::npos, welcome.find(plain(translated_["IDD_SETUP_DIALOG IDCANCEL 0"]))) << welcome;
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationTableTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<LanguageFile>& info) {
                           std::string name = info.param.file;
                           return name.substr(5, 2);
                         });

// The choice among the languages, as Windows' loader makes it and as an
// ANSI program must restrict it.
TEST(LanguageChoiceTest, FollowsTheUserInterfaceLanguageWithinTheSystemCodePage) {
  struct Case {
    LanguageId ui;
    unsigned codePage;
    LanguageId chosen;
  };
  const Case cases[] = {
      {0x0407, 1252, 0x0407},  // German: itself
      {0x0C07, 1252, 0x0407},  // German (Austria): the primary language
      {0x0816, 1252, 0x0416},  // Portuguese (Portugal): the Brazilian texts
      {0x080A, 1252, 0x0C0A},  // Spanish (Mexico)
      {0x0411, 932, 0x0411},   // Japanese on Japanese Windows
      {0x0411, 1252, 0x0409},  // Japanese user interface on a Western system: English, not "?"
      {0x0419, 1252, 0x0409},  // Russian on a Western system
      {0x0419, 1251, 0x0419},
      {0x0415, 1250, 0x0415},
      {0x0407, 1250, 0x0409},  // German on a Central European system
      {0x0804, 936, 0x0804},
      {0x1004, 936, 0x0804},   // Chinese (Singapore), simplified script
      {0x0404, 950, 0x0409},   // Chinese (Taiwan), traditional script: English
      {0x0412, 949, 0x0412},
      {0x0809, 1252, 0x0409},  // English (United Kingdom)
      {0x0413, 1252, 0x0409},  // Dutch: not translated
      {0x0000, 1252, 0x0409},
  };
  for (const Case& c : cases) EXPECT_EQ(c.chosen, ChooseLanguage(c.ui, c.codePage)) << std::hex << c.ui << " " << std::dec << c.codePage;
}

}  // namespace
