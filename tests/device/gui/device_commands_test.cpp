// The device link in the running main window: PC->Device and Clear through the
// frame's commands to the simulator, the commands' enable rules, COM
// Configuration, the progress dialog and the password dialog.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/gui/shell_fixture.h"
#include "app/information_bar.h"
#include "app/qt_message_sink.h"
#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/connector_obj.h"
#include "blocks/data_log_block.h"
#include "blocks/operand_blocks.h"
#include "controls/gui/embossed_static.h"
#include "device/download_prep.h"
#include "device/gui/com_config_dlg.h"
#include "device/gui/device_controller.h"
#include "device/gui/password_dlg.h"
#include "device/gui/transfer_progress_dlg.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/diagram_draw.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "properties/gui/qt_program_sheet.h"
#include "support/block_settings.h"
#include "support/device_simulator.h"
#include "support/diagram_builder.h"
#include "support/fixture_files.h"
#include "support/ladder_samples.h"
#include "support/large_diagrams.h"

namespace {

// Types into a widget as the keyboard does.
void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
  }
}

void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

// I1 -> AND -> Q1 in the document, wired as the view wires them.
void DrawSmallDiagram(CZaradDoc* doc) {
  CBlockObj* input = doc->AddBlock(MakeBlockOfType(600));
  CBlockObj* gate = doc->AddBlock(MakeBlockOfType(300));
  CBlockObj* output = doc->AddBlock(MakeBlockOfType(605));
  CDiagramBuilder::Wire(input, gate, 0);
  CDiagramBuilder::Wire(gate, output, 0);
}

// The last line of every refusal of PC->Device.
constexpr const char16_t* kNothingSent = u"\n\nNothing was sent to the device.";

class DeviceCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    m_device = m_frame->GetDeviceController();
    ASSERT_NE(m_device, nullptr);
    m_device->Link().SetTimeScale(0.1);
    m_device->Link().SetPeerIdleCheck([this] { return m_sim.Idle(); });
    // The real compiler; the test keeps what it produced to compare with the device.
    m_device->SetCompiler([this](CZaradDoc& doc, PreparedDownload* prepared, TransferImage* image) {
      ++m_compiles;
      if (prepared->doc == &doc) ++m_handedOver;
      const bool ok = CompileForDownload(doc, image, nullptr, prepared);
      m_compiled = *image;
      return ok;
    });
    m_device->SetPortChooser([this](const std::string&) {
      ++m_choices;
      return m_sim.PortPath();
    });
  }

  bool Enabled(UINT id) {
    m_frame->UpdateCommandUI();
    return m_frame->GetAction(id)->isEnabled();
  }

  // Runs the event loop until the link has finished the posted operation.
  void RunPosted() {
    QCoreApplication::processEvents();
    while (m_device->Link().IsBusy()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Ctrl+D on the active diagram, in English and then in Chinese: one error box, the
  // refusal in the interface's language, and no port chosen, nothing sent or compiled.
  void ExpectRefusedBeforeThePortOpens(const char* english, const char* chinese);

  DeviceSimulator m_sim;
  CDeviceController* m_device = nullptr;
  int m_choices = 0;
  int m_compiles = 0;    // the compiles after a port was chosen and opened
  int m_handedOver = 0;  // of them, those handed the image the checks before the port prepared
  TransferImage m_compiled;
};

}  // namespace

TEST_F(DeviceCommandsTest, EnableRulesFollowTheActiveDiagram) {
  EXPECT_FALSE(Enabled(ID_PC_TO_DEVICE));
  EXPECT_TRUE(Enabled(ID_CLEAR_PROGRAM));
  EXPECT_TRUE(Enabled(ID_COM_CONFIGURATION));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  EXPECT_TRUE(Enabled(ID_PC_TO_DEVICE));
  m_frame->GetActiveDocument()->m_bLocked = 1;
  EXPECT_FALSE(Enabled(ID_PC_TO_DEVICE));
}

TEST_F(DeviceCommandsTest, CtrlDDownloadsTheActiveDiagramToTheDevice) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  CZaradDoc* doc = m_frame->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  DrawSmallDiagram(doc);
  m_sim.SetIdentity(static_cast<BYTE>(doc->m_wModelCode >> 8), 0x88, 0xC100);
  // Ctrl+D: the frame's accelerator of PC->Device.
  QAction* accelerator = m_frame->findChild<QAction*>(QString("acc%1").arg(ID_PC_TO_DEVICE));
  ASSERT_NE(accelerator, nullptr);
  ASSERT_EQ(accelerator->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  accelerator->trigger();
  // The command only posts the operation; the link runs it from the event loop.
  EXPECT_TRUE(m_sim.Requests().empty());
  RunPosted();
  EXPECT_EQ(m_choices, 1);  // no port chosen yet: COM Configuration ran first
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
  // The compile took the image the checks before the port prepared, and compiled nothing again.
  EXPECT_EQ(m_compiles, 1);
  EXPECT_EQ(m_handedOver, 1);
  ASSERT_EQ(m_compiled.table.size(), static_cast<size_t>(kTableImageSize));
  ASSERT_FALSE(m_compiled.program.empty());
  EXPECT_EQ(m_sim.Registers(kRegTableImage, kTableImageSize / 2), m_compiled.table);
  EXPECT_EQ(m_sim.Registers(kRegProgramArea, static_cast<int>(m_compiled.program.size() / 2)),
            m_compiled.program);
  EXPECT_EQ(m_sim.MessageTexts(static_cast<int>(m_compiled.texts.size())), m_compiled.texts);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  CTransferProgressDlg* progress = m_device->ProgressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(progress->ProgressBar()->value(), 100);
  EXPECT_EQ(progress->windowTitle(), "PC->Device");
  EXPECT_TRUE(Enabled(ID_PC_TO_DEVICE));
  // The port stays chosen for the next operation.
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(m_choices, 1);
  EXPECT_EQ(m_sim.StartCount(), 2);
}

TEST_F(DeviceCommandsTest, MainWindowStaysWhileATransferRuns) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  DrawSmallDiagram(m_frame->GetActiveDocument());
  bool closedDuringTransfer = true;
  m_device->SetCompiler([&](CZaradDoc& doc, PreparedDownload* prepared, TransferImage* image) {
    QCloseEvent close;
    QCoreApplication::sendEvent(m_frame, &close);
    closedDuringTransfer = close.isAccepted();
    return CompileForDownload(doc, image, nullptr, prepared);
  });
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_FALSE(closedDuringTransfer);
  EXPECT_EQ(DocCount(), 1);
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
}

TEST_F(DeviceCommandsTest, EmptyDiagramIsRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(m_choices, 0);
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].text, CString(u"There is not any Block(s) for DownLoading!") + kNothingSent);
}

TEST_F(DeviceCommandsTest, LadderGoesAsItsConversionWhichClosesAfterwards) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));  // another diagram, opened first
  DocumentWindow* other = m_frame->GetActiveDocumentWindow();
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  DocumentWindow* ladder = m_frame->GetActiveDocumentWindow();
  ASSERT_NE(ladder, other);
  m_frame->GetActiveDocument()->AddBlock(MakeBlockOfType(703));
  // Convert to FBD: a new FBD window with the converted diagram becomes active.
  int conversions = 0;
  m_frame->SetCommandHandler(ID_CONVERT_TO_FBD, [&] {
    ++conversions;
    m_frame->SendCommand(ID_FILE_NEW);
    DrawSmallDiagram(m_frame->GetActiveDocument());
    m_frame->GetActiveDocumentWindow()->SetModifiedFlag(true);
  });
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
  // The converted window is gone without a question; the ladder diagram stays
  // and is the active window again.
  EXPECT_EQ(DocCount(), 2);
  EXPECT_EQ(m_frame->GetActiveDocumentWindow(), ladder);
  EXPECT_TRUE(m_frame->GetActiveDocument()->IsLadder());
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// The four blocks of the ladder below, with settings away from their defaults.
void SetFourBlocks(CBlockObj* comparator, CBlockObj* amplifier, CBlockObj* counter, CBlockObj* delay) {
  for (CBlockObj* b : {comparator, amplifier}) {
    auto* a = dynamic_cast<CBlockAnalog*>(b);
    ASSERT_NE(a, nullptr);
    a->m_dGain = 2.5;
    a->m_nOffset = -500;
    a->m_nPoint = 2;
  }
  auto* c = dynamic_cast<CBlockAnalog*>(comparator);
  c->m_nThreshold1 = 300;    // on
  c->m_nThreshold2 = 120;    // off
  counter->m_nParam10 = 40;  // on preset
  counter->m_nParam15 = 15;  // off preset
  delay->m_nParam10 = 12;    // 12:34 s
  delay->m_nParam9 = 34;
  delay->m_nParam11 = 2;
}

// PC->Device on a ladder: the comparator, amplifier, counter and on-delay reach
// the device's memory with their parameters, as the same blocks drawn in an FBD
// compile them (the conversion loses no field of their records).
TEST_F(DeviceCommandsTest, LadderDownloadCarriesTheBlocksParameters) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* ladder = child->GetDocument();
  ASSERT_TRUE(ladder->IsLadder());
  if (ladder->m_powerBus.IsEmpty()) ladder->MakePowerBus();
  CBlockObj* bus = ladder->m_powerBus.GetHead();
  CDiagramEditor& core = child->GetActiveView()->Core();
  const auto add = [&](CZaradDoc* doc, int type, int x, int y) {
    CBlockObj* b = doc->AddBlock(MakeBlockOfType(type, BlockContext::For(doc)));
    b->m_ptPos = CPoint(x, y);
    b->m_nWidth = 25;
    b->m_nHeight = b->m_nInputs == 4 ? 40 : 36;
    return b;
  };
  const int types[] = {803, 805, 800, 400};
  CBlockObj* blocks[4];
  for (int k = 0; k < 4; ++k) blocks[k] = add(ladder, types[k], 400, 60 + 120 * k);
  SetFourBlocks(blocks[0], blocks[1], blocks[2], blocks[3]);
  // Inputs: analog contacts on AI1/AI2 into the comparator and amplifier, make
  // contacts on I1.. into the counter and the delay; each block's contact drives Q1...
  int digital = 0, analog = 0, row = 0;
  for (CBlockObj* b : blocks) {
    for (int pin = 0; pin < b->m_nInputs; ++pin) {
      if (b->m_nSource[pin] != LINK_OPEN) continue;
      const bool isAnalog = b->m_nPinType[pin] == PIN_ANALOG;
      CBlockObj* contact = add(ladder, isAnalog ? 702 : 700, 100, 40 + 40 * row++);
      contact->m_nOperand = isAnalog ? 4000 + analog++ % 2 : 100 + digital++;
      ASSERT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, contact, 0, true), nullptr);
      ASSERT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, b, pin, true), nullptr);
    }
  }
  for (int k = 0; k < 4; ++k) {
    CBlockObj* contact = add(ladder, 700, 550, 60 + 120 * k);
    contact->m_nOperand = blocks[k]->m_nNumber;
    CBlockObj* coil = add(ladder, 703, 700, 60 + 120 * k);
    coil->m_nOperand = 600 + k;
    ASSERT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, contact, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
  }
  m_sim.SetIdentity(static_cast<BYTE>(ladder->m_wModelCode >> 8), 0x88, 0xC100);
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  ASSERT_EQ(m_sim.LastEndSuccess(), 1);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(DocCount(), 1);  // the converted diagram closed again

  // The same blocks drawn in an FBD: I and AI inputs, outputs Q1..Q4.
  CDiagramBuilder fbd(kDocFbd, ladder->m_wModelCode);
  CBlockObj* direct[4];
  for (int k = 0; k < 4; ++k) direct[k] = fbd.Add(types[k]);
  SetFourBlocks(direct[0], direct[1], direct[2], direct[3]);
  std::map<int, CBlockObj*> sources;
  digital = analog = 0;
  for (CBlockObj* b : direct) {
    for (int pin = 0; pin < b->m_nInputs; ++pin) {
      if (b->m_nSource[pin] != LINK_OPEN) continue;
      const bool isAnalog = b->m_nPinType[pin] == PIN_ANALOG;
      const int number = isAnalog ? 4000 + analog++ % 2 : 100 + digital++;
      if (!sources.count(number)) sources[number] = fbd.Add(isAnalog ? kTypeAnalogInput : kTypeInput);
      ASSERT_EQ(sources[number]->m_nNumber, number);
      CDiagramBuilder::Wire(sources[number], b, pin);
    }
  }
  for (CBlockObj* b : direct) CDiagramBuilder::Wire(b, fbd.Add(kTypeOutput), 0);
  DownloadImage expected;
  ASSERT_TRUE(PrepareDownload(fbd.Doc(), &expected));
  const std::vector<BYTE> held = FromRegisterOrder(
      m_sim.Registers(kRegProgramArea, static_cast<int>(expected.image.program.size() / 2)));
  EXPECT_EQ(held, expected.image.program);
}

