// The self-extracting package: the stub checks the payload that follows its
// image, unpacks it into a new folder of its own (sfx/UnpackPlace.h: under
// the user's temporary folder where setup can read that path), starts
// setup.exe there with the package's arguments and its own path in
// "sfxname", waits, removes the folder and ends with setup's status.
#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/Handles.h"
#include "framework/RedirectionTrust.h"
#include "framework/SystemLibrary.h"
#include "framework/TokenElevation.h"
#include "sfx/CommandTail.h"
#include "sfx/InheritOnly.h"
#include "sfx/LogText.h"
#include "sfx/PackageLayout.h"
#include "sfx/PackageLog.h"
#include "sfx/PayloadFormat.h"
#include "sfx/PayloadUnpack.h"
#include "sfx/SfxStatus.h"
#include "sfx/TreeRemoval.h"
#include "sfx/UnpackPlace.h"
#include "sfx/WideText.h"

// Windows XP SP3 and later; the headers of this build stop short of it.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace {

// Before anything else of the program, as in setup.exe: the crypto
// provider comes from the system folder alone.
__attribute__((constructor(101))) void RestrictLibrarySearchFirst() { RestrictLibrarySearch(); }

const wchar_t kTitle[] = L"Tessaly Setup";

struct CryptContextTraits {
  static HCRYPTPROV Invalid() { return 0; }
  static void Close(HCRYPTPROV provider) { CryptReleaseContext(provider, 0); }
};
struct CryptHashTraits {
  static HCRYPTHASH Invalid() { return 0; }
  static void Close(HCRYPTHASH hash) { CryptDestroyHash(hash); }
};
using UniqueCryptContext = UniqueResource<HCRYPTPROV, CryptContextTraits>;
using UniqueCryptHash = UniqueResource<HCRYPTHASH, CryptHashTraits>;

bool g_silent = false;

void Log(const WideText& text) { WritePackageLog(text); }

void Tell(const WideText& text) {
  if (g_silent) {
    Log(L"Message not shown (silent run): \"" + text + L"\"");
    return;
  }
  Log(L"Message shown: \"" + text + L"\"");
  MessageBoxW(nullptr, text.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}



WideText ModulePath() {
  // Room for the longest path Windows has, at once: no growing buffer.
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return length == 0 || length >= buffer.size() ? WideText() : WideText(buffer.data(), length);
}

// With its last backslash.
WideText FolderOf(const WideText& path) {
  const size_t last = path.find_last_of(L"\\");
  return last == WideText::npos ? WideText() : path.substr(0, last + 1);
}

WideText TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = L"";
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return WideText();
  WideText folder(buffer, length);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

// The whole package file, read-only and not writable by anyone while the
// stub holds it, so that what was checked is what gets unpacked.
class CPackageView {
 public:
  bool Open(const WideText& path) {
    m_file.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!m_file) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_file.Get(), &size) || size.QuadPart == 0 ||
        static_cast<unsigned long long>(size.QuadPart) > static_cast<SIZE_T>(-1))
      return false;
    m_size = static_cast<size_t>(size.QuadPart);
    m_mapping.Reset(CreateFileMappingW(m_file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!m_mapping) return false;
    m_view.Reset(MapViewOfFile(m_mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    return m_view.IsValid();
  }
  const BYTE* Data() const { return static_cast<const BYTE*>(m_view.Get()); }
  size_t Size() const { return m_size; }

 private:
  UniqueFile m_file;
  UniqueHandle m_mapping;
  UniqueMappedView m_view;
  size_t m_size = 0;
};

bool IsIntact(HCRYPTPROV provider, const BYTE* data, size_t size, const BYTE (&expected)[kSha256Size]) {
  UniqueCryptHash hash;
  if (!CryptCreateHash(provider, CALG_SHA_256, 0, 0, hash.Receive())) return false;
  while (size > 0) {
    const DWORD piece = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!CryptHashData(hash.Get(), data, piece, 0)) return false;
    data += piece;
    size -= piece;
  }
  BYTE actual[kSha256Size];
  DWORD length = sizeof actual;
  if (!CryptGetHashParam(hash.Get(), HP_HASHVAL, actual, &length, 0) || length != sizeof actual) return false;
  return std::memcmp(actual, expected, sizeof actual) == 0;
}

