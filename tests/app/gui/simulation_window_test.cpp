// Simulation in a real diagram window of the main window: F3 enters and
// leaves, the 25 ms timer advances the simulated clock, the Inputs, Outputs and
// Simulation bars operate the inputs and show the outputs, the keys pressed in
// the bars reach the view, the analog value pop-up sets an analog input.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "blocks/block_factory.h"
#include "controls/gui/flat_icon_button.h"
#include "controls/gui/valid_edit.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "editor/scan_driver.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "pages/block_param_page.h"
#include "platform/gui/qt_string.h"
#include "platform/recording_dc.h"
#include "platform/resource_ids.h"
#include "properties/block_sheet.h"
#include "properties/gui/qt_block_sheet.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/timers_due.h"
#include "support/wait_for.h"

namespace {

class SimulationWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  }

  // Saves a diagram made by build and opens it in a diagram window.
  template <typename Build>
  CChildFrame* OpenDiagram(const QString& name, Build build) {
    {
      CZaradDoc doc;
      doc.m_nKind = kDocFbd;
      build(doc);
      CString error;
      EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
    }
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
    QCoreApplication::processEvents();
    return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  }

  // For a test that ticks the simulation itself, scan by scan. The window's timer,
  // which a slow machine lets fire whenever events are handled, is stopped. The clock
  // is set to a whole second: it starts at the wall clock's milliseconds, and the tick
  // that reaches the next second moves it (and every running time) by what is left to
  // it, which may be less than a hundredth.
  static void TickByHand(CChildFrame* child) {
    for (QTimer* timer : child->findChildren<QTimer*>()) timer->stop();
    CScanDriver& driver = child->GetActiveView()->Core().GetScanDriver();
    SYSTEMTIME now = driver.GetSimulatedTime();
    now.wMilliseconds = 0;
    driver.SetSimulatedTime(now);
  }

  static CBlockObj* Add(CZaradDoc& doc, int type, CPoint at) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
    b->m_ptPos = at;
    return b;
  }

  static void Wire(CZaradDoc& doc, CBlockObj* from, CBlockObj* to, int pin) {
    CDiagramEditor core(&doc);
    EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, pin), nullptr);
  }

  // The client point at the middle of a block's body.
  static QPoint Centre(CZaradView* view, const CBlockObj* b) {
    const CPoint c =
        view->Core().DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth / 2, b->m_ptPos.y + b->m_nHeight / 2));
    return QPoint(c.x, c.y);
  }
  // The modeless block sheets open over the view.
  static std::vector<CQtBlockSheet*> OpenSheets(CZaradView* view) {
    std::vector<CQtBlockSheet*> sheets;
    for (CQtBlockSheet* sheet : view->findChildren<CQtBlockSheet*>())
      if (sheet->isVisible()) sheets.push_back(sheet);
    return sheets;
  }
  // The picture of the value box under a block (the box of one line, as wide
  // as the block) that the view's last repaint made.
  static QImage ValueBoxPicture(CZaradView* view, const CBlockObj* b) {
    QCoreApplication::processEvents();
    const CDiagramEditor& core = view->Core();
    const CPoint tl = core.DiagramToClient(CPoint(b->m_ptPos.x, b->m_ptPos.y + b->m_nHeight + 2));
    const CPoint br =
        core.DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth, b->m_ptPos.y + b->m_nHeight + 14));
    return view->LastPicture().copy(QRect(QPoint(tl.x, tl.y), QPoint(br.x - 1, br.y - 1)));
  }
  // The texts the view draws now, through its own paint path into a recording context.
  static bool DrawsText(CZaradView* view, const char16_t* text) {
    CRecordingDC dc(CSize(4000, 4000));
    view->OnDraw(&dc);
    return dc.FindText(CString(text)) != nullptr;
  }

  // Pixels of the simulation's signal-1 colour (red) inside a block in the
  // picture that the view's last repaint made.
  static int RedPixels(CZaradView* view, const CBlockObj* b) {
    QCoreApplication::processEvents();
    const QImage& image = view->LastPicture();
    const CDiagramEditor& core = view->Core();
    const CPoint tl = core.DiagramToClient(b->m_ptPos);
    const CPoint br = core.DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth, b->m_ptPos.y + b->m_nHeight));
    int red = 0;
    for (int y = std::max(tl.y, 0); y < std::min(br.y, image.height()); ++y)
      for (int x = std::max(tl.x, 0); x < std::min(br.x, image.width()); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  }
};

