#pragma once
// Deleting inside the folders an installation owns, checked where it acts:
// each name is opened as itself (a link at its end is not followed), the
// path Windows gives the open handle must lie inside the owned folder, and
// the deletion goes through that handle. A folder swapped for a junction or
// link after the names were checked then leads nowhere else.
#include <windows.h>

#include <vector>

#include "core/HandlePath.h"
#include "framework/Handles.h"
#include "uninstall/OwnedPaths.h"

enum class OwnedRemoval { kRemoved, kOutside, kFailed };

class CKeptAside;

class COwnedFolders {
 public:
  // Each folder is opened and held, without delete sharing, for the life of
  // the object: it cannot be renamed or replaced meanwhile.
  explicit COwnedFolders(std::vector<OwnedFolder> folders);
  COwnedFolders(const COwnedFolders&) = delete;
  COwnedFolders& operator=(const COwnedFolders&) = delete;

  const std::vector<OwnedFolder>& List() const { return m_folders; }

  // Deletes the file `path`, which lies below folder `index` by its name.
  // With clearAttributes a read-only or hidden file loses those first
  // (through the same handle). kFailed leaves GetLastError's reason.
  OwnedRemoval DeleteFileIn(int index, const char* path, bool clearAttributes) const;

  // Removes the empty folder `path` below folder `index`; a junction or
  // link there is left alone.
  OwnedRemoval RemoveFolderIn(int index, const char* path) const;

  // Moves the file `path` below folder `index` into the keeper's kept
  // folder, through the handle that was checked, once the keeper's journal
  // names it (kRemoved: it is kept). Its bytes and attributes go with it.
  OwnedRemoval KeepFileAsideIn(int index, const char* path, CKeptAside& keeper) const;

 private:
  struct HeldFolder {
    UniqueFile m_handle;
    WidePath m_finalPath;
  };

  OwnedRemoval RemoveIn(int index, const char* path, bool folder, bool clearAttributes) const;
  // Opens `path` as itself and checks that it is of the kind wanted and lies
  // below folder `index`; kRemoved means the handle may be acted on.
  OwnedRemoval OpenChecked(int index, const char* path, bool folder, bool clearAttributes, UniqueFile& target,
                           DWORD& attributes) const;

  // The install folder and two scopes' three shell folders at most.
  static constexpr size_t kMostFolders = 8;
  std::vector<OwnedFolder> m_folders;
  HeldFolder m_held[kMostFolders];
};
