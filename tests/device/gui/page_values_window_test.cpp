// A block's values through the running main window: typed into the block's page, sent
// with PC->Device (Ctrl+D) to the device simulator and read back with Device->PC
// (Ctrl+U) into the same page; and a value only a file holds, refused by PC->Device
// before a port is chosen, named as its page names it, in English and in Chinese.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "app/gui/shell_fixture.h"
#include "blocks/comm_blocks.h"
#include "device/download_prep.h"
#include "device/gui/device_controller.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "pages/gui/qt_page_host.h"
#include "pages/max_min_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "properties/gui/qt_program_sheet.h"
#include "support/device_simulator.h"
#include "support/diagram_builder.h"

namespace {

constexpr WORD kNewer = 0x5188;

// The Chinese interface while it lives.
struct ChineseInterface {
  ChineseInterface() { g_LanguageIsChinese = 1; }
  ~ChineseInterface() { g_LanguageIsChinese = 0; }
};

class PageValuesWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    m_device = m_frame->GetDeviceController();
    ASSERT_NE(m_device, nullptr);
    m_device->Link().SetTimeScale(0.1);
    m_device->Link().SetPeerIdleCheck([this] { return m_sim.Idle(); });
    m_device->SetPortChooser([this](const std::string&) {
      ++m_choices;
      return m_sim.PortPath();
    });
    m_sim.SetIdentity(0x51, 0x88, 0xC100);
    // An uploaded program opens without the properties sheet of a new document.
    CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) {
      return static_cast<int>(QDialog::Rejected);
    };
  }

  // A diagram of the newer series with one block of the type, its inputs fed and its
  // output read, saved under name and opened in the main window: its view.
  CZaradView* OpenDiagramWith(int type, const QString& name,
                              const std::function<void(CBlockObj&)>& change = {}) {
    {
      CDiagramBuilder d(kDocFbd, kNewer);
      CBlockObj* block = d.Add(type);
      block->m_ptPos = CPoint(300, 200);
      for (int pin = 0; pin < block->m_nInputs && pin < kFirstOutputPin; ++pin) {
        if (block->m_nSource[pin] != LINK_OPEN) continue;
        CBlockObj* source = d.Add(block->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput);
        source->m_ptPos = CPoint(100, 100 + 80 * pin);
        CDiagramBuilder::Wire(source, block, pin);
      }
      CBlockObj* out =
          d.Add(block->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogOutput : kTypeOutput);
      out->m_ptPos = CPoint(500, 200);
      CDiagramBuilder::Wire(block, out, 0);
      if (change) change(*block);
      CString error;
      EXPECT_TRUE(d.Doc().OnSaveDocument(ToCString(Path(name)), &error)) << error.ToUtf8();
    }
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(Path(name))), nullptr);
    return ActiveView();
  }

  CZaradView* ActiveView() {
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    if (child == nullptr) return nullptr;
    QCoreApplication::processEvents();
    return child->GetActiveView();
  }

  static CBlockObj* FirstOfType(CZaradDoc& doc, int type) {
    for (CBlockObj* b : doc.m_blocks)
      if (b->m_nType == type) return b;
    return nullptr;
  }

  // Double-clicks the block and runs the script on its sheet while the view waits.
  static void WorkSheetOf(CZaradView* view, const CBlockObj* block,
                          std::function<void(CQtBlockSheet*)> script) {
    bool shown = false;
    QTimer::singleShot(0, [&shown, script] {
      auto* sheet = qobject_cast<CQtBlockSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      shown = true;
      script(sheet);
    });
    const CPoint centre(block->m_ptPos.x + block->m_nWidth / 2, block->m_ptPos.y + block->m_nHeight / 2);
    const CPoint client = view->Core().DiagramToClient(centre);
    const QPoint at(client.x, client.y);
    const QPointer<QWidget> target(view->viewport());
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    // The button is let go again (over the view, or over nothing when the view went).
    QWidget nowhere;
    QTest::mouseRelease(target ? target.data() : &nowhere, Qt::LeftButton, {}, target ? at : QPoint());
    EXPECT_TRUE(shown);
  }

  // The frame's accelerator of a device command, then the operation it posted.
  void Press(UINT command, const QKeySequence& keys) {
    QAction* accelerator = m_frame->findChild<QAction*>(QString("acc%1").arg(command));
    ASSERT_NE(accelerator, nullptr);
    ASSERT_EQ(accelerator->shortcut(), keys);
    accelerator->trigger();
    QCoreApplication::processEvents();
    while (m_device->Link().IsBusy()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  DeviceSimulator m_sim;
  CDeviceController* m_device = nullptr;
  int m_choices = 0;
};

}  // namespace

