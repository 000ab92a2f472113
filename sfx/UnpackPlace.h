#pragma once
// Where the package unpacks: a new folder of its own, protected as the
// package's rights call for, at a path that setup.exe can read back. Setup
// is an ANSI program: a folder whose path the system code page cannot
// spell (a user name in another script) reaches it with "?" in place of
// the letters, and setup cannot find its own files.
#include <windows.h>
#include <wincrypt.h>

#include "framework/Handles.h"
#include "sfx/WideText.h"

enum class FolderProtection {
  kInherited,           // the parent folder's permissions, as any new folder
  kAdministratorsOnly,  // full access for SYSTEM and Administrators, nothing inherited
  kOwnerOnly,           // full access for SYSTEM and the user who runs the package, nothing inherited
};

// The security descriptor that a new folder is made with; none for
// kInherited. Owns what it built.
class CFolderSecurity {
 public:
  explicit CFolderSecurity(FolderProtection protection);
  ~CFolderSecurity();
  CFolderSecurity(const CFolderSecurity&) = delete;
  CFolderSecurity& operator=(const CFolderSecurity&) = delete;

  // False when a protected descriptor was asked for and could not be built.
  bool IsReady() const { return m_bReady; }
  // Null for kInherited.
  SECURITY_ATTRIBUTES* Attributes() { return m_descriptor != nullptr ? &m_attributes : nullptr; }
  PSECURITY_DESCRIPTOR Descriptor() const { return m_descriptor; }

 private:
  PSECURITY_DESCRIPTOR m_descriptor = nullptr;  // LocalAlloc'd by the SDDL converter
  SECURITY_ATTRIBUTES m_attributes = {};
  bool m_bReady = false;
};

// Elevated under User Account Control; on Windows without it, a member of
// the Administrators group.
bool IsPackageElevated();

// A new folder "tsl<16 random hex digits>" in `parent` (which ends with
// "\"), made by this call with the given protection and held in `held`
// from then on (sfx/HeldFolder.h); empty when none could be made and held.
WideText MakeOwnFolder(HCRYPTPROV provider, const WideText& parent, FolderProtection protection, UniqueFile* held);

// True when `path` comes back whole from the system code page and fits a
// path buffer of setup's (MAX_PATH bytes with its end).
bool SurvivesCodePage(const WideText& path);

// `folder` as setup can be given it, so that setup.exe's path in it
// survives the code page: itself, else its short (8.3) form; empty when
// neither does.
WideText SpellableFolder(const WideText& folder);

// The same for an existing file.
WideText SpellablePath(const WideText& path);

struct UnpackPlace {
  WideText m_folder;       // where the files are written and what is removed at the end
  WideText m_setupFolder;  // the same folder as setup is started from and sees
  UniqueFile m_held;       // m_folder, held from its making: nobody renames or replaces it
};

// The user's temporary folder (`temp`, ending with "\"); where its path
// does not survive the code page, the same folder through its short
// path; on a volume without short names, a folder in the package's own
// folder, else in Windows' temporary folder (private to the user). The
// user's temporary folder stays the place, unspellable, when no other
// could be made: setup then says why it cannot run. False when no folder
// could be made in the temporary folder.
bool ChooseUnpackPlace(HCRYPTPROV provider, const WideText& temp, const WideText& packageFolder, UnpackPlace* place);

// Tests answer in place of the process token and of the volume's short
// names (a volume without them gives back the long path); null restores
// Windows' answer.
using ElevationAnswer = bool (*)();
void SetPackageElevationAnswer(ElevationAnswer answer);
using ShortPathAnswer = DWORD(WINAPI*)(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
void SetShortPathAnswer(ShortPathAnswer answer);
