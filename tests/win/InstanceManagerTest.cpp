// The instance list class in this process, on lists of its own name: the
// mapping's size, joining and leaving with their posted messages, an
// abandoned mutex, a list that cannot be had, and which window counts as a
// process's main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "app/InstanceList.h"
#include "app/InstanceManager.h"

namespace {

CString UniqueListName() {
  static int s_nCount = 0;
  CString name;
  name.Format("InstanceManagerTest.%lu.%d", GetCurrentProcessId(), ++s_nCount);
  return name;
}

DWORD Granularity() {
  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  return system.dwAllocationGranularity;
}

LRESULT CALLBACK PlainWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(wnd, message, wParam, lParam);
}

const char* RegisterPlainClass() {
  static const char s_szClass[] = "InstanceManagerTestWindow";
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = s_szClass;
  RegisterClassA(&wc);
  return s_szClass;
}

// A top-level window of this process, destroyed with the object.
class CTestWindow {
 public:
  CTestWindow(const char* title, DWORD exStyle = 0, HWND owner = nullptr, bool visible = true)
      : m_hWnd(CreateWindowExA(exStyle, RegisterPlainClass(), title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0,
                               0, 100, 100, owner, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  ~CTestWindow() { DestroyWindow(m_hWnd); }
  CTestWindow(const CTestWindow&) = delete;
  CTestWindow& operator=(const CTestWindow&) = delete;
  HWND m_hWnd;
};

// The posted messages of one kind waiting for the window: their lParams.
std::vector<LPARAM> TakePosted(HWND wnd, UINT message) {
  std::vector<LPARAM> lParams;
  MSG msg;
  while (PeekMessageA(&msg, wnd, message, message, PM_REMOVE)) {
    EXPECT_EQ(0u, msg.wParam);
    lParams.push_back(msg.lParam);
  }
  return lParams;
}

TEST(InstanceManagerTest, MappingHoldsBothRegionsRoundedToTheGranularity) {
  const CString name = UniqueListName();
  COXInstanceManager manager(name);
  ASSERT_TRUE(manager.HasMutexes());
  EXPECT_EQ(RoundUpToGranularity(4008, Granularity()), manager.GetListSize());
  EXPECT_EQ(RoundUpToGranularity(1024, Granularity()), manager.GetExtraSize());

  UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, GetFileMapName(name)));
  ASSERT_TRUE(mapping.IsValid());
  UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(view.IsValid());
  MEMORY_BASIC_INFORMATION info = {};
  ASSERT_NE(0u, VirtualQuery(view.Get(), &info, sizeof info));
  EXPECT_EQ(manager.GetListSize() + manager.GetExtraSize(), info.RegionSize);

  // A new list: header 1, this process as its one entry.
  const auto* fields = static_cast<const std::uint32_t*>(view.Get());
  EXPECT_EQ(1u, fields[0]);
  EXPECT_EQ(1u, fields[1]);
  EXPECT_EQ(GetCurrentProcessId(), fields[2]);
  EXPECT_EQ(0u, fields[3]);

  UniqueHandle listMutex(OpenMutexA(SYNCHRONIZE, FALSE, GetListMutexName(name)));
  UniqueHandle extraMutex(OpenMutexA(SYNCHRONIZE, FALSE, GetExtraMutexName(name)));
  EXPECT_TRUE(listMutex.IsValid());
  EXPECT_TRUE(extraMutex.IsValid());
}

