#pragma once
// The language of the texts and dialogs that the program shows: chosen once
// at start from the user-interface language and the system code page
// (framework/LanguageChoice.h). Each resource is taken in that language,
// and in English where the language lacks it.
#include <windows.h>

#include "framework/LanguageChoice.h"

void AfxChooseResourceLanguage();
LanguageId AfxGetResourceLanguage();
void AfxSetResourceLanguage(LanguageId language);

// The resource of the resource module in the language, else in English;
// nullptr when neither exists.
HRSRC FindResourceInLanguage(LPCSTR type, LPCSTR name, LanguageId language);
HRSRC AfxFindResource(LPCSTR type, LPCSTR name);
// The resource's bytes, which live as long as the module; nullptr when none.
const void* AfxLoadResourceBytes(HRSRC resource, DWORD* size);
