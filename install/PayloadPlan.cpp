#include "install/PayloadPlan.h"

namespace {

PayloadStep CopyStep(PayloadStep step, const CString& argument, bool ifLibraryAbsent) {
  step.m_strArgument = argument;
  step.m_strSource = GetSourceName(argument);
  step.m_strInstalled = GetInstalledName(argument);
  step.m_bIfLibraryAbsent = ifLibraryAbsent;
  CString name, installedName;
  step.m_eAction = SplitAtArrow(argument, name, installedName) ? PayloadAction::kCopyRenamed
                                                               : PayloadAction::kCopyMatching;
  // The install folder side is checked again on Windows, where a junction
  // on the way can still lead out.
  step.m_eSkip = IsNameInsideFolder(step.m_strSource) && IsNameInsideFolder(step.m_strInstalled)
                     ? PayloadSkip::kNone
                     : PayloadSkip::kLeadsOutside;
  return step;
}

}  // namespace

PayloadStep PlanPayloadRecord(int lineNumber, const CString& line, bool on64BitWindows) {
  PayloadStep step;
  step.m_nLine = lineNumber;
  step.m_strRecord = line;
  CString argument;
  // The first tag that begins the line decides, in this order.
  if (GetRecordArgument(line, kTagFileCopy, argument)) return CopyStep(step, argument, false);
  if (GetRecordArgument(line, kTagFileCopyX64, argument)) {
    step = CopyStep(step, argument, false);
    if (!on64BitWindows) step.m_eSkip = PayloadSkip::kNot64BitWindows;
    return step;
  }
  if (GetRecordArgument(line, kTagFileCopyInd, argument)) return CopyStep(step, argument, true);
  if (GetRecordArgument(line, kTagMakeDir, argument)) {
    step.m_eAction = PayloadAction::kMakeDir;
    step.m_strArgument = step.m_strInstalled = argument;
    step.m_eSkip = IsNameInsideFolder(argument) ? PayloadSkip::kNone : PayloadSkip::kLeadsOutside;
    return step;
  }
  for (const char* tag : {kTagFileOverwrite, kTagFileDel, kTagMadeDir, kTagShellLink}) {
    if (GetRecordArgument(line, tag, argument)) {
      step.m_strArgument = argument;
      step.m_eSkip = PayloadSkip::kNotDuringTransfer;
      return step;
    }
  }
  return step;
}

std::vector<PayloadStep> PlanPayload(CLogReader& list, bool on64BitWindows) {
  std::vector<PayloadStep> steps;
  CString line;
  for (int number = 1; list.ReadLine(line); ++number) steps.push_back(PlanPayloadRecord(number, line, on64BitWindows));
  return steps;
}

const char* DescribePayloadSkip(PayloadSkip skip) {
  switch (skip) {
    case PayloadSkip::kNone:
      return "carried out";
    case PayloadSkip::kNotARecord:
      return "no record tag in exact case at the line's first character; the installer ignores the line";
    case PayloadSkip::kNotDuringTransfer:
      return "the installer copies nothing for this kind of record";
    case PayloadSkip::kNot64BitWindows:
      return "only on 64-bit Windows";
    case PayloadSkip::kLeadsOutside:
      return "the name leads outside the setup or install folder; nothing is done";
  }
  return "";
}
