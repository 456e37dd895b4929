// Bad input met through the running editor's own commands: a clipboard payload that
// another program made, a file with bytes after the diagram, a file that is no
// diagram, a comment too long to keep, and Undo while its steps cannot be saved. Each
// gets one clear message and leaves the user's work whole.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/file_dialogs.h"
#include "app/information_bar.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_comment.h"
#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/file_util.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "shell_fixture.h"
#include "support/file_offsets.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"

namespace {

namespace fs = std::filesystem;

class HardeningTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    g_ShowPropertiesOnNew = 0;
  }
  void TearDown() override {
    ShellTest::TearDown();
    g_CurrentModelCode = m_model;  // an opened file of an older model made it the current one
  }
  WORD m_model = g_CurrentModelCode;
  CChildFrame* ActiveChild() const { return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow()); }
  CChildFrame* NewDiagram() {
    m_frame->SendCommand(ID_FILE_NEW);
    QCoreApplication::processEvents();
    return ActiveChild();
  }
  void Place(CChildFrame* child, int type, QPoint at) {
    m_frame->OnPalettePick(MODE_PLACE_BLOCK, type);
    QWidget* w = child->GetActiveView()->viewport();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
    child->GetActiveView()->Core().SetEditMode(MODE_SELECT);
  }
  bool Enabled(UINT id) {
    m_frame->UpdateCommandUI();
    return m_frame->GetAction(id)->isEnabled();
  }
  static std::vector<BYTE> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path CopyFixture(const char* name, const std::vector<BYTE>& tail = {}) {
    std::vector<BYTE> bytes = ReadFixtureBytes(name);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const fs::path path = Path(QString("copy_") + name).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

// Edit > Paste of what another program put on the clipboard: whatever the file loader
// would refuse (a block carrying another kind's code, a comment too long) is refused
// with one message and the diagram is unchanged; what is pasted saves to a file that
// opens again.
TEST_F(HardeningTest, PasteRefusesWhatAFileCouldNotHold) {
  CChildFrame* source = NewDiagram();
  ASSERT_NE(source, nullptr);
  CDiagramEditor& from = source->GetActiveView()->Core();
  Place(source, 600, QPoint(120, 100));
  ASSERT_EQ(source->GetDocument()->m_blocks.GetCount(), 1);
  CBlockObj* input = source->GetDocument()->m_blocks.GetHead();

  CChildFrame* target = NewDiagram();
  ASSERT_NE(target, source);
  CZaradDoc* doc = target->GetDocument();
  struct Row {
    const char* what;
    std::function<void()> make;  // puts the payload on the clipboard
    const char16_t* says;
  };
  const Row rows[] = {
      {"an input carrying an output's code",
       [&] {
         from.ClearSelection(SEL_ALL);
         from.SelectBlock(input);
         input->m_nType = 605;
         target->GetActiveView()->SetClipboardPayload(from.CopySelection());
         input->m_nType = 600;
       },
       u"damaged"},
      {"a comment longer than a comment holds",
       [&] {
         auto comment = std::make_unique<CBlockComment>();
         comment->m_strText = CString(u'x', kMaxCommentChars + 1);
         comment->m_nLines = 1;
         comment->m_size = CSize(80, 20);
         CBlockComment* c = comment.get();
         source->GetDocument()->m_comments.AddTail(std::move(comment));
         from.ClearSelection(SEL_ALL);
         from.SelectComment(c);
         target->GetActiveView()->SetClipboardPayload(from.CopySelection());
       },
       u"at most 100000 characters"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.make();
    m_sink.Clear();
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    m_frame->SendCommand(ID_EDIT_PASTE);
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_NE(m_sink.messages()[0].text.Find(row.says), -1) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_EQ(doc->m_blocks.GetCount(), 0);
    EXPECT_EQ(doc->m_comments.GetCount(), 0);
    EXPECT_FALSE(target->IsModified());
  }

  // The sound input pastes, saves and opens again.
  from.ClearSelection(SEL_ALL);
  from.SelectBlock(input);
  target->GetActiveView()->SetClipboardPayload(from.CopySelection());
  m_sink.Clear();
  m_frame->SendCommand(ID_EDIT_PASTE);
  EXPECT_TRUE(m_sink.messages().empty());
  ASSERT_EQ(doc->m_blocks.GetCount(), 1);
  const QString saved = Path("pasted.bfb");
  m_dialogs->answers.push_back({saved});
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  CZaradDoc reopened;
  CString error;
  EXPECT_TRUE(reopened.OnOpenDocument(ToCString(saved), &error)) << error.ToUtf8();
  EXPECT_EQ(reopened.m_blocks.GetCount(), 1);
}

// File > Open: bytes after the diagram are said in a message and not kept, and Ctrl+S
// then asks before it writes over the file (Cancel and Save As keep it whole); a large
// file that is no diagram is one message; a comment too long to keep is cut, with a
// warning, and the diagram opens.
TEST_F(HardeningTest, OpeningDamagedAndOverlongFiles) {
  const std::vector<BYTE> original = ReadFixtureBytes("stair_light.bfb");
  const fs::path followed = CopyFixture("stair_light.bfb", std::vector<BYTE>(200000, 0x5A));
  const std::vector<BYTE> followedBytes = ReadBytes(followed);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(followed.string())), nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"200000 bytes at the end of the file could not be read"), -1);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  CZaradDoc plain;
  CString error;
  ASSERT_TRUE(plain.OnOpenDocument(CString::FromUtf8(FixturePath("stair_light.bfb")), &error))
      << error.ToUtf8();
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), plain.SaveToBytes());

  // Ctrl+S asks; Cancel writes nothing.
  m_sink.Clear();
  m_sink.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Save the diagram under another name instead?"), -1);
  EXPECT_EQ(ReadBytes(followed), followedBytes);
  // Yes goes to Save As: the damaged file stays as it was, the diagram takes the new name,
  // and a later Ctrl+S saves there without asking.
  const QString other = Path("repaired.bfb");
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_dialogs->answers.push_back({other});
  m_frame->SendCommand(ID_FILE_SAVE);
  EXPECT_EQ(ReadBytes(followed), followedBytes);
  EXPECT_EQ(child->GetPathName(), ToCString(other));
  EXPECT_EQ(ReadBytes(other.toStdString()), plain.SaveToBytes());
  m_sink.Clear();
  m_frame->SendCommand(ID_FILE_SAVE);
  EXPECT_TRUE(m_sink.messages().empty());
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();

  // No replaces the damaged file knowingly.
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(followed.string())), nullptr);
  m_sink.Clear();
  m_sink.QueueAnswer(IDNO);
  m_frame->SendCommand(ID_FILE_SAVE);
  EXPECT_EQ(ReadBytes(followed), plain.SaveToBytes());
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();

  const fs::path zeros = Path("zeros.bfb").toStdString();
  std::ofstream(zeros, std::ios::binary).write(std::string(4 << 20, '\0').data(), 4 << 20);
  m_sink.Clear();
  const int before = DocCount();
  EXPECT_EQ(m_app->OpenDocumentFile(CString::FromUtf8(zeros.string())), nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"is not a diagram file"), -1);
  EXPECT_EQ(DocCount(), before);

  // A comment of 150000 characters written by another program.
  CZaradDoc writer;
  ASSERT_TRUE(writer.LoadFromBytes(original, "stair_light.bfb", &error)) << error.ToUtf8();
  auto comment = std::make_unique<CBlockComment>();
  comment->m_strText = CString(u'y', 150000);
  comment->m_nLines = 1;
  comment->m_size = CSize(400, 20);
  writer.m_comments.AddTail(std::move(comment));
  const fs::path longComment = Path("long_comment.bfb").toStdString();
  const std::vector<BYTE> bytes = writer.SaveToBytes();
  std::ofstream(longComment, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(longComment.string())), nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"was cut to 100000 characters"), -1)
      << m_sink.messages()[0].text.ToUtf8();
  child = ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetDocument()->m_comments.GetTail()->m_strText.GetLength(), kMaxCommentChars);
  child->GetActiveView()->viewport()->grab();  // paints without laying out more than it shows
}