// The unpack folder, once made and held: emptied while still held by the
// last step, or when the object goes on any earlier way out, then let go
// and removed. An image that has just ended may hold its file a moment
// longer.
class CUnpackFolder {
 public:
  CUnpackFolder() = default;
  ~CUnpackFolder() { Remove(); }
  CUnpackFolder(const CUnpackFolder&) = delete;
  CUnpackFolder& operator=(const CUnpackFolder&) = delete;

  void Take(UnpackPlace&& place) { m_place = std::move(place); }
  const WideText& Path() const { return m_place.m_folder; }
  // The same folder as setup is started from and sees it.
  const WideText& SetupFolder() const { return m_place.m_setupFolder; }
  HANDLE Held() const { return m_place.m_held.Get(); }

  void Remove() {
    if (m_place.m_folder.empty()) return;
    for (int attempt = 0; attempt < 50 && !EmptyHeldFolder(m_place.m_folder, Held()); ++attempt) Sleep(100);
    // Only an empty folder goes once the name is free again.
    m_place.m_held.Reset();
    RemoveDirectoryW(m_place.m_folder.c_str());
    m_place = UnpackPlace();
  }

 private:
  UnpackPlace m_place;
};

// The package file, held and mapped, and its payload, checked whole.
struct CPackage {
  WideText m_path;
  CPackageView m_view;
  UniqueCryptContext m_provider;
  const BYTE* m_payload = nullptr;
  size_t m_payloadSize = 0;
};

// Each step before setup's start goes on, or ends the package: false, with
// the package's status in `status` and the user told why.
bool Refuse(const WideText& text, int packageStatus, int* status) {
  Tell(text);
  *status = packageStatus;
  return false;
}

bool RefuseDamaged(const WideText& packagePath, int* status) {
  return Refuse(L"The package\n" + packagePath +
                    L"\nis damaged or incomplete, so nothing was installed.\n\nPlease download it again.",
                kSfxStatusDamaged, status);
}

