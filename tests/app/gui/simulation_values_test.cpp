// A value the user sets in the running editor's simulation, with the value pop-up's
// slider or the Inputs bar: Save writes it as the input's sheet writes it, in the field the
// control names, held to the range the input runs over (and with that range where the one
// filed does not hold it), whatever the input held when it was set;
// the title shows the mark with the first value; each drag or typing is a step of its
// own simulation, which Undo and Redo take in order; values back where the control stood
// when the user began leave the diagram as it was then.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "pages/gui/qt_page_host.h"
#include "pages/sim_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "shell_fixture.h"
#include "support/fixture_files.h"

namespace {

class SimulationValuesTest : public DiagramShellTest {
 protected:
  // Opens a file made elsewhere (a fixture, or one written apart from the window) under a
  // name of its own; the bytes it holds.
  CChildFrame* OpenFile(const QString& name, const std::vector<BYTE>& bytes) {
    m_path = Path(name);
    QFile file(m_path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    if (!m_app->OpenDocumentFile(ToCString(m_path))) return nullptr;
    CChildFrame* child = ActiveChild();
    // What Save writes of the file untouched: the program's own form of it (the model's
    // name as the program names it).
    m_opened = child->GetDocument()->SaveToBytes();
    return child;
  }
  std::vector<BYTE> FileBytes() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }
  // A value the user set on an input (a block number; on a ladder the operand of a
  // contact), which runs over lo..hi in the simulation (the range the functions it feeds
  // give it, or its own).
  struct Set {
    int number;
    int value;
    int lo;
    int hi;
  };
  // What Save writes once the user set these values, all else as the file opened untouched
  // (a ladder's rail as long as the window's page): each value held to the range its input
  // runs over, in the input or in its operand's setting (the contact itself as filed; an
  // operand without a setting gets a new one, automatic over that range, Frequency), with
  // that range where the value lies outside the one filed.
  std::vector<BYTE> Expected(const std::vector<Set>& values, CSize page) const {
    CZaradDoc expected;
    expected.m_sizePage = page;
    CString error;
    EXPECT_TRUE(expected.LoadFromBytes(m_opened, "opened", &error)) << error.ToUtf8();
    for (const Set& set : values) {
      int *value = nullptr, *min = nullptr, *max = nullptr;
      if (!expected.IsLadder()) {
        CBlockObj* b = expected.FindBlockByNumber(set.number);
        EXPECT_NE(b, nullptr) << set.number;
        if (!b) continue;
        value = &b->m_nSimValue, min = &b->m_nMinValue, max = &b->m_nMaxValue;
      } else {
        AnalogSimSetting fresh;
        fresh.nValues[kSimSettingAuto] = 1;
        fresh.nValues[kSimSettingMin] = set.lo;
        fresh.nValues[kSimSettingMax] = set.hi;
        fresh.nValues[kSimSettingMode] = 3;
        int* n = expected.m_analogSimSettings.try_emplace(static_cast<UINT>(set.number), fresh)
                     .first->second.nValues;
        value = &n[kSimSettingValue], min = &n[kSimSettingMin], max = &n[kSimSettingMax];
      }
      *value = std::clamp(set.value, set.lo, set.hi);
      if (*value < std::min(*min, *max) || *value > std::max(*min, *max)) *min = set.lo, *max = set.hi;
    }
    return expected.SaveToBytes();
  }
  // The window's title shows the mark.
  bool TitleMarked(CChildFrame* child) {
    m_frame->UpdateTitles();
    return child->IsModified() && m_frame->windowTitle().contains(QStringLiteral("*"));
  }
  // Clicks the block in the simulating view: the value pop-up opens on it.
  static CAnalogSliderDlg* PopupOn(CChildFrame* child, const CBlockObj* b) {
    CZaradView* view = child->GetActiveView();
    const CPoint c =
        view->Core().DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth / 2, b->m_ptPos.y + b->m_nHeight / 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(c.x, c.y));
    return view->ValuePopup();
  }
  // Drags the slider's handle by dx pixels with the mouse, as the user does.
  static void Drag(QSlider* slider, int dx) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(slider, handle + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(dx, 0));
  }
  // Types text into the Inputs bar's field of the caption, over what it shows.
  static void Type(CChildFrame* child, const QString& caption, const QString& text) {
    auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control(caption));
    ASSERT_NE(field, nullptr) << caption.toStdString();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  // What the Simulation page of the block's sheet shows (automatic range, current value,
  // minimum, maximum), the sheet opened in the simulation from the block's menu (Block
  // Properties, as inputs are worked by clicks there) and closed again.
  QStringList SimulationPageOf(CChildFrame* child, const CBlockObj* b) {
    CZaradView* view = child->GetActiveView();
    const CPoint c =
        view->Core().DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth / 2, b->m_ptPos.y + b->m_nHeight / 2));
    QTimer::singleShot(0, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions())
        if (action->data().toUInt() == ID_BLOCK_PROPERTIES) menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(c.x, c.y));
    QCoreApplication::processEvents();
    QStringList shown;
    for (CQtBlockSheet* sheet : view->findChildren<CQtBlockSheet*>()) {
      if (!sheet->isVisible() || sheet->Sheet().m_nBlockNumber != b->m_nNumber) continue;
      auto* tabs = sheet->findChild<QTabWidget*>();
      if (tabs == nullptr || tabs->count() != 3) break;
      tabs->setCurrentIndex(2);
      CQtPageHost* page = sheet->PageHost(2);
      if (page == nullptr) break;
      auto* autoRange = qobject_cast<QAbstractButton*>(page->Control(CSimulation::kIdAutoRange));
      shown << (autoRange && autoRange->isChecked() ? QStringLiteral("automatic") : QStringLiteral("set"));
      for (int id : {CSimulation::kIdCurrent, CSimulation::kIdMin, CSimulation::kIdMax}) {
        auto* edit = qobject_cast<QLineEdit*>(page->Control(id));
        shown << (edit ? edit->text() : QString());
      }
      sheet->close();
      break;
    }
    Flush();
    return shown;
  }
  void Simulate(CChildFrame* child) {
    ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    ASSERT_TRUE(child->IsSimulating());
    for (int i = 0; i < 4; ++i) child->OnSimTick();
  }
  void Leave(CChildFrame* child) {
    ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
    ASSERT_FALSE(child->IsSimulating());
  }

  QString m_path;
  std::vector<BYTE> m_opened;
};

}  // namespace

