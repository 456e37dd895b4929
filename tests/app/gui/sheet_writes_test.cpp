// What a block's sheet writes, through the real main window: OK outside a simulation and the
// modeless sheet's OK (its Apply) inside one write what the user set, the fields in which what
// the sheet gives back differs from what it showed, and what derives from them. With nothing
// changed they leave the bytes Save writes as they were, mark nothing and make no undo step:
// on every block of the stored samples, of files made elsewhere whose derived fields disagree
// with what this editor derives, and of blocks placed as the palette places them, every kind
// of both series. A changed field changes that field (and what derives from it), marks the
// diagram and is one step Undo takes back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/simulation_records.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/analog_pages.h"
#include "pages/analog_sensor.h"
#include "pages/block_param_page.h"
#include "pages/gui/qt_page_host.h"
#include "pages/ladder_operand_page.h"
#include "pages/light_switch_pages.h"
#include "pages/operand_pages.h"
#include "pages/sim_page.h"
#include "platform/archive.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"
#include "properties/gui/qt_block_sheet.h"
#include "properties/param_copy.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/fixture_files.h"

namespace {

// A block's record as Save writes it.
std::vector<BYTE> RecordOf(CZaradDoc& doc, CBlockObj& block) {
  CArchive ar;
  ar.m_pDocument = &doc;
  block.Serialize(ar);
  return ar.TakeBytes();
}

// Every block's record, by the block.
std::map<const CBlockObj*, std::vector<BYTE>> Records(CZaradDoc& doc) {
  std::map<const CBlockObj*, std::vector<BYTE>> out;
  for (CBlockObj* b : doc.m_blocks) out[b] = RecordOf(doc, *b);
  return out;
}

// Whether the block gets a sheet of its own (the Block Properties command opens one).
bool HasSheet(const CBlockObj& b) {
  return FamilyOfType(b.m_nType) != PageFamily::kNone && b.m_nType != kTypeCursorKey;
}

// A change a test expects of a block: what the block's record was, with these members set.
using Change = std::function<void(CBlockObj&)>;

// A newer series' diagram as another program files it, with words that disagree with what
// this editor derives of them.
void FillNewerFile(CZaradDoc& doc) {
  auto add = [&doc](int type, int x, int y) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
    b->m_ptPos = CPoint(x, y);
    return b;
  };
  CDiagramEditor core(&doc);
  // An analog input with an automatic range filed 0..1000 that feeds a comparator of the
  // measuring range -500..2000 (this editor derives the comparator's range).
  CBlockObj* analog = add(kTypeAnalogInput, 60, 60);
  analog->m_bAutoRange = 1, analog->m_nMinValue = 0, analog->m_nMaxValue = 1000, analog->m_nSimValue = 700;
  auto* comparator = static_cast<CBlockAnalog*>(add(kTypeATHTRG, 200, 60));
  comparator->m_nSensor = SENSOR_NONE;
  comparator->m_nRangeMin = -500, comparator->m_nRangeMax = 2000;
  EXPECT_NE(core.ConnectBlockPins(analog, kFirstOutputPin, comparator, 0), nullptr);
  // A multiple function switch whose standard pre-warning word is set under other values,
  // and a stairway switch whose word is clear under its standard ones.
  CBlockObj* mfs = add(kTypeMFS, 340, 60);
  mfs->m_nParam18 = 1, mfs->m_nParam19 = 20, mfs->m_nParam21 = 1;
  CBlockObj* sls = add(kTypeSLS, 480, 60);
  sls->m_nParam18 = 0, sls->m_nParam16 = 1, sls->m_nParam19 = 15, sls->m_nParam21 = 1;
  // An on-delay and a stepping motor's count whose time a counter stands in for, with the
  // words the page would clear (the time) or fill (the count 100) under them.
  CBlockObj* counter = add(kTypeCOUNTER, 60, 200);
  CBlockObj* delay = add(kTypeDPR, 200, 200);
  delay->m_nParam10 = 0, delay->m_nParam9 = 5;
  delay->m_pRef[0] = counter, delay->m_bUseRef[0] = 1;
  CBlockObj* stepper = add(849, 340, 200);
  stepper->m_nParam15 = 99;
  stepper->m_pRef[1] = counter, stepper->m_bUseRef[1] = 1;
  // A math error detection watching a mathematic instruction, its list's place word 0.
  CBlockObj* math = add(kTypeAMATH, 480, 200);
  CBlockObj* error = add(kTypeMATHERR, 60, 340);
  error->m_nParam10 = 0;
  error->m_pRef[0] = math, error->m_bUseRef[0] = 1;
  // An astronomical clock whose row word names another row than its location's.
  CBlockObj* astro = add(kTypeAC, 200, 340);
  astro->m_nParam11 = 7;
}