// PC->Device on a ladder whose conversion would pass the limit of function
// blocks: the conversion's one message, nothing sent (no port asked for), no
// window left over, the ladder diagram still the active one.
TEST_F(DeviceCommandsTest, ALadderPastTheFbdLimitsSaysSoAndSendsNothing) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));  // another diagram, opened first
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  DocumentWindow* ladder = m_frame->GetActiveDocumentWindow();
  BuildLadderPastTheFunctionBlockLimit(*m_frame->GetActiveDocument());
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(m_choices, 0);
  EXPECT_TRUE(m_sim.Requests().empty());
  EXPECT_EQ(m_sim.StartCount(), 0);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].text, CString(kPastTheFunctionBlockLimitMessage) + kNothingSent);
  EXPECT_EQ(DocCount(), 2);
  EXPECT_EQ(m_frame->GetActiveDocumentWindow(), ladder);
}

// PC->Device on a ladder with two coils on Q000: the conversion says once
// which rung it leaves out, and the program that goes is the rung of the coil
// with the higher number (I000), as Convert to FBD gives it.
TEST_F(DeviceCommandsTest, ALadderWithTwoCoilsOnOneOutputSaysSoAndIsSent) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* ladder = child->GetDocument();
  if (ladder->m_powerBus.IsEmpty()) ladder->MakePowerBus();
  CBlockObj* bus = ladder->m_powerBus.GetHead();
  CDiagramEditor& core = child->GetActiveView()->Core();
  const auto add = [&](int type, int operand, int x, int y) {
    CBlockObj* b = ladder->AddBlock(MakeBlockOfType(type, BlockContext::For(ladder)));
    b->m_nOperand = operand;
    b->m_ptPos = CPoint(x, y);
    b->m_nWidth = 25;
    b->m_nHeight = 36;
    return b;
  };
  CBlockObj* low = add(kTypeRelayCoil, 600, 500, 160);  // 21000: its rung is I001 & I003
  CBlockObj* high = add(kTypeRelayCoil, 600, 500, 60);  // 21001: its rung is I000 & I002
  CBlockObj* i0 = add(kTypeMakeContact, 100, 150, 60);
  CBlockObj* i2 = add(kTypeMakeContact, 102, 300, 60);
  CBlockObj* i1 = add(kTypeMakeContact, 101, 150, 160);
  CBlockObj* i3 = add(kTypeMakeContact, 103, 300, 160);
  for (auto [from, to] : {std::pair{bus, i0}, {i0, i2}, {i2, high}, {bus, i1}, {i1, i3}, {i3, low}})
    ASSERT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
  m_sim.SetIdentity(static_cast<BYTE>(ladder->m_wModelCode >> 8), 0x88, 0xC100);
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  ASSERT_EQ(m_sim.LastEndSuccess(), 1);
  EXPECT_EQ(
      m_sink.texts(),
      std::vector<CString>{CString(
          u"Outputs driven by more than one coil: as in the simulation, which scans the coils in the order "
          u"of their block numbers, the coil numbered last decides the output, and the rungs of the other "
          u"coils are left out of the function block diagram:\n"
          u"Q000: the coil of rung I000 & I002 decides it; the coil of rung I001 & I003 is left out.")});
  EXPECT_EQ(DocCount(), 1);
  // What went is Q000 <- AND(I000, I002).
  CDiagramBuilder fbd(kDocFbd, ladder->m_wModelCode);
  CBlockObj* in0 = fbd.Add(kTypeInput);
  fbd.Add(kTypeInput);
  CBlockObj* in2 = fbd.Add(kTypeInput);
  ASSERT_EQ(in2->m_nNumber, 102);
  CBlockObj* gate = fbd.Add(kTypeAnd);
  CDiagramBuilder::Wire(in0, gate, 0);
  CDiagramBuilder::Wire(in2, gate, 1);
  CDiagramBuilder::Wire(gate, fbd.Add(kTypeOutput), 0);
  DownloadImage expected;
  ASSERT_TRUE(PrepareDownload(fbd.Doc(), &expected));
  ASSERT_FALSE(expected.image.program.empty());
  const int words = static_cast<int>(expected.image.program.size() / 2);
  EXPECT_EQ(FromRegisterOrder(m_sim.Registers(kRegProgramArea, words)), expected.image.program);
}

namespace {

// Draws into the active ladder diagram three coils on Q000 (rungs B0 & I002,
// I003 and I004: the last decides Q000) and a latching relay B0, set by I000
// and reset by I001, whose only contact lies on the rung of a coil left out.
void DrawRelayReadOnlyByALeftOutCoil(CChildFrame* child) {
  CZaradDoc* ladder = child->GetDocument();
  if (ladder->m_powerBus.IsEmpty()) ladder->MakePowerBus();
  CBlockObj* bus = ladder->m_powerBus.GetHead();
  CDiagramEditor& core = child->GetActiveView()->Core();
  const auto add = [&](int type, int operand, int x, int y) {
    CBlockObj* b = ladder->AddBlock(MakeBlockOfType(type, BlockContext::For(ladder)));
    b->m_nOperand = operand;
    b->m_ptPos = CPoint(x, y);
    return b;
  };
  std::vector<CBlockObj*> coils;
  for (int k = 0; k < 3; ++k) coils.push_back(add(kTypeRelayCoil, kFirstOutputOperand, 600, 60 + 80 * k));
  CBlockObj* relay = add(kTypeLR, 0, 300, 320);
  ASSERT_EQ(relay->m_nNumber, kFirstFunctionBlockNumber);
  CBlockObj* set = add(kTypeMakeContact, 100, 150, 320);
  CBlockObj* reset = add(kTypeMakeContact, 101, 150, 400);
  CBlockObj* onRelay = add(kTypeMakeContact, relay->m_nNumber, 150, 60);
  CBlockObj* i2 = add(kTypeMakeContact, 102, 300, 60);
  CBlockObj* i3 = add(kTypeMakeContact, 103, 150, 140);
  CBlockObj* i4 = add(kTypeMakeContact, 104, 150, 220);
  const std::tuple<CBlockObj*, CBlockObj*, int> wires[] = {
      {bus, set, 0},     {set, relay, 0},  {bus, reset, 0},   {reset, relay, 1},
      {bus, onRelay, 0}, {onRelay, i2, 0}, {i2, coils[0], 0}, {bus, i3, 0},
      {i3, coils[1], 0}, {bus, i4, 0},     {i4, coils[2], 0}};
  for (const auto& [from, to, pin] : wires)
    ASSERT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, pin, true), nullptr);
}

// The Chinese interface while it lives.
struct ChineseInterface {
  ChineseInterface() { g_LanguageIsChinese = 1; }
  ~ChineseInterface() { g_LanguageIsChinese = 0; }
};

void DeviceCommandsTest::ExpectRefusedBeforeThePortOpens(const char* english, const char* chinese) {
  for (const bool inChinese : {false, true}) {
    SCOPED_TRACE(inChinese ? "Chinese" : "English");
    m_sink.Clear();
    std::string shown;
    {
      std::optional<ChineseInterface> language;
      if (inChinese) language.emplace();
      QAction* accelerator = m_frame->findChild<QAction*>(QString("acc%1").arg(ID_PC_TO_DEVICE));
      ASSERT_NE(accelerator, nullptr);
      accelerator->trigger();
      RunPosted();
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kError);
      shown = m_sink.messages()[0].text.ToUtf8();
    }
    EXPECT_EQ(shown,
              std::string(inChinese ? chinese : english) +
                  (inChinese ? "\n\n没有向设备发送任何内容。" : "\n\nNothing was sent to the device."));
    EXPECT_EQ(m_choices, 0);
    EXPECT_EQ(m_compiles, 0);
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_TRUE(m_compiled.table.empty());
  }
}

}  // namespace

// The program of that ladder has nothing that reads B0, which the device does
// not take. PC->Device converts, and Convert to FBD's message says that B0
// loses its reader; then the refusal names B0 and why, and nothing is sent.
TEST_F(DeviceCommandsTest, ABlockWhoseOnlyReaderIsALeftOutCoilsRungIsNamedWithTheCause) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  DrawRelayReadOnlyByALeftOutCoil(child);
  m_sink.Clear();
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(m_choices, 0);
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(
      m_sink.messages()[0].text.ToUtf8(),
      "Outputs driven by more than one coil: as in the simulation, which scans the coils in the order of "
      "their block numbers, the coil numbered last decides the output, and the rungs of the other coils "
      "are left out of the function block diagram:\n"
      "Q000: the coil of rung I004 decides it; the coil of rung B0 & I002 is left out.\n"
      "Q000: the coil of rung I004 decides it; the coil of rung I003 is left out.\n"
      "B0: only the rung B0 & I002 read it, whose coil is left out: nothing reads it in the function block "
      "diagram, and PC->Device does not send such a diagram.");
  EXPECT_EQ(m_sink.messages()[1].icon, MessageIcon::kError);
  EXPECT_EQ(
      m_sink.messages()[1].text.ToUtf8(),
      "Blocks without connection to an Output!\n"
      "B0: its output is not connected: only the rung B0 & I002 read it, whose coil on Q000 is left out (the "
      "coil numbered last decides an output).\n\n"
      "Nothing was sent to the device.");
}

// The same in the Chinese interface: both messages as the message box shows them.
TEST_F(DeviceCommandsTest, TheCauseAndThatNothingWasSentAreSaidInChinese) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  DrawRelayReadOnlyByALeftOutCoil(child);
  m_sink.Clear();
  std::vector<std::string> shown;
  {
    ChineseInterface chinese;
    m_frame->SendCommand(ID_PC_TO_DEVICE);
    RunPosted();
    for (const Message& m : m_sink.messages()) shown.push_back(m.text.ToUtf8());
  }
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0],
            "有输出由多个线圈驱动：与仿真一样（仿真按块编号的顺序扫描线圈），编号最大的线圈决定该输出，"
            "其他线圈的梯级不转换到功能块图中：\n"
            "Q000：由梯级 I004 的线圈决定；梯级 B0 & I002 的线圈被略去。\n"
            "Q000：由梯级 I004 的线圈决定；梯级 I003 的线圈被略去。\n"
            "B0：只有梯级 B0 & I002 读取它，而该梯级的线圈被略去：在功能块图中没有块读取它，PC->设备 "
            "不会发送这样的图。");
  EXPECT_EQ(shown[1],
            "有块没有连接到输出！\n"
            "B0：其输出未连接：只有梯级 B0 & I002 读取它，而该梯级在 Q000 "
            "上的线圈被略去（编号最后的线圈决定输出）。\n\n"
            "没有向设备发送任何内容。");
}

