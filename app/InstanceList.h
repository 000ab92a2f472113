#pragma once
// The list region of the shared instance list, read and written as raw
// bytes. The application maps the same region, so its layout is fixed: a
// header, a count and 1000 slots of process ids, each a 32-bit value in the
// machine's byte order. Another process writes here too: the count is never
// trusted to stay within the slots.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr std::uint32_t kMaxInstances = 1000;
constexpr std::size_t kInstanceListBytes = 8 + 4 * kMaxInstances;  // 4008
constexpr std::size_t kInstanceExtraBytes = 1024;

// `size` rounded up to a whole multiple of `granularity` (0 leaves it as is).
std::uint32_t RoundUpToGranularity(std::uint32_t size, std::uint32_t granularity);

// Called once for each listed process that is to hear of a change.
using InstanceNotifier = std::function<void(std::uint32_t listedId)>;

// Header 1, count 0, every slot 0.
void InitInstanceList(unsigned char* region);
// The count, at most kMaxInstances however damaged the region is.
std::uint32_t ReadInstanceCount(const unsigned char* region);
std::vector<std::uint32_t> ReadInstanceIds(const unsigned char* region);
// Tells every listed process, then appends `id`; false when the list is full.
bool AddToInstanceList(unsigned char* region, std::uint32_t id, const InstanceNotifier& notify);
// Takes out the first entry equal to `id`, closing the gap and zeroing the
// freed slot, then tells every remaining process; false when `id` is absent.
bool RemoveFromInstanceList(unsigned char* region, std::uint32_t id, const InstanceNotifier& notify);
