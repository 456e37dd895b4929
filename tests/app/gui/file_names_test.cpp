// A diagram whose file name is not UTF-8 (bytes made under another encoding, stray bytes)
// is opened, saved, saved as, reopened, dropped, printed and offered back after a crash
// under its own bytes, through the running editor; its name shows readably ("\xFF").
#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/document_manager.h"
#include "app/file_dialogs.h"
#include "editor/gui/child_frame.h"
#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/gui/qt_file_name.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"
#include "support/window_mark.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the editor holds of a diagram of the fixtures, opened from its file.
Bytes AsOpened(const std::string& fixture) {
  CZaradDoc doc;
  CString error;
  EXPECT_TRUE(doc.OnOpenDocument(CString::FromUtf8(FixturePath(fixture)), &error)) << error.ToUtf8();
  return doc.SaveToBytes();
}

// A name as the program carries it (what main() makes of its arguments).
QString Named(const fs::path& path) {
  return ToQString(FileNameToCString(path.string()));
}

class FileNamesTest : public DiagramShellTest {
 protected:
  void SetUp() override {
    DiagramShellTest::SetUp();
    m_original = ReadFixtureBytes("stair_light.bfb");
    m_folder = fs::path(m_dir.path().toStdString()) / "files";
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    DiagramShellTest::TearDown();
    g_CurrentModelCode = m_model;  // an opened file of an older model made it the current one
    std::error_code ec;
    fs::remove_all(m_folder, ec);  // QTemporaryDir cannot remove names that are not UTF-8
  }
  // The editor ends and starts again with arguments, as main() passes them.
  void Restart(const QStringList& arguments = {}) {
    m_app.reset();
    Flush();
    m_sink.Clear();
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance(arguments));
    m_frame = m_app->GetMainFrame();
  }
  // The file names in the test's folder, as bytes.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string PathOfActive() const {
    return ActiveChild() ? CStringToFileName(ActiveChild()->GetDocument()->GetPathName()) : std::string();
  }
  QString WindowTitle() const {
    const QMdiSubWindow* window = m_app->GetDocManager()->GetSubWindow(m_frame->GetActiveDocumentWindow());
    return window ? window->windowTitle() : QString();
  }
  // A change to the diagram that Save writes.
  void Change(const char16_t* programName) {
    CZaradDoc* doc = ActiveChild()->GetDocument();
    doc->m_strProgramName = CString(programName);
    SetWindowMark(*doc, true);
  }

  ScopedStateFolder m_state;  // before the editor starts: the records of saves are the test's own
  Bytes m_original;
  fs::path m_folder;
  WORD m_model = g_CurrentModelCode;
};

// Named on the command line, the file opens under its bytes; the window, the main window's
// title and the recent-file list show "\xFF\xFE"; Ctrl+S and Save As (Qt's dialog offering
// the name, which asks before it writes over the file) write that file and no other; Save
// As to another such name writes that one, which reopens from the recent-file list.
TEST_F(FileNamesTest, ANameThatIsNotUtf8OpensSavesAndReopensUnderItsBytes) {
  const fs::path bad = m_folder / "bad\xFF\xFE.bfb";
  WriteBytes(bad, m_original);
  Restart({Named(bad)});
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  ASSERT_NE(ActiveChild(), nullptr);
  EXPECT_EQ(PathOfActive(), bad.string());
  EXPECT_EQ(ActiveChild()->GetDocument()->SaveToBytes(), AsOpened("stair_light.bfb"));
  m_frame->UpdateFrameTitle();
  for (const QString& title :
       {WindowTitle(), m_frame->windowTitle(), m_app->GetRecentFileList().GetMenuText(0)}) {
    EXPECT_TRUE(title.contains("bad\\xFF\\xFE.bfb")) << title.toStdString();
    EXPECT_FALSE(title.contains(QChar(0xFFFD)) || title.contains(QChar(0xDCFF))) << title.toStdString();
  }

  Change(u"INPLACE");
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  const Bytes saved = ActiveChild()->GetDocument()->SaveToBytes();
  EXPECT_NE(saved, AsOpened("stair_light.bfb"));
  EXPECT_EQ(ReadBytes(bad), saved);
  EXPECT_EQ(Names(), std::vector<std::string>{"bad\xFF\xFE.bfb"});

  // Save As through Qt's dialog, which offers the document's own name: it is asked about,
  // as Qt asks about a file it sees; No goes back to the dialog, Yes writes the file.
  m_app->SetFileDialogs(std::make_unique<QtFileDialogs>());
  Change(u"SAVEDAS");
  std::vector<QString> asked;
  OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), Named(bad.filename()));
    QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    ASSERT_NE(save, nullptr);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      QPointer<QTimer> box = OnNextDialog<QMessageBox>([&asked, answer](QMessageBox* question) {
        asked.push_back(question->text());
        EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
        question->button(answer)->click();
      });
      save->click();
      delete box;
      EXPECT_EQ(dialog->isVisible(), answer == QMessageBox::No);
    }
    if (dialog->isVisible()) dialog->reject();
  });
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE_AS));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "bad\\xFF\\xFE.bfb already exists.\nDo you want to replace it?");
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(PathOfActive(), bad.string());
  EXPECT_EQ(ReadBytes(bad), ActiveChild()->GetDocument()->SaveToBytes());
  EXPECT_NE(ReadBytes(bad), saved);
  EXPECT_EQ(Names(), std::vector<std::string>{"bad\xFF\xFE.bfb"});

  // Save As to another name that is not UTF-8 (as a dialog gives it back).
  const fs::path copy = m_folder / "copy\xFD.bfb";
  auto scripted = std::make_unique<ScriptedDialogs>();
  scripted->answers.push_back({Named(copy)});
  m_app->SetFileDialogs(std::move(scripted));
  Change(u"THECOPY");
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE_AS));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(PathOfActive(), copy.string());
  const Bytes copied = ActiveChild()->GetDocument()->SaveToBytes();
  EXPECT_EQ(ReadBytes(copy), copied);
  EXPECT_TRUE(WindowTitle().contains("copy\\xFD.bfb")) << WindowTitle().toStdString();
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad\xFF\xFE.bfb", "copy\xFD.bfb"}));

  // After a restart the recent-file list reopens both under their bytes.
  Restart();
  ASSERT_EQ(m_app->GetRecentFileList().GetCount(), 2);
  EXPECT_TRUE(m_app->GetRecentFileList().GetMenuText(0).contains("copy\\xFD.bfb"));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_MRU_FILE1 + 1));
  EXPECT_EQ(PathOfActive(), bad.string());
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_MRU_FILE1 + 1));
  EXPECT_EQ(PathOfActive(), copy.string());
  EXPECT_EQ(ActiveChild()->GetDocument()->SaveToBytes(), copied);
  EXPECT_EQ(DocCount(), 2);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// File > Open lists the files of its folder whose names are not UTF-8, which Qt's own list