TEST(InstanceManagerTest, JoiningAndLeavingArePostedToListedMainWindows) {
  CTestWindow mainWnd("Tessaly main window");
  ASSERT_NE(nullptr, mainWnd.m_hWnd);
  const CString name = UniqueListName();
  const DWORD self = GetCurrentProcessId();
  COXInstanceManager first(name);
  EXPECT_TRUE(TakePosted(mainWnd.m_hWnd, WM_INSTANCE_ADDED).empty()) << "the first joins an empty list";
  {
    // The same id again is not looked for: it is listed twice.
    COXInstanceManager second(name);
    EXPECT_EQ(2u, first.GetInstanceCount());
    EXPECT_EQ(std::vector<LPARAM>{static_cast<LPARAM>(self)}, TakePosted(mainWnd.m_hWnd, WM_INSTANCE_ADDED));

    EXPECT_TRUE(first.AddInstance(4242));
    std::vector<DWORD> ids{7, 7, 7, 7, 7};
    ASSERT_TRUE(first.GetInstanceIds(ids));
    EXPECT_EQ((std::vector<DWORD>{self, self, 4242}), ids);
    // Each listed entry of this process hears of the newcomer.
    EXPECT_EQ((std::vector<LPARAM>{4242, 4242}), TakePosted(mainWnd.m_hWnd, WM_INSTANCE_ADDED));

    EXPECT_TRUE(first.RemoveInstance(4242));
    EXPECT_FALSE(first.RemoveInstance(4242));
    EXPECT_EQ((std::vector<LPARAM>{4242, 4242}), TakePosted(mainWnd.m_hWnd, WM_INSTANCE_REMOVED));
  }
  // The second one's end took one entry of this process out.
  EXPECT_EQ(1u, first.GetInstanceCount());
  EXPECT_EQ(std::vector<LPARAM>{static_cast<LPARAM>(self)}, TakePosted(mainWnd.m_hWnd, WM_INSTANCE_REMOVED));
}

TEST(InstanceManagerTest, ListGoesWithTheLastManager) {
  const CString name = UniqueListName();
  { COXInstanceManager manager(name); }
  UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, GetFileMapName(name)));
  EXPECT_FALSE(mapping.IsValid());
  COXInstanceManager again(name);
  EXPECT_EQ(1u, again.GetInstanceCount()) << "a new list starts empty";
}

TEST(InstanceManagerTest, AbandonedMutexCountsAsAcquired) {
  const CString name = UniqueListName();
  COXInstanceManager manager(name);
  std::thread([&] {
    UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, GetListMutexName(name)));
    ASSERT_TRUE(mutex.IsValid());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.Get(), 5000));
    // Ends holding it.
  }).join();
  EXPECT_EQ(1u, manager.GetInstanceCount());
  EXPECT_TRUE(manager.AddInstance(99));
  EXPECT_EQ(2u, manager.GetInstanceCount());
}

// Another process may open the list between its creation and its
// initialisation and add itself there; it must not be wiped. This thread
// holds the list mutex and stands in for that process (the mutex lets its
// owner in again), while the first manager is made on a thread of its own.
TEST(InstanceManagerTest, ListIsMadeAndInitialisedUnderTheMutex) {
  const CString name = UniqueListName();
  UniqueHandle mutex(CreateMutexA(nullptr, TRUE, GetListMutexName(name)));
  ASSERT_TRUE(mutex.IsValid());
  std::unique_ptr<COXInstanceManager> first;
  std::thread creator([&] { first = std::make_unique<COXInstanceManager>(name); });
  // The creator gets no farther than the mutex; give it time to go wrong.
  bool madeWithoutTheMutex = false;
  for (int waited = 0; waited < 1000 && !madeWithoutTheMutex; waited += 10) {
    Sleep(10);
    madeWithoutTheMutex = UniqueHandle(OpenFileMappingA(FILE_MAP_READ, FALSE, GetFileMapName(name))).IsValid();
  }
  COXInstanceManager second(name);
  ReleaseMutex(mutex.Get());
  creator.join();
  EXPECT_FALSE(madeWithoutTheMutex) << "the mapping was made while another process held the list mutex";
  EXPECT_EQ(2u, second.GetInstanceCount()) << "the process that joined first was wiped from the list";
}

