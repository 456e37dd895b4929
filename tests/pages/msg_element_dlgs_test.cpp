// The message-text dialogs on the memory host: bar graph, scope and pointer
// settings, scale time, graph, I/O status names, AI filter and the message
// text settings with their rules.
#include "pages/msg_element_dlgs.h"

#include <gtest/gtest.h>

#include "blocks/block_factory.h"
#include "controls/grid_ctrl.h"
#include "controls/grid_fake_window.h"
#include "image/download_image.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/page_harness.h"

namespace {

// Opens a dialog on a memory host; OK runs the exchange and OnOK as the runner does.
template <typename Dlg>
struct DialogBench {
  Dlg dlg;
  std::unique_ptr<CMemoryHost> host;
  RecordingMessageSink sink;
  ScopedMessageSink scope{&sink};
  void Open() {
    host = std::make_unique<CMemoryHost>(dlg.Describe(), &dlg);
    dlg.Attach(host.get(), CPageContext{});
    dlg.Initialise();
  }
  bool OK() {
    if (!dlg.UpdateData(true)) return false;
    dlg.OnOK();
    return true;
  }
};

TEST(BarGraphDlgTest, ChecksBeforeTheElementChanges) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  CBlockObj* first = b.Add(800);
  CBlockObj* second = b.Add(800);
  CWidget element;
  element.m_pBlock = first;
  element.m_nNumber = first->m_nNumber;
  element.m_nParam = 16;
  DialogBench<CBarGraphDlg> bench;
  bench.dlg.m_pDoc = &b.Doc();
  bench.dlg.m_pElement = &element;
  bench.dlg.m_nValueIndex = 0;
  bench.Open();
  EXPECT_EQ(bench.host->GetCurSel(CBarGraphDlg::kIdBlock), 0);  // the element's block
  EXPECT_EQ(bench.host->GetCurSel(CBarGraphDlg::kIdValue), 0);
  bench.host->Choose(CBarGraphDlg::kIdBlock, 1);
  bench.host->Type(CBarGraphDlg::kIdMax, u"40000");
  EXPECT_EQ(bench.host->GetText(CBarGraphDlg::kIdMax), CString(u"32767"));
  bench.host->Type(CBarGraphDlg::kIdMin, u"32767");  // equal limits
  EXPECT_FALSE(bench.OK());
  EXPECT_EQ(bench.sink.texts().back(), CString(u"The MaxValue must be larger than the MinValue."));
  EXPECT_EQ(element.m_pBlock, first);  // a refused OK leaves the element alone
  bench.host->Type(CBarGraphDlg::kIdMin, u"-40000");
  EXPECT_EQ(bench.host->GetText(CBarGraphDlg::kIdMin), CString(u"-32768"));
  bench.host->Type(CBarGraphDlg::kIdSize, u"13");
  EXPECT_FALSE(bench.OK());  // the bar is 2..12 cells long
  bench.host->Type(CBarGraphDlg::kIdSize, u"12");
  ASSERT_TRUE(bench.OK());
  EXPECT_EQ(element.m_pBlock, second);
  EXPECT_EQ(element.m_nNumber, second->m_nNumber);
  EXPECT_EQ(bench.dlg.m_nSize, 12);
  EXPECT_EQ(bench.dlg.m_nMinValue, -32768);
}

