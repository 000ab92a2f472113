#pragma once
// Whether this process holds the rights that an installation for all users
// needs: under User Account Control an elevated token, on older Windows
// membership of the Administrators group.
bool IsProcessElevated();

// Tests answer the question in place of the process token; null restores
// the token's answer.
using ElevationAnswer = bool (*)();
void SetElevationAnswer(ElevationAnswer answer);

// An installation for the current user needs no rights of its own; one for
// all users writes HKEY_LOCAL_MACHINE and the shared folders.
bool MayInstallForScope(bool allUsers);
