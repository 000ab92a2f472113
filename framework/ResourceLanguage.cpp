#include "framework/ResourceLanguage.h"

#include "framework/WinApp.h"

namespace {
LanguageId g_resourceLanguage = kEnglishLanguage;
}  // namespace

void AfxChooseResourceLanguage() {
  g_resourceLanguage = ChooseLanguage(::GetUserDefaultUILanguage(), ::GetACP());
}

LanguageId AfxGetResourceLanguage() { return g_resourceLanguage; }

void AfxSetResourceLanguage(LanguageId language) { g_resourceLanguage = language; }

HRSRC FindResourceInLanguage(LPCSTR type, LPCSTR name, LanguageId language) {
  const HINSTANCE module = AfxGetResourceHandle();
  if (HRSRC found = ::FindResourceExA(module, type, name, language)) return found;
  return ::FindResourceExA(module, type, name, kEnglishLanguage);
}

HRSRC AfxFindResource(LPCSTR type, LPCSTR name) { return FindResourceInLanguage(type, name, g_resourceLanguage); }

const void* AfxLoadResourceBytes(HRSRC resource, DWORD* size) {
  *size = 0;
  if (resource == nullptr) return nullptr;
  const HGLOBAL loaded = ::LoadResource(AfxGetResourceHandle(), resource);
  if (loaded == nullptr) return nullptr;
  *size = ::SizeofResource(AfxGetResourceHandle(), resource);
  return ::LockResource(loaded);
}
