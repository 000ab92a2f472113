#include "app/InstanceList.h"

#include <cstring>

namespace {

constexpr std::size_t kHeaderOffset = 0;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kSlotsOffset = 8;

std::uint32_t ReadField(const unsigned char* region, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, region + offset, sizeof value);
  return value;
}

void WriteField(unsigned char* region, std::size_t offset, std::uint32_t value) {
  std::memcpy(region + offset, &value, sizeof value);
}

std::size_t SlotOffset(std::uint32_t index) { return kSlotsOffset + 4 * static_cast<std::size_t>(index); }

std::uint32_t ReadSlot(const unsigned char* region, std::uint32_t index) {
  return ReadField(region, SlotOffset(index));
}

void WriteSlot(unsigned char* region, std::uint32_t index, std::uint32_t value) {
  WriteField(region, SlotOffset(index), value);
}

void NotifyListed(const unsigned char* region, const InstanceNotifier& notify) {
  const std::uint32_t count = ReadInstanceCount(region);
  for (std::uint32_t i = 0; i < count; ++i) notify(ReadSlot(region, i));
}

}  // namespace

std::uint32_t RoundUpToGranularity(std::uint32_t size, std::uint32_t granularity) {
  if (granularity == 0) return size;
  return (size + granularity - 1) / granularity * granularity;
}

void InitInstanceList(unsigned char* region) {
  std::memset(region, 0, kInstanceListBytes);
  WriteField(region, kHeaderOffset, 1);
}

std::uint32_t ReadInstanceCount(const unsigned char* region) {
  const std::uint32_t count = ReadField(region, kCountOffset);
  return count < kMaxInstances ? count : kMaxInstances;
}

std::vector<std::uint32_t> ReadInstanceIds(const unsigned char* region) {
  std::vector<std::uint32_t> ids(ReadInstanceCount(region));
  for (std::uint32_t i = 0; i < ids.size(); ++i) ids[i] = ReadSlot(region, i);
  return ids;
}

bool AddToInstanceList(unsigned char* region, std::uint32_t id, const InstanceNotifier& notify) {
  const std::uint32_t count = ReadInstanceCount(region);
  if (count >= kMaxInstances) return false;
  NotifyListed(region, notify);
  WriteSlot(region, count, id);
  WriteField(region, kCountOffset, count + 1);
  return true;
}

bool RemoveFromInstanceList(unsigned char* region, std::uint32_t id, const InstanceNotifier& notify) {
  const std::uint32_t count = ReadInstanceCount(region);
  std::uint32_t found = 0;
  while (found < count && ReadSlot(region, found) != id) ++found;
  if (found == count) return false;

  for (std::uint32_t i = found + 1; i < count; ++i) WriteSlot(region, i - 1, ReadSlot(region, i));
  WriteSlot(region, count - 1, 0);
  WriteField(region, kCountOffset, count - 1);
  NotifyListed(region, notify);
  return true;
}
