// Convert to FBD on the editor core: small ladder diagrams and the FBD blocks
// and links they become; every function block a ladder may hold arrives with
// all its settings, as the program image shows.
#include "editor/ladder_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/time_blocks.h"
#include "editor_rig.h"
#include "image/download_image.h"
#include "image/image_layout.h"
#include "model/page_margins.h"
#include "model/toolbox_lists.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/string_table.h"
#include "support/block_settings.h"
#include "support/ladder_samples.h"
#include "support/layout_overlaps.h"
#include "support/shown_back.h"
#include "support/window_mark.h"

using namespace editor_test;

namespace {

// A block's type and number, -1 for none: a conversion that left a link out
// fails the comparison that names it rather than following a null pointer.
int TypeOf(const CBlockObj* b) {
  return b ? b->m_nType : -1;
}
int NumberOf(const CBlockObj* b) {
  return b ? b->m_nNumber : -1;
}
int SourceLinkOf(const CBlockObj* b, int pin) {
  return b ? b->m_nSource[pin] : -1;
}

// A ladder diagram built wire by wire, converted into a fresh FBD document.
struct LadderFixture {
  Rig ladder;
  Rig fbd;
  CBlockObj* bus = nullptr;
  explicit LadderFixture(WORD model = 0x5188) : ladder(kDocLadder, model), fbd(kDocFbd, model) {
    ladder.Doc().MakePowerBus();
    bus = ladder.Doc().m_powerBus.GetHead();
  }
  CBlockObj* Contact(int type, int operand, int row, int column) {
    CBlockObj* c = ladder.Block(type, CPoint(100 + 80 * column, 60 + 60 * row));
    c->m_nOperand = operand;
    return c;
  }
  CBlockObj* Coil(int type, int operand, int row) {
    CBlockObj* c = ladder.Block(type, CPoint(700, 60 + 60 * row));
    c->m_nOperand = operand;
    return c;
  }
  void Wire(CBlockObj* from, CBlockObj* to) {
    ASSERT_NE(ladder.core.ConnectBlockPins(from, from == bus ? kOut : kOut, to, 0, true), nullptr);
  }
  void Convert() { fbd.core.ConvertLadderToFbd(ladder.Doc()); }
  int Count(int type) {
    int n = 0;
    for (const CBlockObj* b : fbd.d.Doc().m_blocks) n += b->m_nType == type;
    return n;
  }
  CBlockObj* Only(int type) {
    for (CBlockObj* b : fbd.d.Doc().m_blocks)
      if (b->m_nType == type) return b;
    return nullptr;
  }
  // The block an input is linked to; null when there is none (or no block to ask).
  CBlockObj* Source(const CBlockObj* b, int pin) {
    return b ? fbd.d.Doc().FindBlockByNumber(b->m_nSource[pin]) : nullptr;
  }
  // The block that drives an input, through a connector pair the layout put in between.
  CBlockObj* Driver(const CBlockObj* b, int pin) {
    CBlockObj* s = Source(b, pin);
    if (s && s->m_nType == kTypeFemaleConnector) {
      const CBlockObj* male = fbd.d.Doc().FindBlockByNumber(s->m_nNumber - kFemaleNumberOffset);
      s = male ? Source(male, 0) : nullptr;
    }
    return s;
  }
};

TEST(LadderToFbd, ContactToCoilGivesInputToOutput) {
  LadderFixture f;
  CBlockObj* i1 = f.Contact(700, 100, 0, 0);
  CBlockObj* q1 = f.Coil(703, 600, 0);
  f.Wire(f.bus, i1);
  f.Wire(i1, q1);
  const int ladderBlocks = f.ladder.Doc().m_blocks.GetCount();
  const int ladderWires = f.ladder.Doc().m_connections.GetCount();
  f.Convert();
  CBlockObj* in = f.Only(600);
  CBlockObj* out = f.Only(605);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->m_nNumber, 100);
  EXPECT_EQ(out->m_nNumber, 600);
  EXPECT_EQ(out->m_nSource[0], 100);
  EXPECT_EQ(f.Count(300), 0);
  EXPECT_EQ(f.fbd.d.Doc().m_blocks.GetCount(), 2);
  ASSERT_EQ(f.fbd.d.Doc().m_connections.GetCount(), 1);
  // Layout: the output in column 1 at x 150, its input in column 2 at x 75, both on row 1.
  EXPECT_EQ(out->m_ptPos, CPoint(150, 55));
  EXPECT_EQ(in->m_ptPos, CPoint(75, 55));
  // The ladder diagram is untouched.
  EXPECT_EQ(f.ladder.Doc().m_blocks.GetCount(), ladderBlocks);
  EXPECT_EQ(f.ladder.Doc().m_connections.GetCount(), ladderWires);
}

TEST(LadderToFbd, SeriesAndParallelBranches) {
  struct Row {
    const char* what;
    int series;    // contacts in series
    int parallel;  // contacts in parallel
    int ands, ors;
  };
  const Row rows[] = {{"three in series", 3, 0, 1, 0},
                      {"five in series", 5, 0, 2, 0},
                      {"two in parallel", 0, 2, 0, 1},
                      {"five in parallel", 0, 5, 0, 2}};
  for (const Row& r : rows) {
    LadderFixture f;
    CBlockObj* q1 = f.Coil(703, 600, 0);
    if (r.series) {
      CBlockObj* previous = f.bus;
      for (int k = 0; k < r.series; ++k) {
        CBlockObj* c = f.Contact(700, 100 + k, 0, k);
        f.Wire(previous, c);
        previous = c;
      }
      f.Wire(previous, q1);
    } else {
      for (int k = 0; k < r.parallel; ++k) {
        CBlockObj* c = f.Contact(700, 100 + k, k, 0);
        f.Wire(f.bus, c);
        f.Wire(c, q1);
      }
    }
    f.Convert();
    EXPECT_EQ(f.Count(300), r.ands) << r.what;
    EXPECT_EQ(f.Count(304), r.ors) << r.what;
    EXPECT_EQ(f.Count(600), std::max(r.series, r.parallel)) << r.what;
    CBlockObj* out = f.Only(605);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(TypeOf(f.Source(out, 0)), r.ands ? 300 : 304) << r.what;
  }
}