TEST(BarGraphDlgTest, ScopeAndPointerForms) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  b.Add(800);
  b.Doc().m_nScopeTime = 70;
  // A new scope starts at the program's scope time, as the editor inserts it.
  DialogBench<CBarGraphDlg> scope;
  scope.dlg.m_pDoc = &b.Doc();
  scope.dlg.m_nKind = MSGELEM_SCOPE;
  scope.dlg.m_nSize = 70;
  scope.Open();
  EXPECT_EQ(scope.host->GetText(CBarGraphDlg::kIdSize), CString(u"70"));
  EXPECT_FALSE(scope.host->IsEnabled(CBarGraphDlg::kIdSize));
  EXPECT_FALSE(scope.host->IsVisible(CBarGraphDlg::kIdScopeNote));
  EXPECT_EQ(scope.host->GetText(CBarGraphDlg::kIdSizeLabel), CString(u"Time:"));
  EXPECT_EQ(scope.dlg.m_strTitle, CString(u"Scope setting"));
  // A scope whose own time is another: shown, with the time the device runs it at.
  DialogBench<CBarGraphDlg> own;
  own.dlg.m_pDoc = &b.Doc();
  own.dlg.m_nKind = MSGELEM_SCOPE;
  own.dlg.m_nSize = 500;
  own.Open();
  EXPECT_EQ(own.host->GetText(CBarGraphDlg::kIdSize), CString(u"500"));
  EXPECT_TRUE(own.host->IsVisible(CBarGraphDlg::kIdScopeNote));
  EXPECT_EQ(own.host->GetText(CBarGraphDlg::kIdScopeNote),
            CString(u"The device runs every scope at the program's scope time, 70 (10ms), which Message Text "
                    u"Setting sets."));
  own.host->Choose(CBarGraphDlg::kIdBlock, 0);
  ASSERT_TRUE(own.OK());
  EXPECT_EQ(own.dlg.m_nSize, 500);
  DialogBench<CBarGraphDlg> pointer;
  pointer.dlg.m_pDoc = &b.Doc();
  pointer.dlg.m_nKind = MSGELEM_POINTER;
  pointer.Open();
  EXPECT_FALSE(pointer.host->IsVisible(CBarGraphDlg::kIdSize));
  EXPECT_FALSE(pointer.host->IsVisible(CBarGraphDlg::kIdGroup));
  // Without a block chosen OK only tells so.
  EXPECT_FALSE(pointer.OK());
  EXPECT_EQ(pointer.sink.texts().back(), CString(u"Select the function block."));
  pointer.host->Choose(CBarGraphDlg::kIdBlock, 0);
  EXPECT_EQ(pointer.host->GetCurSel(CBarGraphDlg::kIdValue), 0);  // the first value
  ASSERT_TRUE(pointer.OK());
  EXPECT_EQ(pointer.dlg.m_nSize, 2);  // a pointer carries its size through
  EXPECT_EQ(pointer.dlg.ChosenParam(), 16);
}

TEST(ScaleTimeAndGraphDlgTest, Choices) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  b.Add(800);
  DialogBench<CScaleTimeDlg> scale;
  scale.dlg.m_pDoc = &b.Doc();
  scale.Open();
  EXPECT_EQ(scale.host->GetCurSel(CScaleTimeDlg::kIdTimeBase), 3);
  EXPECT_FALSE(scale.OK());
  scale.host->Choose(CScaleTimeDlg::kIdBlock, 0);
  scale.host->Choose(CScaleTimeDlg::kIdTimeBase, 1);
  ASSERT_TRUE(scale.OK());
  EXPECT_EQ(scale.dlg.m_nTimeBase, 1);
  EXPECT_EQ(scale.dlg.m_nValueIndex, 0);

  DialogBench<CGraphDlg> fresh;
  fresh.Open();
  ASSERT_TRUE(fresh.OK());
  EXPECT_EQ(fresh.dlg.m_nGraphIndex, 0);
  DialogBench<CGraphDlg> editing;
  editing.dlg.m_bEditing = 1;
  editing.dlg.m_nGraphIndex = 7;
  editing.Open();
  EXPECT_EQ(editing.host->GetText(CGraphDlg::kIdPreview), CString(u"8"));
  // Each button keeps its number and names its picture and the cells it covers.
  EXPECT_EQ(editing.host->GetText(CGraphDlg::kIdFirstPicture + 4), CString(u"5"));
  EXPECT_EQ(editing.host->GetTip(CGraphDlg::kIdFirstPicture + 4),
            CString(u"Picture 5 (4 lines x 12 columns)"));
  EXPECT_EQ(editing.host->GetTip(CGraphDlg::kIdFirstPicture + 29),
            CString(u"Picture 30 (4 lines x 12 columns)"));
  editing.host->Click(CGraphDlg::kIdFirstPicture + 29);
  ASSERT_TRUE(editing.OK());
  EXPECT_EQ(editing.dlg.m_nGraphIndex, 29);
}