// A file opened without bytes it could not use: Select All, Delete, Undo, Ctrl+S still
// asks before it writes over the file (Undo reloads the diagram, not the file), and
// Cancel leaves the file as it was.
TEST_F(HardeningTest, UndoNeverForgetsThatTheFileHoldsMore) {
  const fs::path followed = CopyFixture("stair_light.bfb", std::vector<BYTE>(200000, 0x5A));
  const std::vector<BYTE> followedBytes = ReadBytes(followed);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(followed.string())), nullptr);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  const int blocks = child->GetDocument()->m_blocks.GetCount();
  ASSERT_GT(blocks, 0);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_SELECT_ALL));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_CLEAR));
  ASSERT_EQ(child->GetDocument()->m_blocks.GetCount(), 0);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  ASSERT_EQ(child->GetDocument()->m_blocks.GetCount(), blocks);
  for (const UINT step : {ID_EDIT_REDO, ID_EDIT_UNDO, 0u}) {
    m_sink.Clear();
    m_sink.QueueAnswer(IDCANCEL);
    m_frame->SendCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_NE(m_sink.messages()[0].text.Find(u"opened without the parts"), -1);
    EXPECT_EQ(ReadBytes(followed), followedBytes);
    if (step != 0) {
      ASSERT_TRUE(m_frame->SendCommand(step));
    }
  }
  // Yes: Save As proposes another name, not the damaged file's own; picking the damaged
  // file there asks again.
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_sink.QueueAnswer(IDCANCEL);
  m_dialogs->requests.clear();
  m_dialogs->answers.push_back({QString::fromStdString(followed.string())});
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_dialogs->requests.size(), 1u);
  EXPECT_TRUE(m_dialogs->requests[0].fileName.endsWith("copy_stair_light-recovered.bfb"))
      << m_dialogs->requests[0].fileName.toStdString();
  EXPECT_EQ(m_sink.messages().size(), 2u);
  EXPECT_EQ(ReadBytes(followed), followedBytes);
}