// Wires replaced by connector pairs convert as the wires: the node goes on
// through each pair, whichever way its wires were drawn. Q1 = I0 & (I1 | I2),
// the wire from I1 and the one into I2 each replaced by a pair.
TEST(LadderToFbd, ConnectorPairsCarryTheirNodes) {
  LadderFixture f;
  CBlockObj* q1 = f.Coil(703, 600, 0);
  CBlockObj* i0 = f.Contact(700, 100, 0, 0);
  CBlockObj* i1 = f.Contact(700, 101, 0, 1);
  CBlockObj* i2 = f.Contact(700, 102, 1, 1);
  f.Wire(f.bus, i0);
  f.Wire(i0, i1);
  f.Wire(i0, i2);
  f.Wire(i1, q1);
  f.Wire(i2, q1);
  for (auto [start, end] : {std::pair{i1, q1}, std::pair{i0, i2}}) {
    CConnectLineObj* wire = nullptr;
    for (CConnectLineObj* w : f.ladder.Doc().m_connections)
      if (w->m_pStartBlock == start && w->m_pEndBlock == end) wire = w;
    ASSERT_NE(wire, nullptr);
    f.ladder.core.SetCurrentConnection(wire);
    ASSERT_TRUE(f.ladder.core.SeparateConnection());
  }
  f.Convert();
  CBlockObj* out = f.Only(605);
  ASSERT_NE(out, nullptr);
  // The converted logic, worked out for each state of the inputs (-1 where it
  // reads something else than the inputs and gates, or goes round in a loop).
  std::function<int(const CBlockObj*, const std::map<int, int>&, int)> value =
      [&](const CBlockObj* b, const std::map<int, int>& inputs, int depth) -> int {
    if (b->m_nType == 600) return inputs.count(b->m_nNumber) ? inputs.at(b->m_nNumber) : -1;
    if (depth > 20 || (b->m_nType != 300 && b->m_nType != 304 && b->m_nType != 307)) return -1;
    const bool isAnd = b->m_nType == 300;
    int result = isAnd ? 1 : 0;
    for (int pin = 0; pin < b->m_nInputs; ++pin) {
      const CBlockObj* source = f.Source(b, pin);
      if (source == nullptr) continue;
      const int read = value(source, inputs, depth + 1);
      if (read < 0) return -1;
      const int in = read ^ b->m_bInvert[pin];
      result = b->m_nType == 307 ? 1 - in : isAnd ? (result & in) : (result | in);
    }
    return result;
  };
  for (int bits = 0; bits < 8; ++bits) {
    const std::map<int, int> inputs{{100, bits & 1}, {101, bits >> 1 & 1}, {102, bits >> 2 & 1}};
    ASSERT_NE(f.Source(out, 0), nullptr);
    EXPECT_EQ(value(f.Source(out, 0), inputs, 0), (bits & 1) & ((bits >> 1 | bits >> 2) & 1)) << bits;
  }
}

TEST(LadderToFbd, SharedBranchesInvertedContactsAndTheBus) {
  LadderFixture f;
  // Two parallel contacts feed Q1 and Q2: one OR for both.
  CBlockObj* a = f.Contact(700, 100, 0, 0);
  CBlockObj* b = f.Contact(700, 101, 1, 0);
  CBlockObj* q1 = f.Coil(703, 600, 0);
  CBlockObj* q2 = f.Coil(703, 601, 1);
  for (CBlockObj* c : {a, b}) {
    f.Wire(f.bus, c);
    f.Wire(c, q1);
    f.Wire(c, q2);
  }
  // A break contact I3 feeds Q3: a NOT before the output.
  CBlockObj* i3 = f.Contact(701, 102, 2, 0);
  CBlockObj* q3 = f.Coil(703, 602, 2);
  f.Wire(f.bus, i3);
  f.Wire(i3, q3);
  // The bus straight into Q4; into an inverted output Q5: High, then NOT.
  CBlockObj* q4 = f.Coil(703, 603, 3);
  CBlockObj* q5 = f.Coil(704, 604, 4);
  f.Wire(f.bus, q4);
  f.Wire(f.bus, q5);
  // A make contact with nothing before it: Low.
  CBlockObj* loose = f.Contact(700, 104, 5, 0);
  CBlockObj* q6 = f.Coil(703, 605, 5);
  f.Wire(loose, q6);
  f.Convert();
  EXPECT_EQ(f.Count(304), 1);
  auto out = [&](int number) { return f.fbd.d.Doc().FindBlockByNumber(number); };
  for (int q = 600; q <= 605; ++q) ASSERT_NE(out(q), nullptr) << "no output block " << q;
  EXPECT_EQ(out(600)->m_nSource[0], out(601)->m_nSource[0]);
  EXPECT_EQ(TypeOf(f.Source(out(602), 0)), 307);
  EXPECT_EQ(NumberOf(f.Source(f.Source(out(602), 0), 0)), 102);
  EXPECT_EQ(TypeOf(f.Source(out(603), 0)), 604);
  EXPECT_EQ(TypeOf(f.Source(out(604), 0)), 307);
  EXPECT_EQ(TypeOf(f.Source(f.Source(out(604), 0), 0)), 604);
  EXPECT_EQ(TypeOf(f.Source(out(605), 0)), 603);
}

TEST(LadderToFbd, ParallelThenSeriesAndAnInvertedGateInput) {
  LadderFixture f;
  CBlockObj* a = f.Contact(700, 100, 0, 0);
  CBlockObj* b = f.Contact(700, 101, 1, 0);
  CBlockObj* c = f.Contact(701, 102, 0, 1);  // a break contact after the pair
  CBlockObj* q1 = f.Coil(703, 600, 0);
  f.Wire(f.bus, a);
  f.Wire(f.bus, b);
  f.Wire(a, c);
  f.Wire(b, c);
  f.Wire(c, q1);
  f.Convert();
  CBlockObj* andGate = f.Only(300);
  ASSERT_NE(andGate, nullptr);
  EXPECT_EQ(f.Source(f.Only(605), 0), andGate);
  EXPECT_EQ(TypeOf(f.Source(andGate, 0)), 304);
  EXPECT_EQ(andGate->m_nSource[1], 102);
  EXPECT_EQ(andGate->m_bInvert[1], 1);  // the break contact is an inverted input
  EXPECT_EQ(f.Count(307), 0);
}