TEST(IoStatusNameDlgTest, EntriesAndNumbers) {
  const std::pair<const char16_t*, int> kEntries[] = {
      {u"I105", 137},  {u"I000", 100},   {u"Q012", 612}, {u"M003", 1319}, {u"F2", 1302},
      {u"S1.5", 1021}, {u"B0003", 9003}, {u"X1", -1},    {u"S1.x", -1},
  };
  for (const auto& [entry, number] : kEntries)
    EXPECT_EQ(CIOSN::NumberOfEntry(entry), number) << CString(entry).ToUtf8();
  EXPECT_EQ(CIOSN::EntryOfNumber(0, 137), CString(u"I105"));
  EXPECT_EQ(CIOSN::EntryOfNumber(4, 1021), CString(u"S1.5"));
}

// The I/O status name dialog of a newer-series program with input I0, its names preset
// (OFF, ON), on a grid of its own.
struct StatusNameBench {
  CDiagramBuilder b{kDocFbd, 0x5188};
  CBlockObj* input = b.Add(600);
  FakeGridWindow window{CSize(160, 40)};
  CGridCtrl grid;
  DialogBench<CIOSN> bench;
  void Open() {
    grid.AttachWindow(&window);
    bench.dlg.m_pDoc = &b.Doc();
    bench.dlg.PresetNames();
    bench.dlg.AttachGrid(&grid);
    bench.Open();
  }
};

TEST(IoStatusNameDlgTest, NamesAndOperand) {
  StatusNameBench names;
  names.b.Add(800);
  names.Open();
  CBlockObj* input = names.input;
  CGridCtrl& grid = names.grid;
  DialogBench<CIOSN>& bench = names.bench;
  EXPECT_EQ(grid.GetItemText(1, 1), CString(u"O"));
  EXPECT_EQ(grid.GetItemText(2, 2), CString(u"N"));
  ASSERT_EQ(bench.host->GetCount(CIOSN::kIdNumber), 1);
  grid.SetItemText(2, 3, CString());
  grid.SetItemText(2, 1, u"Y");
  ASSERT_TRUE(bench.OK());
  EXPECT_EQ(bench.dlg.m_nNumber, input->m_nNumber);
  EXPECT_EQ(bench.dlg.m_strNames[2 * 9 + 1], CString(u"Y"));
  EXPECT_EQ(bench.dlg.m_strNames[2 * 9 + 3], CString(u" "));  // an empty cell is a blank
  // No flags in the program: the list is empty and OK says so.
  bench.host->Choose(CIOSN::kIdKind, 2);
  EXPECT_EQ(bench.host->GetCount(CIOSN::kIdNumber), 0);
  EXPECT_FALSE(bench.OK());
  EXPECT_EQ(bench.sink.texts().back(), CString(u"Invalid setting. Check I/O type and block number."));
  bench.host->Choose(CIOSN::kIdKind, 5);
  EXPECT_EQ(bench.host->GetCount(CIOSN::kIdNumber), 1);  // the counter
}