// tank_heater.bfb with one byte of a parameter reference damaged (the PI controller B2 takes
// its set point from B0; the number made 8960, which names no function block): File >
// Open says which block lost which reference, the diagram opens without it and is marked,
// and Ctrl+S asks before it writes over the file (Cancel leaves it as it was).
TEST_F(HardeningTest, ADamagedParameterReferenceIsSaidAndSaveAsks) {
  std::vector<BYTE> bytes = ReadFixtureBytes("tank_heater.bfb");
  {
    CZaradDoc probe(NewDocumentSettings{});
    CString error;
    ASSERT_TRUE(probe.LoadFromBytes(bytes, "tank_heater.bfb", &error)) << error.ToUtf8();
    const size_t at = ReferenceNumberOffset(probe, bytes, 9002, 0);
    ASSERT_EQ(bytes[at], 0x28);
    bytes[at] = 0;
  }
  const fs::path path = Path("damaged_reference.bfb").toStdString();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(path.string())), nullptr);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString said = m_sink.messages()[0].text;
  EXPECT_NE(said.Find(u"opened without the parts"), -1) << said.ToUtf8();
  EXPECT_NE(said.Find(u"B2 takes a parameter from block number 8960 (its reference 1), which is no function "
                      u"block: the reference was removed"),
            -1)
      << said.ToUtf8();
  CZaradDoc* doc = child->GetDocument();
  EXPECT_TRUE(doc->IsOpenedWithLosses());
  EXPECT_EQ(doc->FindBlockByNumber(9002)->m_pRef[0], nullptr);
  EXPECT_EQ(doc->FindBlockByNumber(9002)->m_bUseRef[0], 0);

  m_sink.Clear();
  m_sink.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"opened without the parts"), -1);
  EXPECT_EQ(ReadBytes(path), bytes);
}

