#pragma once
// The language that the program must choose in the locale a test runs in:
// scripts/wine-run starts Wine in TSL_LOCALE ("system" or "system/ui").
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "framework/LanguageChoice.h"

inline LANGID ExpectedLanguageOfTheLocale() {
  static const std::map<std::string, LANGID> kByLocale = {
      {"de_DE", 0x0407}, {"fr_FR", 0x040C}, {"es_ES", 0x0C0A}, {"it_IT", 0x0410}, {"pt_BR", 0x0416},
      {"ja_JP", 0x0411}, {"zh_CN", 0x0804}, {"ko_KR", 0x0412}, {"ru_RU", 0x0419}, {"pl_PL", 0x0415},
      // A user interface in a language of another code page than the system's.
      {"de_DE/ru_RU", kEnglishLanguage}, {"en_US/ja_JP", kEnglishLanguage}, {"pl_PL/fr_FR", kEnglishLanguage},
      {"ja_JP/en_US", kEnglishLanguage}};
  const char* locale = std::getenv("TSL_LOCALE");
  if (locale == nullptr) return kEnglishLanguage;
  const auto found = kByLocale.find(locale);
  if (found == kByLocale.end()) ADD_FAILURE() << "no language known for locale " << locale;
  return found != kByLocale.end() ? found->second : kEnglishLanguage;
}