// OK keeps of each name cell its first character, where the device shows it (one
// character of the codes 1 to 255; the image keeps a byte per letter); any other is
// refused naming the cell and the letter, and the dialog keeps its names.
TEST(IoStatusNameDlgTest, OkRefusesLettersTheDeviceCannotShow) {
  const struct {
    const char* what;
    std::u16string cell;              // what the grid's cell holds
    std::u16string kept;              // the letter OK keeps
    const char16_t* named = nullptr;  // the letter as the refusal names it
  } kCells[] = {
      {"U+0001", u"\u0001", u"\u0001"},
      {"U+007F", u"\u007F", u"\u007F"},
      {"U+00FF", u"\u00FF", u"\u00FF"},
      {"an empty cell", u"", u" "},
      {"two letters", u"AB", u"A"},
      {"a letter before a double-width one", u"A\u5F00", u"A"},
      {"U+0100", u"\u0100", u"", u"\"\u0100\" (code 256)"},
      {"\u5f00", u"\u5F00", u"", u"\"\u5F00\" (code 24320)"},
      {"\u2103", u"\u2103", u"", u"\"\u2103\" (code 8451)"},
      {"a surrogate pair, whole", u"\U0001F600x", u"", u"\"\U0001F600\" (code 128512)"},
      {"half a surrogate pair", u"\xD83Dx", u"", u"the character of code 55357"},
      {"code 0", std::u16string(1, u'\0'), u"", u"the character of code 0"},
  };
  StatusNameBench names;
  names.Open();
  CGridCtrl& grid = names.grid;
  DialogBench<CIOSN>& bench = names.bench;
  for (const auto& c : kCells) {
    SCOPED_TRACE(c.what);
    for (const int row : {1, 2}) {
      bench.dlg.PresetNames();
      for (int r = 1; r <= 2; ++r)
        for (int col = 1; col < 9; ++col) grid.SetItemText(r, col, u"N");
      grid.SetItemText(row, 6, CString(c.cell));
      bench.sink.Clear();
      if (c.named == nullptr) {
        ASSERT_TRUE(bench.OK());
        EXPECT_TRUE(bench.sink.messages().empty());
        EXPECT_EQ(bench.dlg.m_strNames[row * 9 + 6], CString(c.kept));
        EXPECT_EQ(bench.dlg.m_strNames[row * 9 + 5], CString(u"N"));
        continue;
      }
      EXPECT_FALSE(bench.OK());
      const CString said = CString(u"Letter 6 of the name for status ") + (row == 2 ? u"TRUE" : u"FALSE") +
                           u" is " + c.named +
                           u"; the device takes one character of the codes 1 to 255 there.";
      ASSERT_EQ(bench.sink.texts().size(), 1u);
      EXPECT_EQ(bench.sink.texts()[0], said) << bench.sink.texts()[0].ToUtf8();
      EXPECT_TRUE(grid.GetFocusCell() == CGridCellPos(row, 6));
      // The names stay as they were before OK.
      EXPECT_EQ(bench.dlg.m_strNames[row * 9 + 5], CString(u" "));
    }
  }
}

// Each dialog given an element shows what the element holds, also values it would not take
// typed or chosen (a range past the device's words, a bar 0 columns long, a time base or a
// picture no entry names, a value past its block's, an operand the diagram does not hold),
// and OK with nothing changed keeps every one of them; a field then changed is checked and
// taken alone.
TEST(ElementDlgsTest, AnUntouchedOkKeepsWhatTheElementHolds) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  CBlockObj* counter = b.Add(800);
  CWidget element;
  element.m_pBlock = counter;
  element.m_nNumber = counter->m_nNumber;
  element.m_nParam = 16;
  element.m_nValueIndex = 9;  // past the counter's values
  DialogBench<CBarGraphDlg> bar;
  bar.dlg.m_pDoc = &b.Doc();
  bar.dlg.m_pElement = &element;
  bar.dlg.m_nValueIndex = 9;
  bar.dlg.m_nMinValue = 40000;
  bar.dlg.m_nMaxValue = -1000000;
  bar.dlg.m_nSize = 0;
  bar.Open();
  EXPECT_EQ(bar.host->GetText(CBarGraphDlg::kIdMin), CString(u"40000"));
  EXPECT_EQ(bar.host->GetText(CBarGraphDlg::kIdMax), CString(u"-1000000"));
  EXPECT_EQ(bar.host->GetText(CBarGraphDlg::kIdSize), CString(u"0"));
  EXPECT_EQ(bar.host->GetCurSel(CBarGraphDlg::kIdValue), -1);
  ASSERT_TRUE(bar.OK()) << bar.sink.texts().back().ToUtf8();
  EXPECT_EQ(bar.dlg.m_nMinValue, 40000);
  EXPECT_EQ(bar.dlg.m_nMaxValue, -1000000);
  EXPECT_EQ(bar.dlg.m_nSize, 0);
  EXPECT_EQ(bar.dlg.m_nValueIndex, 9);
  EXPECT_EQ(element.m_nParam, 16);
  // The maximum changed: checked against the minimum, and taken alone.
  bar.host->Type(CBarGraphDlg::kIdMax, u"30000");
  EXPECT_FALSE(bar.OK());
  bar.host->Type(CBarGraphDlg::kIdMax, u"32767");
  bar.host->Type(CBarGraphDlg::kIdMin, u"-5");
  ASSERT_TRUE(bar.OK());
  EXPECT_EQ(bar.dlg.m_nMaxValue, 32767);
  EXPECT_EQ(bar.dlg.m_nSize, 0);
  EXPECT_EQ(bar.dlg.m_nValueIndex, 9);

  DialogBench<CScaleTimeDlg> scale;
  scale.dlg.m_pDoc = &b.Doc();
  scale.dlg.m_pElement = &element;
  scale.dlg.m_nValueIndex = 9;
  scale.dlg.m_nTimeBase = 7;
  scale.Open();
  EXPECT_EQ(scale.host->GetCurSel(CScaleTimeDlg::kIdTimeBase), -1);
  ASSERT_TRUE(scale.OK());
  EXPECT_EQ(scale.dlg.m_nTimeBase, 7);
  scale.host->Choose(CScaleTimeDlg::kIdTimeBase, 0);
  ASSERT_TRUE(scale.OK());
  EXPECT_EQ(scale.dlg.m_nTimeBase, 0);
  EXPECT_EQ(scale.dlg.m_nValueIndex, 9);

  DialogBench<CGraphDlg> graph;
  graph.dlg.m_bEditing = 1;
  graph.dlg.m_nGraphIndex = 40;
  graph.Open();
  EXPECT_EQ(graph.host->GetText(CGraphDlg::kIdPreview), CString(u"41"));
  ASSERT_TRUE(graph.OK());
  EXPECT_EQ(graph.dlg.m_nGraphIndex, 40);

  // An I/O status name of I5, which the diagram does not hold.
  CWidget names;
  names.m_nKind = MSGELEM_IOSTATUS;
  names.m_nNumber = 105;
  names.m_nParam = -1;
  StatusNameBench status;
  status.bench.dlg.m_pElement = &names;
  status.Open();
  EXPECT_EQ(status.bench.host->GetCurSel(CIOSN::kIdKind), 0);  // an input
  EXPECT_EQ(status.bench.host->GetCurSel(CIOSN::kIdNumber), -1);
  ASSERT_TRUE(status.bench.OK());
  EXPECT_EQ(status.bench.dlg.m_nNumber, 105);
  EXPECT_EQ(names.m_nNumber, 105);
  EXPECT_EQ(names.m_nParam, -1);
  status.bench.host->Choose(CIOSN::kIdNumber, 0);  // I0
  ASSERT_TRUE(status.bench.OK());
  EXPECT_EQ(names.m_nNumber, 100);
}