// A diagram file made elsewhere whose bar graph runs past its line: PC->Device names
// the message text, the line and the columns at once, before a port is chosen or
// opened; nothing reaches the device and no internal error is reported.
TEST_F(DeviceCommandsTest, ABarGraphPastItsLineIsNamedBeforeThePortOpens) {
  int textNumber = 0;
  {
    CDiagramBuilder d(kDocFbd, 0x5188);
    d.AddInputGateOutput();
    CBlockObj* counter = d.Add(kTypeCOUNTER);
    CDiagramBuilder::Wire(d.Doc().m_blocks.GetAt(0), counter, 0);
    CDiagramBuilder::Wire(counter, d.Add(kTypeFlag), 0);
    auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
    CDiagramBuilder::Wire(d.Doc().m_blocks.GetAt(0), text, 0);
    CDiagramBuilder::Wire(text, d.Add(kTypeFlag), 0);
    textNumber = text->m_nNumber - kFirstFunctionBlockNumber;
    auto bar = std::make_unique<CWidget>();
    bar->m_nRow = 2, bar->m_nCol = 19, bar->m_nWidth = 12, bar->m_nKind = MSGELEM_BARGRAPH;
    bar->m_pBlock = counter, bar->m_nNumber = counter->m_nNumber;
    text->Elements(1, 1)->push_back(std::move(bar));
    CString error;
    ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(Path("bars.bfb")), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("bars.bfb"))), nullptr);
  m_sink.Clear();
  QAction* accelerator = m_frame->findChild<QAction*>(QString("acc%1").arg(ID_PC_TO_DEVICE));
  ASSERT_NE(accelerator, nullptr);
  accelerator->trigger();
  RunPosted();
  EXPECT_EQ(m_choices, 0);
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(
      m_sink.messages()[0].text,
      FormatString(u"Message text B%d, character set 2, line 2:\nThe bar graph in columns 19 to 30 runs past "
                   u"the end of the line (column 24).\nCorrect it in the message text, then download again.",
                   textNumber) +
          kNothingSent);
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kError);
  EXPECT_TRUE(m_compiled.table.empty());
}

