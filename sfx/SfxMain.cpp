// The self-extracting package: the stub checks the cabinet that follows its
// image, unpacks it into a new folder of its own (sfx/UnpackPlace.h: under
// the user's temporary folder where setup can read that path), starts
// setup.exe there with the package's arguments and its own path in
// "sfxname", waits, removes the folder and ends with setup's status.
#include <windows.h>
#include <wincrypt.h>
#include <fdi.h>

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
#include "sfx/EntryName.h"
#include "sfx/PackageLayout.h"
#include "sfx/PackageLog.h"
#include "sfx/SfxStatus.h"
#include "sfx/TreeRemoval.h"
#include "sfx/UnpackPlace.h"
#include "sfx/WideText.h"

// Windows XP SP3 and later; the headers of this build stop short of it.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace {

// Before anything else of the program, as in setup.exe: cabinet.dll and
// the crypto provider come from the system folder alone.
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

void AppendNumber(WideText& text, unsigned long value, int digits) {
  wchar_t buffer[12];
  int at = 11;
  buffer[at] = L'\0';
  do {
    buffer[--at] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
    --digits;
  } while ((value != 0 || digits > 0) && at > 0);
  text += buffer + at;
}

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
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return WideText();
    if (length < buffer.size()) return WideText(buffer.data(), length);
    if (buffer.size() >= 32768) return WideText();
    buffer.resize(buffer.size() * 2);
  }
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

// The unpack folder, once made: removed with all it holds by the last step,
// or when the object goes on any earlier way out. An image that has just
// ended may hold its file a moment longer.
class CUnpackFolder {
 public:
  CUnpackFolder() = default;
  ~CUnpackFolder() { Remove(); }
  CUnpackFolder(const CUnpackFolder&) = delete;
  CUnpackFolder& operator=(const CUnpackFolder&) = delete;

  void Take(const UnpackPlace& place) { m_place = place; }
  const WideText& Path() const { return m_place.m_folder; }
  // The same folder as setup is started from and sees it.
  const WideText& SetupFolder() const { return m_place.m_setupFolder; }

  void Remove() {
    if (m_place.m_folder.empty()) return;
    for (int attempt = 0; attempt < 50; ++attempt) {
      RemoveTree(m_place.m_folder);
      if (GetFileAttributesW(m_place.m_folder.c_str()) == INVALID_FILE_ATTRIBUTES) break;
      Sleep(100);
    }
    m_place = UnpackPlace();
  }

 private:
  UnpackPlace m_place;
};

// --- The cabinet through Windows' FDI -------------------------------------

// FDI reads the cabinet through these callbacks; the cabinet is the one
// part of the mapped package, and the files it writes are real files.
struct CabinetStream {
  const BYTE* m_data = nullptr;
  size_t m_size = 0;
  size_t m_position = 0;
};
CabinetStream g_cabinet;

// The handles FDI gets: the cabinet stream, or a file opened by the
// notification, told apart by a tag.
struct FdiHandle {
  bool m_bCabinet = false;
  CabinetStream m_stream;
  HANDLE m_file = INVALID_HANDLE_VALUE;
};
const char kCabinetName[] = "package.cab";

FNALLOC(FdiAlloc) { return std::malloc(cb); }
FNFREE(FdiFree) { std::free(pv); }

FNOPEN(FdiOpen) {
  (void)oflag;
  (void)pmode;
  if (std::strcmp(pszFile, kCabinetName) != 0) return -1;
  FdiHandle* handle = new FdiHandle;
  handle->m_bCabinet = true;
  handle->m_stream = g_cabinet;
  return reinterpret_cast<INT_PTR>(handle);
}

FNREAD(FdiRead) {
  FdiHandle* handle = reinterpret_cast<FdiHandle*>(hf);
  if (!handle->m_bCabinet) return static_cast<UINT>(-1);
  CabinetStream& stream = handle->m_stream;
  const size_t left = stream.m_size - stream.m_position;
  const UINT count = left < cb ? static_cast<UINT>(left) : cb;
  std::memcpy(pv, stream.m_data + stream.m_position, count);
  stream.m_position += count;
  return count;
}

FNWRITE(FdiWrite) {
  FdiHandle* handle = reinterpret_cast<FdiHandle*>(hf);
  if (handle->m_bCabinet) return static_cast<UINT>(-1);
  DWORD written = 0;
  if (!WriteFile(handle->m_file, pv, cb, &written, nullptr) || written != cb) return static_cast<UINT>(-1);
  return cb;
}