// leaves out, below that list, as a message shows each name ("gbk\xD6\xD0.bfb"), those the
// chosen filter takes: a folder of such a name or a file of another type is not there, and
// the list is hidden in a folder without any. One chosen there shows in the name field, and
// Open opens that file under its bytes; a double click opens it as well.
TEST_F(FileNamesTest, TheOpenDialogListsNamesThatAreNotUtf8) {
  const fs::path gbk = m_folder / "gbk\xD6\xD0.bfb";
  const fs::path ladder = m_folder / "\xFF\xFE.bld";
  WriteBytes(gbk, m_original);
  WriteBytes(ladder, ReadFixtureBytes("ladder_simple.bld"));
  WriteBytes(m_folder / "plain.bfb", ReadFixtureBytes("tank_heater.bfb"));
  WriteBytes(m_folder / "notes\xFF.txt", Bytes{'x'});
  fs::create_directory(m_folder / "folder\xFE.bfb");
  fs::create_directory(m_folder / "plain");
  m_app->SetFileDialogs(std::make_unique<QtFileDialogs>());
  const auto listed = [](QFileDialog* dialog) {
    std::vector<std::string> names;
    const auto* list = dialog->findChild<QListWidget*>("otherNamesList");
    if (list == nullptr) return names;
    for (int k = 0; k < list->count(); ++k) names.push_back(list->item(k)->text().toStdString());
    return names;
  };
  for (const bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "Open");
    OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(Named(m_folder / "plain"));
      auto* names = dialog->findChild<QWidget*>("otherNames");
      ASSERT_NE(names, nullptr);
      EXPECT_TRUE(names->isHidden());
      dialog->setDirectory(Named(m_folder));
      EXPECT_FALSE(names->isHidden());
      EXPECT_EQ(listed(dialog), (std::vector<std::string>{"\\xFF\\xFE.bld", "gbk\\xD6\\xD0.bfb"}));
      const QStringList filters = dialog->nameFilters();
      ASSERT_EQ(filters.size(), 4);
      dialog->selectNameFilter(filters[2]);  // ladder files
      EXPECT_EQ(listed(dialog), std::vector<std::string>{"\\xFF\\xFE.bld"});
      dialog->selectNameFilter(filters[3]);  // all files
      EXPECT_EQ(listed(dialog),
                (std::vector<std::string>{"\\xFF\\xFE.bld", "gbk\\xD6\\xD0.bfb", "notes\\xFF.txt"}));
      dialog->selectNameFilter(filters[0]);
      auto* list = dialog->findChild<QListWidget*>("otherNamesList");
      list->setCurrentRow(1);
      EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "gbk\\xD6\\xD0.bfb");
      QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
      ASSERT_NE(open, nullptr);
      EXPECT_TRUE(open->isEnabled());
      QPointer<QTimer> refusal = OnNextDialog<QMessageBox>([](QMessageBox* box) {
        ADD_FAILURE() << box->text().toStdString();
        box->reject();
      });
      if (doubleClick) {
        const QRect item = list->visualItemRect(list->item(1));
        // A double click: the press and release of its first click, then the second.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        DoubleClick(list->viewport(), item.center());
      } else {
        QTest::mouseClick(open, Qt::LeftButton);
      }
      delete refusal;
      if (dialog->isVisible()) dialog->reject();
    });
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_OPEN));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_EQ(PathOfActive(), gbk.string());
    EXPECT_EQ(ActiveChild()->GetDocument()->SaveToBytes(), AsOpened("stair_light.bfb"));
    EXPECT_EQ(DocCount(), 1);
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }
}