// Diagram files made elsewhere that hold what the device cannot take, each named before a
// port is chosen or opened, in English and in Chinese: 33 message texts on the older
// series (its area C holds 32; an internal error before), 877 PI controllers whose records
// run past the program area (an internal error before), an output numbered past Q128 (an
// internal error before), two message-text elements on one cell and an older-series value
// of no parameter (elements lost on upload), a ticker time
// line by line of 5000 ms with 1000 ms character by character (it came back 10000), an
// input's high speed of 256 (it went out as 0), a Modbus block on a slave port (named only
// once a port was chosen and opened); and what the read-back of the compiled image finds
// would not come back as the file holds it: an up/down counter whose parameter pin holds
// 56 where its kind holds 55 (its thresholds came back changed), an hours counter whose
// input 1 holds 59 (the device got a program its upload could not read), an input naming a
// block the diagram lacks (sent open) and a value running past column 24 (left out on upload).
TEST_F(DeviceCommandsTest, WhatTheDeviceCannotTakeIsNamedBeforeThePortOpensInBothLanguages) {
  enum Change {
    kOlderTexts,
    kProgramArea,
    kOutputNumber,
    kHighSpeed,
    kModbusPort,
    kOverlap,
    kNarrowValue,
    kNoParameter,
    kTickerLine,
    kParameterPinCode,
    kOlderParameterPinCode,
    kInputCode,
    kMissingSource,
    kPastTheLine,
  };
  struct Case {
    const char* name;
    Change change;
    WORD model;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"33 message texts on the older series", kOlderTexts, 0x1188,
       "The program has 33 message texts; the device holds 32 only. Remove 1 of them, then download again.",
       "程序有 33 个文本信息；设备只能容纳 32 个。请删除其中 1 个，然后重新下载。"},
      {"records past the program area", kProgramArea, 0x5188,
       "The function blocks of the program take 24600 bytes; the device's program area holds 24576 bytes "
       "only, and B879 is the first past it.\nRemove blocks the program can do without, then download again.",
       "程序的功能块占用 24600 字节；设备的程序区只能容纳 24576 字节，B879 是超出的第一个。\n"
       "请删除程序不需要的块，然后重新下载。"},
      {"a counter whose parameter pin holds 56", kParameterPinCode, 0x5188,
       "B1: link slot 3 of its record in the file holds 56; a block of its kind holds 55 there.\nOn "
       "Threshold "
       "is 0 in the diagram; the device would give it back as 65535.\nReplace it with a new block of its "
       "kind, "
       "then download again.",
       "B1：文件中它的记录的链接槽 3 为 56；同类块在该处为 55。\n接通阈值在图中为 0；设备会将其返回为 "
       "65535。\n"
       "请用一个新的同类块替换它，然后重新下载。"},
      {"an older counter whose parameter pin holds 56", kOlderParameterPinCode, 0x1188,
       "B1: link slot 3 of its record in the file holds 56; a block of its kind holds 55 there.\nOn "
       "Threshold "
       "is 0 in the diagram; the device would give it back as 65535.\nReplace it with a new block of its "
       "kind, "
       "then download again.",
       "B1：文件中它的记录的链接槽 3 为 56；同类块在该处为 55。\n接通阈值在图中为 0；设备会将其返回为 "
       "65535。\n"
       "请用一个新的同类块替换它，然后重新下载。"},
      {"an hours counter whose input 1 holds 59", kInputCode, 0x5188,
       "B3: input 1 holds the code 59 in the file, where a block of its kind holds a link.\nReplace it with "
       "a "
       "new block of its kind, then download again.",
       "B3：文件中它的输入 1 为代码 59，而同类块在该处为链接。\n请用一个新的同类块替换它，然后重新下载。"},
      {"an input naming a block the diagram lacks", kMissingSource, 0x5188,
       "B1 cannot be sent: its input 2 names B40, which the diagram does not hold; the device would get the "
       "input open.\nConnect the input to the output of a block, then download again.",
       "B1 无法发送：它的输入 2 指向 B40，但图中没有该块；设备得到的该输入将是断开的。\n"
       "请将该输入连接到某个块的输出，然后重新下载。"},
      {"a value running past column 24", kPastTheLine, 0x5188,
       "Message text B2, character set 1, line 4:\nThe element in columns 21 to 26 runs past column 24, the "
       "end of the line; "
       "the device would leave it out.\nCorrect it in the message text, then download again.",
       "文本信息 B2，字符集 1，第 4 行：\n第 21 至 26 列的元素超出了行尾第 24 列；设备会将其略去。\n"
       "请在文本信息中改正，然后重新下载。"},
      {"an input's high speed of 256", kHighSpeed, 0x5188,
       "I000: High Speed is 256; the device takes 0 to 255 only.\nCorrect it in the block's properties, then "
       "download again.",
       "I000：高速输入为 256；设备只接受 0 到 255。\n请在块属性中改正，然后重新下载。"},
      {"a Modbus block on a slave port", kModbusPort, 0x5188,
       "Error!, Modbus Block B3's Port Setting Should be Master, Please Check!",
       "错误！Modbus 块 B3 的端口设置应为主站，请检查！"},
      {"an output numbered past Q128", kOutputNumber, 0x1188,
       "Q800 (number 728): the device numbers blocks of its kind Q000 to Q715 only.\nReplace it with a new "
       "block of its kind, then download again.",
       "Q800（编号 728）：设备只给此类块编号 Q000 到 Q715。\n请用一个新的同类块替换它，然后重新下载。"},
      {"two elements on one cell", kOverlap, 0x5188,
       "Message text B2, character set 1, line 2:\nThe element in columns 4 to 9 overlaps the element in "
       "line "
       "2, columns 1 to 6; the device takes no two elements on one cell.\nCorrect it in the message text, "
       "then download again.",
       "文本信息 B2，字符集 1，第 2 行：\n第 4 至 9 列的元素与第 2 行第 1 至 6 "
       "列的元素重叠；设备不接受两个元素占用同一格。\n"
       "请在文本信息中改正，然后重新下载。"},
      {"a value kept narrower than the device shows it", kNarrowValue, 0x5188,
       "Message text B2, character set 1, line 3:\nThe element in columns 1 to 1 is shown by the device 6 "
       "columns wide, in columns 1 to 6.\nCorrect it in the message text, then download again.",
       "文本信息 B2，字符集 1，第 3 行：\n第 1 至 1 列的元素在设备上显示为 6 列宽，位于第 1 至 6 列。\n"
       "请在文本信息中改正，然后重新下载。"},
      {"an older value of no parameter", kNoParameter, 0x1188,
       "Message text B2, line 3:\nThe element in columns 2 to 6 names no parameter; the device would show "
       "neither it nor the rest of its line.\nCorrect it in the message text, then download again.",
       "文本信息 B2，第 3 行：\n第 2 至 6 列的元素未指定参数；设备既不会显示它，也不会显示该行的其余内容。\n"
       "请在文本信息中改正，然后重新下载。"},
      {"a ticker time line by line of 5000 ms", kTickerLine, 0x5188,
       "The message-text settings: Line by line is 5000 ms in the file; the device ticks line by line at 10 "
       "times the time character by character: 10000 ms.\nCorrect it in the message-text settings, then "
       "download again.",
       "文本信息设置：文件中的逐行为 5000 毫秒；设备逐行滚动的时间是逐字符滚动时间的 10 倍：10000 毫秒。\n"
       "请在文本信息设置中改正，然后重新下载。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString("cannot_take_%1.bfb").arg(static_cast<int>(c.change)));
    {
      CDiagramBuilder d(kDocFbd, c.model);
      d.AddInputGateOutput();  // I1 -> B0 -> Q1
      CBlockObj* input = d.Doc().m_blocks.GetAt(0);
      CBlockObj* counter = d.Add(kTypeCOUNTER);  // B1
      CDiagramBuilder::Wire(input, counter, 0);
      CDiagramBuilder::Wire(counter, d.Add(kTypeFlag), 0);
      auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);  // B2
      text->SetPriority(0);
      CDiagramBuilder::Wire(input, text, 0);
      CDiagramBuilder::Wire(text, d.Add(kTypeFlag), 0);
      ASSERT_EQ(text->m_nNumber, kFirstFunctionBlockNumber + 2);
      const auto element = [&](int line, int col, int width, int kind, int param) {
        auto e = std::make_unique<CWidget>();
        e->m_nRow = line, e->m_nCol = col, e->m_nWidth = width, e->m_nKind = kind, e->m_nParam = param;
        e->m_pBlock = counter, e->m_nNumber = counter->m_nNumber;
        text->Elements(0, line - 1)->push_back(std::move(e));
      };
      switch (c.change) {
        case kOlderTexts:
          for (int i = 1; i < 33; ++i) {
            auto* more = d.Add<CBlockMSGTEXT>(kTypeMessageText);
            more->SetPriority(i % 16);
            CDiagramBuilder::Wire(more, d.Add(kTypeFlag), 0);
          }
          break;
        case kProgramArea: {
          // 877 PI controllers of 28 bytes each, one feeding the next, after B0 to B2 (44 bytes).
          CBlockObj* previous = nullptr;
          for (int i = 0; i < 877; ++i) {
            CBlockObj* controller = d.Add(kTypePI);
            if (previous != nullptr) CDiagramBuilder::Wire(previous, controller, 2);
            previous = controller;
          }
          CDiagramBuilder::Wire(previous, d.Add(kTypeAnalogOutput), 0);
          break;
        }
        case kHighSpeed:
          static_cast<CBlockIn*>(input)->m_bHighSpeed = 256;
          break;
        case kModbusPort: {
          auto* modbus = d.Add<CBlockMW>(kTypeMW);  // B3, on COM0
          CDiagramBuilder::Wire(input, modbus, 0);
          CDiagramBuilder::Wire(modbus, d.Add(kTypeFlag), 0);
          modbus->m_nPort = 0;
          d.Doc().m_ports[0].nRole = 0;  // a slave
          break;
        }
        case kOutputNumber:
          d.Doc().m_blocks.GetAt(2)->m_nNumber = kFirstOutputOperand + kOutputOperandCount;
          CDiagramBuilder::Wire(d.Doc().m_blocks.GetAt(1), d.Doc().m_blocks.GetAt(2), 0);
          break;
        case kOverlap:
          element(2, 1, 6, 0, 16);
          element(2, 4, 6, 1, 17);
          break;
        case kNarrowValue:  // the value beside it in its text's columns vanished on upload
          element(3, 1, 1, 0, 16);
          element(3, 5, 6, 1, 17);
          break;
        case kNoParameter:
          element(3, 2, 5, 0, -1);
          break;
        case kTickerLine:
          d.Doc().m_nTickerCharMs = 1000;
          d.Doc().m_nTickerLineMs = 5000;
          break;
        case kParameterPinCode:
        case kOlderParameterPinCode:
          counter->m_nSource[3] = 56;  // where its kind holds its parameter's code, 55
          break;
        case kInputCode: {
          CBlockObj* hours = d.Add(kTypeHCOUNTER);  // B3
          CDiagramBuilder::Wire(hours, d.Add(kTypeFlag), 0);
          hours->m_nSource[0] = 59;  // where its kind holds a link
          break;
        }
        case kMissingSource:
          counter->m_nSource[1] = kFirstFunctionBlockNumber + 40;  // no B40
          break;
        case kPastTheLine:
          element(4, 21, 6, 0, 16);
          break;
      }
      CString error;
      ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(path), &error)) << error.ToUtf8();
    }
    m_sink.Clear();
    ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    ExpectRefusedBeforeThePortOpens(c.english, c.chinese);
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// Diagram files made elsewhere whose values the program image cannot carry: a data-log
// item logging the parameter at position 16 of a counter (whose data log records one
// value), a message-text value of a counter at position 4 (a counter shows four), one
// naming the maintenance interval at the counter's position 0 (6 columns wide, as the
// device shows the counter's value there: it was named as kept too wide for the interval),
// a data log of 189 items (the device's holds 188), a data log's protection of 65535 (the
// word that says the image holds no data log), a message text's priority 128 with its
// acknowledgement (they share a byte), a ticker setting of 256 (a byte), a port's
// time-out of 70000 (a word), a name on 257 blocks (the device keeps 256). Each file opens as it was written;
// PC->Device names the item, element, block or setting and the value, in English and in Chinese, before a
// port is chosen or opened: nothing reaches the device, nothing is compiled.
TEST_F(DeviceCommandsTest, ValuesTheImageCannotCarryAreNamedBeforeThePortOpensInBothLanguages) {
  enum Change {
    kItemPosition,
    kElementPosition,
    kElementParameter,
    kTooManyItems,
    kProtection,
    kPriority,
    kTicker,
    kTimeOut,
    kNames,
  };
  struct Case {
    const char* name;
    Change change;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"a data-log item at position 16", kItemPosition,
       "Data log item 1 records the parameter at position 16 of B1; the device takes positions 0 to 0 only.\n"
       "Correct it in the data log's properties, then download again.",
       "数据记录项 1 记录 B1 位置 16 的参数；设备只接受位置 0 到 "
       "0。\n请在数据记录属性中改正，然后重新下载。"},
      {"a message-text value at position 4", kElementPosition,
       "Message text B2, character set 1, line 2:\nThe element in columns 1 to 6 shows the parameter at "
       "position 4 of B1; the device takes positions 0 to 3 only.\nCorrect it in the message text, then "
       "download again.",
       "文本信息 B2，字符集 1，第 2 行：\n第 1 至 6 列的元素显示 B1 位置 4 的参数；设备只接受位置 0 到 3。\n"
       "请在文本信息中改正，然后重新下载。"},
      // The device shows the parameter at its position (the counter's value, 6 columns wide,
      // as wide as the element): the parameter it names is the fault, not the width.
      {"a message-text value naming another parameter than its position's", kElementParameter,
       "Message text B2, character set 1, line 2:\nThe element in columns 1 to 6 shows \"Maintenance "
       "Interval(MI)\" at position 0 of B1; the device shows \"Counter\" there.\nCorrect it in the message "
       "text, then download again.",
       "文本信息 B2，字符集 1，第 2 行：\n第 1 至 6 列的元素在 B1 的位置 0 显示“维护间隔 "
       "(MI)”；设备在该位置显示"
       "“计数值”。\n请在文本信息中改正，然后重新下载。"},
      {"189 data-log items", kTooManyItems,
       "The data log holds 189 items; the device's data log has room for 188. Remove 1 of them, then "
       "download "
       "again.",
       "数据记录有 189 项；设备的数据记录只能容纳 188 项。请删除其中 1 项，然后重新下载。"},
      {"a data log's protection of 65535", kProtection,
       "The data log: Protection Active is 65535; the device takes 0 to 65534 only.\nCorrect it in the data "
       "log's "
       "properties, then download again.",
       "数据记录：激活参数保护为 65535；设备只接受 0 到 65534。\n请在数据记录属性中改正，然后重新下载。"},
      {"a message text's priority 128 with its acknowledgement", kPriority,
       "B2: Priority (Acknowledge Message) is 128; the device takes 0 to 126 only.\nCorrect it in the "
       "block's properties, then download again.",
       "B2：优先级（确认信息）为 128；设备只接受 0 到 126。\n请在块属性中改正，然后重新下载。"},
      {"a ticker setting of 256", kTicker,
       "B2: Ticker setting (character set 1) is 256; the device takes 0 to 255 only.\nCorrect it in the "
       "block's properties, then download again.",
       "B2：滚动设置（字符集 1）为 256；设备只接受 0 到 255。\n请在块属性中改正，然后重新下载。"},
      {"a port's time-out of 70000", kTimeOut,
       "The program properties: COM0: Timeout is 70000; the device takes 0 to 65535 only.\nCorrect it in the "
       "program properties, then download again.",
       "程序属性：COM0：超时为 70000；设备只接受 0 到 65535。\n请在程序属性中改正，然后重新下载。"},
      {"257 named blocks", kNames,
       "257 blocks of the program have a name; the device keeps the names of 256 blocks only, and B257 is "
       "the first past them.\nClear the names of blocks that need none, then download again.",
       "程序中有 257 个块带名称；设备只保存 256 个块的名称，B257 是超出的第一个。\n"
       "请清除不需要名称的块的名称，然后重新下载。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString("values_%1.bfb").arg(static_cast<int>(c.change)));
    {
      CDiagramBuilder d(kDocFbd, 0x5188);
      d.AddInputGateOutput();
      CBlockObj* input = d.Doc().m_blocks.GetAt(0);
      CBlockObj* counter = d.Add(kTypeCOUNTER);  // B1
      CDiagramBuilder::Wire(input, counter, 0);
      CDiagramBuilder::Wire(counter, d.Add(kTypeFlag), 0);
      auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);  // B2
      CDiagramBuilder::Wire(input, text, 0);
      CDiagramBuilder::Wire(text, d.Add(kTypeFlag), 0);
      ASSERT_EQ(counter->m_nNumber, kFirstFunctionBlockNumber + 1);
      ASSERT_EQ(text->m_nNumber, kFirstFunctionBlockNumber + 2);
      auto value = std::make_unique<CWidget>();
      value->m_nRow = 2, value->m_nCol = 1, value->m_nWidth = 6;
      value->m_nParam = c.change == kElementParameter ? 19 : 16;  // 19: 5 columns wide
      value->m_nKind = c.change == kElementPosition ? 4 : 0;
      value->m_pBlock = counter, value->m_nNumber = counter->m_nNumber;
      text->Elements(0, 1)->push_back(std::move(value));
      auto* log = d.Add<CBlockDataLog>(kTypeDataLog);
      ASSERT_EQ(log->m_nNumber, kDataLogNumber);
      log->m_items.push_back(DataLogBlockItem(*counter, c.change == kItemPosition ? 16 : 0));
      if (c.change == kTooManyItems)
        log->m_items.resize(189,
                            DataLogItem{CString(u"I000-I007"), CString(), kFirstInputOperand, 0, nullptr});
      if (c.change == kProtection) log->m_nParam2 = 65535;
      text->SetPriority(c.change == kPriority ? 128 : 0);
      text->SetAcknowledge(c.change == kPriority ? 1 : 0);
      if (c.change == kTicker) *text->Setting(3) = 256;
      if (c.change == kTimeOut) d.Doc().m_ports[0].nTimeout = 70000;
      if (c.change == kNames) {
        // B1, B2 and a chain of 255 gates (B3 to B257), each named.
        counter->m_strName = u"C";
        text->m_strName = u"T";
        CBlockObj* previous = input;
        for (int i = 0; i < 255; ++i) {
          CBlockObj* gate = d.Add(kTypeAnd);
          gate->m_strName = u"G";
          CDiagramBuilder::Wire(previous, gate, 0);
          previous = gate;
        }
        ASSERT_EQ(previous->m_nNumber, kFirstFunctionBlockNumber + 257);
        CDiagramBuilder::Wire(previous, d.Add(kTypeFlag), 0);
      }
      CString error;
      ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(path), &error)) << error.ToUtf8();
    }
    m_sink.Clear();
    ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(m_frame->GetActiveDocument()->IsOpenedWithLosses());
    ExpectRefusedBeforeThePortOpens(c.english, c.chinese);
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// A file made elsewhere that declares the older series and holds blocks its devices do not
// run (an analog multiplexer, a PI controller, a NOT mask, which the Hardware page calls
// "Not supported!"): the opening names them, and PC->Device refuses the program in the
// Hardware page's words, in English and in Chinese, before a port is chosen: nothing
// reaches the device, nothing is compiled.
TEST_F(DeviceCommandsTest, BlocksTheOlderModelDoesNotRunAreRefusedInTheHardwarePagesWords) {
  const QString path = Path("older_not_supported.bfb");
  {
    CDiagramBuilder d(kDocFbd, 0x1188);
    d.AddInputGateOutput();  // I1 -> B0 -> Q1
    CBlockObj* input = d.Doc().m_blocks.GetAt(0);
    for (int type : {kTypeAMUX, kTypePI, kTypeNOTM}) {  // B1, B2, B3
      CBlockObj* b = d.Add(type);
      CDiagramBuilder::Wire(input, b, 0);
      CDiagramBuilder::Wire(
          b, d.Add(b->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
    }
    CString error;
    ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(path), &error)) << error.ToUtf8();
  }
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(m_sink.messages()[0].text.ToUtf8(),
            "\"" + path.toStdString() +
                "\" holds blocks that its device model, Rilo Series FW B1.00, does not run:\nB1[Analog "
                "Multiplexer] : Not supported!\nB2[PI controller] : Not supported!\nB3[NOT MASK] : Not "
                "supported!\nPC->Device refuses the program until the blocks are removed, or a device model "
                "that runs them is chosen on the Hardware page of File > Properties.");
  CZaradDoc* doc = m_frame->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->m_wModelCode, 0x1188);
  EXPECT_FALSE(doc->IsOpenedWithLosses());
  ExpectRefusedBeforeThePortOpens(
      "Rilo Series FW B1.00 does not run these blocks of the program:\nB1[Analog Multiplexer] : Not "
      "supported!\nB2[PI controller] : Not supported!\nB3[NOT MASK] : Not supported!\nRemove the blocks, or "
      "choose a device model that runs them on the Hardware page of File > Properties, then download again.",
      "Rilo 系列 FW B1.00 不能运行程序中的这些块：\nB1[模拟量多路开关]：不支持！\nB2[PI "
      "控制器]：不支持！\nB3[非掩码]：不支持！\n请删除这些块，或在“文件 > "
      "属性”的“硬件”页中选择能运行它们的设备型号，"
      "然后重新下载。");
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();
}