TEST(LadderToFbd, AnAnalogContactDropsWhatFeedsItsInput) {
  LadderFixture f;
  CBlockObj* i1 = f.Contact(700, 100, 0, 0);
  CBlockObj* ai = f.Contact(702, 4000, 0, 1);
  CBlockObj* aq = f.Coil(705, 4230, 0);
  f.Wire(f.bus, i1);
  f.Wire(i1, ai);
  f.Wire(ai, aq);
  f.Convert();
  CBlockObj* in = f.Only(608);
  CBlockObj* out = f.Only(609);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->m_nNumber, 4000);
  EXPECT_EQ(out->m_nNumber, 4230);
  EXPECT_EQ(out->m_nSource[0], 4000);  // the analog value itself, no AND
  EXPECT_EQ(f.Count(300), 0);
  EXPECT_EQ(f.Count(600), 0);  // I1 only fed the analog contact: it is gone
  EXPECT_EQ(f.fbd.Doc().m_blocks.GetCount(), 2);
}

TEST(LadderToFbd, CoilsWithNothingWiredKeepAnOpenInput) {
  LadderFixture f;
  f.Coil(703, 600, 0);
  f.Coil(704, 601, 1);
  f.Convert();
  CBlockObj* q1 = f.fbd.Doc().FindBlockByNumber(600);
  CBlockObj* q2 = f.fbd.Doc().FindBlockByNumber(601);
  ASSERT_NE(q1, nullptr);
  ASSERT_NE(q2, nullptr);
  EXPECT_EQ(q1->m_nSource[0], LINK_OPEN);
  EXPECT_EQ(f.Count(603), 0);  // no Low block made up for them
  CBlockObj* gate = f.Source(q2, 0);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->m_nType, 307);  // the inverted output: a NOT with an open input
  EXPECT_EQ(gate->m_nSource[0], LINK_OPEN);
}

TEST(LadderToFbd, CrossingWiresBecomePairsWithoutUndoSteps) {
  LadderFixture f;
  // Q1 <- AND(I1, I2) and Q2 <- I1: Q2's wire to I1 would pass the AND.
  CBlockObj* i1 = f.Contact(700, 100, 0, 0);
  CBlockObj* i2 = f.Contact(700, 101, 0, 1);
  CBlockObj* q1 = f.Coil(703, 600, 0);
  CBlockObj* q2 = f.Coil(703, 601, 1);
  f.Wire(f.bus, i1);
  f.Wire(i1, i2);
  f.Wire(i2, q1);
  f.Wire(i1, q2);
  CZaradDoc& fbd = f.fbd.Doc();
  fbd.m_undo.SaveSnapshot(&fbd);
  const int step = fbd.m_undo.m_nIndex;
  f.Convert();
  EXPECT_EQ(fbd.m_undo.m_nIndex, step);  // the conversion wrote no step of its own
  EXPECT_FALSE(std::filesystem::exists(fbd.m_undo.GetSnapshotPath(step + 1).ToUtf8()));
  CBlockObj* male = f.Only(900);
  ASSERT_NE(male, nullptr);
  ASSERT_NE(f.Only(901), nullptr);
  EXPECT_EQ(NumberOf(f.Only(901)), male->m_nNumber + 2000);
  // Every wire now clears the block bodies.
  for (const CConnectLineObj* w : fbd.m_connections)
    for (size_t k = 1; k < w->m_points.size(); ++k) {
      const CPoint a = w->m_points[k - 1], b = w->m_points[k];
      for (const CBlockObj* blk : fbd.m_blocks) {
        const CRect body(blk->m_ptPos.x - 2, blk->m_ptPos.y - 5, blk->m_ptPos.x + blk->m_nWidth + 2,
                         blk->m_ptPos.y + blk->m_nHeight);
        const CRect seg(std::min(a.x, b.x) - (a.x == b.x ? 2 : 0), std::min(a.y, b.y) - (a.y == b.y ? 2 : 0),
                        std::max(a.x, b.x) + (a.x == b.x ? 2 : 0), std::max(a.y, b.y) + (a.y == b.y ? 2 : 0));
        const bool hit = std::max(body.left, seg.left) < std::min(body.right, seg.right) &&
                         std::max(body.top, seg.top) < std::min(body.bottom, seg.bottom);
        EXPECT_FALSE(hit) << "wire through block " << blk->m_nNumber;
      }
    }
}

TEST(LadderToFbd, AContactOfAFunctionBlockReadsThatBlock) {
  LadderFixture f;
  CBlockObj* timer = f.ladder.Block(400, CPoint(300, 300));  // B0, fed by I1
  CBlockObj* i1 = f.Contact(700, 100, 4, 0);
  f.Wire(f.bus, i1);
  ASSERT_NE(f.ladder.core.ConnectBlockPins(i1, kOut, timer, 0, true), nullptr);
  CBlockObj* b0 = f.Contact(700, timer->m_nNumber, 0, 0);  // B0's contact drives Q1
  CBlockObj* q1 = f.Coil(703, 600, 0);
  f.Wire(f.bus, b0);
  f.Wire(b0, q1);
  f.Convert();
  CBlockObj* fbdTimer = f.Only(400);
  ASSERT_NE(fbdTimer, nullptr);
  EXPECT_EQ(fbdTimer->m_nNumber, timer->m_nNumber);
  EXPECT_EQ(fbdTimer->m_nSource[0], 100);
  EXPECT_EQ(SourceLinkOf(f.fbd.Doc().FindBlockByNumber(600), 0), fbdTimer->m_nNumber);
}

TEST(LadderToFbd, MessageTextElementsPointIntoTheNewDiagram) {
  LadderFixture f;
  CBlockObj* timer = f.ladder.Block(400, CPoint(300, 300));
  CBlockObj* coil = f.Coil(703, 600, 0);
  auto* text = dynamic_cast<CBlockMSGTEXT*>(f.ladder.Block(810, CPoint(300, 400)));
  ASSERT_NE(text, nullptr);
  auto element = [text](int number, int kind) {
    auto e = std::make_unique<CWidget>();
    e->m_nNumber = number;
    e->m_nKind = kind;
    text->m_ElementsSet1[0].push_back(std::move(e));
  };
  element(timer->m_nNumber, MSGELEM_UNSET);  // a block that comes over
  element(coil->m_nNumber, MSGELEM_UNSET);   // a coil: no block of that number afterwards
  element(coil->m_nNumber, MSGELEM_GRAPH);   // a graph stays all the same
  for (auto& e : text->m_ElementsSet1[0]) e->m_pBlock = f.ladder.Doc().FindBlockByNumber(e->m_nNumber);
  f.Convert();
  auto* converted = dynamic_cast<CBlockMSGTEXT*>(f.Only(810));
  ASSERT_NE(converted, nullptr);
  const auto& line = converted->m_ElementsSet1[0];
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0]->m_pBlock, f.Only(400));  // not the ladder's timer
  EXPECT_EQ(line[0]->m_pDoc, &f.fbd.Doc());
  EXPECT_EQ(line[1]->m_nKind, MSGELEM_GRAPH);
  EXPECT_EQ(line[1]->m_pBlock, nullptr);
}