class SheetWritesTest : public DiagramShellTest {
 protected:
  // Saves a diagram made by fill (as another program files it) and opens it.
  CChildFrame* OpenMadeElsewhere(const QString& name, WORD model, int kind,
                                 const std::function<void(CZaradDoc&)>& fill) {
    {
      CZaradDoc doc(NewDocumentSettings{kind, model});
      if (kind == kDocLadder) doc.MakePowerBus();
      fill(doc);
      CString error;
      EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error)) << error.ToUtf8();
    }
    return OpenFile(Path(name));
  }

  // The block's sheet, opened by a double click on the block: outside a simulation the
  // modal sheet, on which the script runs while it shows (a sheet the script leaves open is
  // cancelled); in a simulation the modeless sheet it opens. False when no sheet opened.
  bool OnSheetOf(CChildFrame* child, const CBlockObj* block,
                 const std::function<void(CQtBlockSheet*)>& script) {
    CZaradView* view = child->GetActiveView();
    const CPoint centre(block->m_ptPos.x + block->m_nWidth / 2, block->m_ptPos.y + block->m_nHeight / 2);
    view->Core().ScrollToDiagramPoint(CPoint(std::max(0, centre.x - 100), std::max(0, centre.y - 100)));
    QCoreApplication::processEvents();
    const CPoint client = view->Core().DiagramToClient(centre);
    bool shown = false;
    if (child->IsSimulating()) {
      DoubleClick(view->viewport(), QPoint(client.x, client.y));
      QCoreApplication::processEvents();
      if (!OpenSheetOf(view, block)) {
        // Inputs are worked by clicks in a simulation: their sheet opens from the menu.
        QTimer::singleShot(0, [] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (!menu) return;
          for (QAction* action : menu->actions())
            if (action->data().toUInt() == ID_BLOCK_PROPERTIES) menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(client.x, client.y));
        QCoreApplication::processEvents();
      }
      if (CQtBlockSheet* sheet = OpenSheetOf(view, block)) {
        shown = true;
        script(sheet);
        if (sheet->isVisible()) sheet->close();
      }
      Flush();
      return shown;
    }
    QTimer* watch = OnNextDialog<CQtBlockSheet>([&shown, &script](CQtBlockSheet* sheet) {
      shown = true;
      script(sheet);
      if (sheet->isVisible()) sheet->reject();
    });
    DoubleClick(view->viewport(), QPoint(client.x, client.y));
    QCoreApplication::processEvents();
    if (!shown) delete watch;
    Flush();
    return shown;
  }
  static CQtBlockSheet* OpenSheetOf(CZaradView* view, const CBlockObj* block) {
    for (CQtBlockSheet* sheet : view->findChildren<CQtBlockSheet*>())
      if (sheet->isVisible() && sheet->Sheet().m_nBlockNumber == block->m_nNumber) return sheet;
    return nullptr;
  }
  static void PressOk(CQtBlockSheet* sheet) {
    auto* ok = sheet->findChild<QPushButton*>(QStringLiteral("sheetOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
  }
  // Every block that has a sheet: its sheet opened and left with OK (in a simulation the
  // modeless sheet's OK, which applies it).
  void OkOnEveryBlock(CChildFrame* child) {
    std::vector<const CBlockObj*> blocks;
    for (const CBlockObj* b : child->GetDocument()->m_blocks)
      if (HasSheet(*b)) blocks.push_back(b);
    for (const CBlockObj* b : blocks)
      EXPECT_TRUE(OnSheetOf(child, b, PressOk))
          << "no sheet opened on the block " << b->m_nNumber << " (" << b->m_nType << ")";
  }
  // An untouched OK on every block, then F3 and an untouched OK (Apply) on every block's
  // modeless sheet, then F3 again: Save writes the bytes it wrote before, the diagram is as
  // marked as it was, and no undo step was made.
  void ExpectUntouchedOkWritesNothing(CChildFrame* child) {
    CZaradDoc* doc = child->GetDocument();
    const std::vector<BYTE> before = doc->SaveToBytes();
    const bool marked = child->IsModified();
    const int step = doc->m_undo.m_nIndex;
    const int top = doc->m_undo.m_nTop;
    OkOnEveryBlock(child);
    EXPECT_EQ(doc->SaveToBytes(), before) << "outside a simulation";
    EXPECT_EQ(child->IsModified(), marked);
    EXPECT_EQ(doc->m_undo.m_nIndex, step);
    EXPECT_EQ(doc->m_undo.m_nTop, top);
    ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    ASSERT_TRUE(child->IsSimulating());
    OkOnEveryBlock(child);
    EXPECT_EQ(doc->SaveToBytes(), before) << "in a simulation";
    ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    ASSERT_FALSE(child->IsSimulating());
    EXPECT_EQ(doc->SaveToBytes(), before) << "after a simulation";
    EXPECT_EQ(child->IsModified(), marked);
    EXPECT_EQ(doc->m_undo.m_nIndex, step);
    EXPECT_EQ(doc->m_undo.m_nTop, top);
  }

  // The records of the blocks are those before, with exactly the changes given: each
  // changed block's record is its record before read into a block of its own and changed so.
  static void ExpectOnly(CZaradDoc& doc, const std::map<const CBlockObj*, std::vector<BYTE>>& before,
                         const std::map<const CBlockObj*, Change>& changes) {
    for (CBlockObj* b : doc.m_blocks) {
      const auto was = before.find(b);
      ASSERT_NE(was, before.end());
      std::vector<BYTE> expected = was->second;
      if (const auto change = changes.find(b); change != changes.end()) {
        const std::unique_ptr<CBlockObj> scratch = CSimulationRecords::BlockOfRecord(*b, was->second);
        ASSERT_NE(scratch, nullptr);
        for (int k = 0; k < kRefCount; ++k) scratch->m_pRef[k] = b->m_pRef[k];
        change->second(*scratch);
        expected = RecordOf(doc, *scratch);
      }
      EXPECT_EQ(RecordOf(doc, *b), expected) << "the block " << b->m_nNumber << " (" << b->m_nType << ")";
    }
  }
  // A changed sheet: OK marks the diagram, makes one step, writes the change and what
  // derives from it alone; Undo gives back the bytes as they were, unmarked.
  void ExpectChangeWrites(CChildFrame* child, const CBlockObj* block,
                          const std::function<void(CQtBlockSheet*)>& edit,
                          const std::map<const CBlockObj*, Change>& changes) {
    CZaradDoc* doc = child->GetDocument();
    const std::vector<BYTE> filed = doc->SaveToBytes();
    const auto before = Records(*doc);
    const int step = doc->m_undo.m_nIndex;
    ASSERT_TRUE(OnSheetOf(child, block, [&edit](CQtBlockSheet* sheet) {
      edit(sheet);
      PressOk(sheet);
    }));
    ExpectOnly(*doc, before, changes);
    EXPECT_TRUE(child->IsModified());
    EXPECT_EQ(doc->m_undo.m_nIndex, step + 1);
    ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
    EXPECT_EQ(doc->SaveToBytes(), filed);
    EXPECT_FALSE(child->IsModified());
  }

  static QLineEdit* Edit(CQtBlockSheet* sheet, int id, int page = 0) {
    return sheet->PageHost(page) ? qobject_cast<QLineEdit*>(sheet->PageHost(page)->Control(id)) : nullptr;
  }
  static void Type(CQtBlockSheet* sheet, int id, const QString& text, int page = 0) {
    QLineEdit* edit = Edit(sheet, id, page);
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(edit->isEnabled()) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    EXPECT_EQ(edit->text(), text) << id;
  }
  // The interface in Chinese from the next start on (as a user chose it).
  void StartInChinese() {
    m_app.reset();
    Flush();
    std::ofstream language(Path("language.ini").toStdString(), std::ios::binary);
    for (char c : std::string("language=zh_CN\n")) language.put(c).put('\0');
    language.close();
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance({}));
    m_frame = m_app->GetMainFrame();
    m_frame->resize(1000, 700);
    m_frame->show();
    ASSERT_EQ(g_LanguageIsChinese, 1);
  }

  // The block holds what its page fills in: every value its sheet gives back, left with OK
  // untouched, written into a block of its own holding its record, leaves that record as it
  // is (the sheet is then cancelled).
  void ExpectHoldsWhatItsPageFillsIn(CChildFrame* child, CBlockObj* block) {
    if (!HasSheet(*block)) return;
    CZaradDoc& doc = *child->GetDocument();
    const std::vector<BYTE> record = RecordOf(doc, *block);
    const std::unique_ptr<CBlockObj> copy = CSimulationRecords::BlockOfRecord(*block, record);
    ASSERT_NE(copy, nullptr);
    CBlockObj* kept = copy.get();
    for (int k = 0; k < kRefCount; ++k) kept->m_pRef[k] = block->m_pRef[k];
    ASSERT_TRUE(OnSheetOf(child, block, [kept](CQtBlockSheet* sheet) {
      CBlockSheet& pages = sheet->Sheet();
      ASSERT_TRUE(pages.OnOK(sheet->ActivePage()));
      pages.StoreToBlock(*kept);
      CBlockProperties::WriteBlockFields(*kept, pages.Values());
    }));
    EXPECT_EQ(RecordOf(doc, *kept), record) << "the placed block of the type " << block->m_nType;
  }

  // Places a block of each type as the palette does (the pick, then a click on the diagram).
  std::vector<CBlockObj*> PlaceEach(CChildFrame* child, const std::vector<UINT>& types) {
    CZaradView* view = child->GetActiveView();
    CZaradDoc* doc = child->GetDocument();
    std::vector<CBlockObj*> placed;
    int i = 0;
    for (UINT type : types) {
      const CPoint at(160 + (i % 6) * 120, 80 + (i / 6) * 100);
      ++i;
      view->Core().ScrollToDiagramPoint(CPoint(std::max(0, at.x - 200), std::max(0, at.y - 200)));
      QCoreApplication::processEvents();
      view->Core().OnPalettePick(MODE_PLACE_BLOCK, static_cast<int>(type));
      const CPoint client = view->Core().DiagramToClient(at);
      const int count = doc->m_blocks.GetCount();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(client.x, client.y));
      QCoreApplication::processEvents();
      EXPECT_EQ(doc->m_blocks.GetCount(), count + 1) << "the type " << type << " was not placed";
      if (doc->m_blocks.GetCount() == count + 1) placed.push_back(doc->m_blocks.GetTail());
    }
    view->Core().OnPalettePick(MODE_SELECT, 0);
    return placed;
  }
};