FNCLOSE(FdiClose) {
  FdiHandle* handle = reinterpret_cast<FdiHandle*>(hf);
  if (handle->m_file != INVALID_HANDLE_VALUE) CloseHandle(handle->m_file);
  delete handle;
  return 0;
}

FNSEEK(FdiSeek) {
  FdiHandle* handle = reinterpret_cast<FdiHandle*>(hf);
  if (!handle->m_bCabinet) return -1;
  CabinetStream& stream = handle->m_stream;
  long long target = dist;
  if (seektype == SEEK_CUR)
    target += static_cast<long long>(stream.m_position);
  else if (seektype == SEEK_END)
    target += static_cast<long long>(stream.m_size);
  if (target < 0 || static_cast<unsigned long long>(target) > stream.m_size) return -1;
  stream.m_position = static_cast<size_t>(target);
  return static_cast<__LONG32>(target);
}

enum class UnpackFailure { kNone, kDamaged, kWrite };

struct UnpackRun {
  WideText m_folder;      // empty: names are only checked
  UnpackFailure m_failure = UnpackFailure::kNone;
  int m_entries = 0;
};

WideText EntryName(const FDINOTIFICATION* notification) {
  const UINT codePage = (notification->attribs & _A_NAME_IS_UTF) ? CP_UTF8 : CP_ACP;
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, notification->psz1, -1, nullptr, 0);
  if (length <= 1) return WideText();
  WideText name(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, notification->psz1, -1, &name[0], length);
  name.resize(static_cast<size_t>(length - 1));
  return name;
}

bool MakeParents(const WideText& folder, const WideText& parent) {
  if (parent.empty()) return true;
  for (size_t at = parent.find(L'\\');; at = parent.find(L'\\', at + 1)) {
    const WideText path = folder + L"\\" + parent.substr(0, at);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (at == WideText::npos) return true;
  }
}