// tank_heater.bfb as filed: AI1's and AI2's ranges follow the functions they feed
// (-500..2000 while the simulation runs, 0..1000 in the file). The pop-up's slider dragged
// on AI1 and a value typed into AI2's field of the Inputs bar: the title is marked with the
// first value, Save writes the two values and nothing else (each range as filed where it
// holds the value, else the one the input runs over), and Undo takes back the typing, then
// the drag.
TEST_F(SimulationValuesTest, TheSliderAndTheInputsBarSaveWhatTheUserSet) {
  CChildFrame* child = OpenFile(QStringLiteral("tank_heater.bfb"), ReadFixtureBytes("tank_heater.bfb"));
  ASSERT_NE(child, nullptr);
  ASSERT_FALSE(child->IsModified());
  CZaradDoc* doc = child->GetDocument();
  const int steps = doc->m_undo.m_nIndex;
  Simulate(child);
  CBlockObj* ai1 = doc->FindBlockByNumber(kFirstAnalogInputOperand);
  ASSERT_NE(ai1, nullptr);
  CAnalogSliderDlg* popup = PopupOn(child, ai1);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Slider()->minimum(), -500);
  EXPECT_EQ(popup->Slider()->maximum(), 2000);
  Drag(popup->Slider(), 60);
  const int dragged = popup->Slider()->value();
  ASSERT_GT(dragged, -500);
  EXPECT_EQ(ai1->m_nSimValue, dragged);
  EXPECT_TRUE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 1);  // the drag is one step
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);
  ASSERT_EQ(child->GetActiveView()->ValuePopup(), nullptr);

  Type(child, QStringLiteral("AI1"), QStringLiteral("-250"));
  EXPECT_EQ(doc->FindBlockByNumber(kFirstAnalogInputOperand + 1)->m_nSimValue, -250);
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 2);  // the typing is one step
  for (int i = 0; i < 4; ++i) child->OnSimTick();
  Leave(child);
  EXPECT_TRUE(TitleMarked(child));

  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_FALSE(child->IsModified());
  const std::vector<BYTE> both =
      Expected({{4000, dragged, -500, 2000}, {4001, -250, -500, 2000}}, doc->m_sizePage);
  EXPECT_EQ(FileBytes(), both);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), Expected({{4000, dragged, -500, 2000}}, doc->m_sizePage));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), Expected({}, doc->m_sizePage));
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_REDO));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_REDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), both);
  EXPECT_FALSE(child->IsModified());
}