// Every block of each stored sample, OK with nothing changed, then in a simulation the
// modeless sheet's OK: Save writes the file's bytes, nothing is marked, Undo has nothing.
// (tank_heater.bfb's analog inputs keep their range 0..1000, which this editor would derive
// -500..2000 from the comparators they feed; stair_light.bfb's multiple function switch its
// standard pre-warning word 1 under other values.) In both interface languages.
TEST_F(SheetWritesTest, AnUntouchedOkOrApplyLeavesEverySampleAsFiled) {
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    if (chinese) StartInChinese();
    for (const char* name : kFixtureDiagrams) {
      SCOPED_TRACE(name);
      CChildFrame* child = OpenFixture(name);
      ASSERT_NE(child, nullptr);
      ExpectUntouchedOkWritesNothing(child);
      EXPECT_FALSE(child->IsModified());
      m_frame->SendCommand(ID_FILE_CLOSE);
      Flush();
    }
  }
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// Files made elsewhere whose words disagree with what this editor derives of them, each
// block OK with nothing changed and applied in a simulation: they stay as filed.
TEST_F(SheetWritesTest, AnUntouchedOkOrApplyLeavesFilesMadeElsewhereAsFiled) {
  // The newer series.
  CChildFrame* child = OpenMadeElsewhere("newer.bfb", 0x5188, kDocFbd, FillNewerFile);
  ASSERT_NE(child, nullptr);
  ExpectUntouchedOkWritesNothing(child);
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();

  // The older series: reference flags set in records that name no block.
  child = OpenMadeElsewhere("older.bfb", 0x2188, kDocFbd, [](CZaradDoc& doc) {
    int x = 60;
    for (int type : {kTypeACOMP, kTypeAMATH, kTypeHCOUNTER}) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = CPoint(x, 100);
      x += 160;
      for (int k = 0; k < 2; ++k) b->m_bUseRef[k] = 1, b->m_nRefNumber[k] = -1;
    }
  });
  ASSERT_NE(child, nullptr);
  m_sink.Clear();  // the opening names the block the device model does not run
  for (const CBlockObj* b : child->GetDocument()->m_blocks) ASSERT_EQ(b->m_bUseRef[0], 1);
  ExpectUntouchedOkWritesNothing(child);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// Blocks placed as the palette places them, every kind of each series (an FBD diagram, then a
