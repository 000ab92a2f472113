#pragma once
// The payload written into the unpack folder: every name judged before the
// first file is made, then the chunks decoded on several threads at once,
// each with one chunk's memory, each writing its pieces straight into the
// files.
#include <windows.h>

#include <vector>

#include "sfx/PayloadFormat.h"
#include "sfx/WideText.h"

enum class UnpackFailure { kNone, kDamaged, kWrite };

// The entries' names as Windows paths relative to the unpack folder; false
// when one is no valid UTF-8, leads outside the folder or names no plain
// file there, or when no entry is setup.exe.
bool JudgeEntryNames(const PayloadIndex& index, std::vector<WideText>* names);

// The memory that the decoding threads may take together, one chunk each.
constexpr SIZE_T kUnpackMemoryBudget = SIZE_T{32} << 20;

// The chunks in the order the threads take them: the largest packed first.
// A chunk's decoding time follows its packed size (an incompressible one
// takes four times a well-packed one), so the long ones start at once and
// the short ones fill the last round; each chunk names its own place in the
// stream and in the payload, so the order changes no byte written.
void OrderChunksForDecoding(PayloadIndex* index);

// How many threads decode: one per processor, no more than the chunks, and
// no more than the budget's worth of chunks (at least one).
DWORD UnpackThreadCount(const PayloadIndex& index, DWORD processors);

// Every entry written into `folder` (its full path) from the payload at
// `payload`; a name twice or a chunk that does not decode is a damaged
// payload.
UnpackFailure UnpackPayload(const PayloadIndex& index, const BYTE* payload, const std::vector<WideText>& names,
                            const WideText& folder);