// A ladder diagram of the older series holding an analog multiplexer is refused before it
// is converted: the ladder's own block is named, no conversion window opens, nothing is sent.
TEST_F(DeviceCommandsTest, AnOlderLadderHoldingABlockItsModelDoesNotRunIsRefusedBeforeItsConversion) {
  g_ShowPropertiesOnNew = 0;
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* ladder = child->GetDocument();
  ladder->m_wModelCode = 0x1188;  // as a file made elsewhere declares it
  ladder->m_wFirmware = 0xB100;
  if (ladder->m_powerBus.IsEmpty()) ladder->MakePowerBus();
  CBlockObj* bus = ladder->m_powerBus.GetHead();
  CDiagramEditor& core = child->GetActiveView()->Core();
  const auto add = [&](int type, int operand, int x, int y) {
    CBlockObj* b = ladder->AddBlock(MakeBlockOfType(type, BlockContext::For(ladder)));
    b->m_nOperand = operand;
    b->m_ptPos = CPoint(x, y);
    b->m_nWidth = 25;
    b->m_nHeight = b->m_nInputs == 4 ? 40 : 36;
    return b;
  };
  CBlockObj* mux = add(kTypeAMUX, 0, 400, 60);
  int row = 0;
  for (int pin = 0; pin < mux->m_nInputs; ++pin) {
    const bool analog = mux->m_nPinType[pin] == PIN_ANALOG;
    CBlockObj* contact =
        add(analog ? kTypeAnalogContact : kTypeMakeContact, analog ? 4000 : 100 + pin, 100, 40 + 60 * row++);
    ASSERT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, contact, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, mux, pin, true), nullptr);
  }
  CBlockObj* onMux = add(kTypeMakeContact, mux->m_nNumber, 550, 60);
  CBlockObj* coil = add(kTypeRelayCoil, 600, 700, 60);
  ASSERT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, onMux, 0, true), nullptr);
  ASSERT_NE(core.ConnectBlockPins(onMux, kFirstOutputPin, coil, 0, true), nullptr);
  int conversions = 0;
  m_frame->SetCommandHandler(ID_CONVERT_TO_FBD, [&] { ++conversions; });
  const int before = DocCount();
  m_sink.Clear();
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_EQ(conversions, 0);
  EXPECT_EQ(DocCount(), before);
  EXPECT_EQ(m_choices, 0);
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_EQ(
      m_sink.messages()[0].text,
      CString(u"Rilo Series FW B1.00 does not run this block of the program:\nB0[Analog Multiplexer] : Not "
              u"supported!\nRemove the block, or choose a device model that runs it on the Hardware page of "
              u"File > Properties, then download again.") +
          kNothingSent);
}

TEST_F(DeviceCommandsTest, SummerTimeReadsTheDeviceThenShowsItsDialog) {
  m_sim.SetSummerRecord({3, 0, 0, 0, 10, 26, 3, 30, 60, 0, 0, 0});
  std::vector<int> shown;
  m_device->SetDialogShower([&](int kind, DeviceSettings& settings) {
    shown.push_back(kind);
    EXPECT_EQ(settings.summer.ruleIndex, 1);
    EXPECT_EQ(settings.summer.startDay, 30);
  });
  EXPECT_TRUE(Enabled(ID_SUMMER_TIME));
  m_frame->GetAction(ID_SUMMER_TIME)->trigger();
  RunPosted();
  EXPECT_EQ(shown, std::vector<int>{kDialogSummerTime});
  // A WiFi set-up needs a device with WiFi: no dialog, the cable question instead.
  m_frame->GetAction(ID_WIFI_SETUP)->trigger();
  RunPosted();
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kQuestion);
}

TEST_F(DeviceCommandsTest, ClearFromTheTransferMenu) {
  m_sink.QueueAnswer(IDYES);
  m_frame->GetAction(ID_CLEAR_PROGRAM)->trigger();
  RunPosted();
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
  EXPECT_EQ(m_sim.Registers(kRegTableImage, 8), std::vector<BYTE>(16, 0xFF));
}

TEST_F(DeviceCommandsTest, FailedDownloadIsShownAsFailed) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  DrawSmallDiagram(m_frame->GetActiveDocument());
  m_sim.SetIdentity(0x21, 0x88, 0xB100);  // another series than the diagram's
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  ASSERT_FALSE(m_sink.messages().empty());
  EXPECT_EQ(m_sink.messages().back().text, CString(u"Download PC->Device failed!") + kNothingSent);
  EXPECT_FALSE(m_device->ProgressDialog() && m_device->ProgressDialog()->isVisible());
}

// Refusals after the link has talked to the device (a device of another series,
// firmware too old for the model, a transfer that stops part way): the system's
// texts stay, and the failure says what was sent, in the interface's language.
TEST_F(DeviceCommandsTest, RefusalsAfterTheLinkTalkedSayWhatWasSentInBothLanguages) {
  struct Case {
    const char* name;
    BYTE type;
    WORD firmware;
    bool stopsWriting;                     // the device goes silent at its eleventh write
    std::vector<int> functions;            // what the device saw, by function (writes counted apart)
    std::vector<MessageIcon> icons;        // the boxes shown
    std::vector<std::string> infoLines;    // lines of the information bar, in order
    std::vector<std::string> infoLinesZh;  // the same in the Chinese interface
    std::string english, chinese;          // the last box
  };
  const std::string head = "Download PC->Device failed!\n\n";
  const std::string headZh = "下载 PC->设备 失败！\n\n";
  const Case cases[] = {
      {"a device of another series",
       0x21,
       0xB100,
       false,
       {3},
       {MessageIcon::kQuestion, MessageIcon::kError},
       {"Machine type mismatch Error!", "DownLoad Suspend!", "Nothing was sent to the device."},
       {"机型不匹配错误！", "下载中止！", "没有向设备发送任何内容。"},
       head + "Nothing was sent to the device.",
       headZh + "没有向设备发送任何内容。"},
      {"firmware older than the model needs",
       0x51,
       0xB100,
       false,
       {3, 100, 101},
       {MessageIcon::kError},
       {"RTU Function Code 100(0x64) Error->Machine version mismatch Error!", "DownLoad Fails",
        "Nothing was sent to the device."},
       {"RTU 功能码 100(0x64) 错误->机器版本不匹配错误！", "下载失败", "没有向设备发送任何内容。"},
       head + "Nothing was sent to the device.",
       headZh + "没有向设备发送任何内容。"},
      {"a transfer that stops part way",
       0x51,
       0xC100,
       true,
       {3, 100, 16, 101},
       {MessageIcon::kQuestion, MessageIcon::kError},
       {"Write Data Error!", "DownLoad Suspend!", "Sent to the device before the transfer stopped:",
        "The table image: 1408 of 10240 bytes sent.", "The device was told that the download failed."},
       {"写入数据错误！", "下载中止！", "传输中止之前已发送到设备的内容：",
        "表映像：已发送 10240 字节中的 1408 字节。", "已通知设备下载失败。"},
       head + "Sent to the device before the transfer stopped:\nThe table image: 1408 of 10240 bytes sent.\n"
              "The device was told that the download failed.",
       headZh + "传输中止之前已发送到设备的内容：\n表映像：已发送 10240 字节中的 1408 "
                "字节。\n已通知设备下载失败。"},
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  DrawSmallDiagram(m_frame->GetActiveDocument());
  for (const bool chinese : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : ""));
      m_sim.SetIdentity(c.type, 0x88, c.firmware);
      m_sim.ClearRequests();
      if (c.stopsWriting) m_sim.InjectFault(DeviceSimulator::Fault::kSilent, kFnWriteMultiple, 10);
      m_sink.Clear();
      const size_t before = m_frame->GetInfoBar()->GetText().ToUtf8().size();
      std::vector<Message> shown;
      std::string info;
      std::vector<std::string> lines;  // the information bar's lines in the interface's language
      {
        std::optional<ChineseInterface> language;
        if (chinese) language.emplace();
        m_frame->SendCommand(ID_PC_TO_DEVICE);
        RunPosted();
        shown = m_sink.messages();
        info = m_frame->GetInfoBar()->GetText().ToUtf8();
        lines = chinese ? c.infoLinesZh : c.infoLines;
      }
      // Nothing of the program went out but the frames counted.
      std::vector<int> functions;
      for (const std::vector<BYTE>& f : m_sim.Requests()) {
        const int fn = f.size() > 1 ? f[1] : -1;
        if (fn != kFnWriteMultiple || functions.empty() || functions.back() != fn) functions.push_back(fn);
      }
      EXPECT_EQ(functions, c.functions);
      ASSERT_EQ(shown.size(), c.icons.size()) << Shown();
      for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].icon, c.icons[i]);
      EXPECT_EQ(shown.back().text.ToUtf8(), chinese ? c.chinese : c.english);
      // The information bar says it too, after the system's own lines.
      size_t at = before;
      for (const std::string& shownLine : lines) {
        const size_t found = info.find(shownLine, at);
        EXPECT_NE(found, std::string::npos) << shownLine << "\n" << info.substr(before);
        if (found != std::string::npos) at = found + shownLine.size();
      }
    }
  }
}

// What the user copies of a failure reads as it was written: the message box's text
// (Ctrl+C copies the whole text, or the part selected in it; the text's menu copies the
// selection) and a selection of the information window hold none of the joiners that keep
// "PC->设备" and "错误->机器" on one line where the windows wrap them.
TEST_F(DeviceCommandsTest, TextCopiedFromAFailureHoldsNoJoiners) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  DrawSmallDiagram(m_frame->GetActiveDocument());
  m_sim.SetIdentity(0x51, 0x88, 0xB100);  // firmware older than the model needs
  ChineseInterface chinese;
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  const QString written = QString::fromUtf16(u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。");
  const QString part = QString::fromUtf16(u"PC->设备 失败");
  const QChar joiner(0x2060);
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString shown;
  QStringList copied;  // whole text with Ctrl+C, the part with Ctrl+C, the part from the menu
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return box->reject();
    shown = label->text();
    // Nothing selected: Ctrl+C where the box has its focus.
    clipboard->clear();
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_C, Qt::ControlModifier);
    copied << clipboard->text();
    // "PC->设备 失败" selected in the text as the box shows it.
    const qsizetype from = shown.indexOf(u'P');
    const qsizetype to = shown.indexOf(QString::fromUtf16(u"败")) + 1;
    label->setFocus();
    label->setSelection(static_cast<int>(from), static_cast<int>(to - from));
    clipboard->clear();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    copied << clipboard->text();
    // The same from the text's menu: its first entry.
    clipboard->clear();
    QTimer::singleShot(0, [] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &menuEvent);
    copied << clipboard->text();
    box->accept();
  });
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  // The box showed the joiners (the test would prove nothing without them).
  EXPECT_TRUE(shown.contains(joiner)) << shown.toStdString();
  ASSERT_EQ(copied.size(), 3) << shown.toStdString();
  EXPECT_EQ(copied[0], written);
  EXPECT_EQ(copied[1], part);
  EXPECT_EQ(copied[2], part);

  // The information window: all of it selected and copied, then one line, then another.
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  ASSERT_TRUE(edit->toPlainText().contains(joiner));
  const QString log =
      ToQString(m_frame->GetInfoBar()->GetText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  ASSERT_TRUE(log.contains(QString::fromUtf16(u"RTU 功能码 100(0x64) 错误->机器版本不匹配错误！")))
      << log.toStdString();
  edit->setFocus();
  edit->selectAll();
  clipboard->clear();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), log);
  const QString line = QString::fromUtf16(u"下载失败");
  QTextCursor cursor = edit->document()->find(line);
  ASSERT_FALSE(cursor.isNull());
  edit->setTextCursor(cursor);
  clipboard->clear();
  edit->copy();  // the edit's menu and Edit keys copy through the same path
  EXPECT_EQ(clipboard->text(), line);
  // A line with an arrow, from its start to its end.
  cursor = edit->document()->find(QStringLiteral("RTU"));
  ASSERT_FALSE(cursor.isNull());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  clipboard->clear();
  edit->copy();
  EXPECT_EQ(clipboard->text(), QString::fromUtf16(u"RTU 功能码 100(0x64) 错误->机器版本不匹配错误！"));
}