// A file dropped from a file manager comes as a file URL with its bytes escaped
// ("bad%FF.bfb"): it opens under those bytes.
TEST_F(FileNamesTest, ADroppedFileUrlNamesTheFileByItsBytes) {
  const fs::path dropped = m_folder / "drop\xFF\xD6.bfb";
  WriteBytes(dropped, m_original);
  QMimeData data;
  data.setUrls(
      {QUrl::fromEncoded("file://" + QByteArray::fromStdString(dropped.string()).toPercentEncoding("/"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_frame, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_frame, &drop);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(PathOfActive(), dropped.string());
  EXPECT_EQ(DocCount(), 1);

  EXPECT_EQ(FileNameBytes(LocalFileOfUrl(QUrl::fromEncoded("file:///a/b%20c%E4%B8%AD.bfb"))).toStdString(),
            "/a/b c\xE4\xB8\xAD.bfb");
  EXPECT_EQ(LocalFileOfUrl(QUrl::fromEncoded("file://localhost/a/%FE.bld")), Named("/a/\xFE.bld"));
  EXPECT_EQ(LocalFileOfUrl(QUrl("https://example.com/a.bfb")), QString());
}

// A file named with the replacement character and one named with the byte Qt replaces by it
// are two files: each opens in a window of its own, never the other's.
TEST_F(FileNamesTest, NamesQtWouldTakeForOneAnotherOpenApart) {
  const fs::path replaced = m_folder / "twin\xEF\xBF\xBD.bfb";
  const fs::path raw = m_folder / "twin\xFF.bfb";
  WriteBytes(replaced, m_original);
  WriteBytes(raw, ReadFixtureBytes("tank_heater.bfb"));
  ASSERT_NE(m_app->OpenDocumentFile(FileNameToCString(replaced.string())), nullptr);
  ASSERT_NE(m_app->OpenDocumentFile(FileNameToCString(raw.string())), nullptr);
  EXPECT_EQ(DocCount(), 2);
  EXPECT_EQ(PathOfActive(), raw.string());
  EXPECT_EQ(ActiveChild()->GetDocument()->SaveToBytes(), AsOpened("tank_heater.bfb"));
  // Opened again, each brings its own window forward.
  ASSERT_NE(m_app->OpenDocumentFile(FileNameToCString(replaced.string())), nullptr);
  EXPECT_EQ(DocCount(), 2);
  EXPECT_EQ(PathOfActive(), replaced.string());
}

// The print switch prints such a file to a PDF beside it under the same bytes, and names
// both as they are on standard output.
TEST_F(FileNamesTest, ThePrintSwitchWritesThePdfUnderTheNamesBytes) {
  if (m_app->HasDefaultPrinter()) GTEST_SKIP() << "a real printer would print";
  const fs::path bad = m_folder / "print\xFF.bfb";
  WriteBytes(bad, m_original);
  testing::internal::CaptureStdout();
  Restart({"/p", Named(bad)});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Names(), (std::vector<std::string>{"print\xFF.bfb", "print\xFF.pdf"}));
  const Bytes pdf = ReadBytes(m_folder / "print\xFF.pdf");
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_NE(out.find(bad.string() + ": printed to " + (m_folder / "print\xFF.pdf").string()),
            std::string::npos)
      << out;
}

// A save of such a file cut off by a crash: the start names it readably, and Yes puts its
// old content back into that file, under its bytes.
TEST_F(FileNamesTest, ASaveCutOffIsOfferedBackUnderTheNamesBytes) {
  const fs::path bad = m_folder / "torn\xFF\xFE.bfb";
  WriteBytes(bad, m_original);
  fs::create_hard_link(bad, m_folder / "second-name.bfb");  // so the save writes the file in place
  ASSERT_TRUE(KillSave(bad, Bytes(m_original.size() * 4, 0x33), m_original.size() * 2, StopAt::kNowhere));
  ASSERT_NE(ReadBytes(bad), m_original);
  m_app.reset();
  Flush();
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({}));
  m_frame = m_app->GetMainFrame();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  const CString question = m_sink.messages()[0].text;
  EXPECT_NE(question.Find(u"Put that content back into \"" + FileNameToCString(m_folder.string()) +
                          u"/torn\\xFF\\xFE.bfb\"?"),
            -1)
      << question.ToUtf8();
  EXPECT_EQ(ReadBytes(bad), m_original);
  EXPECT_EQ(ReadBytes(m_folder / "second-name.bfb"), m_original);
  EXPECT_EQ(Names(), (std::vector<std::string>{"second-name.bfb", "torn\xFF\xFE.bfb"}));
}

}  // namespace