// ladder's elements): the first OK with nothing changed, and an Apply in a simulation, keep
// what the placing gave them.
TEST_F(SheetWritesTest, AnUntouchedOkOrApplyLeavesEveryPlacedKindAsPlaced) {
  for (const WORD model : {WORD(0x5188), WORD(0x2188)}) {
    SCOPED_TRACE(testing::Message() << std::hex << model);
    for (int category = PALETTE_BASIC; category <= PALETTE_DATALOG; ++category) {
      const std::vector<UINT> types = PaletteEntries(category, model >> 8, false);
      if (types.empty()) continue;
      SCOPED_TRACE(testing::Message() << "palette tab " << category);
      auto* child = dynamic_cast<CChildFrame*>(m_frame->NewDocumentWindowFor(model));
      ASSERT_NE(child, nullptr);
      ASSERT_EQ(child->GetDocument()->m_wModelCode, model);
      const std::vector<CBlockObj*> placed = PlaceEach(child, types);
      ASSERT_EQ(placed.size(), types.size());
      for (CBlockObj* b : placed) ExpectHoldsWhatItsPageFillsIn(child, b);
      ExpectUntouchedOkWritesNothing(child);
      m_sink.QueueAnswer(IDNO);
      m_frame->SendCommand(ID_FILE_CLOSE);
      Flush();
    }
  }
  EXPECT_TRUE(m_sink.texts().size() <= 14u) << Shown();  // the closing questions alone
}

// A changed field changes that field and what derives from it, marks the diagram and is one
// step: a comparator with another measuring range (the analog input it reads, of an automatic
// range filed otherwise, takes the range), stair_light.bfb's multiple function switch with
// another time (its standard pre-warning word stays as filed).
TEST_F(SheetWritesTest, AChangedFieldChangesThatFieldAndWhatDerivesFromIt) {
  {
    CChildFrame* child = OpenMadeElsewhere("newer.bfb", 0x5188, kDocFbd, FillNewerFile);
    ASSERT_NE(child, nullptr);
    CZaradDoc* doc = child->GetDocument();
    CBlockObj* input = doc->FindBlockByNumber(4000);
    ASSERT_NE(input, nullptr);
    CBlockObj* comparator = doc->FindBlockByNumber(input->m_nSource[kFirstOutputPin]);
    ASSERT_NE(comparator, nullptr);
    ASSERT_EQ(comparator->m_nType, kTypeATHTRG);
    ExpectChangeWrites(child, comparator,
                       [](CQtBlockSheet* sheet) { Type(sheet, CAnalogSensorPage::kIdMax, "2500"); },
                       {{comparator, [](CBlockObj& b) { static_cast<CBlockAnalog&>(b).m_nRangeMax = 2500; }},
                        {input, [](CBlockObj& b) {
                           b.m_nMinValue = -500;
                           b.m_nMaxValue = 2500;
                         }}});
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
  {
    CChildFrame* child = OpenFixture("stair_light.bfb");
    ASSERT_NE(child, nullptr);
    CBlockObj* mfs = nullptr;
    for (CBlockObj* b : child->GetDocument()->m_blocks)
      if (b->m_nType == kTypeMFS) mfs = b;
    ASSERT_NE(mfs, nullptr);
    ASSERT_EQ(mfs->m_nParam18, 1);
    const int high = mfs->m_nParam15;
    ExpectChangeWrites(
        child, mfs,
        [high](CQtBlockSheet* sheet) { Type(sheet, CLightSwitchPage::kIdTHigh, QString::number(high + 1)); },
        {{mfs, [high](CBlockObj& b) { b.m_nParam15 = high + 1; }}});
  }
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// A setting made in a simulation through a sheet is what the sheet gives back against what
// it showed, never what the running block holds: a comparator whose on-threshold 500 refers
// to a counter at 10 (the running block compares with the count, 10); the user takes the
// reference away, types 10 and applies. Save writes 10 and no reference, at once and after
// the simulation; the diagram is marked; it is one step, and Undo gives the file's bytes back.
TEST_F(SheetWritesTest, ASettingInASimulationIsWhatTheSheetGivesBack) {
  CChildFrame* child = OpenMadeElsewhere("reference.bfb", 0x5188, kDocFbd, [](CZaradDoc& doc) {
    auto add = [&doc](int type, int x, int y) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = CPoint(x, y);
      return b;
    };
    CDiagramEditor core(&doc);
    CBlockObj* counter = add(kTypeCOUNTER, 200, 200);
    CBlockObj* analog = add(kTypeAnalogInput, 60, 60);
    auto* comparator = static_cast<CBlockAnalog*>(add(kTypeATHTRG, 200, 60));
    EXPECT_NE(core.ConnectBlockPins(analog, kFirstOutputPin, comparator, 0), nullptr);
    comparator->m_nThreshold1 = 500;
    comparator->m_nThreshold2 = 400;
    comparator->m_pRef[0] = counter;
    comparator->m_bUseRef[0] = 1;
  });
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* counter = doc->m_blocks.GetHead();
  auto* comparator = static_cast<CBlockAnalog*>(doc->m_blocks.GetTail());
  const std::vector<BYTE> filed = doc->SaveToBytes();
  const auto before = Records(*doc);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  for (QTimer* timer : child->findChildren<QTimer*>()) timer->stop();
  counter->m_dValue = 10;
  for (int i = 0; i < 3; ++i) child->OnSimTick();
  ASSERT_EQ(comparator->m_nThreshold1, 10);  // what the simulation computes
  const int step = doc->m_undo.m_nIndex;
  ASSERT_TRUE(OnSheetOf(child, comparator, [](CQtBlockSheet* sheet) {
    EXPECT_EQ(Edit(sheet, CAnalogComparator::kEdit1)->text(), "500");  // the page shows the user's
    auto* reference = qobject_cast<QPushButton*>(sheet->PageHost(0)->Control(CAnalogComparator::kButton1));
    ASSERT_NE(reference, nullptr);
    reference->click();  // the reference taken away shows the user's constant
    Type(sheet, CAnalogComparator::kEdit1, "10");
    ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
    sheet->ApplyButton()->click();
    // Apply once more with nothing changed since: no step of its own.
    PressOk(sheet);
  }));
  EXPECT_EQ(comparator->m_nThreshold1, 10);
  EXPECT_EQ(comparator->m_bUseRef[0], 0);
  EXPECT_TRUE(child->IsModified());
  EXPECT_EQ(doc->m_undo.m_nIndex, step + 1);
  const auto kept = [&](CBlockObj& b) {
    static_cast<CBlockAnalog&>(b).m_nThreshold1 = 10;
    b.m_bUseRef[0] = 0;
    b.m_pRef[0] = nullptr;
  };
  {
    // What Save writes during the simulation.
    CZaradDoc saved;
    CString error;
    ASSERT_TRUE(saved.LoadFromBytes(doc->SaveToBytes(), "saved", &error)) << error.ToUtf8();
    const auto* written = dynamic_cast<const CBlockAnalog*>(saved.FindBlockByNumber(comparator->m_nNumber));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->m_nThreshold1, 10);
    EXPECT_EQ(written->m_nThreshold2, 400);
    EXPECT_EQ(written->m_bUseRef[0], 0);
  }
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ExpectOnly(*doc, before, {{comparator, kept}});
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(doc->SaveToBytes(), filed);
  EXPECT_FALSE(child->IsModified());
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// A ladder's analog contact whose operand's setting is filed with an automatic range of
// 0..9999 (this editor derives 0..1000 for a contact that feeds nothing): a value set on its
// sheet's Simulation page during a simulation is written alone, the range stays as filed.
TEST_F(SheetWritesTest, AValueSetOnALadderContactsSheetKeepsTheRangeAsFiled) {
  CChildFrame* child = OpenMadeElsewhere("contact.bld", 0x5188, kDocLadder, [](CZaradDoc& doc) {
    CBlockObj* contact = doc.AddBlock(MakeBlockOfType(kTypeAnalogContact, BlockContext::For(&doc)));
    contact->m_ptPos = CPoint(160, 100);
    contact->m_nOperand = 4000;
    doc.m_analogSimSettings[4000].nValues[kSimSettingAuto] = 1;
    doc.m_analogSimSettings[4000].nValues[kSimSettingValue] = 700;
    doc.m_analogSimSettings[4000].nValues[kSimSettingMin] = 0;
    doc.m_analogSimSettings[4000].nValues[kSimSettingMax] = 9999;
  });
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* contact = doc->m_blocks.GetHead();
  ExpectUntouchedOkWritesNothing(child);
  const std::vector<BYTE> filed = doc->SaveToBytes();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  const int step = doc->m_undo.m_nIndex;
  ASSERT_TRUE(OnSheetOf(child, contact, [](CQtBlockSheet* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    tabs->setCurrentIndex(2);
    Type(sheet, CSimulation::kIdCurrent, "300", 2);
    PressOk(sheet);
  }));
  EXPECT_EQ(doc->m_undo.m_nIndex, step + 1);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  const int* setting = doc->m_analogSimSettings[4000].nValues;
  EXPECT_EQ(setting[kSimSettingValue], 300);
  EXPECT_EQ(setting[kSimSettingAuto], 1);
  EXPECT_EQ(setting[kSimSettingMin], 0);
  EXPECT_EQ(setting[kSimSettingMax], 9999);
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(doc->SaveToBytes(), filed);
  EXPECT_FALSE(child->IsModified());
}

// ---- A change in a simulation is the same change as outside one ------------------------

// A diagram in which other blocks read the blocks a change renumbers: I1 and the flag M1 feed
// an AND gate that Q1 reads, AI1 feeds a threshold trigger that Q2 reads, and a message text
// shows I1, M1 and AI1 (where the series runs one).
void FillReadDiagram(CZaradDoc& doc) {
  CDiagramEditor core(&doc);
  auto add = [&doc](int type, int x, int y) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
    b->m_ptPos = CPoint(x, y);
    return b;
  };
  CBlockObj* input = add(kTypeInput, 60, 60);
  CBlockObj* flag = add(kTypeFlag, 60, 200);
  CBlockObj* gate = add(kTypeAnd, 220, 100);
  CBlockObj* output = add(kTypeOutput, 380, 100);
  CBlockObj* analog = add(kTypeAnalogInput, 60, 340);
  analog->m_bAutoRange = 1;
  auto* trigger = static_cast<CBlockAnalog*>(add(kTypeATHTRG, 220, 340));
  CBlockObj* second = add(kTypeOutput, 380, 340);
  EXPECT_NE(core.ConnectBlockPins(input, kFirstOutputPin, gate, 0), nullptr);
  EXPECT_NE(core.ConnectBlockPins(flag, kFirstOutputPin, gate, 1), nullptr);
  EXPECT_NE(core.ConnectBlockPins(gate, kFirstOutputPin, output, 0), nullptr);
  EXPECT_NE(core.ConnectBlockPins(analog, kFirstOutputPin, trigger, 0), nullptr);
  EXPECT_NE(core.ConnectBlockPins(trigger, kFirstOutputPin, second, 0), nullptr);
  auto* text = static_cast<CBlockMSGTEXT*>(add(kTypeMessageText, 540, 60));
  text->SetPriority(0);
  int line = 0;
  for (CBlockObj* shown : {input, flag, analog}) {
    auto element = std::make_unique<CWidget>();
    element->m_nRow = line + 1, element->m_nCol = 1, element->m_nWidth = 4;
    element->m_pBlock = shown, element->m_nNumber = shown->m_nNumber;
    text->Elements(0, line++)->push_back(std::move(element));
  }
}

