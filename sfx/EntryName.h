#pragma once
// The names of a payload's entries, judged before anything is written: an
// entry must stay inside the folder it is unpacked into and name a plain
// file there.
#include "sfx/WideText.h"

// True for a relative name of path parts joined by "\" or "/" in which no
// part is empty, ".", "..", ends with a dot or a blank (Windows drops
// those, so two names could meet), holds ":" (a drive or a stream) or
// another character that Windows refuses, or is a device name such as
// "CON" or "nul.txt" (which opens the device, not a file).
bool IsSafeEntryName(const WideText& name);

// The folders that must exist before the entry can be written, outermost
// first, each as a path relative to the unpack folder with "\" between parts.
WideText ParentOfEntry(const WideText& name);
