#include "install/MarkOfTheWeb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/FilePlacement.h"
#include "tests/win/PlacementFixture.h"

namespace {

// What the stand-in deleter was asked for, and what the file under the
// stream held at that moment: Wine keeps no streams, so the removal is seen
// through the seam.
struct StreamCall {
  std::string stream;
  std::string bytesOfFile;
};
std::vector<StreamCall> g_calls;

BOOL RecordStreamDeletion(const char* streamPath) {
  const std::string stream = streamPath;
  const size_t colon = stream.rfind(':');
  g_calls.push_back({stream, colon != std::string::npos ? ReadFileBytes(stream.substr(0, colon)) : std::string()});
  return TRUE;
}

class MarkOfTheWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    SetStreamDeleter(RecordStreamDeletion);
    WriteFileBytes(m_source + "\\app.dll", "new version");
  }
  void TearDown() override {
    SetStreamDeleter(nullptr);
    RemovePendingOperationsUnder(m_root.Path());
  }
  CScratchFolder m_root;
  std::string m_source = m_root.MakeSubfolder("src");
  std::string m_dest = m_root.MakeSubfolder("dst");
};

const char kStream[] = ":Zone.Identifier";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whichever way the file is placed (at once, over another, waiting for the
// restart under a name of its own, renamed), the bytes that end up there
// lose the stream once, in the install folder, before anyone can start them.
TEST_F(MarkOfTheWebTest, EveryPlacedFileLosesItsStreamOnce) {
  struct Case {
    const char* name;
    const char* installedName;
    bool targetExists, targetHeld;
  };
  for (const Case c : {Case{"new file", nullptr, false, false}, Case{"over a file", nullptr, true, false},
                       Case{"under another name", "renamed.dll", false, false},
                       Case{"over a file held open", nullptr, true, true}}) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    const std::string target = m_dest + "\\" + (c.installedName ? c.installedName : "app.dll");
    DeleteFileA((target + ".new").c_str());
    if (c.targetExists) ASSERT_TRUE(WriteFileBytes(target, "old version"));
    UniqueFile held;
    if (c.targetHeld) held = HoldWithoutSharing(target);

    const Placement placement = PlaceFile("app.dll", m_source.c_str(), m_dest.c_str(), c.installedName);
    EXPECT_EQ(c.targetHeld ? Placement::kAfterRestart : Placement::kPlaced, placement);

    ASSERT_EQ(1u, g_calls.size());
    EXPECT_TRUE(EndsWith(g_calls[0].stream, kStream)) << g_calls[0].stream;
    EXPECT_EQ(0, g_calls[0].stream.compare(0, m_dest.size() + 1, m_dest + "\\")) << g_calls[0].stream;
    EXPECT_EQ("new version", g_calls[0].bytesOfFile);
    EXPECT_EQ("new version", ReadFileBytes(c.targetHeld ? target + ".new" : target));
    held.Reset();
    DeleteFileA(target.c_str());
  }
}

// Nothing placed, no stream touched: a missing source, a folder in the way,
// a file that is already its own target.
TEST_F(MarkOfTheWebTest, NothingPlacedTouchesNoStream) {
  ASSERT_TRUE(CreateDirectoryA((m_dest + "\\app.dll").c_str(), nullptr));
  EXPECT_EQ(Placement::kFailed, PlaceFile("missing.dll", m_source.c_str(), m_dest.c_str(), nullptr));
  EXPECT_EQ(Placement::kFailed, PlaceFile("app.dll", m_source.c_str(), m_dest.c_str(), nullptr));
  EXPECT_EQ(Placement::kPlaced, PlaceFile("app.dll", m_source.c_str(), m_source.c_str(), nullptr));
  EXPECT_TRUE(g_calls.empty());
}

// The real removal: on a volume without streams (Wine's) it names no file,
// so the file itself and its bytes stay; a stream name past the path limit
// is not tried.
TEST_F(MarkOfTheWebTest, RealRemovalLeavesTheFileItself) {
  SetStreamDeleter(nullptr);
  const std::string file = m_dest + "\\kept.txt";
  ASSERT_TRUE(WriteFileBytes(file, "kept"));
  RemoveMarkOfTheWeb(file.c_str());
  EXPECT_EQ("kept", ReadFileBytes(file));
  EXPECT_EQ(Placement::kPlaced, PlaceFile("app.dll", m_source.c_str(), m_dest.c_str(), nullptr));
  EXPECT_EQ("new version", ReadFileBytes(m_dest + "\\app.dll"));

  SetStreamDeleter(RecordStreamDeletion);
  RemoveMarkOfTheWeb((m_dest + "\\" + std::string(MAX_PATH - m_dest.size() - 8, 'x')).c_str());
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
