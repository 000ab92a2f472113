#pragma once
// Where a stand-in writes down what reached its main window: a region of
// shared memory that the test creates and names on the command line. The
// stand-in maps it at start-up, so a message is written down by a memory
// copy alone, before anything can end the stand-in (setup terminates a copy
// 10 ms after its close request).
#include <cstdint>

struct StandInRecordRegion {
  // Bytes of `m_text` written; set only after they are in place.
  volatile std::int32_t m_nLength;
  char m_text[60 * 1024];
};