// A Modulo and a Remainder block take a base below 0 on their page (down to -32767); it
// goes to the device as typed and an upload's page shows it again.
TEST_F(PageValuesWindowTest, ANegativeBaseTypedIntoItsPageGoesAndComesBackAsTyped) {
  const struct {
    int type;
    const char* typed;
  } cases[] = {{kTypeREM, "-5"}, {kTypeMOD, "-32767"}};
  for (const auto& c : cases) {
    const int type = c.type;
    const char* const typed = c.typed;
    SCOPED_TRACE(type);
    CZaradView* view = OpenDiagramWith(type, QString("base_%1.bfb").arg(type));
    ASSERT_NE(view, nullptr);
    CBlockObj* block = FirstOfType(*view->GetDocument(), type);
    ASSERT_NE(block, nullptr);
    WorkSheetOf(view, block, [&](CQtBlockSheet* sheet) {
      auto* base = qobject_cast<QLineEdit*>(sheet->PageHost(0)->Control(CMaxMin::kIdValue));
      ASSERT_NE(base, nullptr);
      base->setFocus();
      base->selectAll();
      QTest::keyClicks(base, typed);
      EXPECT_EQ(base->text(), QString(typed));
      sheet->findChild<QPushButton*>("sheetOK")->click();
    });
    EXPECT_EQ(block->m_nParam10, std::stoi(typed));  // P9
    m_sink.Clear();
    Press(ID_PC_TO_DEVICE, QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_TRUE(m_sink.messages().empty()) << (m_sink.messages().empty() ? "" : m_sink.texts()[0].ToUtf8());
    EXPECT_EQ(m_sim.LastEndSuccess(), 1);
    const int windows = DocCount();
    Press(ID_DEVICE_TO_PC, QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_TRUE(m_sink.messages().empty()) << (m_sink.messages().empty() ? "" : m_sink.texts()[0].ToUtf8());
    ASSERT_EQ(DocCount(), windows + 1);
    CZaradView* uploaded = ActiveView();
    ASSERT_NE(uploaded, nullptr);
    CBlockObj* back = FirstOfType(*uploaded->GetDocument(), type);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nParam10, std::stoi(typed));
    WorkSheetOf(uploaded, back, [&](CQtBlockSheet* sheet) {
      auto* base = qobject_cast<QLineEdit*>(sheet->PageHost(0)->Control(CMaxMin::kIdValue));
      ASSERT_NE(base, nullptr);
      EXPECT_EQ(base->text(), QString(typed));
      sheet->findChild<QPushButton*>("sheetCancel")->click();
    });
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// A value only a file holds, past what the device takes: PC->Device names it as its page
// does, says what the device takes and how to correct it, in both languages, before any
// port is chosen; nothing reaches the device.
TEST_F(PageValuesWindowTest, ARefusedValueIsNamedAsItsPageNamesIt) {
  struct Case {
    int type;
    std::function<void(CBlockObj&)> change;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {kTypeMOD,
       [](CBlockObj& b) {
         b.m_nParam10 = 40000; /* P9 */
       },
       "B0: Base is 40000; the device takes -32768 to 32767 only.\nCorrect it in the block's properties, "
       "then "
       "download again.",
       "B0：基数为 40000；设备只接受 -32768 到 32767。\n请在块属性中改正，然后重新下载。"},
      {kTypeCOUNTER,
       [](CBlockObj& b) {
         b.m_nParam8 = 20000000; /* P7 */
       },
       "B0: Start Value is 20000000; the device takes 0 to 16777215 only.\nCorrect it in the block's "
       "properties, then download again.",
       "B0：初始值为 20000000；设备只接受 0 到 16777215。\n请在块属性中改正，然后重新下载。"},
      {kTypeUDC,
       [](CBlockObj& b) {
         b.m_nParam22 = 70000; /* X9 */
       },
       "B0: Count (Transmit) is 70000; the device takes 0 to 65535 only.\nCorrect it in the block's "
       "properties, then download again.",
       "B0：数量（发送）为 70000；设备只接受 0 到 65535。\n请在块属性中改正，然后重新下载。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    ASSERT_NE(OpenDiagramWith(c.type, QString("refused_%1.bfb").arg(c.type), c.change), nullptr);
    for (const bool chinese : {false, true}) {
      m_sink.Clear();
      std::string shown;
      {
        std::optional<ChineseInterface> language;
        if (chinese) language.emplace();
        Press(ID_PC_TO_DEVICE, QKeySequence(Qt::CTRL | Qt::Key_D));
        ASSERT_EQ(m_sink.messages().size(), 1u);
        EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kError);
        shown = m_sink.messages()[0].text.ToUtf8();
      }
      EXPECT_EQ(shown,
                std::string(chinese ? c.chinese : c.english) +
                    (chinese ? "\n\n没有向设备发送任何内容。" : "\n\nNothing was sent to the device."));
      EXPECT_EQ(m_choices, 0);
      EXPECT_TRUE(m_sim.Requests().empty());
    }
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}