// An analog input filed at 0 whose range follows the threshold trigger it feeds (-500..2000):
// the simulation starts it at -500, where its field and slider stand when the user begins.
// A value back there leaves the diagram as filed, with no step and no mark: -500 typed
// where the field shows it, 300 typed and -500 typed back, the slider dragged up and brought
// back with Home, its handle pressed and let go where it stands. 0 typed where the field
// shows -500 is the user's value, which is the filed one: no step, no mark. The slider three
// pages up (250, within the range filed) is kept; in the next simulation -500 typed where the
// field shows it sets nothing (the value set stays, marked), 0 typed is a step of its own
// (unmarked: the file's bytes); Undo gives the value set, then the file's bytes, and Save
// writes them.
TEST_F(SimulationValuesTest, AValueBackWhereTheUserBeganChangesNothing) {
  std::vector<BYTE> bytes;
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    auto add = [&doc](int type, CPoint at) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = b->m_ptDragStart = at;
      return b;
    };
    CBlockObj* ai = add(kTypeAnalogInput, CPoint(200, 100));
    ai->m_bAutoRange = 1;
    ai->m_nMinValue = 0;
    ai->m_nMaxValue = 1000;
    ai->m_nSimValue = 0;
    auto* trigger = static_cast<CBlockAnalog*>(add(kTypeATHTRG, CPoint(400, 100)));
    trigger->m_nRangeMin = -500;
    trigger->m_nRangeMax = 2000;
    CDiagramEditor core(&doc);
    ASSERT_NE(core.ConnectBlockPins(ai, kFirstOutputPin, trigger, 0), nullptr);
    bytes = doc.SaveToBytes();
  }
  CChildFrame* child = OpenFile(QStringLiteral("filed0.bfb"), bytes);
  ASSERT_NE(child, nullptr);
  ASSERT_FALSE(child->IsModified());
  CZaradDoc* doc = child->GetDocument();
  const int steps = doc->m_undo.m_nIndex;
  const auto unchanged = [&] {
    EXPECT_EQ(doc->SaveToBytes(), m_opened);
    EXPECT_FALSE(TitleMarked(child));
    EXPECT_EQ(doc->m_undo.m_nIndex, steps);
    EXPECT_FALSE(doc->m_undo.CanRedo());
  };
  Simulate(child);
  CBlockObj* ai = doc->FindBlockByNumber(kFirstAnalogInputOperand);
  ASSERT_EQ(ai->m_nSimValue, -500);
  Type(child, QStringLiteral("AI0"), QStringLiteral("-500"));
  unchanged();
  Type(child, QStringLiteral("AI0"), QStringLiteral("0"));
  unchanged();
  Type(child, QStringLiteral("AI0"), QStringLiteral("300"));
  EXPECT_TRUE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 1);
  Type(child, QStringLiteral("AI0"), QStringLiteral("-500"));
  unchanged();

  CAnalogSliderDlg* popup = PopupOn(child, ai);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->Slider()->value(), -500);
  Drag(popup->Slider(), 60);
  ASSERT_GT(popup->Slider()->value(), -500);
  EXPECT_TRUE(TitleMarked(child));
  QTest::keyClick(popup->Slider(), Qt::Key_Home);
  ASSERT_EQ(popup->Slider()->value(), -500);
  unchanged();
  Drag(popup->Slider(), 0);
  unchanged();
  // Up by three pages of the slider (250 each), into the range the file keeps.
  for (int page = 0; page < 3; ++page) QTest::keyClick(popup->Slider(), Qt::Key_PageUp);
  const int dragged = popup->Slider()->value();
  ASSERT_EQ(dragged, 250);
  EXPECT_TRUE(TitleMarked(child));
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);
  Leave(child);
  const std::vector<BYTE> up = Expected({{kFirstAnalogInputOperand, dragged, -500, 2000}}, doc->m_sizePage);
  EXPECT_EQ(doc->SaveToBytes(), up);
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 1);

  Simulate(child);
  ASSERT_EQ(doc->FindBlockByNumber(kFirstAnalogInputOperand)->m_nSimValue, -500);
  Type(child, QStringLiteral("AI0"), QStringLiteral("-500"));
  EXPECT_EQ(doc->SaveToBytes(), up);
  EXPECT_TRUE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 1);
  Type(child, QStringLiteral("AI0"), QStringLiteral("0"));
  EXPECT_EQ(doc->SaveToBytes(), m_opened);
  EXPECT_FALSE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 2);
  Leave(child);
  EXPECT_EQ(doc->SaveToBytes(), m_opened);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), up);
  EXPECT_TRUE(TitleMarked(child));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(FileBytes(), up);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), m_opened);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(FileBytes(), m_opened);
}

