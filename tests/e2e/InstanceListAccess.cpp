#include "tests/e2e/InstanceListAccess.h"

#include <algorithm>
#include <cstring>

#include "app/InstanceList.h"
#include "tests/support/Deadline.h"

bool CInstanceListAccess::Open() {
  if (IsOpen()) return true;
  const CString name(kInstanceListName);
  m_mutex.Reset(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "COXInstanceManager_InstanceList_Mutex_" + name));
  if (!m_mutex) return false;
  m_mapping.Reset(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, "COXInstanceManager_FileMap_" + name));
  if (!m_mapping) return false;
  m_pRegion.Reset(MapViewOfFile(m_mapping.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kInstanceListBytes));
  return IsOpen();
}

template <class Work>
void CInstanceListAccess::Locked(Work work) {
  if (!IsOpen()) return;
  const DWORD wait = WaitForSingleObject(m_mutex.Get(), 10000);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
  work(Region());
  ReleaseMutex(m_mutex.Get());
}

std::vector<std::uint32_t> CInstanceListAccess::GetIds() {
  std::vector<std::uint32_t> ids;
  Locked([&](unsigned char* region) { ids = ReadInstanceIds(region); });
  return ids;
}

std::uint32_t CInstanceListAccess::ReadField(std::size_t offset) {
  std::uint32_t value = 0;
  Locked([&](unsigned char* region) { std::memcpy(&value, region + offset, sizeof value); });
  return value;
}

std::uint32_t CInstanceListAccess::GetRawCount() { return ReadField(4); }

std::uint32_t CInstanceListAccess::GetSlot(std::uint32_t index) {
  return index < kMaxInstances ? ReadField(8 + 4 * static_cast<std::size_t>(index)) : 0;
}

bool CInstanceListAccess::Append(std::uint32_t id) {
  bool added = false;
  Locked([&](unsigned char* region) { added = AddToInstanceList(region, id, [](std::uint32_t) {}); });
  return added;
}

void CInstanceListAccess::RemoveAll(std::uint32_t id) {
  Locked([&](unsigned char* region) {
    while (RemoveFromInstanceList(region, id, [](std::uint32_t) {})) {
    }
  });
}

std::vector<unsigned char> CInstanceListAccess::Snapshot() {
  std::vector<unsigned char> bytes;
  Locked([&](unsigned char* region) { bytes.assign(region, region + kInstanceListBytes); });
  return bytes;
}

void CInstanceListAccess::Restore(const std::vector<unsigned char>& snapshot) {
  if (snapshot.size() != kInstanceListBytes) return;
  Locked([&](unsigned char* region) { std::copy(snapshot.begin(), snapshot.end(), region); });
}

bool WaitUntilListed(CInstanceListAccess& list, DWORD id, DWORD timeoutMs) {
  return WaitUntil(timeoutMs, [&] {
    if (!list.Open()) return false;
    const std::vector<std::uint32_t> ids = list.GetIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  });
}
