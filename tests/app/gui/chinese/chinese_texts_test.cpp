// The Chinese interface says everything in Chinese: each test drives the main window
// through one area (the start, the file commands, editing, the simulation, the device
// link, the pages and dialogs) with the interface in Chinese, and every text that
// reached the user on the way (messages and questions with their buttons, the
// information bar, the titles and notes of the windows, the status bar, the commands'
// status tips) is checked for English words; file names and paths stay as they are.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/gui/chinese/shown_texts.h"
#include "app/gui/shell_fixture.h"
#include "app/help_launcher.h"
#include "app/language_dlg.h"
#include "blocks/block_factory.h"
#include "controls/gui/grid_widget.h"
#include "controls/gui/popup_tip_wnd.h"
#include "device/device_settings.h"
#include "device/download_prep.h"
#include "device/gui/device_controller.h"
#include "device/gui/io_status_dlg.h"
#include "device/gui/password_dlg.h"
#include "device/gui/summer_time_dlg.h"
#include "device/gui/wifi_setup_dlg.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/page_layout_dlg.h"
#include "editor/gui/zarad_view.h"
#include "model/astro_city_table.h"
#include "model/block_codes.h"
#include "model/connect_line_obj.h"
#include "model/diagram_limits.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/gui/columns_edit.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "properties/gui/qt_block_sheet.h"
#include "properties/gui/qt_program_sheet.h"
#include "properties/hardware_page.h"
#include "support/device_simulator.h"
#include "support/diagram_builder.h"
#include "support/file_offsets.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"
#include "support/ladder_samples.h"
#include "support/plain_user.h"
#include "support/wait_for.h"
#include "support/window_mark.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// Texts that are still English in the Chinese interface, each known to the test that
// meets it: a piece of the English text. Remove an entry once its text is Chinese (the
// test then fails, naming the entry no text needs).
struct StillEnglish {
  const char* test;
  const char16_t* piece;
};
const std::vector<StillEnglish> kStillEnglish = {};

QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where a text of a diagram stands in its file: the first byte of the tag of its UTF-16
// form (FF FE FF, a length byte, the characters); the file's size when it is not there.
size_t TextAt(const Bytes& file, const std::u16string& text) {
  Bytes form = {0xFF, 0xFE, 0xFF, static_cast<BYTE>(text.size())};
  for (char16_t c : text) {
    form.push_back(static_cast<BYTE>(c & 0xFF));
    form.push_back(static_cast<BYTE>(c >> 8));
  }
  return static_cast<size_t>(std::search(file.begin(), file.end(), form.begin(), form.end()) - file.begin());
}

// Presses OK of a page dialog: the template's own button, else the runner's.
void PressOk(QDialog* dialog) {
  if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(IDOK))) {
    ok->click();
  } else if (auto* box = dialog->findChild<QDialogButtonBox*>(); box && box->button(QDialogButtonBox::Ok)) {
    box->button(QDialogButtonBox::Ok)->click();
  }
}

class ChineseTextsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    QFile file(Path("language.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Utf16("language=zh_CN\n"));
    file.close();
    // What the English start showed is no part of the test.
    m_app.reset();
    Flush();
    m_texts.Clear();
    Restart();
    ASSERT_EQ(g_LanguageIsChinese, 1);
  }

  void TearDown() override {
    m_texts.TakeFrame(m_frame);
    m_app.reset();
    Flush();
    m_gather.SetFrame(nullptr);
    std::vector<QString> pieces;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const StillEnglish& e : kStillEnglish)
      if (test == e.test) pieces.push_back(QString::fromStdU16String(e.piece));
    std::vector<bool> met;
    const QStringList english = m_texts.English(pieces, &met);
    // ZOVUZI_SHOWN_TEXTS=1 lists every text the test met.
    if (qEnvironmentVariableIsSet("ZOVUZI_SHOWN_TEXTS"))
      for (const ShownTexts::Text& t : m_texts.Texts())
        std::printf("%s: %s\n", t.where.toUtf8().constData(), t.text.toUtf8().constData());
    EXPECT_TRUE(english.isEmpty()) << english.size()
                                   << " texts with English words in the Chinese interface:\n"
                                   << english.join('\n').toStdString();
    for (size_t i = 0; i < pieces.size(); ++i)
      EXPECT_TRUE(met[i]) << "no text holds \"" << pieces[i].toStdString()
                          << "\" any more: remove it from the texts still English";
    ShellTest::TearDown();
    BuildBlockTypeNames();  // the English names again
    g_CurrentModelCode = m_model;
  }

  // The program ends (when it runs) and starts again in Chinese, with the options given.
  void Restart(const std::function<void(CEditorApp::Options&)>& adjust = {}) {
    if (m_app) m_texts.TakeFrame(m_frame);
    m_gather.SetFrame(nullptr);
    m_app.reset();
    Flush();
    g_LanguageIsChinese = 0;
    CEditorApp::Options options;
    options.languageFile = Path("language.ini");
    options.settingsFile = Path("settings.ini");
    options.userFolder = m_dir.path();
    options.installMessageSink = false;
    options.showWindow = false;
    if (adjust) adjust(options);
    m_app = std::make_unique<CEditorApp>(options);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app->SetFileDialogs(std::move(dialogs));
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance({}));
    m_frame = m_app->GetMainFrame();
    m_gather.SetFrame(m_frame);
    m_frame->resize(1000, 700);
    m_frame->show();
    QCoreApplication::processEvents();
  }

  CChildFrame* ActiveChild() const { return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow()); }
  CChildFrame* NewDiagram(UINT command = ID_FILE_NEW) {
    m_frame->SendCommand(command);
    QCoreApplication::processEvents();
    return ActiveChild();
  }
  // Places a block of the type with a click into the active diagram.
  void Place(int type, QPoint at) {
    m_frame->OnPalettePick(MODE_PLACE_BLOCK, type);
    QWidget* w = ActiveChild()->GetActiveView()->viewport();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
    ActiveChild()->GetActiveView()->Core().SetEditMode(MODE_SELECT);
  }
  fs::path Root() const { return fs::path(m_dir.path().toStdString()); }
  fs::path CopyFixture(const char* name, const Bytes& tail = {}) {
    Bytes bytes = ReadFixtureBytes(name);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const fs::path path = Root() / (std::string("copy_") + name);
    WriteBytes(path, bytes);
    return path;
  }

  ShownTexts m_texts;
  GatheringSink m_gather{m_texts};
  ScopedMessageSink m_scopedGather{&m_gather};
  WORD m_model = g_CurrentModelCode;
};

}  // namespace

