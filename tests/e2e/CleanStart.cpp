// Before each end-to-end test (CTest runs each in a process of its own) the
// prefix is brought to a known state, whatever an earlier test that was
// ended by its time limit left: the values it had changed put back, the
// product's keys gone, and its programs no longer running.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/Handles.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/support/ProductKeys.h"
#include "tests/e2e/ProcessList.h"
#include "tests/support/SavedValueJournal.h"

namespace {

// Program files that the tests start, under every name they give them.
bool IsTestedProgram(const CString& exeFile) {
  for (const char* name : {"setup.exe", "TslUnInst.exe", "TslyCap6.exe", "standard-user-setup.exe",
                           "page_recorder.exe", "slow_first_stage.exe"})
    if (exeFile.CompareNoCase(name) == 0) return true;
  // The uninstaller's temporary copy, "uni*.tmp".
  return exeFile.Left(3).CompareNoCase("uni") == 0 && exeFile.Right(4).CompareNoCase(".tmp") == 0;
}

class CCleanStart : public testing::Environment {
 public:
  void SetUp() override {
    // Ended one by one by id; a name may be shared by what is not ours.
    for (const RunningProcess& process : ListProcesses()) {
      if (process.m_nId == GetCurrentProcessId() || !IsTestedProgram(process.m_strExeFile)) continue;
      UniqueHandle left(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.m_nId));
      if (!left) continue;
      TerminateProcess(left.Get(), 1);
      WaitForSingleObject(left.Get(), 5000);
    }
    ASSERT_TRUE(saved_values::RestoreJournaled()) << "values that an earlier test changed could not be put back";
    ASSERT_TRUE(CleanProductKeys(kInstalledKeys | kUserVendorKey | kUserEntries)) << "the product's keys could not be removed";
  }
};

const testing::Environment* const g_cleanStart = testing::AddGlobalTestEnvironment(new CCleanStart);

}  // namespace
