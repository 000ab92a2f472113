#include "framework/LanguageChoice.h"

namespace {

const ProgramLanguage kLanguages[] = {
    {0x0409, 1252, "English"},
    {0x0407, 1252, "German"},
    {0x040C, 1252, "French"},
    {0x0C0A, 1252, "Spanish"},
    {0x0410, 1252, "Italian"},
    {0x0416, 1252, "Portuguese (Brazil)"},
    {0x0411, 932, "Japanese"},
    {0x0804, 936, "Chinese (Simplified)"},
    {0x0412, 949, "Korean"},
    {0x0419, 1251, "Russian"},
    {0x0415, 1250, "Polish"},
};

constexpr LanguageId PrimaryOf(LanguageId id) { return id & 0x3FF; }

}  // namespace

const ProgramLanguage* ProgramLanguages(int* count) {
  *count = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);
  return kLanguages;
}

const ProgramLanguage* FindProgramLanguage(LanguageId id) {
  for (const ProgramLanguage& language : kLanguages)
    if (language.id == id) return &language;
  return nullptr;
}

LanguageId ChooseLanguage(LanguageId uiLanguage, unsigned systemCodePage) {
  const ProgramLanguage* found = FindProgramLanguage(uiLanguage);
  for (const ProgramLanguage& language : kLanguages) {
    if (found != nullptr) break;
    if (PrimaryOf(language.id) == PrimaryOf(uiLanguage)) found = &language;
  }
  if (found == nullptr || found->codePage != systemCodePage) return kEnglishLanguage;
  return found->id;
}