// pump_station.bfb whose message text B13 lost the head of one of its texts (a text
// cell's tag byte or length mark, an element label's tag), named at the start or opened
// from File > Open with no diagram open: the message box says that it is damaged and
// cannot be opened, and the information window, which names the place, shows (it is
// hidden while no diagram is open). The program's own message boxes and information
// window, as it runs.
TEST_F(HardeningTest, ADamagedMessageTextSaysWhereWithNoOtherDiagramOpen) {
  const std::vector<BYTE> file = ReadFixtureBytes("pump_station.bfb");
  CZaradDoc probe(NewDocumentSettings{});
  CString error;
  ASSERT_TRUE(probe.LoadFromBytes(file, "pump_station.bfb", &error)) << error.ToUtf8();
  auto* msg = dynamic_cast<CBlockMSGTEXT*>(probe.FindBlockByNumber(9013));
  ASSERT_NE(msg, nullptr);
  // The empty cell of line 1, column 12: a text shows first in its length byte.
  CString& cell = msg->m_strTextSet1[1][12];
  ASSERT_TRUE(cell.IsEmpty());
  const size_t cellHead = OffsetInFile(
                              probe, file, [&] { cell = u"Z"; }, [&] { cell.Empty(); }) -
                          3;
  // The label "Time-to-go(MN)" of the element on line 2: its first character.
  ASSERT_EQ(msg->Elements(0, 1)->size(), 1u);
  CWidget& element = *msg->Elements(0, 1)->front();
  const CString label = element.m_strLabel;
  const size_t labelHead =
      OffsetInFile(
          probe, file, [&] { element.m_strLabel = u"Xime-to-go(MN)"; }, [&] { element.m_strLabel = label; }) -
      4;
  // The message text's own label (empty): a text shows first in its length byte.
  ASSERT_TRUE(msg->m_strLabel.IsEmpty());
  const size_t blockLabelHead =
      OffsetInFile(
          probe, file, [&] { msg->m_strLabel = u"Z"; }, [&] { msg->m_strLabel.Empty(); }) -
      3;
  for (const size_t head : {cellHead, labelHead, blockLabelHead})
    ASSERT_EQ(
        std::vector<BYTE>(file.begin() + static_cast<long>(head), file.begin() + static_cast<long>(head) + 3),
        (std::vector<BYTE>{0xFF, 0xFE, 0xFF}));
  const CString cellPlace = u"message text B13: the text cell of line 1, column 12 of character set 1";
  const CString labelPlace = u"message text B13, element 1 of line 2 of character set 1";
  const struct {
    const char* what;
    size_t at;
    BYTE value;
    CString place;
  } damages[] = {
      {"the cell's tag byte", cellHead, 0x00, cellPlace},
      {"the cell's length mark", cellHead + 2, 0xFE, cellPlace},
      {"the label's tag byte", labelHead, 0x00, labelPlace},
      {"the message text's own label's tag byte", blockLabelHead, 0x00,
       FormatString(u"message text B13: its label at offset %d is damaged",
                    static_cast<int>(blockLabelHead))},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<BYTE> bytes = file;
    bytes[d.at] = d.value;
    const QString path = Path("damaged.bfb");
    QFile::remove(path);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    out.close();
    // Each message box as the user meets it: its text, then OK.
    QStringList boxes;
    const auto answerBoxes = [&boxes] {
      return OnNextDialog<QMessageBox>([&boxes](QMessageBox* box) {
        boxes << box->text();
        box->accept();
      });
    };
    const auto saysWhere = [&](const char* how) {
      ASSERT_EQ(boxes.size(), 1) << how << ": " << boxes.join(" | ").toStdString();
      EXPECT_TRUE(boxes[0].contains("is damaged and cannot be opened")) << how;
      EXPECT_EQ(DocCount(), 0) << how;
      m_frame->show();
      QCoreApplication::processEvents();
      CInformationBar* bar = m_frame->GetInfoBar();
      EXPECT_TRUE(bar->isVisible()) << how << ": the information window is hidden";
      EXPECT_NE(bar->GetText().Find(d.place), -1) << how << ": " << bar->GetText().ToUtf8();
      // The file was read; what it holds is refused.
      EXPECT_EQ(bar->GetText().Find(u"could not be read"), -1) << how << ": " << bar->GetText().ToUtf8();
    };
    // Named at the start, with the program's message boxes and information window.
    m_app.reset();
    Flush();
    CEditorApp::Options options;
    options.languageFile = Path("language.ini");
    options.settingsFile = Path("settings.ini");
    options.userFolder = m_dir.path();
    options.showWindow = false;
    m_app = std::make_unique<CEditorApp>(options);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app->SetFileDialogs(std::move(dialogs));
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    boxes.clear();
    answerBoxes();
    ASSERT_TRUE(m_app->InitInstance({path}));
    m_frame = m_app->GetMainFrame();
    saysWhere("at the start");
    // File > Open, with no diagram open (the bar hidden again as it is without one).
    m_frame->GetInfoBar()->hide();
    boxes.clear();
    answerBoxes();
    m_dialogs->answers.push_back({path});
    m_frame->SendCommand(ID_FILE_OPEN);
    QCoreApplication::processEvents();
    saysWhere("from File > Open");
    // A diagram that opens keeps the bar; when the last one goes, the bar goes with it.
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(FixturePath("pump_station.bfb"))), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_frame->GetInfoBar()->isVisible());
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
    EXPECT_FALSE(m_frame->GetInfoBar()->isVisible());
  }
}