// A ladder whose make contacts stand on I001 and I002, a coil on Q001, and a message text
// that shows I001 by its number.
void FillReadLadder(CZaradDoc& doc) {
  auto add = [&doc](int type, int operand, int x, int y) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
    b->m_ptPos = CPoint(x, y);
    if (operand >= 0) b->m_nOperand = operand;
    return b;
  };
  add(kTypeMakeContact, 100, 100, 100);
  add(kTypeMakeContact, 101, 100, 240);
  add(kTypeRelayCoil, 600, 300, 100);
  auto* text = static_cast<CBlockMSGTEXT*>(add(kTypeMessageText, -1, 460, 100));
  text->SetPriority(0);
  auto element = std::make_unique<CWidget>();
  element->m_nRow = 1, element->m_nCol = 1, element->m_nWidth = 4;
  element->m_nNumber = 100;
  text->Elements(0, 0)->push_back(std::move(element));
}

class SheetChangeInSimulationTest : public SheetWritesTest {
 protected:
  // The bytes of the file after the change made on the sheet of the first block of the type:
  // by OK outside a simulation, or (simulating) by the modeless sheet's OK in a simulation
  // entered before and left after; then Save.
  std::vector<BYTE> SavedAfter(const QString& filed, int type, bool simulating,
                               const std::function<void(CQtBlockSheet*)>& edit) {
    const QString path = Path(simulating ? "in_simulation.bfb" : "outside.bfb");
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(filed, path));
    CChildFrame* child = OpenFile(path);
    if (child == nullptr) return {};
    CZaradDoc* doc = child->GetDocument();
    const CBlockObj* block = nullptr;
    for (const CBlockObj* b : doc->m_blocks)
      if (b->m_nType == type && block == nullptr) block = b;
    EXPECT_NE(block, nullptr) << type;
    if (simulating) {
      EXPECT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    }
    if (block != nullptr) {
      EXPECT_TRUE(OnSheetOf(child, block, [&edit](CQtBlockSheet* sheet) {
        edit(sheet);
        PressOk(sheet);
      }));
    }
    if (simulating) {
      EXPECT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    }
    EXPECT_FALSE(child->IsSimulating());
    EXPECT_TRUE(child->IsModified());
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }

  static void Choose(CQtBlockSheet* sheet, int id, const QString& text, int page = 0) {
    QWidget* control = sheet->PageHost(page) ? sheet->PageHost(page)->Control(id) : nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      const int index = combo->findText(text, Qt::MatchStartsWith);
      ASSERT_GE(index, 0) << text.toStdString();
      combo->setFocus();
      combo->setCurrentIndex(index);
      emit combo->activated(index);  // as the user's choice
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchStartsWith);
      ASSERT_FALSE(found.isEmpty()) << text.toStdString();
      list->setFocus();
      list->setCurrentItem(found.front());
    } else {
      FAIL() << "no combo box or list " << id;
    }
    QCoreApplication::processEvents();
  }
};