// A ladder's analog contact on AI2 ("Oil_T") whose operand has no simulation setting, into
// a threshold trigger that measures 0..2000. Its sheet and the value pop-up show automatic
// 0..1000 and the contact's filed value 0. 0 typed into the Inputs bar (the filed value,
// where the field shows it) changes nothing: no step, no mark, the file's bytes. 9999 typed
// is held to the range the contact runs over (the simulation runs it at 2000, the top of what
// it feeds), as its sheet's OK holds it: Save writes a setting of automatic range 0..2000
// holding 2000 (its value within its range; the contact itself as filed), which the sheet
// then shows. Beside it a contact on AI1 whose setting is filed at 700: the simulation starts
// it at its minimum 0, which its field shows as the pop-up does; 0 typed there and 700 typed
// (the filed value) change nothing either.
TEST_F(SimulationValuesTest, AValueOnAContactWithoutASettingIsHeldToTheRangeItRunsOver) {
  std::vector<BYTE> bytes;
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    doc.m_sizePage = CSize(2000, 1400);
    doc.MakePowerBus();
    CDiagramEditor core(&doc);
    auto element = [&](int type, int operand, CPoint at) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = b->m_ptDragStart = at;
      b->m_nOperand = operand;
      return b;
    };
    auto* trigger = static_cast<CBlockAnalog*>(element(kTypeATHTRG, 0, CPoint(400, 100)));
    trigger->m_nRangeMin = 0;
    trigger->m_nRangeMax = 2000;
    CBlockObj* oil = element(kTypeAnalogContact, kFirstAnalogInputOperand + 1, CPoint(200, 100));
    ASSERT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, oil, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(oil, kFirstOutputPin, trigger, 0, true), nullptr);
    doc.m_operandNames[kFirstAnalogInputOperand + 1] = u"Oil_T";
    CBlockObj* set = element(kTypeAnalogContact, kFirstAnalogInputOperand, CPoint(200, 200));
    ASSERT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, set, 0, true), nullptr);
    set->m_nSimValue = 700;
    AnalogSimSetting& s = doc.m_analogSimSettings[kFirstAnalogInputOperand];
    s.nValues[kSimSettingAuto] = 1;
    s.nValues[kSimSettingValue] = 700;
    s.nValues[kSimSettingMax] = 9999;
    s.nValues[kSimSettingMode] = 3;
    bytes = doc.SaveToBytes();
  }
  CChildFrame* child = OpenFile(QStringLiteral("oil.bld"), bytes);
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  const int steps = doc->m_undo.m_nIndex;
  CBlockObj* oil = nullptr;
  for (CBlockObj* b : doc->m_blocks)
    if (b->m_nType == kTypeAnalogContact && b->m_nOperand == kFirstAnalogInputOperand + 1) oil = b;
  ASSERT_NE(oil, nullptr);
  const QStringList shows{QStringLiteral("automatic"), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("1000")};
  Simulate(child);
  EXPECT_EQ(SimulationPageOf(child, oil), shows);
  CAnalogSliderDlg* popup = PopupOn(child, oil);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("analogSliderMin"))->text(), QStringLiteral("0"));
  EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("analogSliderMax"))->text(), QStringLiteral("1000"));
  EXPECT_EQ(popup->Slider()->value(), 0);
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);

  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control(QStringLiteral("AI0")));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("0"));
  for (const QString& text : {QStringLiteral("0"), QStringLiteral("700")}) {
    Type(child, QStringLiteral("AI0"), text);
    EXPECT_EQ(doc->SaveToBytes(), m_opened);
    EXPECT_FALSE(TitleMarked(child));
    EXPECT_EQ(doc->m_undo.m_nIndex, steps);
  }
  Type(child, QStringLiteral("AI1"), QStringLiteral("0"));
  EXPECT_EQ(doc->SaveToBytes(), m_opened);
  EXPECT_FALSE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps);

  Type(child, QStringLiteral("AI1"), QStringLiteral("9999"));
  EXPECT_EQ(oil->m_nSimValue, 2000);
  EXPECT_TRUE(TitleMarked(child));
  EXPECT_EQ(doc->m_undo.m_nIndex, steps + 1);
  EXPECT_EQ(SimulationPageOf(child, oil), (QStringList{QStringLiteral("automatic"), QStringLiteral("2000"),
                                                       QStringLiteral("0"), QStringLiteral("2000")}));
  Leave(child);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  // What Save writes, made apart from the window: its operand's new setting, automatic
  // 0..2000 in Frequency mode, holding 2000.
  CZaradDoc expected;
  expected.m_sizePage = doc->m_sizePage;
  CString error;
  ASSERT_TRUE(expected.LoadFromBytes(m_opened, "opened", &error)) << error.ToUtf8();
  AnalogSimSetting& s = expected.m_analogSimSettings[kFirstAnalogInputOperand + 1];
  s.nValues[kSimSettingAuto] = 1;
  s.nValues[kSimSettingValue] = 2000;
  s.nValues[kSimSettingMin] = 0;
  s.nValues[kSimSettingMax] = 2000;
  s.nValues[kSimSettingMode] = 3;
  EXPECT_EQ(FileBytes(), expected.SaveToBytes());
  EXPECT_FALSE(child->IsModified());
}