// A file that cannot be opened, beside a complete copy of it that a save left without a
// record (an earlier version kept its records where a restart lost them): File > Open says
// so and offers the copy; No (the default) keeps the file as it is, Yes puts the copy's
// content in and the diagram opens.
TEST_F(HardeningTest, AnIntactCopyBesideADamagedFileIsOffered) {
  const std::vector<BYTE> original = ReadFixtureBytes("stair_light.bfb");
  const fs::path plan = CopyFixture("stair_light.bfb");
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const fs::path copy = plan.string() + ".bak-" + std::to_string(dead) + "-abcdef";
  fs::copy_file(plan, copy);
  fs::resize_file(plan, original.size() / 2);
  m_sink.Clear();
  EXPECT_EQ(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ASSERT_EQ(m_sink.messages().size(), 2u);
  EXPECT_NE(m_sink.messages()[0].text.Find(CString::FromUtf8(copy.filename().string())), -1)
      << m_sink.messages()[0].text.ToUtf8();
  EXPECT_NE(m_sink.messages()[1].text.Find(u"is damaged and cannot be opened"), -1);
  EXPECT_EQ(fs::file_size(plan), original.size() / 2);
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  EXPECT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(ReadBytes(plan), original);
  EXPECT_TRUE(fs::exists(copy));
}

// Edit > Undo while the last edits could not be saved as a step: the command stays
// offered and says why in one message; the edits stay.
TEST_F(HardeningTest, UndoSaysWhyItCannotRun) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  Place(child, 300, QPoint(100, 100));
  Place(child, 300, QPoint(300, 100));
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  ASSERT_EQ(doc->m_blocks.GetCount(), 1);
  // Something stands where the next step goes: the store cannot write it.
  const fs::path next = doc->m_undo.GetSnapshotPath(doc->m_undo.m_nIndex + 1).ToUtf8();
  fs::remove(next);
  fs::create_directory(next);
  m_sink.Clear();
  Place(child, 300, QPoint(500, 100));
  ASSERT_EQ(doc->m_blocks.GetCount(), 2);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Undo is unavailable"), -1);
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  m_frame->SendCommand(ID_EDIT_UNDO);
  ASSERT_EQ(m_sink.messages().size(), 2u);
  EXPECT_EQ(m_sink.messages()[1].text.Find(u"Cannot undo"), 0);
  EXPECT_EQ(doc->m_blocks.GetCount(), 2);
  fs::remove(next);
}