// Through the main window, on both series: a change of a field made by the modeless sheet's
// OK in a simulation, which is then left, and saved, gives the bytes OK outside a simulation
// and Save give. The changes that follow for other blocks among them: an input, an output,
// a flag and an analog input given another number (the wires and the inputs that read it
// follow, the newer series' message texts drop what showed it), a function's measuring
// range (the analog input it reads follows), a ladder contact given another operand (the
// message text drops what showed the operand no element addresses any more). Each such
// file holds no wire or input that names a number the diagram does not hold.
TEST_F(SheetChangeInSimulationTest, AChangeInASimulationSavesWhatOkOutsideOneSaves) {
  struct Case {
    const char* name;
    int type;
    std::function<void(CQtBlockSheet*)> edit;
  };
  const std::vector<Case> diagramCases = {
      {"an input on another channel", kTypeInput,
       [](CQtBlockSheet* s) { Choose(s, CConstantsIOPar::kIdChannel, "I5"); }},
      {"an output on another channel", kTypeOutput,
       [](CQtBlockSheet* s) { Choose(s, CConstantsIOPar::kIdChannel, "Q3"); }},
      {"a flag of another number", kTypeFlag,
       [](CQtBlockSheet* s) { Choose(s, CConstantsPar::kIdNumber, "M7"); }},
      {"an analog input on another channel", kTypeAnalogInput,
       [](CQtBlockSheet* s) { Choose(s, CConstantsIOPar::kIdChannel, "AI2"); }},
      {"a measuring range", kTypeATHTRG,
       [](CQtBlockSheet* s) { Type(s, CAnalogSensorPage::kIdMax, "2500"); }},
      {"a threshold", kTypeATHTRG, [](CQtBlockSheet* s) { Type(s, CAnalogComparator::kEdit1, "300"); }},
  };
  const std::vector<Case> ladderCases = {
      {"a contact on another input", kTypeMakeContact,
       [](CQtBlockSheet* s) { Choose(s, CPropPageLadIO::kIdList, "I003"); }},
  };
  int cases = 0;
  for (const WORD model : {WORD(0x2188), WORD(0x5188)})
    for (const bool ladder : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << model << (ladder ? " ladder" : " diagram"));
      const QString filed = Path(ladder ? "filed.bld" : "filed.bfb");
      {
        CZaradDoc doc(NewDocumentSettings{ladder ? kDocLadder : kDocFbd, model});
        if (ladder) doc.MakePowerBus();
        (ladder ? FillReadLadder : FillReadDiagram)(doc);
        CString error;
        ASSERT_TRUE(doc.OnSaveDocument(ToCString(filed), &error)) << error.ToUtf8();
      }
      for (const Case& c : ladder ? ladderCases : diagramCases) {
        SCOPED_TRACE(c.name);
        ++cases;
        const std::vector<BYTE> outside = SavedAfter(filed, c.type, false, c.edit);
        const std::vector<BYTE> inside = SavedAfter(filed, c.type, true, c.edit);
        ASSERT_FALSE(outside.empty());
        EXPECT_TRUE(inside == outside) << "Apply in a simulation saves other bytes than OK outside one";
        CZaradDoc saved;
        CString error;
        ASSERT_TRUE(saved.LoadFromBytes(inside, "saved", &error)) << error.ToUtf8();
        for (const CBlockObj* b : saved.m_blocks)
          for (int pin = 0; pin < b->InputPinCount(); ++pin) {
            const int source = b->m_nSource[pin];
            if (source != LINK_OPEN && source != LINK_EMPTY && source >= 100) {
              EXPECT_NE(saved.FindBlockByNumber(source), nullptr)
                  << "the block " << b->m_nNumber << " reads " << source << " at its input " << pin;
            }
          }
        for (const CConnectLineObj* wire : saved.m_connections) {
          EXPECT_NE(saved.FindBlockByNumber(wire->m_nStartNumber), nullptr) << wire->m_nStartNumber;
          EXPECT_NE(saved.FindBlockByNumber(wire->m_nEndNumber), nullptr) << wire->m_nEndNumber;
        }
      }
    }
  EXPECT_EQ(cases, 14);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

}  // namespace

