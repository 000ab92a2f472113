#pragma once
// The removal of the unpack folder at the end. The folder may lie where
// the user's unelevated programs can write, and the package may run
// elevated: a folder in the tree swapped for a junction or a symbolic link
// between the listing and the removal must not lead the removal outside.
#include <windows.h>

#include "sfx/WideText.h"

// Removes `folder` and everything in it. Every folder is opened itself
// (never what a link names) and held, so that it can be neither renamed
// nor replaced, and entered only when that handle shows a plain folder;
// a link is removed as a name, and nothing is removed through it.
void RemoveTree(const WideText& folder);

// Removes everything in `folder`, which the caller holds as `held` (opened
// without delete sharing): the same rules below it, and nothing when
// `held` shows no plain folder. The folder itself stays. True when it is
// left empty.
bool EmptyHeldFolder(const WideText& folder, HANDLE held);

// Tests answer "this folder is a link" where the platform cannot make one;
// asked for each folder after it is held, beside the handle's own answer.
// Null restores the handle's answer alone.
using TreeLinkAnswer = bool (*)(const WideText& folder);
void SetTreeLinkAnswer(TreeLinkAnswer answer);