TEST(LadderToFbd, TheProgramSettingsComeAlong) {
  LadderFixture f;
  CZaradDoc& l = f.ladder.Doc();
  l.m_wModelCode = 0x5288;
  l.m_wModelAux1 = 7;
  l.m_wFirmware = 0xC200;
  l.m_wModelAux2 = 9;
  l.m_strProgramName = u"PUMPS";
  l.m_strCreator = u"Ann";
  l.m_nCharSet1 = 3;
  l.m_nScopeTime = 12;
  l.m_nSyncTime = 2000;
  l.m_aqFixedValue[5] = 1.5;
  l.m_ports[1].nBaudRate = 4;
  l.m_bHasLogoImage = 1;
  l.m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
  for (int i = 0; i < kLogoImageSize; ++i) l.m_pLogoImage[i] = static_cast<BYTE>(i * 7);
  f.Convert();
  const CZaradDoc& d = f.fbd.Doc();
  EXPECT_EQ(d.m_wModelCode, 0x5288);
  EXPECT_EQ(d.m_wModelAux1, 7);
  EXPECT_EQ(d.m_wFirmware, 0xC200);
  EXPECT_EQ(d.m_wModelAux2, 9);
  EXPECT_EQ(d.m_strProgramName, CString(u"PUMPS"));
  EXPECT_EQ(d.m_strCreator, CString(u"Ann"));
  EXPECT_EQ(d.m_nCharSet1, 3);
  EXPECT_EQ(d.m_nScopeTime, 12);
  EXPECT_EQ(d.m_nSyncTime, 2000);
  EXPECT_EQ(d.m_aqFixedValue[5], 1.5);
  EXPECT_EQ(d.m_ports[1].nBaudRate, 4);
  // The start-up logo read from a device goes along with the program.
  EXPECT_EQ(d.m_bHasLogoImage, 1);
  ASSERT_NE(d.m_pLogoImage, nullptr);
  EXPECT_TRUE(std::equal(d.m_pLogoImage.get(), d.m_pLogoImage.get() + kLogoImageSize, l.m_pLogoImage.get()));
}

TEST(LadderToFbd, ALayoutTallerThanAPageAddsPagesAtTheZoom) {
  LadderFixture f;
  for (int k = 0; k < 26; ++k) {
    CBlockObj* coil = f.ladder.Block(703, CPoint(500 + 100 * (k / 13), 60 + 60 * (k % 13)));
    coil->m_nOperand = 600 + k;
    f.Wire(f.bus, coil);
  }
  f.fbd.core.SetZoom(2.0f);
  f.Convert();
  const CZaradDoc& d = f.fbd.Doc();
  EXPECT_EQ(d.m_nPagesDown, 2);  // 26 rows of 55 reach below 1400
  EXPECT_EQ(d.m_rcDiagram.bottom, 2800);
  EXPECT_EQ(f.fbd.core.GetTotalSize().cy, 5600);
  EXPECT_EQ(f.Count(604), 1);  // one constant 1 for every coil on the bus
}

// A converted diagram has the pages its bodies need and no more: across by the
// right margin (with the column of the output pins), down by the bottom margin,
// each with the step the program keeps. The same ladder is converted on pages
// just large enough, and a unit smaller each way.
TEST(LadderToFbd, TheLayoutTakesThePagesItsBodiesNeedEachWayByItsOwnMargin) {
  const auto convert = [](CSize page) {
    auto f = std::make_unique<LadderFixture>();
    f->ladder.Doc().m_sizePage = page;
    for (int k = 0; k < 3; ++k) {
      CBlockObj* i = f->Contact(700, 100 + k, k, 0);
      CBlockObj* q = f->Coil(703, 600 + k, k);
      f->Wire(f->bus, i);
      f->Wire(i, q);
    }
    f->Convert();
    return f;
  };
  // Where the bodies reach on pages that hold them anyway.
  CSize reach(0, 0);
  {
    const auto f = convert(CSize(2000, 1400));
    ASSERT_EQ(f->fbd.Doc().m_nPagesAcross, 1);
    ASSERT_EQ(f->fbd.Doc().m_nPagesDown, 1);
    for (const CBlockObj* b : f->fbd.Doc().m_blocks) {
      reach.cx = std::max(reach.cx, b->m_ptPos.x + b->m_nWidth);
      reach.cy = std::max(reach.cy, b->m_ptPos.y + b->m_nHeight);
    }
  }
  struct Case {
    CSize page;
    int across, down;
  };
  const Case cases[] = {
      {CSize(reach.cx + 4 + 1 + 1 + 1, reach.cy + 4 + 1 + 1), 1, 1},
      {CSize(reach.cx + 4 + 1 + 1, 2000), 2, 1},
      {CSize(2000, reach.cy + 4 + 1), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page.cx << " x " << c.page.cy);
    const auto f = convert(c.page);
    const CZaradDoc& d = f->fbd.Doc();
    EXPECT_EQ(d.m_nPagesAcross, c.across);
    EXPECT_EQ(d.m_nPagesDown, c.down);
    EXPECT_EQ(d.m_rcDiagram.right, c.page.cx * c.across);
    EXPECT_EQ(d.m_rcDiagram.bottom, c.page.cy * c.down);
    for (const CBlockObj* b : d.m_blocks)
      EXPECT_TRUE(BodyInsidePage(b->m_ptPos, CSize(b->m_nWidth, b->m_nHeight), b->InputPinCount() > 0,
                                 b->OutputPinCount() > 0, c.page.cx * c.across, c.page.cy * c.down,
                                 kPlacedRoom))
          << b->m_nNumber;
  }
}