namespace {

// ---- After Apply the sheet shows what it wrote ---------------------------------------------

class SheetAfterApplyTest : public SheetChangeInSimulationTest {
 protected:
  // What the sheet shows: its title, each tab's title and every control of each page (each
  // tab brought to the front first, as a user looks at them; the sheet ends on the tab it
  // showed).
  static QStringList ShownBySheet(CQtBlockSheet* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    if (tabs == nullptr) return {};
    const int front = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) tabs->setCurrentIndex(i);
    tabs->setCurrentIndex(front);
    QCoreApplication::processEvents();
    QStringList out{sheet->windowTitle()};
    for (int i = 0; i < tabs->count(); ++i) {
      out << QStringLiteral("tab ") + tabs->tabText(i);
      CQtPageHost* host = sheet->PageHost(i);
      if (host == nullptr) {
        out << QStringLiteral("not shown");
        continue;
      }
      for (const ControlDesc& c : sheet->Sheet().Pages()[static_cast<size_t>(i)]->Describe().controls) {
        QString s = QString::number(c.id) + ":";
        if (!host->IsVisible(c.id)) s += QStringLiteral(" hidden");
        if (!host->IsEnabled(c.id)) s += QStringLiteral(" disabled");
        s += QStringLiteral(" \"") + ToQString(host->GetText(c.id)) + "\"";
        if (c.kind == ControlKind::kCheck || c.kind == ControlKind::kRadio)
          s += QStringLiteral(" check ") + QString::number(host->GetCheck(c.id));
        if (c.kind == ControlKind::kCombo || c.kind == ControlKind::kList || c.kind == ControlKind::kTree) {
          for (int k = 0; k < host->GetCount(c.id); ++k)
            s += QStringLiteral(" \"") + ToQString(host->GetItemText(c.id, k)) + "\"";
          for (int k : host->GetSelectedItems(c.id)) s += QStringLiteral(" chosen ") + QString::number(k);
        }
        out << s;
      }
    }
    return out;
  }
  // The first line in which the sheet differs from a sheet opened afresh; empty when alike.
  static std::string FirstDifference(const QStringList& held, const QStringList& fresh) {
    for (qsizetype i = 0; i < std::min(held.size(), fresh.size()); ++i)
      if (held[i] != fresh[i])
        return "shows " + held[i].toStdString() + ", a fresh sheet " + fresh[i].toStdString();
    if (held.size() != fresh.size())
      return "shows " + std::to_string(held.size()) + " lines, a fresh sheet " + std::to_string(fresh.size());
    return {};
  }
  // The comment page's text (a ladder element's: its operand's name) emptied, as the user
  // deletes it; false where it shows none (nothing to empty).
  static bool EmptyComment(CQtBlockSheet* sheet) {
    bool emptied = false;
    EmptyCommentShown(sheet, &emptied);
    return emptied;
  }
  static void EmptyCommentShown(CQtBlockSheet* sheet, bool* emptied) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      if (!dynamic_cast<CCommentPage*>(sheet->Sheet().Pages()[static_cast<size_t>(i)])) continue;
      tabs->setCurrentIndex(i);
      QCoreApplication::processEvents();
      auto* edit = qobject_cast<QPlainTextEdit*>(sheet->PageHost(i)->Control(CCommentPage::kIdText));
      ASSERT_NE(edit, nullptr);
      if (edit->toPlainText().isEmpty()) return;
      *emptied = true;
      edit->setFocus();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      ASSERT_TRUE(edit->toPlainText().isEmpty());
      return;
    }
    FAIL() << "no comment page";
  }
  static void Apply(CQtBlockSheet* sheet) {
    ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
    sheet->ApplyButton()->click();
    QCoreApplication::processEvents();
  }
  // What the block's sheet shows when it is opened afresh now (then closed again).
  QStringList ShownAfresh(CChildFrame* child, const CBlockObj* block) {
    QStringList shown;
    EXPECT_TRUE(OnSheetOf(child, block, [&shown](CQtBlockSheet* sheet) { shown = ShownBySheet(sheet); }));
    return shown;
  }
};

}  // namespace