// A connector pair that feeds itself, and pairs that feed each other in a ring
// (files made by hand): no block drives them, and the refusal names the reader
// and the pairs before a port is chosen or opened; a chain of pairs that reaches a block
// is sent as the link it stands for.
TEST_F(DeviceCommandsTest, PairsThatFeedOnlyThemselvesAreNamedAndChainsGoThrough) {
  struct Pairs {
    CZaradDoc* doc;
    CBlockObj* Half(int type, int number) {
      std::unique_ptr<CBlockObj> b;
      if (type == kTypeMaleConnector) {
        b = std::make_unique<CBlockMale>(type);
      } else {
        b = std::make_unique<CBlockFemale>(type);
      }
      b->m_nNumber = number;
      return doc->m_blocks.AddTail(std::move(b));
    }
    void Wire(CBlockObj* from, CBlockObj* to, int pin) {
      auto w = std::make_unique<CConnectLineObj>();
      w->m_pStartBlock = from, w->m_nStartNumber = from->m_nNumber, w->m_nStartPin = kFirstOutputPin;
      w->m_pEndBlock = to, w->m_nEndNumber = to->m_nNumber, w->m_nEndPin = pin;
      to->m_nSource[pin] = from->m_nNumber;
      from->m_nSource[kFirstOutputPin] = to->m_nNumber;
      doc->m_connections.AddTail(std::move(w));
    }
  };
  struct Case {
    const char* name;
    int ring;  // 1: a pair that feeds itself, 2: two pairs in a ring, 0: a chain from the input
    std::string english, chinese;
  };
  const Case cases[] = {
      {"a pair that feeds itself", 1,
       "B0 cannot be sent: its input 2 reads the connector pair 5000/7000, which feeds itself: no block "
       "drives "
       "it.\nConnect the input to the output of a block, then download again.\n\nNothing was sent to the "
       "device.",
       "B0 无法发送：它的输入 2 读取连接器对 5000/7000，该连接器对由自身馈送：没有块驱动它。\n"
       "请将该输入连接到某个块的输出，然后重新下载。\n\n没有向设备发送任何内容。"},
      {"two pairs in a ring", 2,
       "B0 cannot be sent: its input 2 reads the connector pair 5001/7001, which no block drives: the pairs "
       "5001/7001, 5000/7000 feed each other in a ring.\nConnect the input to the output of a block, then "
       "download again.\n\nNothing was sent to the device.",
       "B0 无法发送：它的输入 2 读取连接器对 5001/7001，没有块驱动它：连接器对 5001/7001、5000/7000 "
       "彼此馈送，构成环。\n请将该输入连接到某个块的输出，然后重新下载。\n\n没有向设备发送任何内容。"},
      {"a chain of two pairs from the input", 0, "", ""},
  };
  for (const bool chinese : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : ""));
      ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
      CZaradDoc* doc = m_frame->GetActiveDocument();
      Pairs p{doc};
      CBlockObj* input = doc->AddBlock(MakeBlockOfType(600));
      CBlockObj* gate = doc->AddBlock(MakeBlockOfType(300));
      CDiagramBuilder::Wire(gate, doc->AddBlock(MakeBlockOfType(605)), 0);
      p.Wire(input, gate, 0);
      CBlockObj* m0 = p.Half(kTypeMaleConnector, 5000);
      CBlockObj* f0 = p.Half(kTypeFemaleConnector, 7000);
      if (c.ring == 1) {
        p.Wire(f0, m0, 0);
        p.Wire(f0, gate, 1);
      } else {
        CBlockObj* m1 = p.Half(kTypeMaleConnector, 5001);
        CBlockObj* f1 = p.Half(kTypeFemaleConnector, 7001);
        p.Wire(c.ring == 2 ? f1 : input, m0, 0);
        p.Wire(f0, m1, 0);
        p.Wire(f1, gate, 1);
      }
      m_sim.SetIdentity(0x51, 0x88, 0xC100);
      m_sim.ClearRequests();
      m_sink.Clear();
      m_compiled = TransferImage{};
      m_compiles = 0;
      const int choices = m_choices;
      std::vector<std::string> shown;
      {
        std::optional<ChineseInterface> language;
        if (chinese) language.emplace();
        m_frame->SendCommand(ID_PC_TO_DEVICE);
        RunPosted();
        for (const Message& m : m_sink.messages()) shown.push_back(m.text.ToUtf8());
      }
      if (c.ring == 0) {
        // The gate's second input is the input itself, as the diagram and its simulation read it.
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(m_sim.LastEndSuccess(), 1);
        CZaradDoc decoded(NewDocumentSettings{kDocFbd, doc->m_wModelCode});
        CString error;
        ProgramImage image;
        image.table = FromRegisterOrder(m_compiled.table);
        image.program = FromRegisterOrder(m_compiled.program);
        image.pages = FromRegisterOrder(m_compiled.texts);
        ASSERT_TRUE(DecodeProgramImage(image, doc->m_wModelCode, decoded, error)) << error.ToUtf8();
        const CBlockObj* back = decoded.FindBlockByNumber(kFirstFunctionBlockNumber);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_nSource[1], input->m_nNumber);
        continue;
      }
      // Named before a port is chosen or opened (the compile runs on an open port).
      EXPECT_EQ(m_choices, choices);
      EXPECT_EQ(m_compiles, 0);
      EXPECT_TRUE(m_sim.Requests().empty());
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], chinese ? c.chinese : c.english);
    }
  }
}

// ---- Device->PC ------------------------------------------------------------------------

namespace {

// I1 -> AND -> Q1 compiled for a model, held by the simulator as a downloaded program.
void HoldSmallProgram(DeviceSimulator& sim, WORD model, const std::string& password = "",
                      bool damaged = false) {
  CDiagramBuilder diagram(kDocFbd, model);
  diagram.AddInputGateOutput();
  TransferImage image;
  ASSERT_TRUE(CompileForDownload(diagram.Doc(), &image));
  std::vector<BYTE> area = image.table;
  area.insert(area.end(), image.program.begin(), image.program.end());
  // Garbage in place of the instruction records: no function code the device knows.
  if (damaged)
    std::fill(area.begin() + static_cast<std::ptrdiff_t>(image.table.size()), area.end(), BYTE{0xEE});
  sim.SetIdentity(static_cast<BYTE>(model >> 8), static_cast<BYTE>(model & 0xFF), 0xC100);
  sim.HoldProgram(area, image.texts, password);
}

// A diagram of the newer series (0x5188) compiled, held by the simulator as a
// downloaded program without a password.
void HoldProgramOf(DeviceSimulator& sim, CZaradDoc& doc) {
  TransferImage image;
  ASSERT_TRUE(CompileForDownload(doc, &image));
  std::vector<BYTE> area = image.table;
  area.insert(area.end(), image.program.begin(), image.program.end());
  sim.SetIdentity(0x51, 0x88, 0xC100);
  sim.HoldProgram(area, image.texts, "");
}

}  // namespace

class UploadCommandTest : public DeviceCommandsTest {
 protected:
  void SetUp() override {
    DeviceCommandsTest::SetUp();
    // The properties sheet of a new document must not show for an uploaded one.
    CProgramPropertiesCommand::s_runner = [this](CQtProgramSheet&) {
      ++m_sheetsShown;
      return static_cast<int>(QDialog::Rejected);
    };
  }
  void TearDown() override {
    CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) {
      return static_cast<int>(QDialog::Rejected);
    };
    g_CurrentModelCode = 0x5188;
    DeviceCommandsTest::TearDown();
  }
  // Ctrl+U: the frame's accelerator of Device->PC, then the posted operation.
  void PressCtrlU() {
    QAction* accelerator = m_frame->findChild<QAction*>(QString("acc%1").arg(ID_DEVICE_TO_PC));
    ASSERT_NE(accelerator, nullptr);
    ASSERT_EQ(accelerator->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    accelerator->trigger();
    EXPECT_TRUE(m_sim.Requests().empty());
    RunPosted();
  }
  std::string InfoText() const { return m_frame->GetInfoBar()->GetText().ToUtf8(); }
  // PC->Device of the active diagram to a device of the newer series, then Device->PC:
  // both said nothing, and the program read back is the active diagram.
  void SendThenReadBack() {
    m_sink.Clear();
    m_sim.SetIdentity(0x51, 0x88, 0xC100);
    m_frame->SendCommand(ID_PC_TO_DEVICE);
    RunPosted();
    ASSERT_EQ(m_sim.LastEndSuccess(), 1) << Shown();
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    m_sim.ClearRequests();
    PressCtrlU();
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  }

  int m_sheetsShown = 0;
};

TEST_F(UploadCommandTest, CtrlUWithoutADiagramShowsWhyTheProgramCouldNotBeRebuilt) {
  HoldSmallProgram(m_sim, 0x5288, "", true);
  EXPECT_TRUE(Enabled(ID_DEVICE_TO_PC));
  PressCtrlU();
  EXPECT_EQ(m_choices, 1);
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 1);
  // The decoder refused the image: the user sees why, and no half-built window stays.
  ASSERT_EQ(m_sink.messages().size(), 1u) << InfoText();
  const CString text = m_sink.messages()[0].text;
  EXPECT_EQ(text.Left(25), CString(u"Upload Device->PC failed!"));
  EXPECT_GT(text.GetLength(), 26);
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kError);
  Flush();
  EXPECT_EQ(DocCount(), 0);
  EXPECT_EQ(g_CurrentModelCode, 0x5188);
  EXPECT_EQ(g_ShowPropertiesOnNew, 1);
  EXPECT_EQ(m_sheetsShown, 0);
  EXPECT_NE(InfoText().find("UpLoad Succeeds"), std::string::npos);
  EXPECT_NE(InfoText().find(text.Mid(26).ToUtf8()), std::string::npos);
  CTransferProgressDlg* progress = m_device->ProgressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(progress->windowTitle(), "Device->PC");
  EXPECT_FALSE(m_device->Link().IsPortOpen());
}

TEST_F(UploadCommandTest, CtrlUWithPasswordOpensTheProgramAsANewDiagram) {
  HoldSmallProgram(m_sim, 0x5288, "AB");
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  ASSERT_EQ(DocCount(), 1);
  CZaradDoc* first = m_frame->GetActiveDocument();
  m_sheetsShown = 0;
  int asked = 0;
  m_device->SetPasswordRunner([&](CPasswordDlg& dialog) {
    ++asked;
    // The instruction in the title shows whole.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    dialog.adjustSize();
    EXPECT_GT(dialog.width(), title.horizontalAdvance(dialog.windowTitle()) + 100);
    TypeText(dialog.Edit(), "ab");
    PressKey(dialog.Edit(), Qt::Key_Return);
    return dialog.result();
  });
  // A stand-in for the image decoder: it sees the image and the model, and draws a block.
  std::vector<BYTE> table;
  WORD decodedModel = 0;
  m_device->SetDecoder(
      [&](const ProgramImage& image, WORD model, CZaradDoc& doc, CString&, std::vector<CComposedText>*) {
        table = image.table;
        decodedModel = model;
        EXPECT_EQ(doc.m_wModelCode, model);
        EXPECT_FALSE(doc.IsLadder());
        EXPECT_TRUE(doc.m_blocks.IsEmpty());
        doc.AddBlock(MakeBlockOfType(300));
        return true;
      });
  PressCtrlU();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(m_sink.messages().empty()) << InfoText();
  ASSERT_EQ(DocCount(), 2);
  CZaradDoc* doc = m_frame->GetActiveDocument();
  ASSERT_NE(doc, first);
  EXPECT_EQ(decodedModel, 0x5288);
  EXPECT_EQ(table.size(), static_cast<size_t>(kTableImageSize));
  EXPECT_EQ(doc->m_wModelCode, 0x5288);
  EXPECT_EQ(doc->m_blocks.GetCount(), 1);
  // The model selected last is the uploaded one, and the status bar names it.
  EXPECT_EQ(g_CurrentModelCode, 0x5288);
  ASSERT_NE(m_frame->GetModelCaption(), nullptr);
  EXPECT_EQ(m_frame->GetModelCaption()->GetWindowText(), doc->GetModelPaneText());
  // One snapshot of the finished diagram: nothing to undo, but a diagram to save.
  EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
  EXPECT_TRUE(m_frame->GetActiveDocumentWindow()->IsModified());
  EXPECT_EQ(m_sheetsShown, 0);
  EXPECT_EQ(g_ShowPropertiesOnNew, 1);
  const std::string info = InfoText();
  EXPECT_NE(info.find("It's Drawing Blocks and Lines(if any)"), std::string::npos);
  EXPECT_NE(info.find("It Draws completely!"), std::string::npos);
}