TEST(LadderToFbd, AContactOfACoilReadsTheOutputBlock) {
  LadderFixture f;
  CBlockObj* i1 = f.Contact(700, 100, 0, 0);
  CBlockObj* q1 = f.Coil(703, 600, 0);
  f.Wire(f.bus, i1);
  f.Wire(i1, q1);
  CBlockObj* ofQ1 = f.Contact(700, q1->m_nNumber, 1, 0);  // reads coil Q1
  CBlockObj* q2 = f.Coil(703, 601, 1);
  f.Wire(f.bus, ofQ1);
  f.Wire(ofQ1, q2);
  f.Convert();
  EXPECT_EQ(f.Count(605), 2);
  EXPECT_EQ(SourceLinkOf(f.fbd.Doc().FindBlockByNumber(601), 0), 600);
  EXPECT_EQ(SourceLinkOf(f.fbd.Doc().FindBlockByNumber(600), 0), 100);
}

// ---- Coils on one output, kept numbers, the limits --------------------------------

SYSTEMTIME ImageStamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

// Two coils on Q000: A on rung I000 numbered 21001, B on rung I001 numbered
// 21000 but last in the list, as a delete and a new placement leave it. The
// simulation scans B, then A: A decides Q000. The conversion takes A's rung
// whatever the list holds, says once which rung it leaves out, and gives the
// same program after a simulation.
TEST(LadderToFbd, TwoCoilsOnOneOutputConvertToOneProgramAndSaySo) {
  LadderFixture f;
  CZaradDoc& ladder = f.ladder.Doc();
  CBlockObj* placedFirst = f.Coil(703, 600, 1);  // 21000, deleted below
  CBlockObj* a = f.Coil(703, 600, 0);
  ASSERT_EQ(a->m_nNumber, 21001);
  std::unique_ptr<CBlockObj> again = ladder.DetachBlock(placedFirst);
  again.reset();
  CBlockObj* b = f.Coil(703, 600, 1);
  ASSERT_EQ(b->m_nNumber, 21000);
  ASSERT_EQ(ladder.m_blocks.GetTail(), b);
  CBlockObj* i0 = f.Contact(700, 100, 0, 0);
  CBlockObj* i1 = f.Contact(700, 101, 1, 0);
  f.Wire(f.bus, i0);
  f.Wire(i0, a);
  f.Wire(f.bus, i1);
  f.Wire(i1, b);
  // A contact of the coil left out reads Q000 as the other coil drives it.
  CBlockObj* ofB = f.Contact(700, b->m_nNumber, 2, 0);
  CBlockObj* q1 = f.Coil(703, 601, 2);
  f.Wire(f.bus, ofB);
  f.Wire(ofB, q1);
  const std::vector<CString> expected = {CString(
      u"Outputs driven by more than one coil: as in the simulation, which scans the coils in the order "
      u"of their block numbers, the coil numbered last decides the output, and the rungs of the other "
      u"coils are left out of the function block diagram:\n"
      u"Q000: the coil of rung I000 decides it; the coil of rung I001 is left out.")};

  f.Convert();
  CZaradDoc& first = f.fbd.Doc();
  EXPECT_EQ(SourceLinkOf(first.FindBlockByNumber(600), 0), 100);
  EXPECT_EQ(first.FindBlockByNumber(101), nullptr);  // B's rung is not there
  EXPECT_EQ(f.Driver(first.FindBlockByNumber(601), 0), first.FindBlockByNumber(600));
  EXPECT_EQ(f.fbd.sink.texts(), expected);
  ASSERT_EQ(f.fbd.sink.messages().size(), 1u);
  EXPECT_EQ(f.fbd.sink.messages()[0].icon, MessageIcon::kWarning);

  // In and out of simulation, whatever that does to the list: the same program.
  f.ladder.core.EnterSimulation(ImageStamp());
  f.ladder.core.GetScanDriver().Run(3);
  f.ladder.core.LeaveSimulation();
  Rig second(kDocFbd, ladder.m_wModelCode);
  second.core.ConvertLadderToFbd(ladder);
  EXPECT_EQ(SourceLinkOf(second.Doc().FindBlockByNumber(600), 0), 100);
  EXPECT_EQ(second.sink.texts(), expected);
  DownloadImage before, after;
  ASSERT_TRUE(PrepareDownload(first, &before, ImageStamp()));
  ASSERT_TRUE(PrepareDownload(second.Doc(), &after, ImageStamp()));
  EXPECT_EQ(before.image.table, after.image.table);
  EXPECT_EQ(before.image.program, after.image.program);
}

// Latching relay B10 (the ladder's only function block, so B0 in the program)
// read only by the rung of a coil left out: the conversion says that nothing
// reads it, and the causes a refused download gives name it by its numbers in
// both diagrams.
TEST(LadderToFbd, ABlockReadOnlyByALeftOutRungIsNamedByItsNumbersInBoth) {
  LadderFixture f;
  CZaradDoc& ladder = f.ladder.Doc();
  CBlockObj* left = f.Coil(kTypeRelayCoil, kFirstOutputOperand, 0);
  CBlockObj* deciding = f.Coil(kTypeRelayCoil, kFirstOutputOperand, 1);
  CBlockObj* relay = f.ladder.Block(kTypeLR, CPoint(400, 300));
  ladder.SetBlockNumber(relay, kFirstFunctionBlockNumber + 10);
  CBlockObj* set = f.Contact(kTypeMakeContact, 100, 4, 0);
  f.Wire(f.bus, set);
  f.Wire(set, relay);
  CBlockObj* onRelay = f.Contact(kTypeMakeContact, relay->m_nNumber, 0, 0);
  CBlockObj* i1 = f.Contact(kTypeMakeContact, 101, 1, 0);
  f.Wire(f.bus, onRelay);
  f.Wire(onRelay, left);
  f.Wire(f.bus, i1);
  f.Wire(i1, deciding);
  f.Convert();
  const std::vector<CString> texts = f.fbd.sink.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].Find(
                u"\nB10 (B0 in the function block diagram): only the rung B10 read it, whose coil is left "
                u"out: nothing reads it in the function block diagram, and PC->Device does not send such "
                u"a diagram."),
            -1)
      << texts[0].ToUtf8();
  const std::map<int, CComposedText> causes = ReadOnlyByLeftOutCauses(ladder);
  ASSERT_EQ(causes.size(), 1u);
  EXPECT_EQ(causes.begin()->first, kFirstFunctionBlockNumber);
  EXPECT_EQ(
      causes.begin()->second.English().ToUtf8(),
      "B0 (B10 in the ladder diagram): its output is not connected: only the rung B10 read it, whose coil on "
      "Q000 is left out (the coil numbered last decides an output).");
  // Read by a rung that stays, it has a reader: nothing to say.
  CBlockObj* q1 = f.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 2);
  CBlockObj* again = f.Contact(kTypeMakeContact, relay->m_nNumber, 2, 0);
  f.Wire(f.bus, again);
  f.Wire(again, q1);
  EXPECT_TRUE(ReadOnlyByLeftOutCauses(ladder).empty());
}