// The start: a city file that cannot be read, a settings file that is a folder, too
// large or not the user's to read and write, a lock file of the settings that is a
// folder or too large, a settings folder open to others, a save that a crash cut off.
TEST_F(ChineseTextsTest, TheStartSpeaksChinese) {
  WriteBytes(CityFilePath(Root()), Bytes(kMaxCityFileBytes + 2, 'A'));
  fs::create_directory(Root() / "settings-folder");
  Restart([this](CEditorApp::Options& o) { o.settingsFile = Path("settings-folder"); });
  fs::remove(CityFilePath(Root()));
  const auto large = [](const fs::path& path) {
    WriteBytes(path, {});
    fs::resize_file(path, 3 * CEditorApp::kMaxSettingsFileBytes);
  };
  large(Root() / "large.ini");
  fs::create_directory(Root() / "locked.ini.lock");
  large(Root() / "large-lock.ini.lock");
  WriteBytes(Root() / "over.ini", Bytes(2200000, '\n'));
  for (const char* name : {"large.ini", "locked.ini", "large-lock.ini", "over.ini"})
    Restart([this, name](CEditorApp::Options& o) { o.settingsFile = Path(name); });
  WriteBytes(Root() / "denied.ini", Bytes(10, '\n'));
  fs::permissions(Root() / "denied.ini", fs::perms::none);
  {
    const PlainUserPermissions plain;
    Restart([this](CEditorApp::Options& o) { o.settingsFile = Path("denied.ini"); });
  }
  ASSERT_FALSE(m_gather.messages().empty());
  EXPECT_NE(m_gather.messages().back().text.Find(u"无法读写设置文件"), -1)
      << m_gather.messages().back().text.ToUtf8();

  // Settings kept in the temporary folder: the usual folder is open to others.
  const fs::path shared = Root() / "shared-config";
  const fs::path tmp = Root() / "tmp";
  fs::create_directories(shared);
  fs::create_directories(tmp);
  fs::permissions(shared, fs::perms::all);
  const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("XDG_CONFIG_HOME", shared.string().c_str());
  qputenv("TMPDIR", tmp.string().c_str());
  Restart([](CEditorApp::Options& o) {
    o.settingsFile.clear();
    o.userFolder.clear();
  });
  qputenv("XDG_CONFIG_HOME", oldXdg);
  qputenv("TMPDIR", oldTmp);
  if (oldXdg.isNull()) qunsetenv("XDG_CONFIG_HOME");
  if (oldTmp.isNull()) qunsetenv("TMPDIR");

  // A save written in place that died half way: the start asks about it.
  const Bytes original = ReadFixtureBytes("stair_light.bfb");
  const fs::path plan = CopyFixture("stair_light.bfb");
  fs::create_hard_link(plan, Root() / "second-name.bfb");
  ASSERT_TRUE(KillSave(plan, Bytes(original.size() * 4, 0x33), original.size() * 2, StopAt::kNowhere));
  m_gather.QueueAnswer(IDCANCEL);
  Restart();
  EXPECT_FALSE(m_gather.messages().empty());
}

// Opening what is no diagram, a damaged diagram and a file that is gone; the question
// before a changed diagram closes; Help without its file; the language changed.
TEST_F(ChineseTextsTest, TheFileCommandsSpeakChinese) {
  const QString notes = Path("notes.txt");
  QFile(notes).open(QIODevice::WriteOnly);
  m_dialogs->answers.push_back({notes});
  m_frame->SendCommand(ID_FILE_OPEN);
  const fs::path zeros = Root() / "zeros.bfb";
  WriteBytes(zeros, Bytes(4096, 0));
  EXPECT_EQ(m_app->OpenDocumentFile(CString::FromUtf8(zeros.string())), nullptr);
  EXPECT_EQ(m_app->OpenDocumentFile(CString::FromUtf8((Root() / "gone.bfb").string())), nullptr);
  // Bytes after the diagram: said, kept out, and the save asks first.
  const fs::path followed = CopyFixture("stair_light.bfb", Bytes(2000, 0x5A));
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(followed.string())), nullptr);
  m_gather.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_SAVE);
  // A changed diagram closing.
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  Place(300, QPoint(120, 100));
  m_gather.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_CLOSE);
  child->SetModifiedFlag(false);
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();
  // Help without its file.
  SetHelpProgramPath(Path("zovuzi-editor"));
  m_frame->SendCommand(ID_HELP_CONTENTS);
  SetHelpProgramPath({});
}