// The package file read whole and its payload found where the stub's image
// ends, intact by its SHA-256, before anything of it is read.
bool OpenAndVerify(CPackage* package, int* status) {
  package->m_path = ModulePath();
  if (package->m_path.empty() || !package->m_view.Open(package->m_path))
    return Refuse(L"Setup could not read its own package file.", kSfxStatusCannotStart, status);
  SfxLocation location;
  if (LocateSfxPayload(package->m_view.Data(), package->m_view.Size(), &location) != SfxLayoutStatus::kFound)
    return RefuseDamaged(package->m_path, status);
  if (!CryptAcquireContextW(package->m_provider.Receive(), nullptr, nullptr, PROV_RSA_AES,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return Refuse(L"Setup could not start: Windows' cryptographic services are not available.",
                  kSfxStatusCannotStart, status);
  }
  package->m_payload = package->m_view.Data() + location.m_payloadOffset;
  package->m_payloadSize = static_cast<size_t>(location.m_payloadSize);
  if (!IsIntact(package->m_provider.Get(), package->m_payload, package->m_payloadSize, location.m_sha256))
    return RefuseDamaged(package->m_path, status);
  return true;
}

// Every name in the payload judged before the first file is written, then
// every file written into a new folder of the package's own; setup.exe
// among them.
bool Unpack(const CPackage& package, CUnpackFolder* folder, int* status) {
  PayloadIndex index;
  std::vector<WideText> names;
  if (!ReadPayloadIndex(package.m_payload, package.m_payloadSize, &index) || !JudgeEntryNames(index, &names))
    return RefuseDamaged(package.m_path, status);
  OrderChunksForDecoding(&index);

  const WideText temp = TempFolder();
  UnpackPlace place;
  if (!ChooseUnpackPlace(package.m_provider.Get(), temp, FolderOf(package.m_path), &place)) {
    return Refuse(L"Setup could not make a folder in the temporary folder\n" + temp +
                      L"\n\nIt may be full or not writable.",
                  kSfxStatusNoTemporaryFolder, status);
  }
  folder->Take(std::move(place));
  const UnpackFailure failure = UnpackPayload(index, package.m_payload, names, folder->Path());
  if (failure == UnpackFailure::kDamaged) return RefuseDamaged(package.m_path, status);
  if (failure != UnpackFailure::kNone) {
    return Refuse(L"Setup could not unpack its files into\n" + folder->Path() + L"\n\nThe disk may be full.",
                  kSfxStatusNoTemporaryFolder, status);
  }
  if (GetFileAttributesW((folder->Path() + L"\\setup.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
    return RefuseDamaged(package.m_path, status);
  return true;
}

// setup.exe started from the folder with the package's arguments and the
// package's path in "sfxname"; setup's own exit status once it has ended.
int StartSetupAndWait(const CPackage& package, const CUnpackFolder& folder) {
  // Setup reads its own path and "sfxname" through the code page: both as
  // it can spell them (sfx/UnpackPlace.h).
  const WideText setupFolder = folder.SetupFolder();
  const WideText setupPath = setupFolder + L"\\setup.exe";
  const WideText spelledPackage = SpellablePath(package.m_path);
  const WideText sfxName = spelledPackage.empty() ? package.m_path : spelledPackage;
  WideText handleValue;
  AppendNumber(handleValue, static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(folder.Held())), 1);
  if (!SetEnvironmentVariableW(L"sfxname", sfxName.c_str()) ||
      !SetEnvironmentVariableW(L"TSL_PACKAGE_FOLDER_HANDLE", handleValue.c_str())) {
    Tell(L"Setup could not be started.");
    return kSfxStatusCannotStart;
  }
  const wchar_t* tail = SkipProgramName(GetCommandLineW());
  WideText commandLine = L"\"" + setupPath + L"\"";
  if (*tail != L'\0') commandLine += L" " + WideText(tail);
  STARTUPINFOW own = {};
  own.cb = sizeof own;
  GetStartupInfoW(&own);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (own.dwFlags & STARTF_USESHOWWINDOW) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
  }
  Log(L"Starting setup: " + commandLine);
  PROCESS_INFORMATION started = {};
  // Setup inherits the held folder and, where the package keeps a log,
  // the log's handle, through which it writes its lines; nothing else of
  // the package's.
  HandOnPackageLog();
  const HANDLE inherited[2] = {folder.Held(), PackageLogHandle()};
  const bool startedSetup = CreateProcessInheritingOnly(inherited, IsPackageLogOpen() ? 2 : 1, setupPath.c_str(),
                                                        commandLine.data(), setupFolder.c_str(), startup, &started);
  const DWORD startError = GetLastError();
  EndPackageLogHandOn();
  SetLastError(startError);
  if (!startedSetup) {
    const DWORD error = GetLastError();
    WideText text = L"Setup could not be started (Windows error ";
    AppendNumber(text, error, 1);
    Tell(text + L").");
    return kSfxStatusCannotStart;
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  DWORD status = kSfxStatusCannotStart;
  if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.Get(), &status))
    status = kSfxStatusCannotStart;
  return static_cast<int>(status);
}

// Setup's own status when it ran, else the package's.
int RunPackage() {
  CPackage package;
  CUnpackFolder folder;
  int status = kSfxStatusCannotStart;
  if (OpenAndVerify(&package, &status) && Unpack(package, &folder, &status))
    status = StartSetupAndWait(package, folder);
  folder.Remove();
  return status;
}

int Run() {
  // Before any file is opened: an elevated package follows no junction that
  // a user without its rights made.
  const bool elevated = IsTokenElevated();
  const RedirectionTrust trust = elevated ? TurnOnRedirectionTrust() : RedirectionTrust::kNotOffered;
  const wchar_t* tail = SkipProgramName(GetCommandLineW());
  const std::vector<WideText> arguments = SplitArguments(tail);
  g_silent = HasSilentArgument(arguments);
  const WideText logPath = FindLogArgument(arguments);
  if (!logPath.empty()) {
    // Full, as setup makes it: setup runs in another current folder.
    std::vector<wchar_t> full(32768);
    const DWORD length = GetFullPathNameW(logPath.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    OpenPackageLog(length > 0 && length < full.size() ? WideText(full.data(), length) : logPath);
  }
  Log(L"==== Tessaly 6 package, command line: " + WideText(GetCommandLineW()));
  if (elevated) {
    WideText answer;
    for (const char* c = DescribeRedirectionTrust(trust); *c != '\0'; ++c) answer += static_cast<wchar_t>(*c);
    Log(L"Redirection trust policy: " + answer);
  }
  const int status = RunPackage();
  WideText text = L"==== Exit status ";
  AppendNumber(text, static_cast<unsigned long>(status), 1);
  Log(text);
  return status;
}

}  // namespace

// The runtime's allocation functions would bring its exception machinery;
// running out of memory ends the stub as it would end the runtime's.
void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) std::abort();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return Run(); }