TEST_F(UploadCommandTest, CancelledPasswordLeavesEverythingAsItWas) {
  HoldSmallProgram(m_sim, 0x5188, "AB");
  m_device->SetPasswordRunner([](CPasswordDlg& dialog) {
    dialog.reject();
    return dialog.result();
  });
  PressCtrlU();
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 0);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(DocCount(), 0);
  EXPECT_NE(InfoText().find("UpLoad Fails"), std::string::npos);
}

// pump_station.bfb with the element of its message text in line 2 made to show
// its own message text (number 9014 at byte 23466 changed to 9013), as a file
// made elsewhere may hold it. It opens as it was written; PC->Device names the
// element and sends nothing. A device that holds it (an earlier version sent
// it) gives it back through Ctrl+U with the element named as left out, in the
// interface's language, and the diagram is not said to be complete.
TEST_F(UploadCommandTest, AnElementTheDecodeCannotPlaceIsNamedInBothLanguages) {
  std::vector<BYTE> bytes = ReadFixtureBytes("pump_station.bfb");
  ASSERT_EQ(bytes[23466] | bytes[23467] << 8, 9014);
  bytes[23466] = 9013 & 0xFF;
  {
    QFile file(Path("pump_changed.bfb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("pump_changed.bfb"))), nullptr);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_FALSE(m_frame->GetActiveDocument()->IsOpenedWithLosses());
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  RunPosted();
  EXPECT_TRUE(m_sim.Requests().empty());
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(
      m_sink.messages()[0].text.ToUtf8(),
      "Message text B13, line 2:\nThe element in columns 7 to 11 cannot be shown: of a message text the "
      "device shows only the current time and date and the enable time and date, each only in that "
      "message text itself.\nCorrect it in the message text, then download again.\n\nNothing was sent to "
      "the device.");

  // What an earlier version sent: the row record of a block's value naming B13
  // by its place and its function code.
  CZaradDoc original;
  CString error;
  ASSERT_TRUE(original.OnOpenDocument(CString::FromUtf8(FixturePath("pump_station.bfb")), &error))
      << error.ToUtf8();
  TransferImage held;
  ASSERT_TRUE(CompileForDownload(original, &held));
  std::vector<BYTE> table = FromRegisterOrder(held.table);
  BYTE* record = table.data() + FindImageAreaRow(u"C")->nOffset + 16;  // message 0, line 2
  ASSERT_EQ(record[2], 14);
  record[2] = 13;
  record[4] = static_cast<BYTE>(TypeCodeOf(kTypeMessageText) >> 8);
  std::vector<BYTE> area = table;
  const std::vector<BYTE> program = FromRegisterOrder(held.program);
  area.insert(area.end(), program.begin(), program.end());
  m_sim.SetIdentity(0x21, 0x88, 0xB100);
  m_sim.HoldProgram(ToRegisterOrder(area), {}, "");

  const std::string part =
      "Message text B13, line 2:\nThe element in column 7 shows a value of message text B13 that a message "
      "text "
      "does not have; the element and the line's text were left out.";
  const std::string partZh =
      "文本信息 B13，第 2 行：\n第 7 列的元素显示文本信息 B13 "
      "的一个文本信息所没有的值；该元素和该行的文字被略去。";
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    m_sink.Clear();
    m_sim.ClearRequests();
    const size_t before = InfoText().size();
    std::string box;
    {
      std::optional<ChineseInterface> language;
      if (chinese) language.emplace();
      PressCtrlU();
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
      box = m_sink.messages()[0].text.ToUtf8();
    }
    EXPECT_EQ(box,
              chinese
                  ? "从设备读取的程序中有图形无法原样容纳的部分；下面逐一说明各部分的处理结果：\n\n" + partZh
                  : "The program read from the device holds parts that the diagram could not take as they "
                    "are; each is named with what became of it:\n\n" +
                        part);
    std::string info = InfoText().substr(before);
    std::erase(info, '\r');
    EXPECT_NE(info.find(chinese ? "上传成功" : "UpLoad Succeeds"), std::string::npos) << info;
    EXPECT_NE(info.find(chinese ? partZh : part), std::string::npos) << info;
    EXPECT_NE(
        info.find(chinese
                      ? "图形已绘制；它在这些部分与设备中的程序不同。"
                      : "The diagram is drawn; in these parts it differs from the program on the device."),
        std::string::npos)
        << info;
    EXPECT_EQ(info.find(chinese ? "绘制完成！" : "It Draws completely!"), std::string::npos) << info;
    // The diagram holds the rest: the element of line 3, none in line 2.
    const auto* text =
        dynamic_cast<const CBlockMSGTEXT*>(m_frame->GetActiveDocument()->FindBlockByNumber(9013));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->m_ElementsSet1[1].empty());
    EXPECT_EQ(text->m_ElementsSet1[2].size(), 1u);
  }
}

// Enable once the image decoder is in: the uploaded program becomes an FBD diagram
// with the blocks and the wires that were downloaded.
TEST_F(UploadCommandTest, CtrlURebuildsTheDownloadedDiagram) {
  HoldSmallProgram(m_sim, 0x5188);
  PressCtrlU();
  EXPECT_TRUE(m_sink.messages().empty()) << InfoText();
  ASSERT_EQ(DocCount(), 1);
  CZaradDoc* doc = m_frame->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->IsLadder());
  EXPECT_EQ(doc->m_wModelCode, 0x5188);
  CBlockObj* input = nullptr;
  CBlockObj* gate = nullptr;
  CBlockObj* output = nullptr;
  for (CBlockObj* b : doc->m_blocks) {
    if (b->m_nType == 600) input = b;
    if (b->m_nType == 300) gate = b;
    if (b->m_nType == 605) output = b;
  }
  ASSERT_TRUE(input && gate && output);
  EXPECT_EQ(gate->m_nSource[0], input->m_nNumber);
  EXPECT_EQ(output->m_nSource[0], gate->m_nNumber);
  EXPECT_FALSE(doc->m_connections.IsEmpty());
  EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

// A program whose links cross blocks once laid out: each gate of a chain also
// takes the first input. Uploaded through Ctrl+U, it opens as the
// decoder alone rebuilds it, crossing wires separated into connector pairs.
TEST_F(UploadCommandTest, CtrlUSeparatesLinksThatCrossBlocksAsTheDecoderDoes) {
  CDiagramBuilder diagram(kDocFbd, 0x5188);
  std::vector<CBlockObj*> inputs;
  for (int i = 0; i < 6; ++i) inputs.push_back(diagram.Add(600));
  CBlockObj* previous = inputs[0];
  for (int i = 1; i < 6; ++i) {
    CBlockObj* gate = diagram.Add(300);
    CDiagramBuilder::Wire(previous, gate, 0);
    CDiagramBuilder::Wire(inputs[static_cast<size_t>(i)], gate, 1);
    CDiagramBuilder::Wire(inputs[0], gate, 2);
    previous = gate;
  }
  CDiagramBuilder::Wire(previous, diagram.Add(605), 0);
  HoldProgramOf(m_sim, diagram.Doc());
  DownloadImage prepared;
  ASSERT_TRUE(PrepareDownload(diagram.Doc(), &prepared));
  CZaradDoc direct(NewDocumentSettings{kDocFbd, 0x5188});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(prepared.image, 0x5188, direct, error)) << error.ToUtf8();

  PressCtrlU();
  EXPECT_TRUE(m_sink.messages().empty()) << InfoText();
  ASSERT_EQ(DocCount(), 1);
  CZaradDoc* doc = m_frame->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  auto layout = [](const CZaradDoc& d) {
    std::vector<std::string> lines;
    for (const CBlockObj* b : d.m_blocks)
      lines.push_back("B " + std::to_string(b->m_nType) + " " + std::to_string(b->m_nNumber) + " " +
                      std::to_string(b->m_ptPos.x) + "," + std::to_string(b->m_ptPos.y));
    for (const CConnectLineObj* w : d.m_connections) {
      std::string line = "W " + std::to_string(w->m_nStartNumber) + "/" + std::to_string(w->m_nStartPin) +
                         " " + std::to_string(w->m_nEndNumber) + "/" + std::to_string(w->m_nEndPin);
      for (const CPoint& p : w->m_points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
      lines.push_back(line);
    }
    return lines;
  };
  EXPECT_EQ(layout(*doc), layout(direct));
  const auto halves = std::count_if(doc->m_blocks.begin(), doc->m_blocks.end(),
                                    [](const CBlockObj* b) { return IsConnectorType(b->m_nType); });
  EXPECT_GT(halves, 0);
  EXPECT_EQ(halves % 2, 0);
  if (qEnvironmentVariableIsSet("ZOVUZI_SHOT")) m_frame->grab().save(qEnvironmentVariable("ZOVUZI_SHOT"));
}

// The largest program a device holds, uploaded through Ctrl+U: the window
// scrolls over the whole laid-out diagram and opens on its first blocks (the
// layout puts the outputs in the rightmost column, far from the page's
// left edge), and Select All then an arrow key moves all of it.
TEST_F(UploadCommandTest, ALargeUploadOpensOnItsFirstBlocks) {
  CDiagramBuilder diagram(kDocFbd, 0x5188);
  large_diagrams::AddLargeProgram(diagram.Doc());
  HoldProgramOf(m_sim, diagram.Doc());
  PressCtrlU();
  EXPECT_TRUE(m_sink.messages().empty()) << InfoText();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc& doc = *child->GetDocument();
  CDiagramEditor& core = child->GetActiveView()->Core();
  int gates = 0;
  for (const CBlockObj* b : doc.m_blocks)
    gates += CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2;
  EXPECT_EQ(gates, 1024);
  // The scroll range is the whole page area.
  const CRect page = GetDiagramPageRect(doc);
  EXPECT_GT(page.Height(), 20 * doc.m_sizePage.cy);
  EXPECT_EQ(core.GetTotalSize(), CSize(page.Width(), page.Height()));
  // What the window shows holds blocks of the first rows.
  const CRect visible = core.GetVisibleRect();
  int shown = 0;
  for (const CBlockObj* b : doc.m_blocks)
    shown += visible.PtInRect(b->m_ptPos) && visible.PtInRect(b->m_ptPos + CSize(b->m_nWidth, b->m_nHeight));
  EXPECT_GT(shown, 3) << visible.left << "," << visible.top << " " << visible.Width() << "x"
                      << visible.Height();
  // Everything moves.
  const CPoint first = doc.m_blocks.GetHead()->m_ptPos;
  core.OnCmdMsg(ID_EDIT_SELECT_ALL);
  core.OnKeyDown(VK_DOWN, false);
  EXPECT_EQ(doc.m_blocks.GetHead()->m_ptPos, first + CSize(0, 1));
}

namespace {

// A diagram whose function blocks are numbered with gaps (B2, B5, B6, B9,
// B12): an on-delay of I1, an AND of it and I2, an amplifier of AI1, a
// counter of the AND whose thresholds the amplifier gives (references), a
// message text with a bar graph of the counter; outputs of the AND, the
// counter and the amplifier, a flag of the message text.
void DrawDiagramWithNumberGaps(CZaradDoc& doc) {
  const auto add = [&doc](int type, int number = 0) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
    if (number != 0) doc.SetBlockNumber(b, kFirstFunctionBlockNumber + number);
    return b;
  };
  CBlockObj* i1 = add(kTypeInput);
  CBlockObj* i2 = add(kTypeInput);
  CBlockObj* ai1 = add(kTypeAnalogInput);
  CBlockObj* delay = add(kTypeDPR, 2);
  delay->m_nParam9 = 30;  // 0.30 s
  delay->m_nParam11 = 2;
  CBlockObj* gate = add(kTypeAnd, 5);
  CBlockObj* amp = add(kTypeAAMP, 6);
  CBlockObj* counter = add(kTypeCOUNTER, 9);
  auto* text = static_cast<CBlockMSGTEXT*>(add(kTypeMessageText, 12));
  for (int k = 0; k < 2; ++k) {
    counter->m_bUseRef[k] = 1;
    counter->m_nRefNumber[k] = amp->m_nNumber;
    counter->m_pRef[k] = amp;
  }
  auto bar = std::make_unique<CWidget>();
  bar->m_nRow = 1, bar->m_nCol = 1, bar->m_nWidth = 10, bar->m_nKind = MSGELEM_BARGRAPH;
  bar->m_pBlock = counter, bar->m_nNumber = counter->m_nNumber;
  text->Elements(0, 0)->push_back(std::move(bar));
  CDiagramBuilder::Wire(i1, delay, 0);
  CDiagramBuilder::Wire(delay, gate, 0);
  CDiagramBuilder::Wire(i2, gate, 1);
  CDiagramBuilder::Wire(ai1, amp, 0);
  CDiagramBuilder::Wire(i2, counter, 0);
  CDiagramBuilder::Wire(gate, counter, 1);
  CDiagramBuilder::Wire(i1, counter, 2);
  CDiagramBuilder::Wire(i1, text, 0);
  CDiagramBuilder::Wire(gate, add(kTypeOutput), 0);
  CDiagramBuilder::Wire(counter, add(kTypeOutput), 0);
  CDiagramBuilder::Wire(amp, add(kTypeAnalogOutput), 0);
  CDiagramBuilder::Wire(text, add(kTypeFlag), 0);
}

}  // namespace