TEST(AiFilterDlgTest, AnalogInputsAndFlags) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  b.Add(608);
  EXPECT_EQ(CAIFilterDlg::OperandsOf(b.Doc(), 0).size(), 1u);
  EXPECT_TRUE(CAIFilterDlg::OperandsOf(b.Doc(), 1).empty());
  EXPECT_EQ(CAIFilterDlg::EntryOf(4009), CString(u"AI101"));
  EXPECT_EQ(CAIFilterDlg::EntryOf(4290), CString(u"AM002"));
}

class MsgTxtSettingDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_text = m_builder.Add<CBlockMSGTEXT>(810);
    m_text->m_strTextSet1[1][1] = u"\u4e2d";
    m_text->m_strTextSet2[1][1] = u"\u4e2d";
    m_text->m_strTextSet2[1][2] = u"A";
    m_bench.dlg.m_pDoc = &m_builder.Doc();
    m_bench.dlg.LoadFrom(m_builder.Doc());
    m_bench.Open();
  }
  CDiagramBuilder m_builder{kDocFbd, 0x5188};
  CBlockMSGTEXT* m_text = nullptr;
  DialogBench<CMsgTxtSettingDlg> m_bench;
};

TEST_F(MsgTxtSettingDlgTest, TickerSpeeds) {
  CMemoryHost& host = *m_bench.host;
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerChar), CString(u"1000"));
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdDescription1), CString(u"SC:Simplified Chinese, English"));
  host.Spin(CMsgTxtSettingDlg::kIdTickerCharSpin, 1);
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerChar), CString(u"1100"));
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"11000"));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"250");
  host.Spin(CMsgTxtSettingDlg::kIdTickerCharSpin, -1);
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerChar), CString(u"100"));  // rounded down to hundreds
  // A time OK refuses: the time line by line the device would tick at it, and the note
  // says at once that OK refuses it; OK then does.
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"250");
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"2500"));
  EXPECT_EQ(
      host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
      CString(u"OK refuses 250 ms character by character: it takes 100 to 10000 ms, in steps of 100 ms."));
  EXPECT_FALSE(m_bench.OK());
  EXPECT_EQ(m_bench.sink.texts().back(),
            CString(u"Please enter an integer number between 100 and 10000 with an interval of 100."));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"50");
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"500"));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"20000");
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"200000"));
  EXPECT_EQ(
      host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
      CString(u"OK refuses 20000 ms character by character: it takes 100 to 10000 ms, in steps of 100 ms."));
  // No number: no time line by line, and what OK takes.
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"");
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString());
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
            CString(u"OK takes a time character by character of 100 to 10000 ms, in steps of 100 ms."));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"300");
  host.Type(CMsgTxtSettingDlg::kIdScopeTime, u"4");
  EXPECT_FALSE(m_bench.OK());  // scope time 5..50000
  host.Type(CMsgTxtSettingDlg::kIdScopeTime, u"12");
  ASSERT_TRUE(m_bench.OK());
  m_bench.dlg.StoreTo(m_builder.Doc());
  EXPECT_EQ(m_builder.Doc().m_nTickerCharMs, 300);
  EXPECT_EQ(m_builder.Doc().m_nTickerLineMs, 3000);
  EXPECT_EQ(m_builder.Doc().m_nScopeTime, 12);
}

