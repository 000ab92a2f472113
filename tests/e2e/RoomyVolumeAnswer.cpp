// Linked into a build of setup.exe whose space check hears that every
// volume has a terabyte free, so that a test can fill the disk after it.
#include <cstdint>

#include "install/SpaceCheck.h"

namespace {

bool AnswerRoomEnough(const char*, uint64_t& freeBytes) {
  freeBytes = uint64_t{1} << 40;
  return true;
}

// Set during static initialisation, before the program asks.
const bool g_bAnswerSet = (SetFreeSpaceAnswer(AnswerRoomEnough), true);

}  // namespace