// A ladder's analog contact on AI1 of automatic range 0..9999 into a threshold trigger
// that measures -500..2000, and one on AI2 that has no setting: the slider sets AI1's
// value; Save writes that value (the contact's and its operand's), the range 0..9999 as
// filed and no setting for AI2. The next simulation's value is a step of its own.
TEST_F(SimulationValuesTest, ALadderContactsValueLeavesTheRangeAsFiled) {
  std::vector<BYTE> bytes;
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    doc.m_sizePage = CSize(2000, 1400);
    doc.MakePowerBus();
    CDiagramEditor core(&doc);
    auto element = [&](int type, int operand, CPoint at) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = b->m_ptDragStart = at;
      b->m_nOperand = operand;
      return b;
    };
    auto* trigger = static_cast<CBlockAnalog*>(element(kTypeATHTRG, 0, CPoint(400, 100)));
    trigger->m_nRangeMin = -500;
    trigger->m_nRangeMax = 2000;
    CBlockObj* ai1 = element(kTypeAnalogContact, kFirstAnalogInputOperand, CPoint(200, 100));
    CBlockObj* ai2 = element(kTypeAnalogContact, kFirstAnalogInputOperand + 1, CPoint(200, 200));
    ai1->m_nMaxValue = 9999;
    CBlockObj* bus = doc.m_powerBus.GetHead();
    for (CBlockObj* contact : {ai1, ai2})
      ASSERT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, contact, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(ai1, kFirstOutputPin, trigger, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(ai2, kFirstOutputPin, trigger, 1, true), nullptr);
    AnalogSimSetting& s = doc.m_analogSimSettings[kFirstAnalogInputOperand];
    s.nValues[kSimSettingAuto] = 1;
    s.nValues[kSimSettingMax] = 9999;
    s.nValues[kSimSettingMode] = 3;
    bytes = doc.SaveToBytes();
  }
  CChildFrame* child = OpenFile(QStringLiteral("contacts.bld"), bytes);
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  Simulate(child);
  CBlockObj* contact = nullptr;
  for (CBlockObj* b : doc->m_blocks)
    if (b->m_nType == kTypeAnalogContact && b->m_nOperand == kFirstAnalogInputOperand) contact = b;
  ASSERT_NE(contact, nullptr);
  CAnalogSliderDlg* popup = PopupOn(child, contact);
  ASSERT_NE(popup, nullptr);
  Drag(popup->Slider(), 20);
  // As the contact took it: within the range the simulation runs with.
  const int first = contact->m_nSimValue;
  ASSERT_GT(first, 0);
  ASSERT_LE(first, 2000);
  EXPECT_TRUE(TitleMarked(child));
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);
  Leave(child);
  const std::vector<BYTE> set = Expected({{kFirstAnalogInputOperand, first, -500, 2000}}, doc->m_sizePage);
  EXPECT_EQ(doc->SaveToBytes(), set);
  {
    CZaradDoc saved;
    CString error;
    ASSERT_TRUE(saved.LoadFromBytes(doc->SaveToBytes(), "saved", &error));
    EXPECT_EQ(saved.m_analogSimSettings.at(kFirstAnalogInputOperand).nValues[kSimSettingMin], 0);
    EXPECT_EQ(saved.m_analogSimSettings.at(kFirstAnalogInputOperand).nValues[kSimSettingMax], 9999);
    EXPECT_FALSE(saved.m_analogSimSettings.contains(kFirstAnalogInputOperand + 1));
  }

  Simulate(child);
  Type(child, QStringLiteral("AI0"), QStringLiteral("1200"));
  Leave(child);
  EXPECT_EQ(doc->SaveToBytes(), Expected({{kFirstAnalogInputOperand, 1200, -500, 2000}}, doc->m_sizePage));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), set);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(FileBytes(), set);
}
