#include "install/ModuleMachine.h"

#include <cstdint>

#include "install/PeMachine.h"

namespace {

// The machine type in the headers of a mapping that starts at base, read no
// further than the mapping goes.
bool ReadMappedMachine(const void* base, uint16_t& machine) {
  MEMORY_BASIC_INFORMATION region = {};
  if (VirtualQuery(base, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT) return false;
  const auto* start = static_cast<const unsigned char*>(base);
  const size_t size = static_cast<size_t>(static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize - start);
  return ReadPeMachine(start, size, machine);
}

}  // namespace

bool IsForThisProgramsMachine(HMODULE dataFileModule) {
  // The low bits of a data-file handle mark it as one; the mapping starts
  // at the handle without them.
  const auto* mapping = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(dataFileModule) & ~uintptr_t{3});
  uint16_t libraryMachine = 0, ownMachine = 0;
  return ReadMappedMachine(mapping, libraryMachine) && ReadMappedMachine(GetModuleHandleA(nullptr), ownMachine) &&
         libraryMachine == ownMachine;
}
