// The run log's file as an elevated run opens it, and the handle that one
// stage hands on to the next: what each refuses, on real files.
#include "framework/RunLogFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/Handles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class RunLogFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
  void TearDown() override { SetEnvironmentVariableW(kRunLogHandleVariable, nullptr); }
  CScratchFolder m_folder{"tsl-runlogfile"};
};

TEST_F(RunLogFileTest, AnElevatedRunOpensOnlyAPlainFileOfOneName) {
  struct Case {
    const char* what;
    std::function<bool(const CScratchFolder&)> lay;  // lays out "log"; false: could not
    RunLogRefusal refusal;
  };
  const Case cases[] = {
      {"a plain file", [](const CScratchFolder& f) { return WriteFileBytes(f.PathOf("log"), "earlier\r\n"); },
       RunLogRefusal::kNone},
      {"a missing file, made", [](const CScratchFolder&) { return true; }, RunLogRefusal::kNone},
      {"a folder", [](const CScratchFolder& f) { return CreateDirectoryA(f.PathOf("log").c_str(), nullptr) != FALSE; },
       RunLogRefusal::kCannotOpen},
      {"a second hard link",
       [](const CScratchFolder& f) {
         return WriteFileBytes(f.PathOf("other"), "another program's") &&
                CreateHardLinkA(f.PathOf("log").c_str(), f.PathOf("other").c_str(), nullptr) != FALSE;
       },
       RunLogRefusal::kSecondName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScratchFolder folder("tsl-runlogfile");
    ASSERT_TRUE(c.lay(folder));
    RunLogRefusal refusal = RunLogRefusal::kForeignOwner;
    const UniqueFile file = OpenRunLogFile(Wide(folder.PathOf("log")).c_str(), true, &refusal);
    EXPECT_EQ(c.refusal, refusal);
    EXPECT_EQ(c.refusal == RunLogRefusal::kNone, file.IsValid());
    if (file) {
      DWORD written = 0;
      EXPECT_TRUE(WriteFile(file.Get(), "line\r\n", 6, &written, nullptr));
    }
  }
  // The hard link's other name keeps what it held.
  CScratchFolder folder("tsl-runlogfile");
  ASSERT_TRUE(WriteFileBytes(folder.PathOf("other"), "another program's"));
  ASSERT_TRUE(CreateHardLinkA(folder.PathOf("log").c_str(), folder.PathOf("other").c_str(), nullptr));
  EXPECT_FALSE(OpenRunLogFile(Wide(folder.PathOf("log")).c_str(), true, nullptr).IsValid());
  EXPECT_EQ("another program's", ReadFileBytes(folder.PathOf("other")));
  // Unelevated, the second name is the user's own business, as before.
  EXPECT_TRUE(OpenRunLogFile(Wide(folder.PathOf("log")).c_str(), false, nullptr).IsValid());
}

// The handle that the environment names is taken over only when it is the
// file at the log's name; the offer is withdrawn whatever it named.
TEST_F(RunLogFileTest, OnlyTheHandedOnLogOfThatNameIsTakenOver) {
  const std::wstring log = Wide(m_folder.PathOf("run.log"));
  const std::wstring other = Wide(m_folder.PathOf("other.log"));
  UniqueFile logFile = OpenRunLogFile(log.c_str(), true, nullptr);
  UniqueFile otherFile = OpenRunLogFile(other.c_str(), true, nullptr);
  ASSERT_TRUE(logFile.IsValid() && otherFile.IsValid());
  UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event.IsValid());

  struct Case {
    const char* what;
    std::function<void()> offer;
    bool taken;
  };
  const Case cases[] = {
      {"nothing offered", [] {}, false},
      {"another log's handle", [&] { ASSERT_TRUE(HandOnRunLog(otherFile.Get())); }, false},
      {"a handle that is no file",
       [&] {
         SetEnvironmentVariableW(kRunLogHandleVariable,
                                 std::to_wstring(reinterpret_cast<std::uintptr_t>(event.Get())).c_str());
       },
       false},
      {"no number", [] { SetEnvironmentVariableW(kRunLogHandleVariable, L"12ab"); }, false},
      {"a number past any handle", [] { SetEnvironmentVariableW(kRunLogHandleVariable, L"99999999999999999999999"); },
       false},
      {"the log's own handle", [&] { ASSERT_TRUE(HandOnRunLog(logFile.Get())); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.offer();
    UniqueFile taken = TakeHandedOnRunLog(log.c_str(), true);
    EXPECT_EQ(c.taken, taken.IsValid());
    EXPECT_EQ(0u, GetEnvironmentVariableW(kRunLogHandleVariable, nullptr, 0)) << "the offer stays";
    if (taken) {
      DWORD flags = 0;
      ASSERT_TRUE(GetHandleInformation(taken.Get(), &flags));
      EXPECT_EQ(0u, flags & HANDLE_FLAG_INHERIT) << "what this process starts would inherit it";
      EXPECT_EQ(logFile.Get(), taken.Get());
      // The handle was this test's own: it stays with logFile.
      taken.Release();
    }
  }
}

}  // namespace