// Editing a function block diagram: pastes refused for what they hold, a paste that
// leaves wires out, steps that cannot be kept for Undo, a kind past its limit, the page
// layout's limits, a damaged file with many problems.
TEST_F(ChineseTextsTest, EditingSpeaksChinese) {
  CChildFrame* source = NewDiagram();
  ASSERT_NE(source, nullptr);
  CDiagramEditor& from = source->GetActiveView()->Core();
  CZaradDoc* doc = source->GetDocument();
  CBlockObj* a = doc->AddBlock(MakeBlockOfType(300));
  a->m_ptPos = CPoint(100, 100);
  CBlockObj* b = doc->AddBlock(MakeBlockOfType(400));
  b->m_ptPos = CPoint(300, 200);
  CBlockObj* c = doc->AddBlock(MakeBlockOfType(300));
  c->m_ptPos = CPoint(500, 300);
  ASSERT_NE(from.ConnectBlockPins(a, kFirstOutputPin, b, 0, true), nullptr);
  ASSERT_NE(from.ConnectBlockPins(b, kFirstOutputPin, c, 1, true), nullptr);
  from.ClearSelection(SEL_ALL);
  from.SelectBlock(a);
  from.SelectBlock(b);
  for (CConnectLineObj* w : doc->m_connections) from.SelectConnection(w);
  const Bytes twoWithWires = from.CopySelection();

  CChildFrame* target = NewDiagram();
  CZaradView* view = target->GetActiveView();
  const auto paste = [&](const Bytes& bytes) {
    view->SetClipboardPayload(bytes);
    m_frame->SendCommand(ID_EDIT_PASTE);
  };
  paste(twoWithWires);  // one wire left out
  paste(Bytes(twoWithWires.begin(), twoWithWires.begin() + static_cast<long>(twoWithWires.size() / 2)));
  paste({1, 2, 3, 4, 5, 6, 7, 8});  // no selection of this program
  b->m_nType = 605;                 // a block with another kind's code
  paste(from.CopySelection());
  b->m_nType = 400;

  // A ladder: function blocks and FBD wires do not go there.
  CChildFrame* ladder = NewDiagram(ID_FILE_NEW_LAD);
  ASSERT_NE(ladder, nullptr);
  view = ladder->GetActiveView();
  m_gather.QueueAnswer(IDNO);
  paste(twoWithWires);
  from.ClearSelection(SEL_ALL);
  from.SelectBlock(a);
  paste(from.CopySelection());

  // Steps that cannot be kept for Undo.
  CChildFrame* child = NewDiagram();
  CZaradDoc* undone = child->GetDocument();
  Place(300, QPoint(100, 100));
  Place(300, QPoint(300, 100));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  const fs::path next = undone->m_undo.GetSnapshotPath(undone->m_undo.m_nIndex + 1).ToUtf8();
  fs::remove(next);
  fs::create_directory(next);
  Place(300, QPoint(500, 100));
  m_frame->SendCommand(ID_EDIT_UNDO);
  fs::remove(next);
  // A saved step damaged; the folder of the steps gone.
  Place(300, QPoint(500, 200));
  Place(300, QPoint(500, 300));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  const fs::path redo = undone->m_undo.GetSnapshotPath(undone->m_undo.m_nIndex + 1).ToUtf8();
  WriteBytes(redo, Bytes(64, 0xEE));
  m_frame->SendCommand(ID_EDIT_REDO);
  fs::remove_all(redo.parent_path());
  m_frame->SendCommand(ID_EDIT_UNDO);
  Place(300, QPoint(100, 300));

  // A wire from a gate's output back to its own input: the tip says why not.
  {
    CZaradView* own = child->GetActiveView();
    QWidget* viewport = own->viewport();
    CBlockObj* gate = undone->m_blocks.GetHead();
    const auto pinPoint = [own](const CBlockObj* b, int pin) {
      for (int y = b->m_ptPos.y; y < b->m_ptPos.y + b->m_nHeight; ++y)
        for (int x = b->m_ptPos.x - 20; x < b->m_ptPos.x + b->m_nWidth + 20; ++x)
          if (b->HitTest(CPoint(x, y)) == pin) {
            const CPoint c = own->Core().DiagramToClient(CPoint(x, y));
            return QPoint(c.x, c.y);
          }
      return QPoint();
    };
    const auto mouse = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButton button,
                                  Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    };
    ASSERT_TRUE(m_frame->SendCommand(ID_CONNECT));
    const QPoint in0 = pinPoint(gate, 0);
    mouse(QEvent::MouseButtonPress, pinPoint(gate, kFirstOutputPin), Qt::LeftButton, Qt::LeftButton);
    QCursor::setPos(viewport->mapToGlobal(in0));
    mouse(QEvent::MouseMove, in0, Qt::NoButton, Qt::LeftButton);
    CPopupTipWnd& tip = own->PinTip();
    EXPECT_TRUE(WaitUntil([&tip] { return !tip.IsPending(); }, 60000));
    mouse(QEvent::MouseButtonRelease, in0, Qt::LeftButton, Qt::NoButton);
    QTest::keyClick(own, Qt::Key_Escape);
  }

  // A second shift register; the page layout's limits.
  Place(812, QPoint(100, 300));
  Place(812, QPoint(300, 300));
  CZaradView::s_printRunners.pageLayout = [](CPageLayoutDlg& dlg) {
    dlg.AcrossEdit()->setText("11");
    dlg.DownEdit()->setText("10");
    dlg.OnOK();
    return IDCANCEL;
  };
  m_frame->SendCommand(ID_PAGE_LAYOUT);
  CZaradView::s_printRunners = {};

  // A file with more problems than a message lists.
  CZaradDoc writer;
  for (int i = 0; i < 8; ++i) {
    CBlockObj* named = writer.AddBlock(MakeBlockOfType(300));
    named->m_ptPos = CPoint(100 + 80 * i, 100);
    named->m_strName = CString(u'n', kMaxBlockNameChars + 1);  // longer than a name holds
  }
  const fs::path many = Root() / "many.bfb";
  WriteBytes(many, writer.SaveToBytes());
  m_app->OpenDocumentFile(CString::FromUtf8(many.string()));
}