// The deciding coil an inverted output: the message says that the output is
// the NOT of its rung.
TEST(LadderToFbd, TwoCoilsOnOneOutputTheDecidingOneInverted) {
  LadderFixture f;
  CBlockObj* b = f.Coil(703, 600, 1);
  CBlockObj* a = f.Coil(704, 600, 0);
  ASSERT_GT(a->m_nNumber, b->m_nNumber);
  CBlockObj* i0 = f.Contact(700, 100, 0, 0);
  CBlockObj* i1 = f.Contact(701, 101, 0, 1);
  CBlockObj* i2 = f.Contact(700, 102, 1, 0);
  f.Wire(f.bus, i0);
  f.Wire(i0, i1);
  f.Wire(i1, a);
  f.Wire(f.bus, i2);
  f.Wire(i2, b);
  f.Convert();
  ASSERT_EQ(f.fbd.sink.texts().size(), 1u);
  const std::string text = f.fbd.sink.texts()[0].ToUtf8();
  EXPECT_NE(text.find("\nQ000: the inverted output of rung I000 & /I001 decides it (the output is the NOT of "
                      "that rung); the coil of rung I002 is left out."),
            std::string::npos)
      << text;
}

// Function blocks that read each other through contacts keep their numbers:
// latching relay B0 set by a contact of latching relay B1, B1 set by I000,
// and an on-delay B2 fed by two parallel contacts, whose OR takes the first
// free number (B3). The device then runs them in the order the ladder's
// simulation does.
TEST(LadderToFbd, FunctionBlocksThatFeedEachOtherKeepTheirNumbers) {
  LadderFixture f;
  CBlockObj* b0 = f.ladder.Block(kTypeLR, CPoint(400, 60));
  CBlockObj* b1 = f.ladder.Block(kTypeLR, CPoint(400, 180));
  CBlockObj* b2 = f.ladder.Block(kTypeDPR, CPoint(400, 300));
  ASSERT_EQ(b0->m_nNumber, kFirstFunctionBlockNumber);
  auto into = [&](CBlockObj* contact, CBlockObj* block, int pin) {
    f.Wire(f.bus, contact);
    ASSERT_NE(f.ladder.core.ConnectBlockPins(contact, kOut, block, pin, true), nullptr);
  };
  into(f.Contact(700, b1->m_nNumber, 0, 0), b0, 0);
  into(f.Contact(700, 101, 1, 0), b0, 1);
  into(f.Contact(700, 100, 2, 0), b1, 0);
  into(f.Contact(700, 102, 3, 0), b1, 1);
  into(f.Contact(700, 103, 4, 0), b2, 0);
  into(f.Contact(700, 104, 5, 0), b2, 0);
  for (CBlockObj* fb : {b0, b1, b2}) {
    CBlockObj* contact = f.Contact(700, fb->m_nNumber, 6 + (fb->m_nNumber - b0->m_nNumber), 0);
    CBlockObj* coil = f.Coil(703, 600 + fb->m_nNumber - b0->m_nNumber, 6 + fb->m_nNumber - b0->m_nNumber);
    f.Wire(f.bus, contact);
    f.Wire(contact, coil);
  }
  f.Convert();
  CZaradDoc& fbd = f.fbd.Doc();
  auto driver = [&](int number, int pin) {
    const CBlockObj* d = f.Driver(fbd.FindBlockByNumber(number), pin);
    return d ? d->m_nNumber : -1;
  };
  for (const CBlockObj* fb : {b0, b1, b2}) {
    const CBlockObj* copy = fbd.FindBlockByNumber(fb->m_nNumber);
    ASSERT_NE(copy, nullptr) << fb->m_nNumber;
    EXPECT_EQ(copy->m_nType, fb->m_nType) << fb->m_nNumber;
    EXPECT_EQ(driver(600 + fb->m_nNumber - b0->m_nNumber, 0), fb->m_nNumber);
  }
  EXPECT_EQ(driver(b0->m_nNumber, 0), b1->m_nNumber);
  EXPECT_EQ(driver(b1->m_nNumber, 0), 100);
  const CBlockObj* gate = f.Driver(fbd.FindBlockByNumber(b2->m_nNumber), 0);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->m_nType, kTypeOr);
  EXPECT_EQ(gate->m_nNumber, kFirstFunctionBlockNumber + 3);
  EXPECT_TRUE(f.fbd.sink.texts().empty());
}

// Such a ladder: one message that names the limit passed and by how much, no
// diagram left, the ladder unchanged; the check before a conversion says the same.
TEST(LadderToFbd, ALadderPastTheFunctionBlockLimitGivesOneMessageAndNoDiagram) {
  LadderFixture f;
  BuildLadderPastTheFunctionBlockLimit(f.ladder.Doc());
  const std::vector<BYTE> ladderBytes = f.ladder.Doc().SaveToBytes();
  CZaradDoc& fbd = f.fbd.Doc();
  SetWindowMark(fbd, false);
  EXPECT_FALSE(f.fbd.core.ConvertLadderToFbd(f.ladder.Doc()));
  ASSERT_EQ(f.fbd.sink.messages().size(), 1u);
  const CString text = f.fbd.sink.messages()[0].text;
  EXPECT_EQ(f.fbd.sink.messages()[0].icon, MessageIcon::kError);
  EXPECT_EQ(text, CString(kPastTheFunctionBlockLimitMessage));
  EXPECT_EQ(fbd.m_blocks.GetCount(), 0);
  EXPECT_EQ(fbd.m_connections.GetCount(), 0);
  EXPECT_FALSE(fbd.IsModified());
  EXPECT_EQ(f.ladder.Doc().SaveToBytes(), ladderBytes);

  f.fbd.sink.Clear();
  EXPECT_FALSE(CDiagramEditor::CheckLadderConversion(f.ladder.Doc()));
  ASSERT_EQ(f.fbd.sink.texts(), std::vector<CString>{text});
  // A ladder within the limits passes the check without a word.
  LadderFixture small;
  CBlockObj* i0 = small.Contact(700, 100, 0, 0);
  CBlockObj* q0 = small.Coil(703, 600, 0);
  small.Wire(small.bus, i0);
  small.Wire(i0, q0);
  EXPECT_TRUE(CDiagramEditor::CheckLadderConversion(small.ladder.Doc()));
  EXPECT_TRUE(small.fbd.sink.texts().empty());
}