// The device ticks line by line at 10 times the time character by character (the
// image keeps that one alone): the dialog shows that time, read-only, following the
// time character by character, and says so. A file's other time is named beside it;
// OK takes any change and sets the device's time, whatever the file held.
TEST(MsgTxtSettingDlgAloneTest, TheTimeLineByLineIsTheDevicesAndOkSetsIt) {
  struct Case {
    const char* name;
    int fileLine;
    const char16_t* note;  // with the time character by character the file's 1000 ms
  };
  const Case cases[] = {
      {"the device's", 10000, u"The device ticks line by line at 10 times the time character by character."},
      {"another", 5000,
       u"Line by line is 5000 ms in the file; the device ticks line by line at 10 times the time character "
       u"by character: 10000 ms. OK sets it to that."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDiagramBuilder b(kDocFbd, 0x5188);
    b.Doc().m_nTickerCharMs = 1000;
    b.Doc().m_nTickerLineMs = c.fileLine;
    DialogBench<CMsgTxtSettingDlg> bench;
    bench.dlg.m_pDoc = &b.Doc();
    bench.dlg.LoadFrom(b.Doc());
    bench.Open();
    CMemoryHost& host = *bench.host;
    ASSERT_NE(host.Desc(CMsgTxtSettingDlg::kIdTickerLine), nullptr);
    EXPECT_TRUE(host.Desc(CMsgTxtSettingDlg::kIdTickerLine)->style & kStyleReadOnly);
    EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"10000"));
    EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote), CString(c.note));
    // The time shown follows the time character by character; so does the note's.
    host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"700");
    EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"7000"));
    if (c.fileLine != 10000) {
      EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
                CString(u"Line by line is 5000 ms in the file; the device ticks line by line at 10 times the "
                        u"time character by character: 7000 ms. OK sets it to that."));
      // At the file's own time the file's time is the device's.
      host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"500");
      EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
                CString(u"The device ticks line by line at 10 times the time character by character."));
    }
    // A time OK refuses is said to be refused, whatever the file held.
    host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"1234");
    EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"12340"));
    EXPECT_EQ(
        host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
        CString(u"OK refuses 1234 ms character by character: it takes 100 to 10000 ms, in steps of 100 ms."));
    host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"1000");
    // Only the scope time changes: OK takes it, and sets the device's time line by line.
    host.Type(CMsgTxtSettingDlg::kIdScopeTime, u"40");
    ASSERT_TRUE(bench.OK()) << (bench.sink.texts().empty() ? "" : bench.sink.texts().back().ToUtf8());
    EXPECT_TRUE(bench.sink.messages().empty());
    bench.dlg.StoreTo(b.Doc());
    EXPECT_EQ(b.Doc().m_nScopeTime, 40);
    EXPECT_EQ(b.Doc().m_nTickerCharMs, 1000);
    EXPECT_EQ(b.Doc().m_nTickerLineMs, 10000);
  }
}