TEST(InstanceManagerTest, ListThatCannotBeHadAnswersAsUnavailable) {
  for (auto nameOf : {&GetListMutexName, &GetExtraMutexName}) {
    const CString name = UniqueListName();
    UniqueHandle squatter(CreateEventA(nullptr, TRUE, FALSE, nameOf(name)));
    ASSERT_TRUE(squatter.IsValid());
    COXInstanceManager manager(name);
    EXPECT_FALSE(manager.HasMutexes());
    EXPECT_EQ(0u, manager.GetInstanceCount());
    std::vector<DWORD> ids{1, 2};
    EXPECT_FALSE(manager.GetInstanceIds(ids));
    EXPECT_EQ((std::vector<DWORD>{1, 2}), ids);
    EXPECT_FALSE(manager.AddInstance(5));
    EXPECT_FALSE(manager.RemoveInstance(GetCurrentProcessId()));
    UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, GetFileMapName(name)));
    EXPECT_FALSE(mapping.IsValid()) << "the list was made without its mutex";
  }
}

// An administrator's setup over the signed-in user's running application:
// the list mutexes exist with the user's security, and CreateMutexA answers
// ERROR_ACCESS_DENIED. Wine grants every process everything, so that answer
// is given in its place; OpenMutexA, and everything after it, is real.
DWORD g_nCreateError = 0;

HANDLE WINAPI FailingCreateMutex(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
  SetLastError(g_nCreateError);
  return nullptr;
}

class CreateMutexAnswer {
 public:
  explicit CreateMutexAnswer(DWORD error) {
    g_nCreateError = error;
    SetCreateMutexCall(FailingCreateMutex);
  }
  ~CreateMutexAnswer() { SetCreateMutexCall(nullptr); }
  CreateMutexAnswer(const CreateMutexAnswer&) = delete;
  CreateMutexAnswer& operator=(const CreateMutexAnswer&) = delete;
};

TEST(InstanceManagerTest, MutexesDeniedToCreateAreOpenedAndTheListShared) {
  const CString name = UniqueListName();
  // The user's application made the list.
  COXInstanceManager application(name);
  ASSERT_TRUE(application.HasMutexes());
  {
    const CreateMutexAnswer denied(ERROR_ACCESS_DENIED);
    COXInstanceManager setup(name);
    EXPECT_TRUE(setup.HasMutexes());
    EXPECT_EQ(2u, setup.GetInstanceCount()) << "setup did not join the application's list";
    EXPECT_TRUE(setup.AddInstance(4242));
    EXPECT_EQ(3u, application.GetInstanceCount());
    EXPECT_TRUE(setup.RemoveInstance(4242));
  }
  EXPECT_EQ(1u, application.GetInstanceCount()) << "setup left the list at its end";
}

TEST(InstanceManagerTest, OpenedMutexLocksAgainstTheOtherProcesses) {
  const CString name = UniqueListName();
  UniqueHandle made(CreateMutexA(nullptr, FALSE, GetListMutexName(name)));
  ASSERT_TRUE(made.IsValid());
  const CreateMutexAnswer denied(ERROR_ACCESS_DENIED);
  UniqueHandle opened = CreateOrOpenListMutex(GetListMutexName(name));
  ASSERT_TRUE(opened.IsValid());

  // Held through the opened handle, the mutex keeps another thread out...
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(opened.Get(), 0));
  DWORD otherWait = 0;
  std::thread([&] { otherWait = WaitForSingleObject(made.Get(), 0); }).join();
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), otherWait);
  // ...and released through it (MUTEX_MODIFY_STATE), lets it in.
  EXPECT_TRUE(ReleaseMutex(opened.Get()));
  std::thread([&] {
    otherWait = WaitForSingleObject(made.Get(), 0);
    if (otherWait == WAIT_OBJECT_0) ReleaseMutex(made.Get());
  }).join();
  EXPECT_EQ(WAIT_OBJECT_0, otherWait);
}

// Only a denial leads to OpenMutexA, and only an existing mutex opens; else
// the program has no list mutex and stops (docs/exit-status.md: 1603).
struct CreateFailureCase {
  DWORD m_nError;
  bool m_bMutexExists;
  bool m_bOpened;
};

class CreateMutexFailureTest : public testing::TestWithParam<CreateFailureCase> {};

