#pragma once
// What the payload list asks of an installation, decided from its records
// and from whether Windows is 64-bit, before any file is touched: one step
// per record, in list order. The installer carries the steps out; tslpack
// explains them to the vendor from the same decisions.
#include <vector>

#include "core/InstallLog.h"
#include "framework/String.h"

enum class PayloadAction {
  kNone,          // no record the transfer acts on
  kCopyMatching,  // every file m_strArgument matches (a name or wildcard, with any subfolder part), same name
  kCopyRenamed,   // the one file m_strSource, installed as m_strInstalled
  kMakeDir,       // one level: the install folder + "\" + m_strInstalled
};

enum class PayloadSkip {
  kNone,               // carried out
  kNotARecord,         // no tag in exact case at the line's first character
  kNotDuringTransfer,  // a record of a kind the transfer passes over
  kNot64BitWindows,    // "File Copy x64: " on 32-bit Windows
  kLeadsOutside,       // the name leads out of the setup or install folder
};

struct PayloadStep {
  int m_nLine = 0;
  PayloadAction m_eAction = PayloadAction::kNone;
  PayloadSkip m_eSkip = PayloadSkip::kNotARecord;
  // "File Copy ind: ": carried out only when Windows cannot load the library
  // m_strSource from elsewhere, which only the machine itself can tell.
  bool m_bIfLibraryAbsent = false;
  CString m_strRecord;    // the line as read
  CString m_strArgument;  // the text behind the tag
  CString m_strSource;    // the name in the setup folder
  CString m_strInstalled; // the name in the install folder (the folder, for "Make Dir: ")
};

// One line of the list, read by the reader's rules, numbered by the caller.
PayloadStep PlanPayloadRecord(int lineNumber, const CString& line, bool on64BitWindows);

// Every line of the list in order, numbered as the reader gives them.
std::vector<PayloadStep> PlanPayload(CLogReader& list, bool on64BitWindows);

// Why a skipped step does nothing, in words for the vendor.
const char* DescribePayloadSkip(PayloadSkip skip);