// A file's time character by character the entry rule would not take, which the device runs
// all the same (150 ms, 1500 ms line by line, as an upload gives it back): the dialog opens on
// what the device runs and says OK keeps it; a change of the scope time alone keeps it. A time
// typed anew follows the entry rule; the file's time typed back is kept again.
TEST(MsgTxtSettingDlgAloneTest, AFilesTimeTheDeviceRunsIsKept) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  b.Doc().m_nTickerCharMs = 150;
  b.Doc().m_nTickerLineMs = 1500;
  DialogBench<CMsgTxtSettingDlg> bench;
  bench.dlg.m_pDoc = &b.Doc();
  bench.dlg.LoadFrom(b.Doc());
  bench.Open();
  CMemoryHost& host = *bench.host;
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerChar), CString(u"150"));
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"1500"));
  EXPECT_EQ(
      host.GetText(CMsgTxtSettingDlg::kIdTickerLineNote),
      CString(u"OK keeps 150 ms character by character, the time the device runs now; a time typed anew "
              u"takes 100 to 10000 ms, in steps of 100 ms."));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"250");
  EXPECT_FALSE(bench.OK());
  EXPECT_EQ(bench.sink.texts().back(),
            CString(u"Please enter an integer number between 100 and 10000 with an interval of 100."));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"150");
  host.Type(CMsgTxtSettingDlg::kIdScopeTime, u"40");
  const size_t said = bench.sink.messages().size();
  ASSERT_TRUE(bench.OK());
  EXPECT_EQ(bench.sink.messages().size(), said);
  bench.dlg.StoreTo(b.Doc());
  EXPECT_EQ(b.Doc().m_nScopeTime, 40);
  EXPECT_EQ(b.Doc().m_nTickerCharMs, 150);
  EXPECT_EQ(b.Doc().m_nTickerLineMs, 1500);
}