// A save written in place (the file has a second name) that died half way through the
// file: the next start offers the file's old content back (Cancel: later), File > Open
// of the file offers it again, and Yes puts it back, so that the diagram opens whole.
TEST_F(HardeningTest, ASaveCutOffHalfWayIsOfferedBackAtStartAndOpen) {
  const QString tmp = Path("tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  // The records of in-place saves live in the temporary folder: the test's own.
  struct TmpDir {
    std::string old = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    explicit TmpDir(const QString& dir) { setenv("TMPDIR", dir.toUtf8().constData(), 1); }
    ~TmpDir() { old.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", old.c_str(), 1); }
  } tmpDir(tmp);
  const std::vector<BYTE> original = ReadFixtureBytes("stair_light.bfb");
  const fs::path plan = CopyFixture("stair_light.bfb");
  fs::create_hard_link(plan, Path("second-name.bfb").toStdString());
  // The save dies once its writes pass twice the old size: inside the file itself.
  ASSERT_TRUE(
      KillSave(plan, std::vector<BYTE>(original.size() * 4, 0x33), original.size() * 2, StopAt::kNowhere));
  ASSERT_NE(ReadBytes(plan), original);

  // The next start asks; Cancel leaves it for later.
  m_app.reset();
  Flush();
  m_sink.Clear();
  m_sink.QueueAnswer(IDCANCEL);
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({}));
  m_frame = m_app->GetMainFrame();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"stopped while it was saving"), -1);
  EXPECT_NE(m_sink.messages()[0].text.Find(CString::FromUtf8(plan.filename().string())), -1);

  // File > Open of the file asks again; Yes puts the old content back and it opens.
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ASSERT_GE(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Put that content back"), -1);
  EXPECT_EQ(ReadBytes(plan), original);
  EXPECT_EQ(ReadBytes(Path("second-name.bfb").toStdString()), original);
  CZaradDoc plain;
  CString error;
  ASSERT_TRUE(plain.OnOpenDocument(CString::FromUtf8(FixturePath("stair_light.bfb")), &error));
  EXPECT_EQ(ActiveChild()->GetDocument()->SaveToBytes(), plain.SaveToBytes());
  EXPECT_TRUE(FindInterruptedSaves().empty());
}

// A diagram whose file name is not UTF-8 (GBK bytes) opens from the command line and
// Ctrl+S saves it under that same name.
TEST_F(HardeningTest, AFileNameThatIsNotUtf8OpensAndSaves) {
  const std::vector<BYTE> original = ReadFixtureBytes("stair_light.bfb");
  const std::string gbk = m_dir.path().toStdString() + "/\xD6\xD0\xCE\xC4.bfb";
  std::ofstream(gbk, std::ios::binary)
      .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
  m_app.reset();
  Flush();
  m_sink.Clear();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({ToQString(FileNameToCString(gbk))}));
  m_frame = m_app->GetMainFrame();
  EXPECT_TRUE(m_sink.messages().empty());
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  CZaradDoc plain;
  CString error;
  ASSERT_TRUE(plain.OnOpenDocument(CString::FromUtf8(FixturePath("stair_light.bfb")), &error));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), plain.SaveToBytes());
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_EQ(ReadBytes(gbk), plain.SaveToBytes());
  fs::remove(gbk);  // Qt cannot
}