// ladder_simple.bld in the window: coil B21001 (on Q1, "Porch lamp") moved to X127 by Apply in
// a simulation; then the user, who wants the coil's name empty, empties it where the sheet
// shows one and applies again: the sheet shows what it shows opened afresh (its title the
// coil's new operand, the name X127 has: none), so there is nothing to empty, as on a second
// sheet outside a simulation; the simulation left, Save writes what OK and a second sheet's
// OK write outside one: the coil on X127 (4927), no name given to X127, Q1's name as filed.
TEST_F(SheetAfterApplyTest, TwoAppliesOnTheLadderSampleWriteWhatOkAndASecondOkWrite) {
  const QString filed = Path("ladder_simple.bld");
  {
    const std::vector<BYTE> bytes = ReadFixtureBytes("ladder_simple.bld");
    QFile file(filed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  const auto openCopy = [&](const char* name) {
    const QString path = Path(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(filed, path));
    return OpenFile(path);
  };
  const auto coilOf = [](CZaradDoc* doc) { return doc->FindBlockByNumber(21001); };
  const auto chooseX127 = [](CQtBlockSheet* s) { Choose(s, CPropPageLadIO::kIdList, "X127"); };
  // Outside: OK, then a second sheet's OK.
  std::vector<BYTE> outside;
  {
    CChildFrame* child = openCopy("outside.bld");
    ASSERT_NE(child, nullptr);
    CZaradDoc* doc = child->GetDocument();
    ASSERT_NE(coilOf(doc), nullptr);
    ASSERT_TRUE(OnSheetOf(child, coilOf(doc), [&](CQtBlockSheet* s) {
      chooseX127(s);
      PressOk(s);
    }));
    ASSERT_EQ(coilOf(doc)->m_nOperand, 4927);
    ASSERT_TRUE(OnSheetOf(child, coilOf(doc), [](CQtBlockSheet* s) {
      if (EmptyComment(s)) PressOk(s);
    }));
    outside = doc->SaveToBytes();
  }
  // Inside: two Applies of one sheet.
  CChildFrame* child = openCopy("inside.bld");
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  QStringList afterFirst, afterSecond;
  ASSERT_TRUE(OnSheetOf(child, coilOf(doc), [&](CQtBlockSheet* s) {
    ShownBySheet(s);  // every page shown
    chooseX127(s);
    Apply(s);
    afterFirst = ShownBySheet(s);
    if (EmptyComment(s)) Apply(s);
    afterSecond = ShownBySheet(s);
  }));
  EXPECT_EQ(FirstDifference(afterSecond, ShownAfresh(child, coilOf(doc))), "");
  EXPECT_TRUE(afterFirst.front().startsWith(QStringLiteral("X127"))) << afterFirst.front().toStdString();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(doc->SaveToBytes() == outside) << "two Applies save other bytes than OK and a second OK";
  CZaradDoc saved;
  CString error;
  ASSERT_TRUE(saved.LoadFromBytes(doc->SaveToBytes(), "saved", &error)) << error.ToUtf8();
  ASSERT_NE(saved.FindBlockByNumber(21001), nullptr);
  EXPECT_EQ(saved.FindBlockByNumber(21001)->m_nOperand, 4927);
  EXPECT_FALSE(saved.m_operandNames.contains(4927));
  EXPECT_EQ(saved.m_operandNames.at(601), CString(u"Porch lamp"));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// After an Apply the sheet shows what a sheet opened afresh shows: an input with "High Speed"
// given another channel (I5, which cannot be high-speed) by Apply shows the box cleared; a
// contact on an input moved to a flag's coil by Apply shows no Simulation page any more.
TEST_F(SheetAfterApplyTest, AfterApplyTheSheetShowsWhatAFreshOneShows) {
  CChildFrame* child = OpenMadeElsewhere("fast.bfb", 0x5188, kDocFbd, [](CZaradDoc& doc) {
    CBlockObj* input = doc.AddBlock(MakeBlockOfType(kTypeInput, BlockContext::For(&doc)));
    input->m_ptPos = CPoint(100, 100);
    static_cast<CBlockIn*>(input)->m_bHighSpeed = 1;
    CBlockObj* output = doc.AddBlock(MakeBlockOfType(kTypeOutput, BlockContext::For(&doc)));
    output->m_ptPos = CPoint(300, 100);
    CDiagramEditor core(&doc);
    EXPECT_NE(core.ConnectBlockPins(input, kFirstOutputPin, output, 0), nullptr);
  });
  ASSERT_NE(child, nullptr);
  CBlockObj* input = child->GetDocument()->m_blocks.GetHead();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  QStringList applied;
  ASSERT_TRUE(OnSheetOf(child, input, [&](CQtBlockSheet* s) {
    ASSERT_EQ(s->PageHost(0)->GetCheck(CConstantsIOPar::kIdHighSpeed), 1);
    Choose(s, CConstantsIOPar::kIdChannel, "I5");
    Apply(s);
    EXPECT_EQ(s->PageHost(0)->GetCheck(CConstantsIOPar::kIdHighSpeed), 0);
    applied = ShownBySheet(s);
  }));
  EXPECT_EQ(input->m_nNumber, 105);
  EXPECT_EQ(FirstDifference(applied, ShownAfresh(child, input)), "");
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));

  CChildFrame* ladder = OpenMadeElsewhere("contact.bld", 0x5188, kDocLadder, [](CZaradDoc& doc) {
    CBlockObj* contact = doc.AddBlock(MakeBlockOfType(kTypeMakeContact, BlockContext::For(&doc)));
    contact->m_ptPos = CPoint(160, 100);
    contact->m_nOperand = kFirstInputOperand;
    CBlockObj* coil = doc.AddBlock(MakeBlockOfType(kTypeRelayCoil, BlockContext::For(&doc)));
    coil->m_ptPos = CPoint(400, 100);
    coil->m_nOperand = kFirstFlagOperand;
  });
  ASSERT_NE(ladder, nullptr);
  CBlockObj* contact = ladder->GetDocument()->m_blocks.GetHead();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(OnSheetOf(ladder, contact, [&](CQtBlockSheet* s) {
    auto* tabs = s->findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 3);
    Choose(s, CPropPageLadIO::kIdList, "M0");
    Apply(s);
    EXPECT_EQ(tabs->count(), 2);  // a contact on a flag's coil is simulated through the coil
    applied = ShownBySheet(s);
  }));
  EXPECT_GE(contact->m_nOperand, 21000);
  EXPECT_EQ(FirstDifference(applied, ShownAfresh(ladder, contact)), "");
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// In the Chinese interface a sheet whose Apply gives an analog input another channel keeps
// the title it opens with, in Chinese: the input's new label and its type's Chinese name.
TEST_F(SheetAfterApplyTest, ASheetsTitleAfterApplyIsTheOneItOpensWithInChinese) {
  StartInChinese();
  CChildFrame* child = OpenMadeElsewhere("analog.bfb", 0x5188, kDocFbd, [](CZaradDoc& doc) {
    CBlockObj* ai = doc.AddBlock(MakeBlockOfType(kTypeAnalogInput, BlockContext::For(&doc)));
    ai->m_ptPos = CPoint(100, 100);
  });
  ASSERT_NE(child, nullptr);
  CBlockObj* ai = child->GetDocument()->m_blocks.GetHead();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  QString opened, applied;
  ASSERT_TRUE(OnSheetOf(child, ai, [&](CQtBlockSheet* s) {
    opened = s->windowTitle();
    Choose(s, CConstantsIOPar::kIdChannel, "AI3");
    Apply(s);
    applied = s->windowTitle();
  }));
  EXPECT_EQ(ai->m_nNumber, kFirstAnalogInputOperand + 3);
  const QString fresh = ShownAfresh(child, ai).value(0);
  EXPECT_EQ(applied, fresh);
  EXPECT_TRUE(opened.contains(QStringLiteral("模拟量输入"))) << opened.toStdString();
  EXPECT_TRUE(applied.contains(QStringLiteral("模拟量输入"))) << applied.toStdString();
  EXPECT_TRUE(applied.startsWith(QStringLiteral("AI003"))) << applied.toStdString();
  EXPECT_FALSE(applied.contains(QStringLiteral("Analog"))) << applied.toStdString();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}
