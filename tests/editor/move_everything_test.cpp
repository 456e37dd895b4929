// Select All and an arrow key move everything of a diagram the program laid out
// itself: a program as Device->PC gives it back (up to 1,024 function blocks,
// whose rows go on in a second band of columns) and Convert to FBD results,
// on the page of a small screen and of a large one. Each key moves every block
// and every point of every wire one unit its way, and Undo takes it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/diagram_draw.h"
#include "model/page_margins.h"
#include "platform/message_sink.h"
#include "support/fixture_files.h"
#include "support/large_diagrams.h"

using namespace large_diagrams;

namespace {

// Every block's position and every wire's path, in list order.
std::vector<CPoint> Places(const CZaradDoc& doc) {
  std::vector<CPoint> places;
  for (const CBlockObj* b : doc.m_blocks) places.push_back(b->m_ptPos);
  for (const CConnectLineObj* w : doc.m_connections)
    places.insert(places.end(), w->m_points.begin(), w->m_points.end());
  return places;
}

// Where the program placed something closer to a page edge than a step away
// from the margin a move keeps ("" when nowhere).
std::string PlacedAgainstAnEdge(const CZaradDoc& doc) {
  const CRect page = GetDiagramPageRect(doc);
  for (const CBlockObj* b : doc.m_blocks) {
    if (!BodyInsidePage(b->m_ptPos, CSize(b->m_nWidth, b->m_nHeight), b->InputPinCount() > 0,
                        b->OutputPinCount() > 0, page.Width(), page.Height(), 1))
      return "block " + std::to_string(b->m_nNumber) + " of type " + std::to_string(b->m_nType) + " at " +
             std::to_string(b->m_ptPos.x) + "," + std::to_string(b->m_ptPos.y);
  }
  for (const CConnectLineObj* w : doc.m_connections)
    for (const CPoint& p : w->m_points)
      if (!PathPointInsidePage(p, page.Width(), page.Height(), 1))
        return "wire " + std::to_string(w->m_nStartNumber) + "-" + std::to_string(w->m_nEndNumber) + " at " +
               std::to_string(p.x) + "," + std::to_string(p.y);
  return "";
}

void ExpectEverythingMoves(CZaradDoc& doc, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_GT(doc.m_blocks.GetCount(), 0);
  EXPECT_EQ(PlacedAgainstAnEdge(doc), "");
  const CRect page = GetDiagramPageRect(doc);
  EXPECT_LE(page.Height(), kMaxDiagramPages * doc.m_sizePage.cy);
  CEditorOn on(doc);
  CDiagramEditor& core = on.Core();
  const std::vector<CPoint> before = Places(doc);
  struct Key {
    UINT key;
    CSize step;
  };
  for (const Key& k : {Key{VK_RIGHT, CSize(1, 0)}, Key{VK_DOWN, CSize(0, 1)}, Key{VK_LEFT, CSize(-1, 0)},
                       Key{VK_UP, CSize(0, -1)}}) {
    SCOPED_TRACE(k.key);
    core.OnCmdMsg(ID_EDIT_SELECT_ALL);
    ASSERT_EQ(static_cast<int>(core.GetSelectedBlocks().size()), doc.m_blocks.GetCount());
    core.OnKeyDown(k.key, false);
    const std::vector<CPoint> after = Places(doc);
    ASSERT_EQ(after.size(), before.size());
    size_t moved = 0;
    for (size_t i = 0; i < before.size(); ++i) moved += after[i] == before[i] + k.step ? 1 : 0;
    EXPECT_EQ(moved, before.size());
    core.OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_EQ(Places(doc), before);
  }
}

TEST(MoveEverything, AnUploadMovesWhole) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (int scale : {1, 8}) {
    // Decoded into a window on the page of a small screen.
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    ASSERT_TRUE(BuildUpload(doc, scale));
    ExpectEverythingMoves(doc, "upload at " + std::to_string(scale) + "x");
  }
}

TEST(MoveEverything, ConvertedLaddersMoveWhole) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    int rungs;  // 0: the fixture ladder
    CSize page;
  };
  for (const Case& c : {Case{0, CSize(1024, 768)}, Case{64, CSize(2000, 1400)}, Case{512, CSize(2000, 1400)},
                        Case{512, CSize(1024, 768)}}) {
    CZaradDoc ladder(NewDocumentSettings{kDocLadder, 0x5188});
    if (c.rungs == 0) {
      CString error;
      ASSERT_TRUE(ladder.LoadFromBytes(ReadFixtureBytes("ladder_simple.bld"), "ladder_simple.bld", &error));
    } else {
      BuildLadder(ladder, c.rungs);
    }
    CZaradDoc fbd(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
    fbd.m_sizePage = c.page;
    CDiagramEditor converter(&fbd);
    CComposedText refusal;
    ASSERT_TRUE(converter.ConvertLadderToFbd(ladder, &refusal)) << refusal.English().ToUtf8();
    ExpectEverythingMoves(fbd, "ladder of " + std::to_string(c.rungs) + " rungs on a page of " +
                                   std::to_string(c.page.cx) + "x" + std::to_string(c.page.cy));
  }
}

}  // namespace