// A kind of block past its limit is named as a sentence names it, in the interface's
// language: without the catalogue's brackets (nor the space before them in Chinese).
TEST(LadderToFbd, AKindPastItsLimitIsNamedWithoutTheCataloguesBrackets) {
  struct Case {
    int chinese;
    const char16_t* line;
  };
  for (const Case& c : {Case{0, u"Output: 70 blocks, 6 more than the limit of 64"},
                        Case{1, u"输出：70 个块，比上限 64 多 6 个"}}) {
    g_LanguageIsChinese = c.chinese;
    LadderFixture f;  // its documents name the kinds in that language
    BuildLadderPastTheOutputLimit(f.ladder.Doc());
    EXPECT_FALSE(f.fbd.core.ConvertLadderToFbd(f.ladder.Doc()));
    ASSERT_EQ(f.fbd.sink.messages().size(), 1u);
    const CString shown = f.fbd.sink.messages()[0].text;  // as the message box shows it
    const int at = shown.Find(u'\n');
    EXPECT_EQ(shown.Mid(at + 1).ToUtf8(), CString(c.line).ToUtf8());
  }
  g_LanguageIsChinese = 0;
  BuildBlockTypeNames();
}

// A ladder whose blocks fit but whose converted layout needs more connector
// pairs than a diagram may hold: the blocks' check before the conversion lets
// it pass (the pairs come with the layout), the conversion then stops with
// one message naming the pairs' limit and by how much, and leaves nothing.
TEST(LadderToFbd, ALadderPastTheConnectorPairLimitGivesOneMessageAndNoDiagram) {
  LadderFixture f;
  BuildLadderPastTheConnectorPairLimit(f.ladder.Doc());
  EXPECT_TRUE(CDiagramEditor::CheckLadderConversion(f.ladder.Doc()));
  EXPECT_TRUE(f.fbd.sink.texts().empty());
  CZaradDoc& fbd = f.fbd.Doc();
  SetWindowMark(fbd, false);
  EXPECT_FALSE(f.fbd.core.ConvertLadderToFbd(f.ladder.Doc()));
  EXPECT_EQ(f.fbd.sink.texts(), std::vector<CString>{CString(kPastTheConnectorPairLimitMessage)});
  EXPECT_EQ(fbd.m_blocks.GetCount(), 0);
  EXPECT_EQ(fbd.m_connections.GetCount(), 0);
  EXPECT_FALSE(fbd.IsModified());
  // Asked for, the message comes back for the caller to show after its own steps.
  const std::vector<CString> shown = f.fbd.sink.texts();
  f.fbd.sink.Clear();
  CComposedText refusal;
  EXPECT_FALSE(f.fbd.core.ConvertLadderToFbd(f.ladder.Doc(), &refusal));
  EXPECT_TRUE(f.fbd.sink.texts().empty());
  EXPECT_EQ(std::vector<CString>{refusal.Shown()}, shown);
}

// ---- Every function block a ladder may hold ------------------------------------

// What the compile writes of the diagram (whatever PC->Device's checks and read-back make
// of the settings, which are a file's, away from what every page would leave).
ProgramImage CompileImage(CZaradDoc& doc) {
  SYSTEMTIME stamp{};
  stamp.wYear = 2025, stamp.wMonth = 1, stamp.wDay = 15, stamp.wHour = 8, stamp.wMinute = 30;
  const ProgramImage image = CompiledAsItStands(doc, stamp);
  EXPECT_FALSE(image.table.empty());
  return image;
}

// The first byte where two buffers differ ("" when none), with the area it lies in.
std::string FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b, int buffer) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    std::string area = "?";
    for (const ImageAreaRow& row : ImageAreaTable())
      if (row.nBuffer == buffer && static_cast<int>(i) >= row.nOffset &&
          static_cast<int>(i) < row.nOffset + row.nSize)
        area = CString(row.pName).ToUtf8() + " +" + std::to_string(i - static_cast<size_t>(row.nOffset));
    return "byte " + std::to_string(i) + " (" + area + "): " + std::to_string(a[i]) + " vs " +
           std::to_string(b[i]);
  }
  return "";
}

