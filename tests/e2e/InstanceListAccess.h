#pragma once
// The shared list of running instances as another process of the session
// sees it: opened by name (never created, never joined), read and written
// under its mutex, so that tests can look into it and plant entries in it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"

constexpr char kInstanceListName[] = "Corvantis.Tessaly-Pro.v4";

class CInstanceListAccess {
 public:
  // False while no process has the list open.
  bool Open();
  bool IsOpen() const { return m_pRegion.IsValid(); }

  std::vector<std::uint32_t> GetIds();
  std::uint32_t GetRawCount();
  std::uint32_t GetSlot(std::uint32_t index);
  // Appends without telling anyone, as a leftover entry would stand there.
  bool Append(std::uint32_t id);
  // Takes out every entry equal to `id`, telling no one.
  void RemoveAll(std::uint32_t id);
  // A byte-for-byte copy of the list region.
  std::vector<unsigned char> Snapshot();
  void Restore(const std::vector<unsigned char>& snapshot);

 private:
  template <class Work>
  void Locked(Work work);
  std::uint32_t ReadField(std::size_t offset);
  unsigned char* Region() const { return static_cast<unsigned char*>(m_pRegion.Get()); }

  UniqueHandle m_mutex;
  UniqueHandle m_mapping;
  UniqueMappedView m_pRegion;
};

// Waits until the list exists and holds `id`; false when it did not in time.
bool WaitUntilListed(CInstanceListAccess& list, DWORD id, DWORD timeoutMs);