TEST_P(CreateMutexFailureTest, OpensOnlyAnExistingMutexAfterADenial) {
  const CString name = UniqueListName();
  UniqueHandle made;
  if (GetParam().m_bMutexExists) made.Reset(CreateMutexA(nullptr, FALSE, GetListMutexName(name)));
  ASSERT_EQ(GetParam().m_bMutexExists, made.IsValid());
  const CreateMutexAnswer failure(GetParam().m_nError);
  EXPECT_EQ(GetParam().m_bOpened, CreateOrOpenListMutex(GetListMutexName(name)).IsValid());
  if (GetParam().m_bOpened) return;
  COXInstanceManager manager(name);
  EXPECT_FALSE(manager.HasMutexes());
  EXPECT_EQ(0u, manager.GetInstanceCount());
  EXPECT_FALSE(UniqueHandle(OpenFileMappingA(FILE_MAP_READ, FALSE, GetFileMapName(name))).IsValid())
      << "the list was made without its mutex";
}

INSTANTIATE_TEST_SUITE_P(InstanceManager, CreateMutexFailureTest,
                         testing::Values(CreateFailureCase{ERROR_ACCESS_DENIED, true, true},
                                         CreateFailureCase{ERROR_ACCESS_DENIED, false, false},
                                         CreateFailureCase{ERROR_INVALID_HANDLE, true, false},
                                         CreateFailureCase{ERROR_NOT_ENOUGH_MEMORY, true, false}));

TEST(InstanceManagerTest, FullListTakesNoMoreAndPostsNothing) {
  CTestWindow mainWnd("Tessaly main window");
  const CString name = UniqueListName();
  COXInstanceManager manager(name);
  {
    // Filled from outside, as other processes would have filled it.
    UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, GetFileMapName(name)));
    ASSERT_TRUE(mapping.IsValid());
    UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, kInstanceListBytes));
    ASSERT_TRUE(view.IsValid());
    for (std::uint32_t id = 0x7FFF0000; AddToInstanceList(static_cast<unsigned char*>(view.Get()), id, [](std::uint32_t) {});)
      id += 4;
  }
  EXPECT_FALSE(manager.AddInstance(5));
  EXPECT_TRUE(TakePosted(mainWnd.m_hWnd, WM_INSTANCE_ADDED).empty());
  EXPECT_EQ(kMaxInstances, manager.GetInstanceCount());
}

// Which of this process's windows is its main window.
struct WindowCase {
  const char* m_pszTitle;
  DWORD m_nExStyle;
  bool m_bOwned;
  bool m_bVisible;
  bool m_bMain;
};

class FindMainWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(FindMainWindowTest, AppliesTheFourConditions) {
  const WindowCase& c = GetParam();
  CTestWindow owner("Owner", 0, nullptr, false);
  CTestWindow wnd(c.m_pszTitle, c.m_nExStyle, c.m_bOwned ? owner.m_hWnd : nullptr, c.m_bVisible);
  ASSERT_NE(nullptr, wnd.m_hWnd);
  EXPECT_EQ(c.m_bMain ? wnd.m_hWnd : nullptr, FindMainWindow(GetCurrentProcessId()));
}

INSTANTIATE_TEST_SUITE_P(InstanceManager, FindMainWindowTest,
                         testing::Values(WindowCase{"Tessaly 6", 0, false, true, true},
                                         WindowCase{"Tessaly Setup", 0, false, false, true},
                                         WindowCase{"Tessaly", 0, false, true, true},
                                         WindowCase{"Tessaly 6", WS_EX_TOOLWINDOW, false, true, false},
                                         WindowCase{"Tessaly 6", 0, true, true, false},
                                         WindowCase{"tessaly 6", 0, false, true, false},
                                         WindowCase{"Tessal", 0, false, true, false},
                                         WindowCase{"Capture - Tessaly", 0, false, true, false}));

TEST(FindMainWindowOtherTest, OtherProcessWindowIsNotTaken) {
  CTestWindow wnd("Tessaly 6");
  EXPECT_EQ(nullptr, FindMainWindow(GetCurrentProcessId() + 4000000));
}

}  // namespace