// For each function-block kind a ladder may hold, with settings away from the
// defaults: the block in a ladder (its digital inputs fed by make contacts from
// the bus, its analog inputs by analog contacts, its state read by a contact
// that drives Q1), converted to FBD, compiles to the same program image as the
// same block placed in an FBD directly (inputs I and AI, output Q1).
TEST(LadderToFbd, EveryFunctionBlockKeepsItsSettingsInTheImage) {
  for (WORD model : {WORD{0x2188}, WORD{0x5188}, WORD{0x5288}}) {
    for (int type : PaletteFunctionTypes(model, true)) {
      SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << " type " << type);
      LadderFixture f(model);
      Rig direct(kDocFbd, model);
      CBlockObj* lb = f.ladder.Block(type, CPoint(300, 100));
      CBlockObj* fb = direct.Block(type, CPoint(300, 100));
      ASSERT_NE(lb, nullptr);
      // A partner for the references and the displayed values: B1, driving Q2.
      CBlockObj* lp = f.ladder.Block(800, CPoint(300, 300));
      CBlockObj* fp = direct.Block(800, CPoint(300, 300));
      SetNonDefaultParameters(*lb, lp);
      SetNonDefaultParameters(*fb, fp);

      int digital = 0, analog = 0;
      for (int pin = 0; pin < lb->m_nInputs && pin < kFirstOutputPin; ++pin) {
        if (lb->m_nSource[pin] != LINK_OPEN) continue;  // a parameter pin
        const bool isAnalog = lb->m_nPinType[pin] == PIN_ANALOG;
        const int operand = isAnalog ? kFirstAnalogInputOperand + analog++ : kFirstInputOperand + digital++;
        CBlockObj* contact = f.Contact(isAnalog ? kTypeAnalogContact : kTypeMakeContact, operand, pin, 0);
        f.Wire(f.bus, contact);
        ASSERT_NE(f.ladder.core.ConnectBlockPins(contact, kOut, lb, pin, true), nullptr);
        CBlockObj* source = direct.d.Add(isAnalog ? kTypeAnalogInput : kTypeInput);
        ASSERT_EQ(source->m_nNumber, operand);
        CDiagramBuilder::Wire(source, fb, pin);
      }
      int q = 0;
      for (auto [l, d] : {std::pair{lb, fb}, std::pair{lp, fp}}) {
        // A block without an output (the data log) is read by no coil: the device
        // could not read it.
        if (l->OutputPinCount() == 0) continue;
        CBlockObj* contact = f.Contact(kTypeMakeContact, l->m_nNumber, 6 + q, 0);
        CBlockObj* coil = f.Coil(kTypeRelayCoil, kFirstOutputOperand + q, 6 + q);
        f.Wire(f.bus, contact);
        f.Wire(contact, coil);
        CBlockObj* out = direct.d.Add(kTypeOutput);
        ASSERT_EQ(out->m_nNumber, kFirstOutputOperand + q);
        CDiagramBuilder::Wire(d, out, 0);
        ++q;
      }
      f.Convert();
      CBlockObj* converted = f.fbd.Doc().FindBlockByNumber(lb->m_nNumber);
      ASSERT_NE(converted, nullptr);
      EXPECT_EQ(converted->m_nType, type);

      const ProgramImage viaLadder = CompileImage(f.fbd.Doc());
      const ProgramImage placed = CompileImage(direct.Doc());
      EXPECT_EQ(FirstDifference(viaLadder.program, placed.program, kImageBufferProgram), "")
          << "program area";
      EXPECT_EQ(FirstDifference(viaLadder.table, placed.table, kImageBufferTable), "") << "table image";
      EXPECT_EQ(viaLadder.pages, placed.pages) << "message-text pages";
      // The diagram itself: every stored field of the block is the user's.
      EXPECT_EQ(converted->m_nParam4, fb->m_nParam4);
      EXPECT_EQ(converted->m_nParam24, fb->m_nParam24);
      EXPECT_EQ(converted->m_dParam, fb->m_dParam);
      for (int k = 0; k < kRefCount; ++k) {
        EXPECT_EQ(converted->m_bUseRef[k], fb->m_bUseRef[k]) << k;
        EXPECT_EQ(converted->m_pRef[k] ? converted->m_pRef[k]->m_nNumber : -1,
                  fb->m_pRef[k] ? fb->m_pRef[k]->m_nNumber : -1)
            << k;
      }
      for (int slot = lb->m_nInputs; slot < kPinCount; ++slot) {
        if (slot != kFirstOutputPin) {
          EXPECT_EQ(converted->m_nSource[slot], fb->m_nSource[slot]) << "slot " << slot;
        }
      }
      EXPECT_TRUE(f.fbd.sink.texts().empty());
      EXPECT_TRUE(direct.sink.texts().empty());
    }
  }
}

// A ladder of function blocks of every family (timers, counters, analog blocks
// and the rest, with their parameter texts), each fed by contacts of inputs of
// its own and read by a coil: the
// converted diagram keeps the column order (each source left of what it
// feeds) and spaces its blocks so that no text lies over another block, a
// connector label or a wire.
TEST(LadderToFbd, TheConvertedLayoutKeepsTextsClear) {
  const WORD model = 0x5188;
  LadderFixture f(model);
  int digital = 0, analog = 0, q = 0, row = 0;
  CBlockObj* previous = nullptr;
  const std::vector<int> types = PaletteFunctionTypes(model, true);
  // Four blocks spread over the palette: as many rungs as the power bus reaches.
  for (size_t k = 0; k < types.size() && row < 20; k += types.size() / 4) {
    CBlockObj* b = f.ladder.Block(types[k], CPoint(400, 60 + 60 * row));
    ASSERT_NE(b, nullptr);
    SetNonDefaultParameters(*b, previous);
    for (int pin = 0; pin < b->m_nInputs && pin < kFirstOutputPin; ++pin) {
      if (b->m_nSource[pin] != LINK_OPEN) continue;
      const bool isAnalog = b->m_nPinType[pin] == PIN_ANALOG;
      const int operand =
          isAnalog ? kFirstAnalogInputOperand + analog++ % 8 : kFirstInputOperand + digital++ % 24;
      CBlockObj* contact = f.Contact(isAnalog ? kTypeAnalogContact : kTypeMakeContact, operand, row + pin, 0);
      f.Wire(f.bus, contact);
      ASSERT_NE(f.ladder.core.ConnectBlockPins(contact, kOut, b, pin, true), nullptr);
    }
    CBlockObj* contact = f.Contact(kTypeMakeContact, b->m_nNumber, row + 4, 0);
    CBlockObj* coil = f.Coil(kTypeRelayCoil, kFirstOutputOperand + q++ % 16, row + 4);
    f.Wire(f.bus, contact);
    f.Wire(contact, coil);
    previous = b;
    row += 5;
  }
  f.Convert();
  CZaradDoc& doc = f.fbd.Doc();
  for (const std::string& overlap : LayoutOverlaps(doc, &f.fbd.core, false)) ADD_FAILURE() << overlap;
  for (const CBlockObj* b : doc.m_blocks)
    for (int pin = 0; pin < b->m_nInputs && pin < kFirstOutputPin; ++pin) {
      const CBlockObj* source = doc.FindBlockByNumber(b->m_nSource[pin]);
      if (source && source != b && !IsConnectorType(source->m_nType) && !IsConnectorType(b->m_nType)) {
        EXPECT_LT(source->m_ptPos.x, b->m_ptPos.x) << source->m_nNumber << " feeds " << b->m_nNumber;
      }
    }
}

}  // namespace