// A ladder converted to a function block diagram: two coils on one output, and the
// limits of a function block diagram passed (the kind past its limit named as a
// sentence names it).
TEST_F(ChineseTextsTest, TheLadderSpeaksChinese) {
  CChildFrame* child = NewDiagram(ID_FILE_NEW_LAD);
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
  CBlockObj* low = add(kTypeRelayCoil, kFirstOutputOperand, 500, 160);
  CBlockObj* high = add(kTypeInvertedCoil, kFirstOutputOperand, 500, 60);
  CBlockObj* i0 = add(kTypeMakeContact, kFirstInputOperand, 150, 60);
  CBlockObj* i1 = add(kTypeMakeContact, kFirstInputOperand + 1, 150, 160);
  for (auto [from, to] : {std::pair{bus, i0}, {i0, high}, {bus, i1}, {i1, low}})
    ASSERT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
  m_frame->SendCommand(ID_CONVERT_TO_FBD);
  Flush();

  CChildFrame* large = NewDiagram(ID_FILE_NEW_LAD);
  ASSERT_NE(large, nullptr);
  BuildLadderPastTheOutputLimit(*large->GetDocument());
  m_frame->SendCommand(ID_CONVERT_TO_FBD);
  BuildLadderPastTheFunctionBlockLimit(*NewDiagram(ID_FILE_NEW_LAD)->GetDocument());
  m_frame->SendCommand(ID_CONVERT_TO_FBD);
  Flush();

  // Simulated past the limits: said first, then simulated all the same.
  CChildFrame* simulated = NewDiagram(ID_FILE_NEW_LAD);
  ASSERT_NE(simulated, nullptr);
  BuildLadderPastTheOutputLimit(*simulated->GetDocument());
  m_frame->SendCommand(ID_SIMULATION);
  QCoreApplication::processEvents();
  m_texts.TakeFrame(m_frame);
  m_frame->SendCommand(ID_SIMULATION);
  for (CChildFrame* c : {child, large, simulated}) c->SetModifiedFlag(false);
  Flush();
}

// Damaged diagram files opened through the main window: a message text's element label
// and text cell and a block's name out of their string form, a file cut short, a
// reference and a wire that name no block.
TEST_F(ChineseTextsTest, DamagedFilesSpeakChinese) {
  CZaradDoc writer(NewDocumentSettings{kDocFbd, 0x5188});
  CBlockObj* input = writer.AddBlock(MakeBlockOfType(kTypeInput, BlockContext::For(&writer)));
  input->m_ptPos = CPoint(100, 100);
  input->m_strName = u"QNAME";
  CBlockObj* output = writer.AddBlock(MakeBlockOfType(kTypeOutput, BlockContext::For(&writer)));
  output->m_ptPos = CPoint(300, 100);
  auto* msg = dynamic_cast<CBlockMSGTEXT*>(
      writer.AddBlock(MakeBlockOfType(kTypeMessageText, BlockContext::For(&writer))));
  ASSERT_NE(msg, nullptr);
  msg->m_ptPos = CPoint(300, 250);
  msg->m_strTextSet2[2][5] = u"QCELL";
  auto element = std::make_unique<CWidget>(24, 24, 96, 24, 0x00C0FFC0);
  element->m_nRow = 1;
  element->m_nCol = 1;
  element->m_nNumber = input->m_nNumber;
  element->m_pBlock = input;
  element->m_nKind = MSGELEM_IOSTATUS;
  element->m_nWidth = 6;
  element->m_strLabel = u"QLABEL";
  msg->Elements(1, 0)->push_back(std::move(element));
  const Bytes file = writer.SaveToBytes();
  const auto open = [&](const char* name, const Bytes& bytes) {
    WriteBytes(Root() / name, bytes);
    return m_app->OpenDocumentFile(CString::FromUtf8((Root() / name).string()));
  };
  ASSERT_NE(open("whole.bfb", file), nullptr);
  for (const char16_t* text : {u"QLABEL", u"QCELL", u"QNAME"}) {
    Bytes damaged = file;
    const size_t at = TextAt(file, text);
    ASSERT_LT(at, file.size());
    damaged[at] = 0;
    EXPECT_EQ(open("string.bfb", damaged), nullptr);
  }
  EXPECT_EQ(open("cut.bfb", Bytes(file.begin(), file.begin() + static_cast<long>(file.size() * 2 / 3))),
            nullptr);

  // A wire that names no block: opened without it.
  auto wire = std::make_unique<CConnectLineObj>();
  wire->m_nStartNumber = input->m_nNumber;
  wire->m_nStartPin = kFirstOutputPin;
  wire->m_nEndNumber = 9990;
  writer.m_connections.AddTail(std::move(wire));
  EXPECT_NE(open("wire.bfb", writer.SaveToBytes()), nullptr);

  // References that name no block, and one that names no function block.
  const Bytes tank = ReadFixtureBytes("tank_heater.bfb");
  CZaradDoc reader;
  CString error;
  ASSERT_TRUE(reader.LoadFromBytes(tank, "tank_heater.bfb", &error)) << error.ToUtf8();
  const size_t ref = ReferenceNumberOffset(reader, tank, 9002, 0);
  struct Damage {
    const char* name;
    size_t byte;
    BYTE value;
  };
  for (const Damage& d : {Damage{"no-block.bfb", 1, 0x24}, Damage{"no-function-block.bfb", 0, 0x00}}) {
    Bytes damaged = tank;
    damaged[ref + d.byte] = d.value;
    EXPECT_NE(open(d.name, damaged), nullptr);
  }
  Flush();
}