// That diagram saved, opened, sent with Ctrl+D and read back with Ctrl+U: it
// goes as drawn, every function block named by its place, and comes back
// with the numbers by place (B2 as B0, B5 as B1, ...), the same program: the
// same blocks, links, references and message-text element, and both simulate
// alike scan by scan.
// A NOT mask that a file keeps with one input (its kind has two; the second, of no pin type,
// is never drawn and holds no link) opens as filed, without a word or a mark, and makes the
// record the program's own NOT mask makes: PC->Device sends it, and Device->PC gives it back
// as the program makes it, reading the input it read.
TEST_F(UploadCommandTest, ANotMaskKeptWithOneInputGoesAndComesBackAsTheProgramMakesIt) {
  int input = 0;
  {
    CDiagramBuilder d(kDocFbd, 0x5188);
    CBlockObj* mask = d.Add(kTypeNOTM);
    CBlockObj* source = d.Add(mask->m_nPinType[0] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput);
    input = source->m_nNumber;
    CDiagramBuilder::Wire(source, mask, 0);
    CDiagramBuilder::Wire(mask, d.Add(kTypeAnalogFlag), 0);
    ASSERT_EQ(mask->m_nInputs, 2);
    mask->m_nInputs = 1;
    CString error;
    ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(Path("not_mask.bfb")), &error)) << error.ToUtf8();
  }
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("not_mask.bfb"))), nullptr);
  ASSERT_EQ(m_frame->GetActiveDocument()->FindBlockByNumber(kFirstFunctionBlockNumber)->m_nInputs, 1);
  EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
  EXPECT_FALSE(m_frame->GetActiveDocument()->IsModified());
  ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
  const CZaradDoc* back = m_frame->GetActiveDocument();
  const CBlockObj* mask = back->FindBlockByNumber(kFirstFunctionBlockNumber);
  ASSERT_NE(mask, nullptr);
  const std::unique_ptr<CBlockObj> own = MakeBlockOfType(kTypeNOTM);
  EXPECT_EQ(mask->m_nType, kTypeNOTM);
  EXPECT_EQ(mask->m_nInputs, own->m_nInputs);
  EXPECT_EQ(mask->m_nSource[1], own->m_nSource[1]);
  const CBlockObj* read = ReadThroughPairs(*back, back->FindBlockByNumber(mask->m_nSource[0]));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_nNumber, input);
}

TEST_F(UploadCommandTest, ADiagramWithGapsInItsNumbersIsSentAsDrawnAndComesBackByPlace) {
  {
    CZaradDoc drawn(NewDocumentSettings{kDocFbd, 0x5188});
    DrawDiagramWithNumberGaps(drawn);
    CString error;
    ASSERT_TRUE(drawn.OnSaveDocument(ToCString(Path("gaps.bfb")), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("gaps.bfb"))), nullptr);
  CZaradDoc* sent = m_frame->GetActiveDocument();
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(sent->FindBlockByNumber(kFirstFunctionBlockNumber + 12), nullptr);
  ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
  ASSERT_EQ(DocCount(), 2);
  CZaradDoc* back = m_frame->GetActiveDocument();
  ASSERT_NE(back, sent);

  // The function blocks by place: the k-th by number comes back as Bk.
  std::map<int, int> byPlace;  // a number of the diagram sent -> its number read back
  std::vector<const CBlockObj*> functions;
  for (const CBlockObj* b : sent->m_blocks)
    if (IsFunctionBlockNumber(b->m_nNumber)) functions.push_back(b);
  std::sort(functions.begin(), functions.end(),
            [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
  for (size_t k = 0; k < functions.size(); ++k)
    byPlace[functions[k]->m_nNumber] = kFirstFunctionBlockNumber + static_cast<int>(k);
  const auto mapped = [&byPlace](int number) {
    const auto it = byPlace.find(number);
    return it == byPlace.end() ? number : it->second;
  };
  for (const CBlockObj* b : sent->m_blocks) {
    SCOPED_TRACE(b->m_nNumber);
    const CBlockObj* c = back->FindBlockByNumber(mapped(b->m_nNumber));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_nType, b->m_nType);
    for (int pin = 0; pin < b->InputPinCount(); ++pin) {
      if (IsWalkedLinkCode(b->m_nSource[pin])) {
        EXPECT_EQ(c->m_nSource[pin], b->m_nSource[pin]) << "input " << pin;
        continue;
      }
      // The upload separates wires that would cross a block into connector pairs.
      const CBlockObj* source = ReadThroughPairs(*back, back->FindBlockByNumber(c->m_nSource[pin]));
      ASSERT_NE(source, nullptr) << "input " << pin;
      EXPECT_EQ(source->m_nNumber, mapped(b->m_nSource[pin])) << "input " << pin;
    }
    for (int k = 0; k < kRefCount; ++k) {
      EXPECT_EQ(c->m_bUseRef[k], b->m_bUseRef[k]);
      if (b->m_bUseRef[k]) {
        EXPECT_EQ(c->m_nRefNumber[k], mapped(b->m_nRefNumber[k]));
      }
    }
  }
  auto* text = dynamic_cast<CBlockMSGTEXT*>(back->FindBlockByNumber(kFirstFunctionBlockNumber + 4));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Elements(0, 0)->size(), 1u);
  EXPECT_EQ(text->Elements(0, 0)->front()->m_nNumber, kFirstFunctionBlockNumber + 3);  // B9 is B3

  // Simulated side by side, with the same inputs: every block has its
  // counterpart's state and value at every scan.
  CZaradDoc original;
  CString error;
  ASSERT_TRUE(original.OnOpenDocument(ToCString(Path("gaps.bfb")), &error)) << error.ToUtf8();
  CDiagramEditor a(&original), b(back);
  a.OnInitialUpdate();
  b.OnInitialUpdate();
  SYSTEMTIME start{};
  start.wYear = 2025, start.wMonth = 1, start.wDay = 15, start.wHour = 8;
  a.EnterSimulation(start);
  b.EnterSimulation(start);
  const BlockLookup inOriginal{&original, nullptr}, inBack{back, nullptr};
  const auto states = [&](const CZaradDoc& doc, const BlockLookup& lookup, bool mapping) {
    std::string s;
    for (const CBlockObj* x : original.m_blocks) {
      const CBlockObj* y = doc.FindBlockByNumber(mapping ? mapped(x->m_nNumber) : x->m_nNumber);
      s += y == nullptr ? std::string("missing ")
                        : std::to_string(y->m_nValue[kFirstOutputPin]) + "/" +
                              std::to_string(y->GetOutputWord(lookup)) + " ";
    }
    return s;
  };
  unsigned seed = 7;
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  int differing = 0;
  std::set<std::string> seen;
  for (int scan = 0; scan < 1000; ++scan) {
    if (next(4) == 0) {
      const int input = kFirstInputOperand + next(2), on = next(2);
      a.SetSimInputState(original.FindBlockByNumber(input), on);
      b.SetSimInputState(back->FindBlockByNumber(input), on);
    }
    if (scan % 100 == 50) {
      const int value = next(1000);
      a.SetSimValue(original.FindBlockByNumber(kFirstAnalogInputOperand), value);
      b.SetSimValue(back->FindBlockByNumber(kFirstAnalogInputOperand), value);
    }
    a.GetScanDriver().Tick();
    b.GetScanDriver().Tick();
    a.Scan();
    b.Scan();
    const std::string want = states(original, inOriginal, false);
    const std::string got = states(*back, inBack, true);
    if (want != got && differing++ == 0)
      ADD_FAILURE() << "scan " << scan << "\nsent " << want << "\nback " << got;
    seen.insert(want);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(seen.size(), 10u);  // the program moved: two stuck simulations agree too
}

TEST(ComConfigDialog, TypedPathConnectAndDetect) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DeviceSimulator sim;
  std::vector<std::string> probed;
  CComConfigDlg dlg("", [&](const std::string& path) {
    probed.push_back(path);
    return path == sim.PortPath() ? 1 : 0;
  });
  dlg.PortList()->setEditText(QString::fromStdString(sim.PortPath()));
  dlg.DetectButton()->click();
  EXPECT_EQ(probed, std::vector<std::string>{sim.PortPath()});
  EXPECT_TRUE(sink.messages().empty());
  EXPECT_EQ(dlg.DetectButton()->text(), "Automatic Detection");
  EXPECT_TRUE(dlg.DetectButton()->isEnabled());
  dlg.PortList()->setEditText("/dev/ttyUSB9");
  dlg.DetectButton()->click();
  EXPECT_EQ(sink.messages().size(), 1u);  // silent port: string 631
  dlg.ConnectButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Port(), "/dev/ttyUSB9");
}

TEST(ComConfigDialog, NoPortChosen) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CComConfigDlg dlg("", {});
  dlg.PortList()->clear();
  dlg.PortList()->setEditText("");
  dlg.ConnectButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Port(), "");
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].icon, MessageIcon::kQuestion);
}

TEST(TransferProgressDialog, TextsByPhase) {
  CTransferProgressDlg dlg;
  dlg.OnTransferProgress(45, kPhaseDownload);
  EXPECT_EQ(dlg.StatusLine()->text(), "DownLoading Program - 45%");
  EXPECT_EQ(dlg.windowTitle(), "PC->Device");
  EXPECT_EQ(dlg.ProgressBar()->value(), 45);
  dlg.OnTransferProgress(10, kPhaseUpload);
  EXPECT_EQ(dlg.StatusLine()->text(), "UpLoading Program - 10%");
  EXPECT_EQ(dlg.windowTitle(), "Device->PC");
  dlg.OnTransferProgress(30, kPhaseOther);
  EXPECT_EQ(dlg.StatusLine()->text(), "It's writing or Factory Resetting - 30%");
  EXPECT_EQ(dlg.windowTitle(), "PC->Device");
  dlg.OnTransferProgress(80, 9);
  EXPECT_EQ(dlg.Phase(), 9);
  EXPECT_EQ(dlg.ProgressBar()->value(), 30);
}

TEST(PasswordDialog, CapitalsOnlyAtMostEight) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CPasswordDlg dlg;
  TypeText(dlg.Edit(), "abcdefghij");
  EXPECT_EQ(dlg.Edit()->text(), "ABCDEFGH");
  EXPECT_TRUE(sink.messages().empty());
  dlg.Edit()->clear();
  TypeText(dlg.Edit(), "AB1");
  EXPECT_EQ(dlg.Edit()->text(), "");
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].text, CString(u"Every character of the password must be A - Z"));
  TypeText(dlg.Edit(), "xyz");
  PressKey(dlg.Edit(), Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  unsigned char bytes[8];
  dlg.CopyPassword(bytes);
  EXPECT_EQ(bytes[0], 'X');
  EXPECT_EQ(bytes[2], 'Z');
  EXPECT_EQ(bytes[3], 0xFF);
}