// File > Open with a name typed into Qt's dialog: the bytes that are not UTF-8 typed
// escaped, as `ls -b` shows them or as a file URL holds them, open that file; Ctrl+S
// saves it under its own name; the recent-file list keeps the name over a restart and
// reopens it. A file whose name is the typed text itself is the one that opens.
TEST_F(HardeningTest, AFileNameThatIsNotUtf8OpensFromATypedPath) {
  const std::vector<BYTE> original = ReadFixtureBytes("stair_light.bfb");
  const std::string folder = m_dir.path().toStdString() + "/";
  const auto write = [&](const std::string& name) {
    std::ofstream(folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
  };
  write("\xD6\xD0\xCE\xC4.bfb");
  write("\xFF\xFE.bld");
  write("plan%41.bfb");
  m_app->SetFileDialogs(std::make_unique<QtFileDialogs>());
  CZaradDoc plain;
  CString error;
  ASSERT_TRUE(plain.OnOpenDocument(CString::FromUtf8(FixturePath("stair_light.bfb")), &error));
  const struct {
    QString typed;
    std::string opens;  // the file's name as bytes
  } cases[] = {
      {QString::fromStdString(folder) + "\\326\\320\\316\\304.bfb", "\xD6\xD0\xCE\xC4.bfb"},
      {"%D6%D0%CE%C4.bfb", "\xD6\xD0\xCE\xC4.bfb"},
      {"\\xff\\xfe.bld", "\xFF\xFE.bld"},
      {"plan%41.bfb", "plan%41.bfb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(m_dir.path());
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(c.typed);
      // A name the dialog refuses brings its "File not found" box: that is a failure.
      QPointer<QTimer> refusal = OnNextDialog<QMessageBox>([](QMessageBox* box) {
        ADD_FAILURE() << box->text().toStdString();
        box->reject();
      });
      // Return and the Open button (which the name enables) both open it.
      QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
      ASSERT_NE(open, nullptr);
      EXPECT_TRUE(open->isEnabled());
      if (&c == &cases[0]) {
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        QTest::mouseClick(open, Qt::LeftButton);
      }
      delete refusal;
      if (dialog->isVisible()) dialog->reject();
    });
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_OPEN));
    QCoreApplication::processEvents();
    CChildFrame* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(CStringToFileName(child->GetDocument()->GetPathName()), folder + c.opens);
    EXPECT_EQ(child->GetDocument()->SaveToBytes(), plain.SaveToBytes());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(m_sink.messages().empty());
    EXPECT_EQ(ReadBytes(folder + c.opens), plain.SaveToBytes());
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }
  // Only the three files and the settings lie in the folder: nothing saved under another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);

  // The list comes back after a restart with the names' bytes, and its entries reopen.
  m_app->ExitInstance();
  m_app.reset();
  Flush();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({}));
  m_frame = m_app->GetMainFrame();
  const QStringList recent = m_app->GetRecentFileList().Files();
  ASSERT_EQ(recent.size(), 3);
  EXPECT_EQ(CStringToFileName(ToCString(recent[1])), folder + "\xFF\xFE.bld");
  EXPECT_EQ(CStringToFileName(ToCString(recent[2])), folder + "\xD6\xD0\xCE\xC4.bfb");
  EXPECT_EQ(QSettings(Path("settings.ini"), QSettings::IniFormat).value("Recent File List/File1").toString(),
            Path("plan%41.bfb"));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_MRU_FILE1 + 2));
  ASSERT_NE(ActiveChild(), nullptr);
  EXPECT_EQ(CStringToFileName(ActiveChild()->GetDocument()->GetPathName()), folder + "\xD6\xD0\xCE\xC4.bfb");
  EXPECT_EQ(m_app->GetRecentFileList().GetCount(), 3);
  EXPECT_TRUE(m_sink.messages().empty());
  for (const char* name : {"\xD6\xD0\xCE\xC4.bfb", "\xFF\xFE.bld"}) fs::remove(folder + name);  // Qt cannot
}

}  // namespace