// The device link: a diagram without blocks, a download, a download to a device of
// another series, Clear, uploads (a damaged program, a protected one with a wrong
// password, one that opens), a port that is a file, a device that does not answer.
TEST_F(ChineseTextsTest, TheDeviceLinkSpeaksChinese) {
  DeviceSimulator sim;
  CDeviceController* device = m_frame->GetDeviceController();
  ASSERT_NE(device, nullptr);
  device->Link().SetTimeScale(0.1);
  device->Link().SetPeerIdleCheck([&sim] { return sim.Idle(); });
  device->SetPortChooser([&sim](const std::string&) { return sim.PortPath(); });
  const auto run = [&](UINT command) {
    m_frame->SendCommand(command);
    QCoreApplication::processEvents();
    while (device->Link().IsBusy()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  run(ID_PC_TO_DEVICE);  // nothing to send
  CDiagramBuilder::Wire(child->GetDocument()->AddBlock(MakeBlockOfType(kTypeInput)),
                        child->GetDocument()->AddBlock(MakeBlockOfType(kTypeOutput)), 0);
  const WORD model = child->GetDocument()->m_wModelCode;
  sim.SetIdentity(static_cast<BYTE>(model >> 8), static_cast<BYTE>(model & 0xFF), 0xC100);
  run(ID_PC_TO_DEVICE);
  sim.SetIdentity(0x21, 0x88, 0xB100);  // another series than the diagram's
  run(ID_PC_TO_DEVICE);
  sim.SetIdentity(static_cast<BYTE>(model >> 8), static_cast<BYTE>(model & 0xFF), 0xC100);
  m_gather.QueueAnswer(IDYES);
  run(ID_CLEAR_PROGRAM);

  // Uploads: a damaged program, then a protected one and a wrong password.
  {
    CDiagramBuilder diagram(kDocFbd, 0x5188);
    diagram.AddInputGateOutput();
    TransferImage image;
    ASSERT_TRUE(CompileForDownload(diagram.Doc(), &image));
    std::vector<BYTE> area = image.table;
    area.insert(area.end(), image.program.begin(), image.program.end());
    std::vector<BYTE> damaged = area;
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(image.table.size()), damaged.end(), BYTE{0xEE});
    sim.SetIdentity(0x51, 0x88, 0xC100);
    sim.HoldProgram(damaged, image.texts, "");
    run(ID_DEVICE_TO_PC);
    sim.HoldProgram(area, image.texts, "AB");
    device->SetPasswordRunner([](CPasswordDlg& dialog) {
      dialog.Edit()->setText("XY");
      dialog.accept();
      return dialog.result();
    });
    run(ID_DEVICE_TO_PC);
    device->SetPasswordRunner(nullptr);
  }
  // An upload that opens the program as a new diagram; a port that is a file.
  {
    CDiagramBuilder diagram(kDocFbd, 0x5188);
    diagram.AddInputGateOutput();
    TransferImage image;
    ASSERT_TRUE(CompileForDownload(diagram.Doc(), &image));
    std::vector<BYTE> area = image.table;
    area.insert(area.end(), image.program.begin(), image.program.end());
    sim.SetIdentity(0x21, 0x88, 0xB100);
    sim.HoldProgram(area, image.texts, "");
    run(ID_DEVICE_TO_PC);
  }
  const QString file = Path("not-a-port");
  QFile(file).open(QIODevice::WriteOnly);
  device->SetPortChooser([file](const std::string&) { return file.toStdString(); });
  device->Link().SetPortPath(file.toStdString());
  run(ID_PC_TO_DEVICE);
  device->SetPortChooser([&sim](const std::string&) { return sim.PortPath(); });
  device->Link().SetPortPath(sim.PortPath());
  sim.SetIdentity(static_cast<BYTE>(model >> 8), static_cast<BYTE>(model & 0xFF), 0xC100);
  // Silence: the device does not answer.
  sim.InjectFault(DeviceSimulator::Fault::kSilent);
  run(ID_PC_TO_DEVICE);
  Flush();
}

// The message-text editor: elements that need blocks the program lacks, a character set
// given up, an element dialog's refusals and a placement that fails; the Language dialog,
// and the language that cannot be kept.
TEST_F(ChineseTextsTest, PagesAndDialogsSpeakChinese) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  CBlockObj* text = doc->AddBlock(MakeBlockOfType(kTypeMessageText, BlockContext::For(doc)));
  text->m_ptPos = CPoint(300, 150);
  CZaradView* view = child->GetActiveView();
  const auto openSheet = [&](CBlockObj* block, std::function<void(CQtBlockSheet*)> script) {
    QTimer::singleShot(0, [script] {
      auto* sheet = qobject_cast<CQtBlockSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      script(sheet);
      sheet->reject();
    });
    view->Core().SetCurrentBlock(block);
    m_frame->SendCommand(ID_BLOCK_PROPERTIES);
  };
  const auto click = [](CQtBlockSheet* sheet, int id) {
    if (auto* button = sheet->findChild<QAbstractButton*>(QStringLiteral("ctl%1").arg(id))) button->click();
  };
  // Without a block that has a value, without analog inputs and flags.
  openSheet(text, [&](CQtBlockSheet* sheet) {
    for (int id : {CMessageTexts_New::kIdBarGraph, CMessageTexts_New::kIdScaleTime,
                   CMessageTexts_New::kIdAiFilter, CMessageTexts_New::kIdAmFilter})
      click(sheet, id);
    m_gather.QueueAnswer(IDNO);
    click(sheet, CMessageTexts_New::kIdEnable2);  // set 2 on, then off again: asked first
    click(sheet, CMessageTexts_New::kIdEnable2);
  });
  // With a counter: the bar graph's dialog refuses an OK without a block; a graph below
  // its first line does not fit.
  CBlockObj* counter = doc->AddBlock(MakeBlockOfType(kTypeCOUNTER, BlockContext::For(doc)));
  counter->m_ptPos = CPoint(100, 100);
  openSheet(text, [&](CQtBlockSheet* sheet) {
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      PressOk(dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    click(sheet, CMessageTexts_New::kIdBarGraph);
    auto* grid = sheet->findChild<CGridWidget*>(QStringLiteral("messageTextGrid"));
    ASSERT_NE(grid, nullptr);
    grid->Grid().SetFocusCell(4, 20);
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      PressOk(dialog);
    });
    click(sheet, CMessageTexts_New::kIdGraph);
  });

  // Eight bar graphs fill a character set: the ninth is refused.
  openSheet(text, [&](CQtBlockSheet* sheet) {
    auto* grid = sheet->findChild<CGridWidget*>(QStringLiteral("messageTextGrid"));
    ASSERT_NE(grid, nullptr);
    for (int k = 0; k < 9; ++k) {
      grid->Grid().SetFocusCell(1 + k / 3, 1 + 8 * (k % 3));
      if (k == 8) {  // the ninth: refused before any dialog
        click(sheet, CMessageTexts_New::kIdBarGraph);
        break;
      }
      QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* blocks =
                dialog->findChild<QComboBox*>(QStringLiteral("ctl%1").arg(CBarGraphDlg::kIdBlock))) {
          blocks->setCurrentIndex(0);
          emit blocks->activated(0);
        }
        PressOk(dialog);
        if (dialog->isVisible()) dialog->reject();
      });
      click(sheet, CMessageTexts_New::kIdBarGraph);
    }
  });
  // The message texts' settings: a ticker step off the hundreds, then another character
  // set (asked first).
  OnNextDialog<QDialog>([](QDialog* dialog) {
    auto* ticker =
        dialog->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(CMsgTxtSettingDlg::kIdTickerChar));
    if (ticker) ticker->setText("150");
    PressOk(dialog);
    if (ticker) ticker->setText("200");
    if (auto* set =
            dialog->findChild<QComboBox*>(QStringLiteral("ctl%1").arg(CMsgTxtSettingDlg::kIdCharSet1)))
      set->setCurrentIndex(set->currentIndex() == 0 ? 1 : 0);
    PressOk(dialog);
    dialog->reject();
  });
  m_gather.QueueAnswer(IDNO);
  m_frame->SendCommand(ID_MSGTEXT_SETTINGS);

  // The language: chosen (it applies at the next start), then a settings file that holds
  // no language line.
  const auto choose = [this](int index) {
    OnNextDialog<CLanguageDlg>([index](CLanguageDlg* dialog) {
      dialog->Combo()->setCurrentIndex(index);
      dialog->accept();
    });
    m_frame->SendCommand(ID_LANGUAGE);
  };
  choose(0);
  QFile file(Path("language.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Utf16("colour=red\n"));
  file.close();
  choose(1);
}

// The device dialogs and what the link says of a port or a device that fails: a port
// that does not open, an exception reply, a device of no known model, the WiFi dialogs'
// refusals, the summer time without a difference, the I/O status on a port that fails.
TEST_F(ChineseTextsTest, TheDeviceDialogsSpeakChinese) {
  DeviceSimulator sim;
  CDeviceController* device = m_frame->GetDeviceController();
  ASSERT_NE(device, nullptr);
  device->Link().SetTimeScale(0.1);
  device->Link().SetPeerIdleCheck([&sim] { return sim.Idle(); });
  std::string port = Path("no-such-port").toStdString();
  device->SetPortChooser([&port](const std::string&) { return port; });
  const auto run = [&](UINT command) {
    m_frame->UpdateCommandUI();
    m_frame->GetAction(command)->trigger();
    QCoreApplication::processEvents();
    while (device->Link().IsBusy()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };
  run(ID_CLOCK_SETTING);  // the port does not open
  port = sim.PortPath();
  device->Link().SetPortPath(port);
  sim.InjectFault(DeviceSimulator::Fault::kException);
  run(ID_CLOCK_SETTING);
  // A device that names no model it could be.
  sim.SetIdentity(0x7E, 0x88, 0xC100);
  run(ID_DEVICE_TO_PC);

  sim.SetIdentity(kDeviceTypeWifi, 0x88, 0xC100);
  run(ID_WIFI_SETUP);
  if (CWifiSetupDlg* wifi = device->WifiDialog()) {
    wifi->findChild<QComboBox*>("wifiMode")->setCurrentIndex(kWifiStation);
    wifi->findChild<QLineEdit*>("wifiDeviceId")->setText("9");
    wifi->OnOK();
    auto* ssid = wifi->findChild<QLineEdit*>("wifiSsid");
    ssid->clear();
    ssid->setFocus();
    QTest::keyClicks(ssid, "my ");
    ssid->clear();
    wifi->findChild<QLineEdit*>("wifiDeviceId")->setText("5");
    wifi->OnOK();
    wifi->close();
  }
  sim.SetIdentity(kDeviceTypeRemoteWifi, 0x88, 0xC100);
  run(ID_REMOTE_WIFI_SETUP);
  if (CRemoteWifiSetup* remote = device->RemoteWifiDialog()) {
    auto* key = remote->findChild<QLineEdit*>("remoteKey");
    key->setText("35");
    key->setFocus();
    key->end(false);
    QTest::keyClicks(key, "7");
    m_gather.QueueAnswer(IDNO);
    remote->OnFactoryReset();
    remote->close();
  }
  sim.SetSummerRecord({3, 0, 0, 0, 10, 26, 3, 30, 60, 0, 0, 0});
  run(ID_SUMMER_TIME);
  if (CSummerTimeDlg* summer = device->SummerTimeDialog()) {
    summer->findChild<QLineEdit*>("summerDifference")->clear();
    summer->OnOK();
    summer->close();
  }
  device->SetIoStatusRunner([&](CIOStatus& dialog) {
    dialog.findChild<QComboBox*>("ioPort")->setEditText(Path("no-such-port"));
    dialog.OnConnect();
    dialog.OnClose();
  });
  run(ID_IO_STATUS);
  device->SetIoStatusRunner(nullptr);
  Flush();
}

// Simulation: a second diagram's simulation while one runs; the context menus of the
// bars (a right click on the toolbar, on a bar's title or beside the bars: the main
// window's, and the simulation bars' of a diagram); the end of the program when the
// cities added to the astronomical clock cannot be kept.
TEST_F(ChineseTextsTest, SimulationAndTheEndSpeakChinese) {
  CChildFrame* first = NewDiagram();
  ASSERT_NE(first, nullptr);
  Place(300, QPoint(120, 100));
  m_frame->SendCommand(ID_SIMULATION);
  QCoreApplication::processEvents();
  QStringList entries;
  for (QMainWindow* window : QList<QMainWindow*>{m_frame} + m_frame->findChildren<QMainWindow*>()) {
    const std::unique_ptr<QMenu> menu(window->createPopupMenu());
    if (!menu) continue;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      entries << action->text();
      m_texts.Add("context menu of the bars", action->text());
    }
  }
  // The information window, the palette and the toolbar; Inputs, Outputs and Simulation.
  EXPECT_EQ(entries.size(), 6) << entries.join(", ").toStdString();
  CChildFrame* second = NewDiagram();
  ASSERT_NE(second, nullptr);
  m_frame->SendCommand(ID_SIMULATION);
  QCoreApplication::processEvents();
  m_texts.TakeFrame(m_frame);
  m_app->GetDocManager()->ActivateDocument(first);
  m_frame->SendCommand(ID_SIMULATION);
  first->SetModifiedFlag(false);
  second->SetModifiedFlag(false);

  AstroCity city;
  city.m_strName = u"Lake House";
  g_AstroCityTable.push_back(city);
  fs::create_directories(CityFilePath(Root()) / "in-the-way");
  m_app->ExitInstance();
  g_AstroCityTable.pop_back();
}

// Saving: a record of a save that names another file (named at the start), a start
// without a state folder of the user's own, a save in place refused where no folder takes
// its record, a Save As into a folder that is not there.
TEST_F(ChineseTextsTest, SavingSpeaksChinese) {
  ScopedStateFolder state;
  const Bytes original = ReadFixtureBytes("stair_light.bfb");
  const fs::path folder = Root() / "docs";
  const fs::path plan = folder / "plan.bfb";
  WriteBytes(plan, original);
  fs::create_hard_link(plan, folder / "second-name.bfb");  // saves write it in place
  const fs::path thesis = folder / "thesis.doc";
  WriteBytes(thesis, original);
  SaveRecord r;
  r.inPlace = true;
  r.target = plan.string();
  r.copy = thesis.string();
  r.oldHashKnown = true;
  r.oldSize = original.size();
  r.oldHash = HashBytes(original);
  DescribeNewContent(original, &r);
  const std::string record = EncodeSaveRecord(r);
  fs::create_directories(state.Records());
  ::chmod(state.Records().parent_path().c_str(), 0700);
  ::chmod(state.Records().c_str(), 0700);
  WriteBytes(state.Records() / (std::to_string(DeadPid()) + "-void00"), Bytes(record.begin(), record.end()));
  // A record cut off, and one of a later version's form.
  const std::string cut = record.substr(0, record.size() / 2);
  WriteBytes(state.Records() / (std::to_string(DeadPid()) + "-void01"), Bytes(cut.begin(), cut.end()));
  const std::string later = "zovuzi save 99\nwhat a later version keeps\n";
  WriteBytes(state.Records() / (std::to_string(DeadPid()) + "-void02"), Bytes(later.begin(), later.end()));
  Restart();
  // The list of the records not acted on, beside them: a file the user reads.
  std::ifstream list(state.Records().parent_path() / "records-not-acted-on.txt");
  int listed = 0;
  for (std::string line; std::getline(list, line); ++listed)
    m_texts.Add(QStringLiteral("records list"), QString::fromStdString(line));
  EXPECT_EQ(listed, 3);
  fs::remove_all(state.Records());

  // The state folder open to others: the records go to the temporary folder.
  ASSERT_EQ(::chmod(state.Path().c_str(), 0777), 0);
  Restart();
  // Nowhere for a record: a save in place is refused.
  const fs::path temporary = state.Path() / "tmp" / ("zovuzi-" + std::to_string(::geteuid()));
  fs::remove_all(temporary);
  fs::create_directories(Root() / "elsewhere");
  fs::create_directory_symlink(Root() / "elsewhere", temporary);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  m_frame->SendCommand(ID_FILE_SAVE);
  // Save As into a folder that is not there.
  m_dialogs->answers.push_back({Path("missing/plan.bfb")});
  m_frame->SendCommand(ID_FILE_SAVE_AS);
  ActiveChild()->SetModifiedFlag(false);
  ::chmod(state.Path().c_str(), 0755);
}

// A block the diagram's device model does not run is named as the palette names its kind,
// wherever the program names it: the Hardware page of File > Properties, the opening of a
// file and PC->Device's refusal. The Hardware page sets its captions and lists as Chinese
// is set: full-width colons, a list right after its label's colon, the numbers in one
// column of the box, never a run of blanks.
TEST_F(ChineseTextsTest, BlocksAModelDoesNotRunAreNamedAsThePaletteNamesThem) {
  const auto palette = [](UINT id) {
    return QStringLiteral("[") + ToQString(LoadString(id)) + QStringLiteral("]");
  };
  // The Hardware page of a newer diagram holding an analog multiplexer.
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->GetDocument()->m_wModelCode, kDefaultModelCode);
  CBlockObj* mux = child->GetDocument()->AddBlock(MakeBlockOfType(kTypeAMUX));
  const auto runner = CProgramPropertiesCommand::s_runner;
  bool ran = false;
  CProgramPropertiesCommand::s_runner = [&](CQtProgramSheet& sheet) {
    ran = true;
    sheet.show();
    sheet.ShowPage(8);
    CQtPageHost* host = sheet.PageHost(8);
    EXPECT_NE(host, nullptr);
    if (!host) return static_cast<int>(QDialog::Rejected);
    auto* group = qobject_cast<QGroupBox*>(host->Control(CSelectHardware::kIdTreeGroup));
    auto* resources = qobject_cast<QGroupBox*>(host->Control(CSelectHardware::kIdResourcesGroup));
    auto* tree = qobject_cast<QTreeWidget*>(host->Control(CSelectHardware::kIdTree));
    auto* box = dynamic_cast<CColumnsEdit*>(host->Control(CSelectHardware::kIdResources));
    EXPECT_TRUE(group && resources && tree && box);
    if (!group || !resources || !tree || !box) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(group->title(), QStringLiteral("选择硬件："));
    EXPECT_EQ(resources->title(), QStringLiteral("资源"));
    // The resources as the box shows them: each list right after its label's colon, each
    // number after one tab, in one column.
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    m_texts.Add(QStringLiteral("Hardware page resources"), box->toPlainText());
    EXPECT_GE(lines.size(), 20) << box->toPlainText().toStdString();
    if (lines.size() < 20) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(lines[0], QStringLiteral("支持的块："));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("常量/端子：输入、移位寄存器位、")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("基本功能：与、与（边沿）、"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("特殊功能：接通延时、"))) << lines[3].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("最大资源："));
    EXPECT_EQ(lines[6], QStringLiteral("功能块\t1024"));
    int column = -1, numbers = 0;
    for (QTextBlock b = box->document()->firstBlock(); b.isValid(); b = b.next()) {
      SCOPED_TRACE(b.text().toStdString());
      for (const QString& odd : {QStringLiteral(":"), QStringLiteral("  "), QStringLiteral("\t\t")})
        EXPECT_FALSE(b.text().contains(odd));
      const int tab = b.text().indexOf(QLatin1Char('\t'));
      if (tab < 0) continue;
      QTextCursor value(b);
      value.setPosition(b.position() + tab + 1);
      if (column < 0) column = box->cursorRect(value).left();
      EXPECT_EQ(box->cursorRect(value).left(), column);
      ++numbers;
    }
    EXPECT_EQ(numbers, 13);
    // The oldest series runs no analog multiplexer: the page names it as the palette does.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(
        box->toPlainText(),
        QStringLiteral("B%1%2：不支持！").arg(mux->m_nNumber - kFirstFunctionBlockNumber).arg(palette(1619)));
    m_texts.Add(QStringLiteral("Hardware page refusal"), box->toPlainText());
    return static_cast<int>(QDialog::Rejected);
  };
  m_frame->SendCommand(ID_PROPERTIES);
  CProgramPropertiesCommand::s_runner = runner;
  EXPECT_TRUE(ran);
  SetWindowMark(*child->GetDocument(), false);

  // A file of the oldest series holding an analog multiplexer, a NOT mask and a data log:
  // its opening, then PC->Device, name them.
  const QString path = Path("older.bfb");
  {
    CDiagramBuilder d(kDocFbd, 0x1188);
    d.AddInputGateOutput();  // I1 -> B0 -> Q1
    CBlockObj* input = d.Doc().m_blocks.GetAt(0);
    for (int type : {kTypeAMUX, kTypeNOTM}) {  // B1, B2
      CBlockObj* b = d.Add(type);
      CDiagramBuilder::Wire(input, b, 0);
      CDiagramBuilder::Wire(
          b, d.Add(b->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
    }
    CDiagramBuilder::Wire(input, d.Add(kTypeDataLog), 0);  // L0
    CString error;
    ASSERT_TRUE(d.Doc().OnSaveDocument(ToCString(path), &error)) << error.ToUtf8();
  }
  const QString named = QStringLiteral("\nL0%1：不支持！\nB1%2：不支持！\nB2%3：不支持！\n")
                            .arg(palette(1680), palette(1619), palette(1643));
  EXPECT_EQ(named,
            QStringLiteral("\nL0[数据记录]：不支持！\nB1[模拟量多路开关]：不支持！\nB2[非掩码]：不支持！\n"));
  m_gather.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
  ASSERT_EQ(m_gather.messages().size(), 1u);
  EXPECT_TRUE(ToQString(m_gather.messages()[0].text).contains(named)) << m_gather.messages()[0].text.ToUtf8();
  m_gather.Clear();
  m_frame->SendCommand(ID_PC_TO_DEVICE);
  QCoreApplication::processEvents();
  ASSERT_EQ(m_gather.messages().size(), 1u);
  EXPECT_TRUE(ToQString(m_gather.messages()[0].text).contains(named)) << m_gather.messages()[0].text.ToUtf8();
}