FNFDINOTIFY(FdiNotify) {
  UnpackRun* run = static_cast<UnpackRun*>(pfdin->pv);
  switch (fdint) {
    case fdintCOPY_FILE: {
      const WideText name = EntryName(pfdin);
      if (!IsSafeEntryName(name)) {
        run->m_failure = UnpackFailure::kDamaged;
        return -1;
      }
      ++run->m_entries;
      if (run->m_folder.empty()) return 0;  // checked, skipped
      if (!MakeParents(run->m_folder, ParentOfEntry(name))) {
        run->m_failure = UnpackFailure::kWrite;
        return -1;
      }
      WideText path = run->m_folder + L"\\" + name;
      for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
      // CREATE_NEW: a name twice in the cabinet is a damaged cabinet.
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        run->m_failure = GetLastError() == ERROR_FILE_EXISTS ? UnpackFailure::kDamaged : UnpackFailure::kWrite;
        return -1;
      }
      FdiHandle* handle = new FdiHandle;
      handle->m_file = file;
      return reinterpret_cast<INT_PTR>(handle);
    }
    case fdintCLOSE_FILE_INFO: {
      FdiHandle* handle = reinterpret_cast<FdiHandle*>(pfdin->hf);
      FILETIME local, utc;
      if (DosDateTimeToFileTime(pfdin->date, pfdin->time, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(handle->m_file, nullptr, nullptr, &utc);
      FdiClose(pfdin->hf);
      return TRUE;
    }
    case fdintNEXT_CABINET:
      // One cabinet only: a set that continues is a damaged one.
      run->m_failure = UnpackFailure::kDamaged;
      return -1;
    default:
      return 0;
  }
}

using FdiCreateFn = decltype(&FDICreate);
using FdiCopyFn = decltype(&FDICopy);
using FdiDestroyFn = decltype(&FDIDestroy);

// Runs FDI over the cabinet once: with an empty folder only to see every
// name, else to write every entry into the folder.
UnpackFailure RunCabinet(const CSystemLibrary& cabinetLibrary, UnpackRun* run) {
  auto create = cabinetLibrary.GetEntry<FdiCreateFn>("FDICreate");
  auto copy = cabinetLibrary.GetEntry<FdiCopyFn>("FDICopy");
  auto destroy = cabinetLibrary.GetEntry<FdiDestroyFn>("FDIDestroy");
  if (create == nullptr || copy == nullptr || destroy == nullptr) return UnpackFailure::kWrite;
  ERF error = {};
  HFDI fdi = create(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &error);
  if (fdi == nullptr) return UnpackFailure::kWrite;
  char name[] = "package.cab";
  char path[] = "";
  const BOOL copied = copy(fdi, name, path, 0, FdiNotify, nullptr, run);
  destroy(fdi);
  if (run->m_failure != UnpackFailure::kNone) return run->m_failure;
  if (!copied) {
    // FDI's own verdict: the cabinet could not be read, or a file could not be written.
    return error.erfOper == FDIERROR_TARGET_FILE || error.erfOper == FDIERROR_ALLOC_FAIL ? UnpackFailure::kWrite
                                                                                          : UnpackFailure::kDamaged;
  }
  return UnpackFailure::kNone;
}


// The package file, held and mapped, and its cabinet, checked whole.
struct CPackage {
  WideText m_path;
  CPackageView m_view;
  UniqueCryptContext m_provider;
  const BYTE* m_cabinet = nullptr;
  size_t m_cabinetSize = 0;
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

// The package file read whole and its cabinet found where the stub's image
// ends, intact by its SHA-256.
bool OpenAndVerify(CPackage* package, int* status) {
  package->m_path = ModulePath();
  if (package->m_path.empty() || !package->m_view.Open(package->m_path))
    return Refuse(L"Setup could not read its own package file.", kSfxStatusCannotStart, status);
  SfxLocation location;
  if (LocateSfxCabinet(package->m_view.Data(), package->m_view.Size(), &location) != SfxLayoutStatus::kFound)
    return RefuseDamaged(package->m_path, status);
  if (!CryptAcquireContextW(package->m_provider.Receive(), nullptr, nullptr, PROV_RSA_AES,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return Refuse(L"Setup could not start: Windows' cryptographic services are not available.",
                  kSfxStatusCannotStart, status);
  }
  package->m_cabinet = package->m_view.Data() + location.m_cabinetOffset;
  package->m_cabinetSize = static_cast<size_t>(location.m_cabinetSize);
  if (!IsIntact(package->m_provider.Get(), package->m_cabinet, package->m_cabinetSize, location.m_sha256))
    return RefuseDamaged(package->m_path, status);
  return true;
}

// Every name in the cabinet judged before the first file is written, then
// every file written into a new folder of the package's own; setup.exe
// among them.
bool Unpack(const CPackage& package, CUnpackFolder* folder, int* status) {
  const CSystemLibrary cabinetLibrary("cabinet.dll");
  if (!cabinetLibrary.IsLoaded()) {
    return Refuse(L"Setup could not start: Windows' cabinet library (cabinet.dll) is missing.",
                  kSfxStatusCannotStart, status);
  }
  g_cabinet = CabinetStream{package.m_cabinet, package.m_cabinetSize, 0};

  UnpackRun check;
  UnpackFailure failure = RunCabinet(cabinetLibrary, &check);
  if (failure == UnpackFailure::kNone && check.m_entries == 0) failure = UnpackFailure::kDamaged;
  if (failure != UnpackFailure::kNone) return RefuseDamaged(package.m_path, status);

  const WideText temp = TempFolder();
  UnpackPlace place;
  if (!ChooseUnpackPlace(package.m_provider.Get(), temp, FolderOf(package.m_path), &place)) {
    return Refuse(L"Setup could not make a folder in the temporary folder\n" + temp +
                      L"\n\nIt may be full or not writable.",
                  kSfxStatusNoTemporaryFolder, status);
  }
  folder->Take(place);
  UnpackRun unpack;
  unpack.m_folder = folder->Path();
  failure = RunCabinet(cabinetLibrary, &unpack);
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
  if (!SetEnvironmentVariableW(L"sfxname", sfxName.c_str())) {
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
  // Setup writes its lines through the package's handle of the log, the
  // one handle this process lets a child inherit.
  HandOnPackageLog();
  const BOOL startedSetup = CreateProcessW(setupPath.c_str(), commandLine.data(), nullptr, nullptr, IsPackageLogOpen(),
                                           0, nullptr, setupFolder.c_str(), &startup, &started);
  EndPackageLogHandOn();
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
