// The Chinese interface says everything in Chinese: each test drives the main window
// through one area (the start, the file commands, editing, the simulation, the device
// link, the pages and dialogs) with the interface in Chinese, and every text that
// reached the user on the way (messages and questions with their buttons, the
// information bar, the titles and notes of the windows, the status bar, the commands'
// status tips) is checked for English words; file names and paths stay as they are.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/gui/chinese/shown_texts.h"
#include "app/gui/shell_fixture.h"
#include "app/help_launcher.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/astro_city_table.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"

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
const StillEnglish kStillEnglish[] = {
    {"TheStartSpeaksChinese", u"The settings file \""},
};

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

// The start: a city file that cannot be read, a settings file that is a folder, a
// settings folder open to others, a save that a crash cut off.
TEST_F(ChineseTextsTest, TheStartSpeaksChinese) {
  WriteBytes(CityFilePath(Root()), Bytes(kMaxCityFileBytes + 2, 'A'));
  fs::create_directory(Root() / "settings-folder");
  Restart([this](CEditorApp::Options& o) { o.settingsFile = Path("settings-folder"); });
  fs::remove(CityFilePath(Root()));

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
