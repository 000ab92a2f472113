#pragma once
// Whether an installation fits on the install folder's volume: the room its
// copies take at their peak against the room the volume has free, and the
// two figures as the user reads them.
#include <cstdint>

#include "framework/String.h"

// The room the copies take, added file by file in the order they are made.
// A new copy is complete before the file it replaces goes, so for a moment
// both take room: the peak counts that moment, not only the sum at the end.
class CSpaceNeed {
 public:
  // Files take whole clusters; 0 counts their sizes as they are.
  explicit CSpaceNeed(uint64_t clusterSize) : m_nCluster(clusterSize) {}

  // replacedSize: the size of the file of that name the copy replaces, 0
  // when there is none.
  void AddCopy(uint64_t newSize, uint64_t replacedSize);

  uint64_t GetPeak() const { return m_nPeak; }

 private:
  uint64_t OnDisk(uint64_t size) const;

  uint64_t m_nCluster;
  int64_t m_nNow = 0;  // below zero when the new files are smaller than the old ones
  uint64_t m_nPeak = 0;
};

struct InstallSpace {
  uint64_t m_nNeeded = 0;
  uint64_t m_nFree = 0;
  // False when the volume does not tell its free space: nothing is refused then.
  bool m_bFreeKnown = false;

  bool Fits() const { return !m_bFreeKnown || m_nNeeded <= m_nFree; }
};

// The two figures of a refusal, in the unit the larger of them calls for,
// the need rounded up and the free space rounded down, so that a need above
// the free space never reads as the same number: "1.3 MB", "512 KB", "800 bytes".
void FormatSpaceFigures(uint64_t needed, uint64_t free, CString& neededText, CString& freeText);
