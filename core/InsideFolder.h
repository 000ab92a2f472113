#pragma once
// Where a record's name leads once Windows has resolved it. The install log
// may be edited by anyone who can write the install folder, and whoever runs
// the uninstaller deletes with their own rights: a name must not lead out.

// The name, relative to the folder, obeys the record rule of the log and,
// resolved to a full path, still lies inside the folder, through no junction
// or symbolic link met on the way below it. False when it cannot be told.
bool ResolvesInsideFolder(const char* folder, const char* name);

// Tests answer for the file system's attributes, to meet a junction where
// the file system cannot make one; null gives the file system's back.
using AttributesQuery = unsigned long (*)(const char* path);
void SetAttributesQuery(AttributesQuery query);
