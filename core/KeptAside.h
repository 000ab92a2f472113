#pragma once
// An upgrade replaces the earlier version's files only once each is kept
// aside, on the same volume, in the install folder's kept folder. A journal
// beside it names each file before it moves, so that a run that fails, or is
// ended at any moment, can bring back the earlier version byte for byte, and
// a run that succeeded can finish clearing what it kept.
#include <windows.h>

#include "framework/Handles.h"
#include "framework/String.h"

class CKeptAside {
 public:
  CKeptAside() = default;
  CKeptAside(const CKeptAside&) = delete;
  CKeptAside& operator=(const CKeptAside&) = delete;

  // Starts an empty journal and the kept folder in installDir. False (with
  // the error) where either cannot be made: nothing is kept then.
  bool Begin(const CString& installDir);
  bool IsKeeping() const { return m_journal.IsValid(); }

  // Moves the file at target into the kept folder, after the journal names
  // it. False (with the error) where it cannot: the file stays where it is.
  bool KeepAside(const CString& target);
  // For a caller that moves the file itself (through a handle it checked):
  // the journal names target first; returns where the file must go, empty
  // (with the error) where the journal cannot be written.
  CString NoteKeptAside(const CString& target);
  // The journal learns that target, which did not exist, is made by this
  // run. False (with the error) where it cannot be written.
  bool NoteNew(const CString& target);
  // Where KeepAside put the file of target; empty when it kept none.
  CString KeptPathOf(const CString& target) const;

  // The new version is whole: the journal says so, and a run ended after
  // this point is finished forward. What is kept stays readable.
  void Commit();
  // What was kept goes, now or at the next restart, and the journal with it.
  void ClearKept();
  // The run failed: the earlier files come back and the new ones go.
  void RollBack();

 private:
  bool Write(const CString& line);

  CString m_installDir;
  UniqueFile m_journal;
  int m_nKept = 0;
  bool m_bCommitted = false;
};

// What a run that was ended left in installDir's journal is finished: before
// its commit, the earlier version comes back; after it, the kept files go.
// Nothing happens where there is no journal. False where something could not
// be restored (the journal then stays for the next run).
bool RecoverKeptAside(const CString& installDir);

// The journal and everything kept go, whatever the journal says.
void DiscardKeptAside(const CString& installDir);

// The placement asks the keeper of the running upgrade, if any.
CKeptAside* GetActiveKeeper();
void SetActiveKeeper(CKeptAside* keeper);