long long Millis(const SYSTEMTIME& st) {
  return ((((static_cast<long long>(st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000) +
         st.wMilliseconds;
}

TEST_F(SimulationWindowTest, F3EntersSimulationTicksTheClockAndLeaves) {
  CChildFrame* child = OpenDiagram("sim.bfb", [](CZaradDoc& doc) { Add(doc, 300, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->IsSimulating());

  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(child->IsSimulating());
  const SYSTEMTIME start = child->GetSimulatedTime();
  // The ticks come from a real timer: on a loaded machine they may come late, so
  // wait for four of them rather than for a fixed time.
  EXPECT_TRUE(WaitUntil([&] { return Millis(child->GetSimulatedTime()) - Millis(start) >= 100; }, 60000));

  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_FALSE(child->IsSimulating());
  const SYSTEMTIME stopped = child->GetSimulatedTime();
  // The clock stands: the four ticks its timer would have given meanwhile do not come.
  ASSERT_TRUE(RunTimersDueWithin(4 * CScanDriver::kTickMs));
  EXPECT_EQ(Millis(child->GetSimulatedTime()), Millis(stopped));
}

// The whole path a user takes: input I1 drives an on-delay of one second into
// output Q1; F3 on the view, a click on I1 in the Inputs bar, ticks of the
// clock, and Q1 lights in the Outputs bar and on the diagram after the delay.
TEST_F(SimulationWindowTest, InputDrivesAnOnDelayIntoAnOutputThroughTheBars) {
  CChildFrame* child = OpenDiagram("delay.bfb", [](CZaradDoc& doc) {
    CBlockObj* in = Add(doc, 600, CPoint(100, 100));
    CBlockObj* delay = Add(doc, 400, CPoint(260, 100));
    CBlockObj* out = Add(doc, 605, CPoint(420, 100));
    in->m_nNumber = 101;    // I1
    out->m_nNumber = 601;   // Q1
    delay->m_nParam10 = 1;  // 1 s
    delay->m_nParam9 = 0;
    delay->m_nParam11 = 2;
    Wire(doc, in, delay, 0);
    Wire(doc, delay, out, 0);
  });
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* output = doc->FindBlockByNumber(601);
  ASSERT_NE(output, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F3);
  QCoreApplication::processEvents();
  ASSERT_TRUE(child->IsSimulating());
  ASSERT_NE(child->InputsBar(), nullptr);
  // The three bars in one row at the bottom: Inputs, Outputs, Simulation.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(child->Dock(i)->isHidden());
  EXPECT_LT(child->Dock(0)->x(), child->Dock(1)->x());
  EXPECT_LT(child->Dock(1)->x(), child->Dock(2)->x());
  EXPECT_GT(child->Dock(0)->y(), view->y());

  auto* input = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I1"));
  auto* lamp = qobject_cast<CFlatIconButton*>(child->OutputsBar()->Control("Q1"));
  ASSERT_NE(input, nullptr);
  ASSERT_NE(lamp, nullptr);
  QTest::mouseClick(input, Qt::LeftButton);
  EXPECT_EQ(doc->FindBlockByNumber(101)->m_nValue[kFirstOutputPin], 1);
  EXPECT_TRUE(input->property("lit").toBool());
  for (int i = 0; i < 20; ++i) child->OnSimTick();  // half a second: not yet
  QCoreApplication::processEvents();
  EXPECT_FALSE(lamp->property("lit").toBool());
  EXPECT_EQ(output->m_nValue[kFirstOutputPin], 0);
  const int redBefore = RedPixels(view, output);
  for (int i = 0; i < 30; ++i) child->OnSimTick();
  QCoreApplication::processEvents();
  EXPECT_TRUE(lamp->property("lit").toBool());
  EXPECT_EQ(output->m_nValue[kFirstOutputPin], 1);
  EXPECT_GT(RedPixels(view, output), redBefore + 10);  // drawn in the signal-1 colour

  // Switching I1 off again puts the lamp out at the next tick.
  QTest::mouseClick(input, Qt::LeftButton);
  child->OnSimTick();
  child->OnSimTick();
  EXPECT_FALSE(lamp->property("lit").toBool());
}

// A start/stop seal-in ladder through the bars of a real window: Start and the
// coil's own contact in parallel, into a Stop break contact, into the coil.
// The Stop input, addressed only by a break contact, is not lit before it is
// pressed; Start switches the coil on at the next scan, the coil holds it,
// Stop drops it. A value set for one analog contact reaches the other contact
// of its input.
TEST_F(SimulationWindowTest, ALadderSealInStartsHoldsAndStops) {
  const QString name = QStringLiteral("sealin.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CBlockObj* bus = doc.m_powerBus.GetHead();
    auto element = [&](int type, int operand, int x, int y) {
      CBlockObj* b = Add(doc, type, CPoint(x, y));
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* coil = element(kTypeRelayCoil, 601, 400, 100);
    CBlockObj* start = element(kTypeMakeContact, 101, 120, 100);
    CBlockObj* seal = element(kTypeMakeContact, coil->m_nNumber, 120, 170);
    CBlockObj* stop = element(kTypeBreakContact, 102, 260, 100);
    CBlockObj* a1 = element(kTypeAnalogContact, 4000, 120, 260);
    CBlockObj* a2 = element(kTypeAnalogContact, 4000, 120, 330);
    CDiagramEditor core(&doc);
    for (auto [from, to] : {std::pair{bus, start},
                            {bus, seal},
                            {start, stop},
                            {seal, stop},
                            {stop, coil},
                            {bus, a1},
                            {bus, a2}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
  QCoreApplication::processEvents();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* coil = nullptr;
  std::vector<CBlockObj*> analog;
  for (CBlockObj* b : doc->m_blocks) {
    if (b->m_nType == kTypeRelayCoil) coil = b;
    if (b->m_nType == kTypeAnalogContact) analog.push_back(b);
  }
  ASSERT_NE(coil, nullptr);
  ASSERT_EQ(analog.size(), 2u);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  auto* start = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I1"));
  auto* stop = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I2"));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(stop, nullptr);
  for (int i = 0; i < 4; ++i) child->OnSimTick();
  EXPECT_FALSE(stop->property("lit").toBool());
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);

  QTest::mouseClick(start, Qt::LeftButton);
  child->OnSimTick();
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 1);
  QTest::mouseClick(start, Qt::LeftButton);  // Start released: the coil holds itself
  for (int i = 0; i < 10; ++i) child->OnSimTick();
  EXPECT_FALSE(start->property("lit").toBool());
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 1);

  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_TRUE(stop->property("lit").toBool());
  child->OnSimTick();
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);
  QTest::mouseClick(stop, Qt::LeftButton);
  for (int i = 0; i < 10; ++i) child->OnSimTick();
  EXPECT_FALSE(stop->property("lit").toBool());
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);

  // The analog pop-up of the first contact sets the input both contacts read.
  CZaradView* view = child->GetActiveView();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, analog[0]));
  CAnalogSliderDlg* popup = view->ValuePopup();
  ASSERT_NE(popup, nullptr);
  popup->Slider()->setValue(popup->Slider()->minimum() + 250);
  EXPECT_EQ(analog[0]->m_nSimValue, popup->Slider()->minimum() + 250);
  EXPECT_EQ(analog[1]->m_nSimValue, analog[0]->m_nSimValue);
  EXPECT_EQ(analog[1]->m_nWordValue, analog[0]->m_nWordValue);
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);
}

// A ladder flasher: on-delay B0 fed by I1 & /M1, B0's contact drives M1, and a
// contact of M1 drives Q1. The simulation runs the program the device gets:
// B0 reads its AND gate (numbered after it) a scan late, so M1 and Q1 pulse
// for 2 scans each time. I1 is switched by a click on its contact; the
// contacts, coils and B0's value box show the states; F3 twice and a save
// leave the file as it was.
TEST_F(SimulationWindowTest, ALadderFlasherRunsAsTheDeviceDoes) {
  const QString name = QStringLiteral("flasher.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CBlockObj* bus = doc.m_powerBus.GetHead();
    auto element = [&](int type, int operand, int x, int y) {
      CBlockObj* b = Add(doc, type, CPoint(x, y));
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* timer = Add(doc, kTypeDPR, CPoint(300, 80));
    timer->m_nParam9 = 15;  // 0.15 s
    timer->m_nParam11 = 2;
    CBlockObj* m1 = element(kTypeRelayCoil, kFirstFlagOperand, 460, 200);
    CBlockObj* q1 = element(kTypeRelayCoil, kFirstOutputOperand, 460, 280);
    CBlockObj* i1 = element(kTypeMakeContact, 101, 100, 100);
    CBlockObj* notM1 = element(kTypeBreakContact, m1->m_nNumber, 200, 100);
    CBlockObj* onTimer = element(kTypeMakeContact, timer->m_nNumber, 100, 200);
    CBlockObj* onM1 = element(kTypeMakeContact, m1->m_nNumber, 100, 280);
    CDiagramEditor core(&doc);
    for (auto [from, to] : {std::pair{bus, i1},
                            {i1, notM1},
                            {notM1, timer},
                            {bus, onTimer},
                            {onTimer, m1},
                            {bus, onM1},
                            {onM1, q1}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
  QCoreApplication::processEvents();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  CZaradDoc* doc = child->GetDocument();
  auto fileBytes = [&] {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  const QByteArray before = fileBytes();
  ASSERT_FALSE(before.isEmpty());
  CBlockObj *timer = nullptr, *m1 = nullptr, *q1 = nullptr, *i1 = nullptr, *onM1 = nullptr;
  for (CBlockObj* b : doc->m_blocks) {
    if (b->m_nType == kTypeDPR) timer = b;
    if (b->m_nType == kTypeRelayCoil) (b->m_nOperand == kFirstFlagOperand ? m1 : q1) = b;
    if (b->m_nType == kTypeMakeContact && b->m_nOperand == 101) i1 = b;
  }
  ASSERT_TRUE(timer && m1 && q1 && i1);
  for (CBlockObj* b : doc->m_blocks)
    if (b->m_nType == kTypeMakeContact && b->m_nOperand == m1->m_nNumber) onM1 = b;
  ASSERT_NE(onM1, nullptr);

  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  TickByHand(child);
  child->OnSimTick();
  EXPECT_EQ(RedPixels(view, i1), 0);
  // A click on the input contact switches I1 on, and the Inputs bar shows it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, i1));
  auto* input = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I1"));
  ASSERT_NE(input, nullptr);
  std::vector<int> m1Trace, q1Trace;
  bool timerBoxMoved = false;
  int bothLit = 0;
  QImage box;
  for (int i = 0; i < 40; ++i) {
    child->OnSimTick();
    m1Trace.push_back(m1->m_nValue[kFirstOutputPin]);
    q1Trace.push_back(q1->m_nValue[kFirstOutputPin]);
    // The contact of M1 shows M1 as Q1's rung read it: the device runs the
    // outputs before the flags, so as the scan before left it, which is Q1's state.
    EXPECT_EQ(onM1->m_nContactState, q1->m_nValue[kFirstOutputPin]) << i;
    if (i == 2) box = ValueBoxPicture(view, timer);
    if (i == 4) timerBoxMoved = ValueBoxPicture(view, timer) != box;
    if (m1->m_nValue[kFirstOutputPin] == 1 && q1->m_nValue[kFirstOutputPin] == 1) {
      ++bothLit;
      EXPECT_GT(RedPixels(view, m1), 0) << i;
      EXPECT_GT(RedPixels(view, q1), 0) << i;
      if (qEnvironmentVariableIsSet("ZOVUZI_SHOT"))
        view->LastPicture().save(qEnvironmentVariable("ZOVUZI_SHOT"));
    }
  }
  EXPECT_TRUE(input->property("lit").toBool());
  EXPECT_GT(RedPixels(view, i1), 0);
  EXPECT_TRUE(timerBoxMoved) << "the on-delay's value box shows its running time";
  EXPECT_GT(bothLit, 0);
  // M1 pulses for 2 scans each time; Q1 follows it a scan late (the device runs
  // the outputs before the flags, so Q1 reads M1 as the scan before left it).
  int pulses = 0;
  for (size_t k = 0; k < m1Trace.size(); ++k) {
    if (m1Trace[k] == 1 && (k == 0 || m1Trace[k - 1] == 0)) {
      ++pulses;
      if (k + 2 < m1Trace.size()) {
        EXPECT_EQ(m1Trace[k + 1], 1) << k;
        EXPECT_EQ(m1Trace[k + 2], 0) << k;
      }
    }
    if (k > 0) {
      EXPECT_EQ(q1Trace[k], m1Trace[k - 1]) << k;
    }
  }
  EXPECT_GE(pulses, 3);

  // The click switches I1 off again: the flasher stops.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, i1));
  for (int i = 0; i < 10; ++i) child->OnSimTick();
  EXPECT_FALSE(input->property("lit").toBool());
  EXPECT_EQ(m1->m_nValue[kFirstOutputPin], 0);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_FALSE(child->IsSimulating());
  EXPECT_FALSE(doc->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(fileBytes(), before);
}

// Entering and leaving simulation leaves the document as it was: not
// modified, and a save right after writes the same bytes as a save before.
// The ladder's list is not in the order the scan takes: a coil deleted and
// placed again stands last, its contacts after the coils.
TEST_F(SimulationWindowTest, EnteringAndLeavingSimulationLeavesTheFileAsItWas) {
  const QString name = QStringLiteral("order.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CBlockObj* bus = doc.m_powerBus.GetHead();
    auto element = [&](int type, int operand, int x, int y) {
      CBlockObj* b = Add(doc, type, CPoint(x, y));
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* placedFirst = element(kTypeRelayCoil, 600, 400, 170);
    CBlockObj* a = element(kTypeRelayCoil, 600, 400, 100);
    doc.DetachBlock(placedFirst).reset();
    CBlockObj* b = element(kTypeRelayCoil, 601, 400, 170);
    CBlockObj* timer = Add(doc, kTypeDPR, CPoint(260, 250));
    CBlockObj* i1 = element(kTypeMakeContact, 101, 120, 100);
    CBlockObj* i2 = element(kTypeBreakContact, 102, 120, 170);
    CBlockObj* onTimer = element(kTypeMakeContact, timer->m_nNumber, 260, 100);
    CDiagramEditor core(&doc);
    for (auto [from, to] : {std::pair{bus, i1}, {i1, onTimer}, {onTimer, a}, {bus, i2}, {i2, b}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    EXPECT_NE(core.ConnectBlockPins(i2, kFirstOutputPin, timer, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
  QCoreApplication::processEvents();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  const std::vector<BYTE> before = doc->SaveToBytes();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  for (int i = 0; i < 5; ++i) child->OnSimTick();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_FALSE(child->IsSimulating());
  EXPECT_FALSE(doc->IsModified());
  const std::vector<BYTE> after = doc->SaveToBytes();
  const auto differ = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
  EXPECT_TRUE(differ.first == before.end() && differ.second == after.end())
      << "the bytes differ from byte " << (differ.first - before.begin()) << " on (" << before.size()
      << " and " << after.size() << " bytes)";
}

// F3 in and out of a ladder whose contacts stand against the flow of their
// rung (so that the simulation runs them in another order than the file
// lists them), then File > Save: the file holds the same bytes as a save
// before, and the document is not marked changed.
TEST_F(SimulationWindowTest, SavingAfterASimulationWritesTheFileAsBefore) {
  const QString name = QStringLiteral("against.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CBlockObj* bus = doc.m_powerBus.GetHead();
    auto element = [&](int type, int operand, int x, int y) {
      CBlockObj* b = Add(doc, type, CPoint(x, y));
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* coil = element(kTypeRelayCoil, 601, 400, 100);
    CBlockObj* last = element(kTypeMakeContact, 103, 300, 100);
    CBlockObj* middle = element(kTypeBreakContact, 102, 200, 100);
    CBlockObj* first = element(kTypeMakeContact, 101, 100, 100);
    CDiagramEditor core(&doc);
    for (auto [from, to] : {std::pair{bus, first}, {first, middle}, {middle, last}, {last, coil}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
  QCoreApplication::processEvents();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  auto fileBytes = [&] {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  const QByteArray before = fileBytes();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  for (int i = 0; i < 8; ++i) child->OnSimTick();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_FALSE(child->IsSimulating());
  EXPECT_FALSE(child->GetDocument()->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(fileBytes(), before);
}

// The window's timer keeps the simulated clock with the wall clock: after the
// program stalled for a second, the next timer event runs the ticks owed, but
// no more than the catch-up allows, so the clock neither falls behind by the
// stall's ticks nor races after it.
TEST_F(SimulationWindowTest, TimerEventAfterAStallCatchesUpBoundedly) {
  CChildFrame* child = OpenDiagram("stall.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  // The timer runs: its first tick has come.
  const long long start = Millis(child->GetSimulatedTime());
  ASSERT_TRUE(WaitUntil([&] { return Millis(child->GetSimulatedTime()) != start; }, 60000));
  const long long before = Millis(child->GetSimulatedTime());
  QThread::msleep(1000);  // the program stalls: the timer's events are late
  // The first late event comes (on a busy machine it may take a while to be dispatched).
  QElapsedTimer waited;
  waited.start();
  while (Millis(child->GetSimulatedTime()) == before && waited.elapsed() < 5000)
    QCoreApplication::processEvents();
  const long long after = Millis(child->GetSimulatedTime());
  // The clock's milliseconds start at the wall clock's and restart at 0 with each new second,
  // so one of the ticks may count for less than a whole step.
  EXPECT_GE(after - before, (CScanDriver::kMaxCatchUpTicks - 1) * CScanDriver::kTickMs);
  EXPECT_LE(after - before, (CScanDriver::kMaxCatchUpTicks + 1) * CScanDriver::kTickMs);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

TEST_F(SimulationWindowTest, MomentaryAndFrequencyInputsInTheInputsBar) {
  CChildFrame* child = OpenDiagram("modes.bfb", [](CZaradDoc& doc) {
    CBlockObj* make = Add(doc, 600, CPoint(100, 100));
    CBlockObj* freq = Add(doc, 600, CPoint(100, 200));
    make->m_nParam26 = 1;
    freq->m_nParam26 = 3;
    freq->m_nMaxValue = 1000;
  });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* make = doc->FindBlockByNumber(100);
  CBlockObj* freq = doc->FindBlockByNumber(101);
  auto* button = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I0"));
  ASSERT_NE(button, nullptr);
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_EQ(make->m_nValue[kFirstOutputPin], 1);
  QTest::mouseRelease(button, Qt::LeftButton);
  EXPECT_EQ(make->m_nValue[kFirstOutputPin], 0);
  // A Frequency input is a value field: typing sets its value at once.
  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control("I1"));
  ASSERT_NE(field, nullptr);
  field->clear();
  QTest::keyClicks(field, "50");
  EXPECT_EQ(freq->m_nSimValue, 50);
  // A mode changed while simulating (Apply of its sheet) rebuilds the item.
  freq->m_nParam26 = 0;
  child->OnSimTick();
  EXPECT_NE(qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I1")), nullptr);
}

// The bars' buttons are icon buttons: the Simulation Control bar's flat, lighter
// under the mouse, Power and the clock button holding a check; the Inputs and
// Outputs bars' raised, their lamp over their caption.
TEST_F(SimulationWindowTest, BarButtonsAreFlatIconButtons) {
  CChildFrame* child = OpenDiagram("buttons.bfb", [](CZaradDoc& doc) {
    Add(doc, 600, CPoint(100, 100));
    Add(doc, 605, CPoint(300, 100));
  });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = child->ControlBar();
  ASSERT_NE(bar, nullptr);
  for (CFlatIconButton* b : {bar->PowerButton(), bar->StartButton(), bar->StopButton(), bar->SuspendButton(),
                             bar->StepButton(), bar->SetClockButton()}) {
    EXPECT_TRUE(b->Model().IsFlat()) << b->objectName().toStdString();
    EXPECT_NE(b->GetColor(BTNST_COLOR_BK_IN), b->GetColor(BTNST_COLOR_BK_OUT));
    EXPECT_EQ(b->Model().IsCheckBox(), b == bar->PowerButton() || b == bar->SetClockButton());
  }
  EXPECT_FALSE(bar->StartButton()->toolTip().isEmpty());
  QTest::mousePress(bar->PowerButton(), Qt::LeftButton);
  EXPECT_TRUE(bar->PowerButton()->GetCheck());
  QTest::mouseRelease(bar->PowerButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->PowerButton()->GetCheck());
  EXPECT_FALSE(child->GetActiveView()->Core().GetScanDriver().IsPowerCut());
  bar->SetClockButton()->click();
  EXPECT_TRUE(bar->SetClockButton()->GetCheck());
  ASSERT_NE(bar->ClockDialog(), nullptr);
  bar->ClockDialog()->reject();
  EXPECT_FALSE(bar->SetClockButton()->GetCheck());
  for (CFlatIconButton* b : {qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I0")),
                             qobject_cast<CFlatIconButton*>(child->OutputsBar()->Control("Q0"))}) {
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Model().IsFlat());
    EXPECT_EQ(b->Model().GetIconAlignment(), BTNST_ALIGN_VERT);
  }
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

// Leaving the simulation closes Set Clock with the bars; the next run starts with
// fresh bars: the first step unit, no dialog left over.
TEST_F(SimulationWindowTest, LeavingClosesSetClockAndTheNextRunStartsFresh) {
  CChildFrame* child = OpenDiagram("fresh.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = child->ControlBar();
  ASSERT_NE(bar, nullptr);
  // The step edits are one line tall, as the unit box beside them.
  QCoreApplication::processEvents();
  EXPECT_LE(std::abs(bar->CyclesEdit()->height() - bar->UnitCombo()->height()), 6)
      << bar->CyclesEdit()->height() << " beside " << bar->UnitCombo()->height();
  const int firstUnit = bar->UnitCombo()->currentIndex();
  ASSERT_GT(bar->UnitCombo()->count(), 1);
  bar->UnitCombo()->setCurrentIndex(firstUnit == 0 ? 1 : 0);
  bar->SetClockButton()->click();
  QPointer<CSimClockDlg> clock = bar->ClockDialog();
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->isVisible());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(clock.isNull() || !clock->isVisible());
  EXPECT_EQ(child->ControlBar(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clock.isNull());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_NE(child->ControlBar(), nullptr);
  EXPECT_EQ(child->ControlBar()->UnitCombo()->currentIndex(), firstUnit);
  EXPECT_EQ(child->ControlBar()->ClockDialog(), nullptr);
  EXPECT_FALSE(child->ControlBar()->SetClockButton()->GetCheck());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

TEST_F(SimulationWindowTest, BarKeysReachTheViewAndBarsStayWhilePowerIsCut) {
  CChildFrame* child = OpenDiagram("keys.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = child->ControlBar();
  ASSERT_NE(bar, nullptr);

  // Closing a bar during a power cut is ignored; afterwards it closes.
  QDockWidget* dock = child->Dock(0);
  QTest::mousePress(bar->PowerButton(), Qt::LeftButton);
  EXPECT_TRUE(child->GetActiveView()->Core().GetScanDriver().IsPowerCut());
  EXPECT_FALSE(dock->close());
  EXPECT_FALSE(dock->isHidden());
  QTest::mouseRelease(bar->PowerButton(), Qt::LeftButton);
  EXPECT_FALSE(child->GetActiveView()->Core().GetScanDriver().IsPowerCut());
  EXPECT_TRUE(dock->close());

  // F5 in the Simulation bar leaves simulation and takes up the wiring tool.
  bar->UnitCombo()->setFocus();
  QTest::keyClick(bar->UnitCombo(), Qt::Key_F5);
  EXPECT_TRUE(WaitUntil(
      [&] { return !child->IsSimulating() && child->GetActiveView()->Core().GetEditMode() == MODE_CONNECT; },
      60000));
  EXPECT_FALSE(child->IsSimulating());
  EXPECT_EQ(child->GetActiveView()->Core().GetEditMode(), MODE_CONNECT);
  EXPECT_EQ(child->Dock(2), nullptr);  // the bars went with the simulation

  // F3 in a bar leaves simulation as F3 in the view does.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  child->ControlBar()->CyclesEdit()->setFocus();
  QTest::keyClick(child->ControlBar()->CyclesEdit(), Qt::Key_F3);
  EXPECT_TRUE(WaitUntil([&] { return !child->IsSimulating(); }, 60000));
}

TEST_F(SimulationWindowTest, AnalogInputPopupSetsItsValue) {
  CChildFrame* child = OpenDiagram("analog.bfb", [](CZaradDoc& doc) {
    CBlockObj* ai = Add(doc, 608, CPoint(100, 100));
    ai->m_nNumber = 4000;
    ai->m_bAutoRange = 0;
    ai->m_nMinValue = 0;
    ai->m_nMaxValue = 500;
  });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CZaradView* view = child->GetActiveView();
  CBlockObj* ai = child->GetDocument()->FindBlockByNumber(4000);
  ASSERT_NE(ai, nullptr);
  const CPoint centre = view->Core().DiagramToClient(
      CPoint(ai->m_ptPos.x + ai->m_nWidth / 2, ai->m_ptPos.y + ai->m_nHeight / 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(centre.x, centre.y));
  CAnalogSliderDlg* popup = view->ValuePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Block(), ai);
  EXPECT_EQ(popup->Slider()->maximum(), ai->m_nMaxValue);
  popup->Slider()->setValue(popup->Slider()->minimum() + 120);
  EXPECT_EQ(ai->m_nSimValue, popup->Slider()->minimum() + 120);
  child->OnSimTick();
  // The Inputs bar shows the new value in the analog input's field.
  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control("AI0"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toInt(), ai->m_nSimValue);
  // Escape in the pop-up closes it.
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);
  EXPECT_EQ(view->ValuePopup(), nullptr);
}

TEST_F(SimulationWindowTest, SetClockAppliesOnApplyOrAtOnce) {
  CChildFrame* child = OpenDiagram("clock.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = child->ControlBar();
  bar->SetClockButton()->click();
  CSimClockDlg* dlg = bar->ClockDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  // Without "Apply values immediately" the pickers change nothing until Apply.
  dlg->DateEdit()->setDate(QDate(2031, 6, 1));
  EXPECT_NE(child->GetSimulatedTime().wYear, 2031);
  dlg->ApplyButton()->click();
  EXPECT_EQ(child->GetSimulatedTime().wYear, 2031);
  EXPECT_EQ(child->GetSimulatedTime().wDayOfWeek, 0);  // 1 June 2031 is a Sunday
  // With it, changing only the time sets the clock at once.
  dlg->ApplyNowCheck()->setChecked(true);
  dlg->TimeEdit()->setTime(QTime(13, 7, 9));
  EXPECT_EQ(child->GetSimulatedTime().wHour, 13);
  EXPECT_EQ(child->GetSimulatedTime().wDay, 1);
  EXPECT_EQ(dlg->ClockText()->text(), QStringLiteral("Sunday, June 1, 2031 1:7:9 PM"));
  // The date picker cannot leave 2000 to 2099.
  dlg->DateEdit()->setDate(QDate(2150, 1, 1));
  EXPECT_EQ(dlg->DateEdit()->date(), QDate(2099, 12, 31));
  EXPECT_EQ(child->GetSimulatedTime().wYear, 2099);
  // Cancel closes and unchecks the button; reopening keeps the choice.
  dlg->reject();
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar->SetClockButton()->isChecked());
  bar->SetClockButton()->click();
  ASSERT_NE(bar->ClockDialog(), nullptr);
  EXPECT_TRUE(bar->ClockDialog()->ApplyNowCheck()->isChecked());
  EXPECT_EQ(bar->ClockDialog()->DateEdit()->date(), QDate(2099, 12, 31));
}

TEST_F(SimulationWindowTest, OneSimulatingWindowAtATimeAndClosingOneReleasesIt) {
  CChildFrame* first = OpenDiagram("one.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(first->IsSimulating());
  CChildFrame* second = OpenDiagram("two.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  m_frame->UpdateCommandUI();
  EXPECT_FALSE(m_frame->GetAction(ID_SIMULATION)->isEnabled());
  EXPECT_FALSE(second->CanSimulate());
  // Closing the simulating window stops its timer and frees the command.
  first->GetWidget()->parentWidget()->close();
  Flush();
  EXPECT_TRUE(WaitUntil([&] { return second->CanSimulate(); }, 60000));
  m_frame->UpdateCommandUI();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(second->IsSimulating());
}

// ---- What the simulation shows -------------------------------------------------------------

// A running on-delay shows its time in the value box under it: the box is in
// the picture the window paints, and its text changes from one tick to the
// next. A counter shows its count after three pulses of its input.
TEST_F(SimulationWindowTest, ValueBoxesShowTheTimeAndTheCount) {
  CChildFrame* child = OpenDiagram("values.bfb", [](CZaradDoc& doc) {
    CBlockObj* in = Add(doc, 600, CPoint(100, 100));
    CBlockObj* delay = Add(doc, 400, CPoint(260, 100));
    CBlockObj* pulse = Add(doc, 600, CPoint(100, 300));
    CBlockObj* counter = Add(doc, 800, CPoint(260, 300));
    in->m_nNumber = 101;     // I1
    pulse->m_nNumber = 102;  // I2
    delay->m_nParam10 = 50;  // 50.00 s
    delay->m_nParam9 = 0;
    delay->m_nParam11 = 2;
    counter->m_nParam10 = 100;
    Wire(doc, in, delay, 0);
    Wire(doc, pulse, counter, 1);  // Cnt
  });
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  CZaradDoc* doc = child->GetDocument();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  TickByHand(child);
  child->OnSimTick();
  CBlockObj* delay = nullptr;
  CBlockObj* counter = nullptr;
  for (CBlockObj* b : doc->m_blocks) {
    if (b->m_nType == 400) delay = b;
    if (b->m_nType == 800) counter = b;
  }
  ASSERT_TRUE(delay && counter);

  auto* input = qobject_cast<QAbstractButton*>(child->InputsBar()->Control("I1"));
  ASSERT_NE(input, nullptr);
  QTest::mouseClick(input, Qt::LeftButton);
  for (int i = 0; i < 4; ++i) child->OnSimTick();
  const QImage first = ValueBoxPicture(view, delay);
  ASSERT_FALSE(first.isNull());
  // The box is light yellow where no character stands.
  int yellow = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      yellow += first.pixelColor(x, y) == QColor(0xFF, 0xFF, 0xCC) ? 1 : 0;
  EXPECT_GT(yellow, first.width() * first.height() / 3);
  child->OnSimTick();
  const QImage second = ValueBoxPicture(view, delay);
  EXPECT_NE(first, second) << "the time in the value box moves on every tick";
  EXPECT_NE(delay->m_strValueText, CString(u"00:00s"));
  EXPECT_TRUE(DrawsText(view, delay->m_strValueText.GetString()));

  auto* pulses = qobject_cast<QAbstractButton*>(child->InputsBar()->Control("I2"));
  ASSERT_NE(pulses, nullptr);
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(pulses, Qt::LeftButton);  // on
    child->OnSimTick();
    QTest::mouseClick(pulses, Qt::LeftButton);  // off
    child->OnSimTick();
  }
  EXPECT_EQ(counter->m_dValue, 3);
  EXPECT_TRUE(DrawsText(view, u"     3"));
  if (qEnvironmentVariableIsSet("ZOVUZI_SHOT")) view->LastPicture().save(qEnvironmentVariable("ZOVUZI_SHOT"));

  // Leaving the simulation draws the diagram plainly again: no value boxes.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_FALSE(DrawsText(view, u"     3"));
}

// An on-delay's sheet opened by a double click while the diagram simulates
// shows the running time in its "Current Parameter Value" box; a double click
// on an input opens nothing (it is switched by single clicks); leaving the
// simulation closes the sheet.
TEST_F(SimulationWindowTest, OpenSheetsShowLiveValuesAndCloseWithTheSimulation) {
  CChildFrame* child = OpenDiagram("sheets.bfb", [](CZaradDoc& doc) {
    CBlockObj* in = Add(doc, 600, CPoint(100, 100));
    CBlockObj* delay = Add(doc, 400, CPoint(260, 100));
    delay->m_nParam10 = 50;
    delay->m_nParam9 = 0;
    delay->m_nParam11 = 2;
    Wire(doc, in, delay, 0);
  });
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  CZaradDoc* doc = child->GetDocument();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  TickByHand(child);
  CBlockObj* in = doc->FindBlockByNumber(100);
  CBlockObj* delay = nullptr;
  for (CBlockObj* b : doc->m_blocks)
    if (b->m_nType == 400) delay = b;
  ASSERT_TRUE(in && delay);

  // A double click on the input only switches it (its first click), as a click does.
  DoubleClick(view->viewport(), Centre(view, in));
  QCoreApplication::processEvents();
  EXPECT_TRUE(OpenSheets(view).empty());
  EXPECT_EQ(view->Core().GetCurrentBlock(), nullptr);
  in->m_nValue[kFirstOutputPin] = in->m_nValue[0] = 1;
  in->m_bChanged[kFirstOutputPin] = 1;

  DoubleClick(view->viewport(), Centre(view, delay));
  QCoreApplication::processEvents();
  const auto sheets = OpenSheets(view);
  ASSERT_EQ(sheets.size(), 1u);
  CBlockParamPage* page = sheets[0]->Sheet().ParamPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->HasValueBox());
  for (int i = 0; i < 3; ++i) child->OnSimTick();
  const CString before = page->CurrentValueText();
  child->OnSimTick();
  const CString after = page->CurrentValueText();
  EXPECT_FALSE(before.IsEmpty());
  EXPECT_NE(before, after);
  EXPECT_EQ(after, delay->m_strValueText);
  if (qEnvironmentVariableIsSet("ZOVUZI_SHOT"))
    sheets[0]->grab().save(qEnvironmentVariable("ZOVUZI_SHOT") + ".sheet.png");

  // F3 in the sheet leaves the simulation as F3 in the diagram does, which closes the
  // sheet; nothing it held is written.
  QPointer<CQtBlockSheet> sheet = sheets[0];
  QTest::keyClick(sheet, Qt::Key_F3);
  EXPECT_TRUE(WaitUntil([&] { return !child->IsSimulating(); }, 60000));
  Flush();
  EXPECT_FALSE(child->IsSimulating());
  EXPECT_TRUE(sheet.isNull());
  EXPECT_TRUE(OpenSheets(view).empty());
}

// The weekly timer shows the simulated clock on the cam page in front, not on
// its general page (which has no value box).
TEST_F(SimulationWindowTest, WeeklyTimerShowsItsValueOnTheCamPage) {
  CChildFrame* child = OpenDiagram("weekly.bfb", [](CZaradDoc& doc) { Add(doc, 410, CPoint(200, 100)); });
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  CBlockObj* weekly = child->GetDocument()->m_blocks.GetHead();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  DoubleClick(view->viewport(), Centre(view, weekly));
  QCoreApplication::processEvents();
  const auto sheets = OpenSheets(view);
  ASSERT_EQ(sheets.size(), 1u);
  CBlockSheet& sheet = sheets[0]->Sheet();
  ASSERT_GE(sheet.Pages().size(), 4u);
  auto* tabs = sheets[0]->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(2);  // cam 2
  child->OnSimTick();
  auto* cam = dynamic_cast<CBlockParamPage*>(sheet.Pages()[2]);
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->HasValueBox());
  EXPECT_EQ(cam->CurrentValueText(), child->FormatSimulatedTime(FALSE, 0));
  auto* general = dynamic_cast<CBlockParamPage*>(sheet.Pages()[0]);
  ASSERT_NE(general, nullptr);
  EXPECT_TRUE(general->CurrentValueText().IsEmpty());
}

// View > Inputs, Outputs and Simulation Bar: greyed outside a simulation;
// while one runs they show the bars' states and bring a closed bar back.
TEST_F(SimulationWindowTest, ViewBarCommandsBringAClosedBarBack) {
  CChildFrame* child = OpenDiagram("bars.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  const UINT ids[3] = {ID_VIEW_INPUTS_BAR, ID_VIEW_OUTPUTS_BAR, ID_VIEW_SIMULATION_BAR};
  m_frame->UpdateCommandUI();
  for (UINT id : ids) EXPECT_FALSE(m_frame->GetAction(id)->isEnabled()) << id;
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  for (int bar = 0; bar < 3; ++bar) {
    QDockWidget* dock = child->Dock(bar);
    ASSERT_NE(dock, nullptr);
    m_frame->UpdateCommandUI();
    QAction* action = m_frame->GetAction(ids[bar]);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(dock->close());
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(m_frame->SendCommand(ids[bar]));
    EXPECT_FALSE(dock->isHidden()) << "the bar comes back";
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(action->isChecked());
  }
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  m_frame->UpdateCommandUI();
  for (UINT id : ids) EXPECT_FALSE(m_frame->GetAction(id)->isEnabled()) << id;
}

// The step time "##:##" follows the masked edit's rules as the user types:
// Backspace turns the digit before the caret into 0, Delete takes nothing out
// of the middle, a digit after the minutes jumps over the ':'.
TEST_F(SimulationWindowTest, StepTimeFieldEditing) {
  CChildFrame* child = OpenDiagram("steptime.bfb", [](CZaradDoc& doc) { Add(doc, 600, CPoint(100, 100)); });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = child->ControlBar();
  bar->SuspendButton()->click();  // the step edits take input while the simulation is suspended
  bar->UnitCombo()->setCurrentIndex(SIM_UNIT_SECONDS);
  CMaskedEdit* edit = bar->TimeEdit();
  ASSERT_TRUE(edit->isEnabled());
  ASSERT_TRUE(edit->isVisibleTo(bar));
  struct Case {
    const char* text;
    int caret;
    Qt::Key key;
    const char* typed;  // typed characters instead of the key when set
    const char* result;
    int caretAfter;
  };
  const Case cases[] = {
      {"01:25", 5, Qt::Key_Backspace, nullptr, "01:20", 4},
      {"01:25", 3, Qt::Key_Backspace, nullptr, "01:25", 2},  // after the ':' only moves
      {"01:25", 1, Qt::Key_Delete, nullptr, "01:25", 1},     // not out of the middle
      {"12", 2, Qt::Key_unknown, "5", "12:5", 4},
      {"01:25", 0, Qt::Key_unknown, "9", "91:25", 1},  // a digit writes over
      {"01:25", 0, Qt::Key_unknown, "x", "01:25", 0},  // a letter is refused
  };
  for (const Case& c : cases) {
    edit->setText(QString::fromLatin1(c.text));
    edit->setFocus();
    edit->setCursorPosition(c.caret);
    if (c.typed) {
      QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    } else {
      QTest::keyClick(edit, c.key);
    }
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.result)) << c.text << " " << c.caret;
    EXPECT_EQ(edit->cursorPosition(), c.caretAfter) << c.text << " " << c.caret;
  }
  // 01:20 in seconds is a step of 1.20 s, not 0.12 s.
  edit->setText(QStringLiteral("01:25"));
  edit->setCursorPosition(5);
  QTest::keyClick(edit, Qt::Key_Backspace);
  bar->StepButton()->click();
  EXPECT_EQ(child->GetActiveView()->Core().GetScanDriver().GetStepRemaining(), 120);
}

// A diagram with every input and output the bars show: the Inputs bar scrolls
// its long row instead of reaching over the Simulation bar, every bar keeps its
// title readable, and the Simulation bar keeps its width through a step, whose
// count stays shown after the step ended.
TEST_F(SimulationWindowTest, BarsOfALargeDiagramStayApartAndKeepTheirWidth) {
  CChildFrame* child = OpenDiagram("large.bfb", [](CZaradDoc& doc) {
    auto add = [&doc](int type, int number, int k) {
      CBlockObj* b = Add(doc, type, CPoint(60 + (k % 8) * 90, 60 + (k / 8) * 90));
      b->m_nNumber = number;
    };
    int k = 0;
    for (int i = 0; i < 16; ++i) add(600, 100 + i, k++);
    for (int i = 0; i < 8; ++i) add(608, 4000 + i, k++);
    for (int i = 0; i < 5; ++i) add(611, 1300 + i, k++);
    for (int i = 0; i < 8; ++i) add(605, 600 + i, k++);
    for (int i = 0; i < 4; ++i) add(609, 4230 + i, k++);
  });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  for (int i = 0; i < 3; ++i) child->OnSimTick();
  QCoreApplication::processEvents();
  CSimControlBar* bar = child->ControlBar();
  const QList<QWidget*> buttons = {bar->PowerButton(), bar->StartButton(), bar->StopButton(),
                                   bar->SuspendButton(), bar->StepButton()};
  auto global = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  for (CSimIoBar* io : {child->InputsBar(), child->OutputsBar()}) {
    const QRect shown = global(io->Scroller()->viewport());
    for (QWidget* control : io->findChildren<QWidget*>()) {
      if (!control->isVisible() || control->parentWidget() == nullptr) continue;
      const QRect part = global(control) & shown;
      for (QWidget* b : buttons)
        EXPECT_FALSE(part.intersects(global(b))) << control->objectName().toStdString();
    }
  }
  for (QWidget* b : buttons) EXPECT_TRUE(global(child->Dock(2)).contains(global(b)));
  for (int i = 0; i < 3; ++i) {
    QDockWidget* dock = child->Dock(i);
    const int title = dock->fontMetrics().horizontalAdvance(dock->windowTitle());
    EXPECT_GE(dock->width(), title + 40) << dock->windowTitle().toStdString();
  }
  if (qEnvironmentVariableIsSet("ZOVUZI_SHOT"))
    child->grab().save(qEnvironmentVariable("ZOVUZI_SHOT") + ".bars.png");

  // A step of three cycles: the bar keeps its width, the count stays after the step.
  const int width = child->Dock(2)->width();
  bar->SuspendButton()->click();
  bar->CyclesEdit()->setValue(3);
  bar->StepButton()->click();
  for (int i = 0; i < 6; ++i) child->OnSimTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(child->GetActiveView()->Core().GetScanDriver().GetSimStepState(), SIM_STEP_READY);
  EXPECT_EQ(bar->RemainingLabel()->text(), QStringLiteral("1"));
  EXPECT_EQ(child->Dock(2)->width(), width);
  bar->SuspendButton()->click();  // resume: the count goes
  EXPECT_TRUE(bar->RemainingLabel()->text().isEmpty());
  EXPECT_EQ(child->Dock(2)->width(), width);
}

// The analog value pop-up has a frame, stays inside the diagram's window, and
// closes on Alt, on a right click in the diagram and when the main window is
// activated.
TEST_F(SimulationWindowTest, ValuePopupClosesOnAltRightClickAndActivation) {
  CChildFrame* child = OpenDiagram("popup.bfb", [](CZaradDoc& doc) {
    CBlockObj* ai = Add(doc, 608, CPoint(100, 100));
    ai->m_nNumber = 4000;
  });
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CZaradView* view = child->GetActiveView();
  CBlockObj* ai = child->GetDocument()->FindBlockByNumber(4000);
  auto open = [&] {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, ai));
    return view->ValuePopup();
  };
  CAnalogSliderDlg* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(popup->findChild<QFrame*>(QStringLiteral("analogSliderFrame")), nullptr);
  const QRect client(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
  EXPECT_TRUE(client.contains(popup->frameGeometry()));

  QTest::keyClick(view, Qt::Key_Alt);
  EXPECT_EQ(view->ValuePopup(), nullptr);

  ASSERT_NE(open(), nullptr);
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(view->ValuePopup(), nullptr);
  {
    // The button is let go off the view: its release on the view shows a menu.
    QWidget elsewhere;
    QTest::mouseRelease(&elsewhere, Qt::RightButton);
  }

  popup = open();
  ASSERT_NE(popup, nullptr);
  (void)QTest::qWaitForWindowActive(popup);
  m_frame->activateWindow();
  (void)QTest::qWaitForWindowActive(m_frame);
  EXPECT_TRUE(WaitUntil([&] { return view->ValuePopup() == nullptr; }));
}

// F3 on a ladder the device cannot take (128 outputs, 64 more than the limit)
// says so in the limits' words, then simulates it; a ladder within the limits
// enters without a word.
TEST_F(SimulationWindowTest, F3OnALadderOverTheLimitsSaysSoThenSimulates) {
  auto ladder = [&](const QString& name, int rungs) {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    doc.m_nPagesDown = 6;
    doc.m_powerBus.GetHead()->m_nHeight = 60 + 40 * rungs;  // the bus reaches the last rung
    CDiagramEditor core(&doc);
    for (int k = 0; k < rungs; ++k) {
      CBlockObj* contact = Add(doc, kTypeMakeContact, CPoint(100, 40 + 40 * k));
      contact->m_nOperand = kFirstInputOperand + k % 8;
      CBlockObj* coil = Add(doc, kTypeRelayCoil, CPoint(400, 40 + 40 * k));
      coil->m_nOperand = kFirstOutputOperand + k;
      EXPECT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true), nullptr);
      EXPECT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
    }
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
    QCoreApplication::processEvents();
    return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  };
  CChildFrame* child = ladder(QStringLiteral("outputs128.bld"), 128);
  ASSERT_NE(child, nullptr);
  m_sink.Clear();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  ASSERT_EQ(m_sink.texts().size(), 1u) << Shown();
  EXPECT_EQ(
      m_sink.texts()[0].ToUtf8(),
      "The device cannot take this ladder diagram: as a function block diagram it passes these limits of "
      "the device:\nOutput: 128 blocks, 64 more than the limit of 64\nThe simulation runs it all the same; "
      "Convert to FBD and PC->Device refuse it.");
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
  // It runs: I0 (through the Inputs bar's model, the view's input state)
  // switches the coils of its rungs on.
  for (QTimer* timer : child->findChildren<QTimer*>()) timer->stop();
  CZaradView* view = child->GetActiveView();
  CBlockObj *i0 = nullptr, *q0 = nullptr, *q127 = nullptr;
  for (CBlockObj* b : child->GetDocument()->m_blocks) {
    if (b->m_nType == kTypeMakeContact && b->m_nOperand == kFirstInputOperand && !i0) i0 = b;
    if (b->m_nType == kTypeRelayCoil && b->m_nOperand == kFirstOutputOperand) q0 = b;
    if (b->m_nType == kTypeRelayCoil && b->m_nOperand == kLastOutputOperand) q127 = b;
  }
  ASSERT_TRUE(i0 && q0 && q127);
  child->OnSimTick();
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, i0));
  child->OnSimTick();
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 1);
  EXPECT_EQ(q127->m_nValue[kFirstOutputPin], 0);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_FALSE(child->IsSimulating());
  EXPECT_EQ(m_sink.texts().size(), 1u) << Shown();

  // Within the limits: no word.
  CChildFrame* small = ladder(QStringLiteral("outputs64.bld"), 64);
  ASSERT_NE(small, nullptr);
  m_sink.Clear();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_TRUE(small->IsSimulating());
  EXPECT_TRUE(m_sink.texts().empty()) << Shown();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

// The seal-in of a real window as a user tries it: Stop (a break contact) on
// from the Inputs bar, then Start on. Power reaches the Stop contact through
// Start, so the repainted window shows the stretch that Start's wire shares
// with the seal's (from where they meet to the Stop contact) in red, and the
// seal's own wire, from its open contact, in blue.
TEST_F(SimulationWindowTest, ALadderSealInPaintsTheSharedStretchInThePowerOfEitherBranch) {
  const QString name = QStringLiteral("sealin_shared.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CBlockObj* bus = doc.m_powerBus.GetHead();
    auto element = [&](int type, int operand, int x, int y) {
      CBlockObj* b = Add(doc, type, CPoint(x, y));
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* coil = element(kTypeRelayCoil, 601, 400, 100);
    CBlockObj* start = element(kTypeMakeContact, 101, 120, 100);
    CBlockObj* seal = element(kTypeMakeContact, coil->m_nNumber, 120, 170);
    CBlockObj* stop = element(kTypeBreakContact, 102, 260, 100);
    CDiagramEditor core(&doc);
    // The seal's wire last: drawn whole in its own state it would cover Start's.
    for (auto [from, to] : {std::pair{bus, start}, {bus, seal}, {start, stop}, {stop, coil}, {seal, stop}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
  QCoreApplication::processEvents();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  const CConnectLineObj* fromStart = nullptr;
  const CConnectLineObj* fromSeal = nullptr;
  for (const CConnectLineObj* w : doc->m_connections) {
    if (w->m_pEndBlock == nullptr || w->m_pEndBlock->m_nType != kTypeBreakContact) continue;
    (w->m_pStartBlock->m_nType == kTypeMakeContact && w->m_pStartBlock->m_nOperand == 101 ? fromStart
                                                                                          : fromSeal) = w;
  }
  ASSERT_TRUE(fromStart && fromSeal);
  // Both end at the Stop contact's pin coming along one horizontal: the stretch
  // they share runs from the later of their last corners to the pin.
  const std::vector<CPoint>& a = fromStart->m_points;
  const std::vector<CPoint>& b = fromSeal->m_points;
  ASSERT_GE(a.size(), 2u);
  ASSERT_GE(b.size(), 2u);
  ASSERT_EQ(a.back(), b.back());
  ASSERT_EQ(a[a.size() - 2].y, a.back().y);
  ASSERT_EQ(b[b.size() - 2].y, b.back().y);
  const int sharedFrom = std::max(a[a.size() - 2].x, b[b.size() - 2].x);
  ASSERT_LT(sharedFrom + 6, a.back().x) << "the wires share a stretch";
  const CPoint shared((sharedFrom + a.back().x) / 2, a.back().y);
  // A point on the seal's own wire: the middle of its longest segment off the pin's line.
  CPoint sealOwn;
  int longest = 0;
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    if (b[i].y == b.back().y && b[i + 1].y == b.back().y) continue;
    const int length = std::abs(b[i + 1].x - b[i].x) + std::abs(b[i + 1].y - b[i].y);
    if (length > longest)
      longest = length, sealOwn = CPoint((b[i].x + b[i + 1].x) / 2, (b[i].y + b[i + 1].y) / 2);
  }
  ASSERT_GT(longest, 6);

  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  TickByHand(child);
  CZaradView* view = child->GetActiveView();
  auto colourAt = [&](CPoint diagram) {
    QCoreApplication::processEvents();
    const CPoint c = view->Core().DiagramToClient(diagram);
    const qreal ratio = view->LastPicture().devicePixelRatio();
    return view->LastPicture().pixelColor(static_cast<int>(c.x * ratio), static_cast<int>(c.y * ratio));
  };
  auto* startButton = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I1"));
  auto* stopButton = qobject_cast<CFlatIconButton*>(child->InputsBar()->Control("I2"));
  ASSERT_TRUE(startButton && stopButton);
  child->OnSimTick();
  QTest::mouseClick(stopButton, Qt::LeftButton);
  child->OnSimTick();
  QTest::mouseClick(startButton, Qt::LeftButton);
  child->OnSimTick();
  child->OnSimTick();
  view->viewport()->repaint();
  EXPECT_EQ(colourAt(shared).name(), QStringLiteral("#ff0000"))
      << "from where the branches meet to Stop: powered";
  EXPECT_EQ(colourAt(sealOwn).name(), QStringLiteral("#0000ff"))
      << "the seal's own wire: its contact is open";
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

}  // namespace

namespace {

// A ladder whose contact on AI1 drives Q1: its value is set in the Inputs bar.
void BuildAnalogLadder(CZaradDoc& doc) {
  doc.m_nKind = kDocLadder;
  doc.MakePowerBus();
  CBlockObj* contact = doc.AddBlock(MakeBlockOfType(kTypeAnalogContact, BlockContext::For(&doc)));
  contact->m_ptPos = CPoint(120, 100);
  contact->m_nOperand = kFirstAnalogInputOperand;
  CBlockObj* coil = doc.AddBlock(MakeBlockOfType(kTypeRelayCoil, BlockContext::For(&doc)));
  coil->m_ptPos = CPoint(400, 100);
  coil->m_nOperand = kFirstOutputOperand;
  CDiagramEditor core(&doc);
  EXPECT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true), nullptr);
  EXPECT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
}

}  // namespace

// A value typed into the Inputs bar, then Ctrl+F4 there: the window asks whether to save
// while the simulation goes on, Cancel keeps both, and F3 in the field then ends the
// simulation (it never starts it again). Ctrl+F4 in the analog pop-up asks the same way.
TEST_F(SimulationWindowTest, CtrlF4InTheBarsAsksWhileTheSimulationGoesOnAndF3ThenEndsIt) {
  CChildFrame* child = OpenDiagram("analog.bld", BuildAnalogLadder);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control("AI0"));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("500"));
  ASSERT_TRUE(child->IsModified());
  m_sink.QueueAnswer(IDCANCEL);
  QTest::keyClick(field, Qt::Key_F4, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !m_sink.messages().empty(); }, 60000));
  EXPECT_TRUE(m_sink.messages()[0].text.Find(u"analog.bld") >= 0) << Shown();
  // Every command the key posted has run: the window and its simulation are still there.
  QTest::qWait(0);
  QCoreApplication::processEvents();
  ASSERT_EQ(DocCount(), 1);
  EXPECT_TRUE(child->IsSimulating());
  ASSERT_EQ(qobject_cast<QLineEdit*>(child->InputsBar()->Control("AI0")), field);
  EXPECT_EQ(field->text(), QStringLiteral("500"));
  QTest::keyClick(field, Qt::Key_F3);
  EXPECT_TRUE(WaitUntil([&] { return !child->IsSimulating(); }, 60000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(child->IsSimulating());

  // The pop-up of the contact.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CZaradView* view = child->GetActiveView();
  CBlockObj* contact = nullptr;
  for (CBlockObj* b : child->GetDocument()->m_blocks)
    if (b->m_nType == kTypeAnalogContact) contact = b;
  ASSERT_NE(contact, nullptr);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, contact));
  CAnalogSliderDlg* popup = view->ValuePopup();
  ASSERT_NE(popup, nullptr);
  const size_t asked = m_sink.messages().size();
  m_sink.QueueAnswer(IDCANCEL);
  QTest::keyClick(popup->Slider(), Qt::Key_F4, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return m_sink.messages().size() > asked; }, 60000));
  QCoreApplication::processEvents();
  ASSERT_EQ(DocCount(), 1);
  EXPECT_TRUE(child->IsSimulating());
}