// One rule where the dialog and PC->Device meet: a file's message-text settings, left as
// they are while another setting changes, pass the dialog's OK exactly where PC->Device
// sends them, and a refusal names the same words. Each value the dialog's lists or entry
// rule do not offer is tried: times character by character, a character set, the default
// set, the analog input filter, the scope time (with a scope, whose record keeps it).
TEST(MsgTxtSettingDlgAloneTest, OkKeepsWhatPcToDeviceSendsAndRefusesWhatItRefuses) {
  struct Case {
    const char* name;
    void (*set)(CZaradDoc&);
  };
  const Case cases[] = {
      {"ticker 150", [](CZaradDoc& d) { d.m_nTickerCharMs = 150, d.m_nTickerLineMs = 1500; }},
      {"ticker 0", [](CZaradDoc& d) { d.m_nTickerCharMs = 0, d.m_nTickerLineMs = 0; }},
      {"ticker 65535", [](CZaradDoc& d) { d.m_nTickerCharMs = 65535, d.m_nTickerLineMs = 655350; }},
      {"ticker 65536", [](CZaradDoc& d) { d.m_nTickerCharMs = 65536, d.m_nTickerLineMs = 655360; }},
      {"ticker -100", [](CZaradDoc& d) { d.m_nTickerCharMs = -100, d.m_nTickerLineMs = -1000; }},
      {"character set 3", [](CZaradDoc& d) { d.m_nCharSet1 = 3; }},
      {"character set 65536", [](CZaradDoc& d) { d.m_nCharSet1 = 65536; }},
      {"default set 2", [](CZaradDoc& d) { d.m_nDefaultCharSet = 2; }},
      {"default set -1", [](CZaradDoc& d) { d.m_nDefaultCharSet = -1; }},
      {"filter 7", [](CZaradDoc& d) { d.m_nAiFilter = 7; }},
      {"filter -1", [](CZaradDoc& d) { d.m_nAiFilter = -1; }},
      {"scope time 3", [](CZaradDoc& d) { d.m_nScopeTime = 3; }},
      {"scope time 65535", [](CZaradDoc& d) { d.m_nScopeTime = 65535; }},
      {"scope time 65536", [](CZaradDoc& d) { d.m_nScopeTime = 65536; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDiagramBuilder b(kDocFbd, 0x5188);
    CBlockObj* counter = b.Add(800);
    auto* text = b.Add<CBlockMSGTEXT>(810);
    text->SetPriority(0);
    auto scope = std::make_unique<CWidget>();
    scope->m_nRow = 1, scope->m_nCol = 1, scope->m_nWidth = 12, scope->m_nKind = MSGELEM_SCOPE;
    scope->m_pBlock = counter, scope->m_nNumber = counter->m_nNumber, scope->m_nParam = 16;
    text->Elements(0, 0)->push_back(std::move(scope));
    c.set(b.Doc());
    // PC->Device's check of the settings and of the message texts, before the port.
    bool sent = false;
    CString refusal;
    {
      RecordingMessageSink sink;
      ScopedMessageSink quiet(&sink);
      sent = CheckValuesCarried(b.Doc()) && CheckMessageTexts(b.Doc());
      if (!sent) refusal = sink.texts().back();
    }
    DialogBench<CMsgTxtSettingDlg> bench;
    bench.dlg.m_pDoc = &b.Doc();
    bench.dlg.LoadFrom(b.Doc());
    bench.Open();
    // Another setting changes: the dialog's OK takes what PC->Device sends, unchanged.
    bench.host->Choose(CMsgTxtSettingDlg::kIdCharSet2, 1);
    bench.sink.QueueAnswer(IDYES);
    const bool taken = bench.OK();
    EXPECT_EQ(taken, sent);
    if (!taken) {
      // A setting's refusal in PC->Device's words (a scope time past its record's word is
      // refused by the field's range, as a typed one).
      const CString said = bench.sink.texts().back();
      if (said.Find(u"The message-text settings:") == 0) {
        EXPECT_EQ(refusal.Find(said), 0) << refusal.ToUtf8();
      }
      continue;
    }
    CZaradDoc before(NewDocumentSettings{kDocFbd, 0x5188});
    c.set(before);
    bench.dlg.StoreTo(b.Doc());
    EXPECT_EQ(b.Doc().m_nTickerCharMs, before.m_nTickerCharMs);
    EXPECT_EQ(b.Doc().m_nTickerLineMs, before.m_nTickerLineMs);
    EXPECT_EQ(b.Doc().m_nCharSet1, before.m_nCharSet1);
    EXPECT_EQ(b.Doc().m_nDefaultCharSet, before.m_nDefaultCharSet);
    EXPECT_EQ(b.Doc().m_nAiFilter, before.m_nAiFilter);
    EXPECT_EQ(b.Doc().m_nScopeTime, before.m_nScopeTime);
  }
}

TEST_F(MsgTxtSettingDlgTest, ChangingASetAsksAndClearsItsNonAsciiCells) {
  CMemoryHost& host = *m_bench.host;
  // Changed and changed back: nothing is asked.
  host.Choose(CMsgTxtSettingDlg::kIdCharSet2, 2);
  host.Choose(CMsgTxtSettingDlg::kIdCharSet2, 0);
  ASSERT_TRUE(m_bench.OK());
  EXPECT_TRUE(m_bench.sink.messages().empty());

  host.Choose(CMsgTxtSettingDlg::kIdCharSet2, 2);
  EXPECT_EQ(host.GetText(CMsgTxtSettingDlg::kIdDescription2), CString(u"Others:English, Spanish,..."));
  m_bench.sink.QueueAnswer(IDNO);
  EXPECT_FALSE(m_bench.OK());  // No: the dialog stays, nothing cleared
  EXPECT_EQ(m_text->m_strTextSet2[1][1], CString(u"\u4e2d"));
  // A refused value is reported before anything is asked or cleared.
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"150");
  const size_t before = m_bench.sink.messages().size();
  EXPECT_FALSE(m_bench.OK());
  EXPECT_EQ(m_bench.sink.messages().size(), before + 1);
  EXPECT_EQ(m_text->m_strTextSet2[1][1], CString(u"\u4e2d"));
  host.Type(CMsgTxtSettingDlg::kIdTickerChar, u"100");
  m_bench.sink.QueueAnswer(IDYES);
  ASSERT_TRUE(m_bench.OK());
  EXPECT_TRUE(m_text->m_strTextSet2[1][1].IsEmpty());
  EXPECT_EQ(m_text->m_strTextSet2[1][2], CString(u"A"));
  EXPECT_EQ(m_text->m_strTextSet1[1][1], CString(u"\u4e2d"));
  EXPECT_EQ(m_bench.dlg.m_nCleared, 1);
}

}  // namespace
