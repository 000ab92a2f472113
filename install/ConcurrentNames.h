#pragma once
// Which files of one folder search may be placed on several threads at once.
// A file with no earlier version touches its own name alone; one that
// replaces an earlier file also touches the names beside it (".old", ".old2",
// ".new", the folder's new copy). Files placed at once must touch disjoint
// names, whatever the file system makes of their spelling, so only plain
// names qualify: the rest are placed one at a time, in their order.
#include <vector>

#include "framework/String.h"

// One flag per name, in order: 1 where the file may be placed at the same
// time as the others flagged. Not flagged: a name with a byte outside
// printable ASCII (its letter case is folded by rules this check does not
// know), with a "~" (it may be another file's short name), ending in a dot
// or a blank (Windows drops them), ending in ".old", ".old2" or ".new" (a
// name that replacing another file uses), and a name that an earlier one of
// the list spells alike but for letter case.
std::vector<char> MarkNamesPlaceableTogether(const std::vector<CString>& names);
