#include "sfx/UnpackPlace.h"

#include <sddl.h>

#include <utility>
#include <vector>

#include "framework/Handles.h"
#include "framework/TokenElevation.h"
#include "sfx/HeldFolder.h"

namespace {

ElevationAnswer g_pfnElevationAnswer = nullptr;
ShortPathAnswer g_pfnShortPathAnswer = nullptr;

// Protected ("P"): nothing of the parent's permissions is inherited. The
// ACEs pass to every file and folder unpacked inside.
const wchar_t kAdministratorsOnly[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

WideText UserSidText() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return WideText();
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return WideText();
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return WideText();
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return WideText();
  WideText sid(text);
  LocalFree(text);
  return sid;
}

// The ANSI form of `text` as the code page gives it; false when a
// character has none (Windows would put its default character there).
bool ToAnsi(const WideText& text, std::vector<char>* ansi) {
  // UTF-8 as the system code page spells everything, and takes neither
  // flags nor the default-character question.
  const bool bUtf8 = GetACP() == CP_UTF8;
  const DWORD flags = bUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* pUsedDefault = bUtf8 ? nullptr : &usedDefault;
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, flags, text.c_str(), length, nullptr, 0, nullptr, pUsedDefault);
  if (bytes <= 0 || usedDefault) return false;
  ansi->assign(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, text.c_str(), length, ansi->data(), bytes, nullptr, pUsedDefault) != bytes)
    return false;
  return !usedDefault;
}

WideText ShortForm(const WideText& path) {
  const ShortPathAnswer ask = g_pfnShortPathAnswer != nullptr ? g_pfnShortPathAnswer : GetShortPathNameW;
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = ask(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) {
    buffer = std::vector<wchar_t>(length + 1);
    length = ask(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return WideText();
  return WideText(buffer.data(), length);
}

// `path` itself, else its short form, so that `path` + `suffix` survives the
// code page; empty when neither does.
WideText Spellable(const WideText& path, const wchar_t* suffix) {
  if (SurvivesCodePage(path + suffix)) return path;
  const WideText shortForm = ShortForm(path);
  if (!shortForm.empty() && SurvivesCodePage(shortForm + suffix)) return shortForm;
  return WideText();
}

WideText WindowsTempFolder() {
  wchar_t buffer[MAX_PATH] = L"";
  const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return WideText();
  WideText folder(buffer, length);
  if (folder.back() != L'\\') folder += L'\\';
  return folder + L"Temp\\";
}

// A place in `parent` with a spellable path, or false (and nothing left
// behind).
bool TryParent(HCRYPTPROV provider, const WideText& parent, FolderProtection protection, UnpackPlace* place) {
  if (parent.empty()) return false;
  UniqueFile held;
  const WideText folder = MakeOwnFolder(provider, parent, protection, &held);
  if (folder.empty()) return false;
  const WideText spelled = SpellableFolder(folder);
  if (spelled.empty()) {
    held.Reset();
    RemoveDirectoryW(folder.c_str());
    return false;
  }
  *place = UnpackPlace{folder, spelled, std::move(held)};
  return true;
}

}  // namespace

CFolderSecurity::CFolderSecurity(FolderProtection protection) {
  if (protection == FolderProtection::kInherited) {
    m_bReady = true;
    return;
  }
  WideText text = kAdministratorsOnly;
  if (protection == FolderProtection::kOwnerOnly) {
    const WideText user = UserSidText();
    if (user.empty()) return;
    text = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + L")";
  }
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr)) {
    m_descriptor = nullptr;
    return;
  }
  m_attributes.nLength = sizeof m_attributes;
  m_attributes.lpSecurityDescriptor = m_descriptor;
  m_attributes.bInheritHandle = FALSE;
  m_bReady = true;
}

CFolderSecurity::~CFolderSecurity() {
  if (m_descriptor != nullptr) LocalFree(m_descriptor);
}

bool IsPackageElevated() { return g_pfnElevationAnswer != nullptr ? g_pfnElevationAnswer() : IsTokenElevated(); }

// The making fails on any name that someone else has taken, so a folder
// that another process made first is never used; the descriptor is the
// folder's from its first moment, and it is held from then on.
WideText MakeOwnFolder(HCRYPTPROV provider, const WideText& parent, FolderProtection protection, UniqueFile* held) {
  CFolderSecurity security(protection);
  if (!security.IsReady()) return WideText();
  for (int attempt = 0; attempt < 16; ++attempt) {
    BYTE random[8];
    if (!CryptGenRandom(provider, sizeof random, random)) return WideText();
    WideText folder = parent + L"tsl";
    for (BYTE b : random) {
      folder += L"0123456789abcdef"[b >> 4];
      folder += L"0123456789abcdef"[b & 15];
    }
    held->Reset(MakeHeldFolder(folder, security.Attributes()));
    if (held->IsValid()) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return WideText();
  }
  return WideText();
}

bool SurvivesCodePage(const WideText& path) {
  std::vector<char> ansi;
  if (!ToAnsi(path, &ansi) || ansi.size() >= MAX_PATH) return false;
  // Back again: a code page that maps two characters onto one byte
  // sequence would give setup another path.
  const int length = static_cast<int>(ansi.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (chars != static_cast<int>(path.size())) return false;
  WideText back(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, back.data(), chars);
  return back == path;
}

WideText SpellableFolder(const WideText& folder) { return Spellable(folder, L"\\setup.exe"); }

WideText SpellablePath(const WideText& path) { return Spellable(path, L""); }

bool ChooseUnpackPlace(HCRYPTPROV provider, const WideText& temp, const WideText& packageFolder, UnpackPlace* place) {
  // Elevated, the folder must be out of reach of the user's unelevated
  // programs, which could otherwise swap a file that the elevated setup
  // then runs or installs. Unelevated, those programs hold the same rights
  // as the package anyway.
  const bool bElevated = IsPackageElevated();
  const FolderProtection own = bElevated ? FolderProtection::kAdministratorsOnly : FolderProtection::kInherited;
  UniqueFile held;
  const WideText folder = temp.empty() ? WideText() : MakeOwnFolder(provider, temp, own, &held);
  if (folder.empty()) return false;
  const WideText spelled = SpellableFolder(folder);
  if (!spelled.empty()) {
    *place = UnpackPlace{folder, spelled, std::move(held)};
    return true;
  }
  // Windows' temporary folder is shared by every user: there the folder is
  // private even when the package runs unelevated.
  const FolderProtection shared = bElevated ? FolderProtection::kAdministratorsOnly : FolderProtection::kOwnerOnly;
  if (TryParent(provider, packageFolder, own, place) || TryParent(provider, WindowsTempFolder(), shared, place)) {
    held.Reset();
    RemoveDirectoryW(folder.c_str());
    return true;
  }
  *place = UnpackPlace{folder, folder, std::move(held)};
  return true;
}

void SetPackageElevationAnswer(ElevationAnswer answer) { g_pfnElevationAnswer = answer; }

void SetShortPathAnswer(ShortPathAnswer answer) { g_pfnShortPathAnswer = answer; }
