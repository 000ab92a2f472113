#pragma once
// Which of the program's languages to show. An ANSI program can show only
// the characters of the system's ANSI code page, so a language written in
// another code page is never chosen: English is, rather than question marks.
#include <cstdint>

using LanguageId = std::uint16_t;  // a Windows LANGID: primary language in the low 10 bits

constexpr LanguageId kEnglishLanguage = 0x0409;  // English (United States), the default

struct ProgramLanguage {
  LanguageId id;
  unsigned codePage;  // the ANSI code page its texts are written in
  const char* name;   // English name, for the run log
};

// English first, then the translations, as the resource script holds them.
const ProgramLanguage* ProgramLanguages(int* count);

// As Windows' resource loader does: the user-interface language itself,
// then a language of the same primary language, then English; and English
// when the one found is written in another code page than the system's.
LanguageId ChooseLanguage(LanguageId uiLanguage, unsigned systemCodePage);

// The entry of a language, or nullptr when the program has none of that id.
const ProgramLanguage* FindProgramLanguage(LanguageId id);
