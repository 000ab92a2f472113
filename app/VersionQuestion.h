#pragma once
// Whether setup asks before installing over an installed version.
#include "core/Version.h"

enum class VersionQuestion {
  kNone,          // an upgrade of an older version, or a silent run
  kOlderVersion,  // the installed version is newer than this setup's
  kSameVersion,
};

VersionQuestion DecideVersionQuestion(bool silent, const CVersion& installed, const CVersion& incoming);

// The text of the question: the installed version first, then the incoming
// one, into the string table's format for that question.
CString FormatVersionQuestion(VersionQuestion question, const CString& format, const CVersion& installed,
                              const CVersion& incoming);
