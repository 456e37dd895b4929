// The Chinese interface through the real main window (the Language dialog, then a
// new start), help, the Close All dialog on closing, and the keys, clicks and
// tooltips the frame handles for the active diagram view.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>

#include "app/close_all_dlg.h"
#include "app/help_launcher.h"
#include "app/information_bar.h"
#include "app/language_dlg.h"
#include "app/shell_commands.h"
#include "blocks/block_factory.h"
#include "controls/gui/flat_icon_button.h"
#include "controls/gui/xlist_ctrl.h"
#include "device/gui/device_controller.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "editor/scan_driver.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/wait_for.h"

namespace {

QStringList MenuTitles(CMainFrame* frame) {
  QStringList titles;
  for (QAction* action : frame->menuBar()->actions()) titles << action->text();
  return titles;
}

QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether every special character of the message-text editor leaves ink when drawn
// in the application's font (a face may map a character to an empty glyph).
void ExpectSpecialCharactersDrawn(const char* language) {
  for (char16_t ch : CMessageTexts_New::kSpecialChars) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      QFont font = QApplication::font();
      font.setPixelSize(24);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(ch)));
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 8) << language << " U+" << std::hex << static_cast<int>(ch);
  }
}

void ChooseLanguage(int index) {
  OnNextDialog<CLanguageDlg>([index](CLanguageDlg* dialog) {
    dialog->Combo()->setCurrentIndex(index);
    dialog->accept();
  });
}

class ShellLanguageTest : public ShellTest {
 protected:
  void Restart() {
    m_app.reset();
    Flush();
    g_LanguageIsChinese = 0;
    m_app = MakeApp();
    ASSERT_TRUE(m_app->InitInstance({}));
    m_frame = m_app->GetMainFrame();
    m_frame->resize(1000, 700);
    m_frame->show();
  }
};

}  // namespace

TEST_F(ShellLanguageTest, ChineseChosenInTheDialogShowsAtTheNextStart) {
  g_ShowPropertiesOnNew = 0;
  ExpectSpecialCharactersDrawn("English");
  ChooseLanguage(1);
  ASSERT_TRUE(m_frame->SendCommand(ID_LANGUAGE));
  ASSERT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(m_sink.texts()[0], CString(u"Chages are not applied until restart of the progam."));
  EXPECT_EQ(ReadFile(Path("language.ini")), Utf16("language=zh_CN\n"));
  // This run stays English.
  EXPECT_EQ(g_LanguageIsChinese, 0);
  EXPECT_EQ(MenuTitles(m_frame), QStringList({"&File", "&View", "&Tools", "&Options", "&Help"}));
  EXPECT_EQ(m_frame->m_nLanguageIndex, 1);

  Restart();
  EXPECT_EQ(g_LanguageIsChinese, 1);
  EXPECT_EQ(MenuTitles(m_frame), QStringList({"文件(&F)", "视图(&V)", "工具(&T)", "选项(&O)", "帮助(&H)"}));
  EXPECT_EQ(m_frame->GetAction(ID_FILE_OPEN)->text(), "打开(&O)...\tCtrl+O");
  EXPECT_EQ(m_frame->GetAction(ID_LANGUAGE)->text(), "语言");
  EXPECT_EQ(m_frame->GetAction(ID_FILE_NEW)->text(), "功能块图 (FBD)");
  QMenu* file = m_frame->NoDocumentMenus()[0];
  EXPECT_EQ(file->actions()[0]->menu()->title(), "新建");
  // Toolbar tips and status-bar prompts.
  EXPECT_EQ(m_frame->GetNewButton()->toolTip(), "新建   Ctrl+N");
  EXPECT_EQ(m_frame->GetAction(ID_FILE_OPEN)->statusTip(), "打开已有文档");
  // Chinese text has a face with CJK glyphs, and the symbols still have theirs.
  if (QFontDatabase::families().contains("WenQuanYi Micro Hei")) {
    EXPECT_TRUE(QApplication::font().families().contains("WenQuanYi Micro Hei"));
  }
  ExpectSpecialCharactersDrawn("Chinese");

  // The document menu takes its Chinese texts with the first document.
  m_app->OnFileNewFbd();
  EXPECT_EQ(MenuTitles(m_frame), QStringList({"文件(&F)", "编辑(&E)", "视图(&V)", "工具(&T)", "选项(&O)",
                                              "窗口(&W)", "帮助(&H)"}));
  EXPECT_EQ(m_frame->GetAction(ID_EDIT_UNDO)->text(), "撤销(&U)\tCtrl+Z");
  EXPECT_EQ(m_frame->GetAction(ID_CLOCK_SETTING)->text(), "时钟设置/校准");
  EXPECT_EQ(m_frame->GetAction(ID_CONVERT_TO_FBD)->text(), "转换为 FBD");
  // Its name: the number one space from the Chinese ("Diagram1" in English).
  EXPECT_EQ(m_frame->GetActiveDocumentWindow()->GetTitle(), CString(u"图形 1"));
  // Every item of both menu bars is Chinese: the Align popup, the two bars and the
  // WiFi items too, and the recent-file entry while it names no file.
  EXPECT_EQ(m_frame->GetAction(ID_ALIGN_VERTICALLY)->text(), "垂直对齐");
  EXPECT_EQ(m_frame->GetAction(ID_VIEW_INPUTS_BAR)->text(), "输入栏");
  EXPECT_EQ(m_frame->GetAction(ID_FILE_MRU_FILE1)->text(), "最近的文件");
  const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{3,}"));
  const QStringList keptWords = {"Ctrl", "Delete", "FBD", "LAD", "WiFi", "VelkaXX", "Nolva"};
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    EXPECT_FALSE(menu->title().contains(englishWord)) << menu->title().toStdString();
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      if (action->menu()) {
        walk(action->menu());
        continue;
      }
      QString text = action->text();
      for (const QString& kept : keptWords) text.remove(kept);
      EXPECT_FALSE(text.contains(englishWord)) << action->text().toStdString();
    }
  };
  for (QMenu* menu : m_frame->NoDocumentMenus()) walk(menu);
  for (QMenu* menu : m_frame->DocumentMenus()) walk(menu);
  // Toolbar tips stay Chinese when their actions change (here: enabled again).
  for (QAction* action : m_frame->GetToolBar()->actions()) {
    const UINT id = action->data().toUInt();
    QWidget* button = m_frame->GetToolBar()->widgetForAction(action);
    if (id == 0 || !button) continue;
    action->setEnabled(!action->isEnabled());
    action->setEnabled(!action->isEnabled());
    if (ToolTipOf(id).isEmpty()) continue;  // shows none
    EXPECT_EQ(button->toolTip(), ToolTipOf(id)) << id;
    QString tip = button->toolTip();
    for (const QString& kept : keptWords) tip.remove(kept);
    EXPECT_FALSE(tip.contains(englishWord)) << id << " " << button->toolTip().toStdString();
  }

  // Back to English: the dialog starts at Chinese, the message shows again.
  m_sink.Clear();
  OnNextDialog<CLanguageDlg>([](CLanguageDlg* dialog) {
    EXPECT_EQ(dialog->Combo()->currentIndex(), 1);
    EXPECT_EQ(dialog->Combo()->itemText(1), "简体中文");
    EXPECT_EQ(dialog->windowTitle(), "语言");
    dialog->Combo()->setCurrentIndex(0);
    dialog->accept();
  });
  m_frame->SendCommand(ID_LANGUAGE);
  EXPECT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(ReadFile(Path("language.ini")), Utf16("language=en_US\n"));
  Restart();
  EXPECT_EQ(g_LanguageIsChinese, 0);
  EXPECT_EQ(MenuTitles(m_frame)[0], "&File");
}

// In the Chinese interface the COM configuration has one name in its menu item (with
// its key letter, "(C)"), its dialog's title and its group box; and each toolbar
// button is named in Chinese for a screen reader, as its tip is.
TEST_F(ShellLanguageTest, ChineseComConfigurationHasOneNameAndToolbarButtonsChineseNames) {
  QFile language(Path("language.ini"));
  ASSERT_TRUE(language.open(QIODevice::WriteOnly));
  language.write(Utf16("language=zh_CN\n"));
  language.close();
  Restart();
  ASSERT_EQ(g_LanguageIsChinese, 1);
  m_app->OnFileNewFbd();
  const QString name = QString::fromUtf8("通讯口配置");
  // The menu item has its key letter the Chinese way.
  EXPECT_EQ(m_frame->GetAction(ID_COM_CONFIGURATION)->text(), name + "(&C)");
  QString title;
  QString group;
  OnNextDialog<QDialog>([&](QDialog* dialog) {
    title = dialog->windowTitle();
    if (auto* box = dialog->findChild<QGroupBox*>()) group = box->title();
    dialog->reject();
  });
  m_frame->GetDeviceController()->SetPortChooser(nullptr);
  m_frame->SendCommand(ID_COM_CONFIGURATION);
  EXPECT_EQ(title, name);
  EXPECT_EQ(group, name);

  // The toolbar buttons' names, as a screen reader reads them: Chinese.
  const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{3,}"));
  int buttons = 0;
  for (QAction* action : m_frame->GetToolBar()->actions()) {
    QWidget* button = m_frame->GetToolBar()->widgetForAction(action);
    if (action->isSeparator() || !button) continue;
    ++buttons;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    QString spoken = accessible->text(QAccessible::Name);
    for (const char* kept : {"FBD", "LAD", "PC"}) spoken.remove(QLatin1String(kept));
    EXPECT_FALSE(spoken.trimmed().isEmpty()) << action->data().toUInt();
    EXPECT_FALSE(spoken.contains(englishWord))
        << action->data().toUInt() << " " << accessible->text(QAccessible::Name).toStdString();
  }
  EXPECT_GE(buttons, 20);
}

TEST_F(ShellLanguageTest, SameLanguageOrCancelWritesNothing) {
  ChooseLanguage(0);
  m_frame->SendCommand(ID_LANGUAGE);
  OnNextDialog<CLanguageDlg>([](CLanguageDlg* dialog) {
    dialog->Combo()->setCurrentIndex(1);
    dialog->reject();
  });
  m_frame->SendCommand(ID_LANGUAGE);
  EXPECT_TRUE(m_sink.texts().empty());
  EXPECT_FALSE(QFile::exists(Path("language.ini")));
  EXPECT_EQ(m_frame->m_nLanguageIndex, 0);
}

TEST_F(ShellLanguageTest, AFileThatCannotBeWrittenKeepsTheChoice) {
  // A settings file without the language line is left alone.
  QFile file(Path("language.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Utf16("colour=red\n"));
  file.close();
  ChooseLanguage(1);
  m_sink.Clear();
  m_frame->SendCommand(ID_LANGUAGE);
  EXPECT_EQ(ReadFile(Path("language.ini")), Utf16("colour=red\n"));
  EXPECT_EQ(m_frame->m_nLanguageIndex, 0);
  // The user is told that the choice cannot be kept, and why.
  ASSERT_FALSE(m_sink.texts().empty());
  EXPECT_NE(
      m_sink.texts().back().Find(u"The language cannot be changed, because the settings cannot be kept"), -1);
  EXPECT_NE(m_sink.texts().back().Find(u"holds no language setting"), -1);
}

// ---- Help ---------------------------------------------------------------------------

class HelpTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetHelpProgramPath(Path("zovuzi-editor"));
    m_previous = SetHelpOpener([this](const QString& file, const QString& page) {
      m_opened << file + "#" + page;
      return true;
    });
  }
  void TearDown() override {
    SetHelpOpener(m_previous);
    SetHelpProgramPath({});
    ShellTest::TearDown();
  }
  QStringList m_opened;
  HelpOpener m_previous;
};

TEST_F(HelpTest, ContentsOpensTheInputsPageOrReportsTheMissingFile) {
  ASSERT_TRUE(m_frame->SendCommand(ID_HELP_CONTENTS));
  ASSERT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(m_sink.texts()[0], ToCString("Can't Find " + Path("ZOVUZI-EDITOR.CHM") + ", Please Check!"));
  EXPECT_TRUE(m_opened.isEmpty());

  QFile help(Path("ZOVUZI-EDITOR.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  m_frame->SendCommand(ID_HELP_CONTENTS);
  EXPECT_EQ(m_opened, QStringList({Path("ZOVUZI-EDITOR.CHM") + "#Inputs.htm"}));
  EXPECT_EQ(m_sink.texts().size(), 1u);
}

// Without an opener of its own the launcher starts a CHM viewer from the PATH at the
// topic's page: kchmviewer with -showPage, xchm with its page address.
TEST_F(HelpTest, ContentsSendsTheViewerToTheTopicsPage) {
  QFile help(Path("ZOVUZI-EDITOR.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  QDir().mkpath(Path("bin"));
  const QString viewer = Path("bin/kchmviewer");
  QFile script(viewer);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && /bin/mv '%1.tmp' '%1'\n")
                   .arg(Path("viewer-args"))
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(Path("bin")));
  SetHelpOpener(nullptr);
  m_frame->SendCommand(ID_HELP_CONTENTS);
  qputenv("PATH", path);
  QFile args(Path("viewer-args"));
  // The viewer is another process: its file comes when it has run.
  (void)WaitUntil([&args] { return args.exists(); }, 60000);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
            QStringList({"-showPage", "Inputs.htm", Path("ZOVUZI-EDITOR.CHM")}));
  EXPECT_TRUE(m_sink.texts().empty());
  EXPECT_EQ(HelpViewerArguments("/usr/bin/xchm", "/h/A.CHM", "Yearly timer.htm"),
            QStringList({"file:/h/A.CHM#xchm:/Yearly timer.htm"}));
  EXPECT_EQ(HelpViewerArguments("/usr/bin/other", "/h/A.CHM", "Inputs.htm"), QStringList({"/h/A.CHM"}));
}

// With the help file there but nothing that opens it (no CHM viewer, no desktop
// opener), Help > Contents and F1 say what to install instead of doing nothing.
TEST_F(HelpTest, WithoutAViewerHelpSaysWhatToInstall) {
  QFile help(Path("ZOVUZI-EDITOR.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  const CString expected = ToCString("The help file " + Path("ZOVUZI-EDITOR.CHM") +
                                     " cannot be shown: no program that opens it was found.\nInstall a CHM "
                                     "viewer, such as kchmviewer or xchm, to read it.");
  // An opener that finds nothing to start.
  SetHelpOpener([](const QString&, const QString&) { return false; });
  ASSERT_TRUE(m_frame->SendCommand(ID_HELP_CONTENTS));
  ASSERT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(m_sink.texts()[0], expected);

  // The launcher's own way, on a PATH without a CHM viewer or a desktop opener: F1.
  QDir().mkpath(Path("empty-bin"));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(Path("empty-bin")));
  SetHelpOpener(nullptr);
  QApplication::setActiveWindow(m_frame);
  QTest::keyClick(m_frame, Qt::Key_F1);
  qputenv("PATH", path);
  ASSERT_EQ(m_sink.texts().size(), 2u);
  EXPECT_EQ(m_sink.texts()[1], expected);

  // In the Chinese interface the same text in Chinese (for the Chinese help file).
  QFile chineseHelp(Path("ZOVUZI-EDITOR_GBK.CHM"));
  ASSERT_TRUE(chineseHelp.open(QIODevice::WriteOnly));
  chineseHelp.close();
  g_LanguageIsChinese = 1;
  SetHelpOpener([](const QString&, const QString&) { return false; });
  ASSERT_TRUE(m_frame->SendCommand(ID_HELP_CONTENTS));
  g_LanguageIsChinese = 0;
  ASSERT_EQ(m_sink.texts().size(), 3u);
  EXPECT_EQ(m_sink.texts()[2].Left(8), CString(u"无法显示帮助文件")) << m_sink.texts()[2].ToUtf8();
  EXPECT_NE(m_sink.texts()[2].Find(ToCString(Path("ZOVUZI-EDITOR_GBK.CHM"))), -1);
}

// xdg-open is there but finds no program for the file (it ends with 3) or the program
// fails (4): F1 says what to install, once xdg-open has ended. When it found one (0),
// nothing is said.
TEST_F(HelpTest, WhenTheDesktopFindsNoProgramHelpSaysWhatToInstall) {
  QFile help(Path("ZOVUZI-EDITOR.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  const CString expected = ToCString("The help file " + Path("ZOVUZI-EDITOR.CHM") +
                                     " cannot be shown: no program that opens it was found.\nInstall a CHM "
                                     "viewer, such as kchmviewer or xchm, to read it.");
  SetHelpOpener(nullptr);
  const QByteArray path = qgetenv("PATH");
  size_t messages = 0;
  for (int status : {3, 4, 0}) {
    const QString bin = Path(QString("xdg-%1").arg(status));
    const QString args = bin + "/args";
    QDir().mkpath(bin);
    QFile script(bin + "/xdg-open");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n").arg(args).arg(status).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin));
    if (status != 0) {
      QApplication::setActiveWindow(m_frame);
      QTest::keyClick(m_frame, Qt::Key_F1);
      qputenv("PATH", path);
      ++messages;
      ASSERT_TRUE(WaitUntil([&] { return m_sink.texts().size() == messages; }, 60000)) << status;
      EXPECT_EQ(m_sink.texts().back(), expected);
    } else {
      // The launcher itself, to learn when xdg-open's end has been taken in.
      int shown = -1;
      OpenHelpInViewer(Path("ZOVUZI-EDITOR.CHM"), "Inputs.htm", [&shown](bool opened) { shown = opened; });
      qputenv("PATH", path);
      ASSERT_TRUE(WaitUntil([&] { return shown >= 0; }, 60000));
      EXPECT_EQ(shown, 1);
      EXPECT_EQ(m_sink.texts().size(), messages);
    }
    QFile given(args);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly)) << status;
    EXPECT_EQ(QString::fromUtf8(given.readAll()).trimmed(), Path("ZOVUZI-EDITOR.CHM"));
  }
}

// ---- Close All ------------------------------------------------------------------------

namespace {

void ClickBox(CXListCtrl* list, int row) {
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

TEST_F(ShellTest, CloseAllSavesATickedNewDocumentThroughSaveAs) {
  m_app->OnFileNewFbd();  // Diagram1, never saved
  Active()->SetModifiedFlag(true);
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(WriteDiagram("old.bfb"))), nullptr);
  Active()->SetModifiedFlag(true);
  m_app->OnFileNewFbd();  // unchanged: not listed

  QStringList rows;
  auto tickTheNewOne = [&rows](CCloseAllDlg* dialog) {
    CXListCtrl* list = dialog->List();
    rows.clear();
    for (int r = 0; r < list->GetItemCount(); ++r) rows << ToQString(list->GetItemText(r, 1));
    ClickBox(list, 0);  // tick the new document only
    EXPECT_EQ(list->GetCheckbox(0, 0), 1);
    dialog->accept();
  };
  // Save As cancelled: the program goes on, and the unticked document keeps its changes
  // (closing it later still asks).
  OnNextDialog<CCloseAllDlg>(tickTheNewOne);
  EXPECT_FALSE(m_frame->close());
  ASSERT_EQ(DocCount(), 3);
  for (DocumentWindow* doc : m_app->GetDocManager()->GetDocuments())
    EXPECT_EQ(doc->IsModified(), doc->GetTitle() != CString(u"Diagram2")) << doc->GetTitle().ToUtf8();

  OnNextDialog<CCloseAllDlg>(tickTheNewOne);
  m_dialogs->answers.push_back({Path("new.bfb")});
  EXPECT_TRUE(m_frame->close());
  Flush();

  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], "Diagram1");
  EXPECT_EQ(rows[1], Path("old.bfb"));
  // The ticked new document was saved through Save As, not asked about again.
  EXPECT_TRUE(m_sink.texts().empty());
  ASSERT_EQ(m_dialogs->requests.size(), 2u);
  EXPECT_FALSE(m_dialogs->requests[1].open);
  EXPECT_TRUE(QFile::exists(Path("new.bfb")));
  // The unticked one closed without a question.
  EXPECT_EQ(DocCount(), 0);
}

TEST_F(ShellTest, CloseAllCancelKeepsEveryDocumentOpenAndModified) {
  m_app->OnFileNewFbd();
  Active()->SetModifiedFlag(true);
  m_app->OnFileNewFbd();
  Active()->SetModifiedFlag(true);
  OnNextDialog<CCloseAllDlg>([](CCloseAllDlg* dialog) {
    dialog->SelectAllBox()->click();
    EXPECT_EQ(dialog->List()->GetCheckbox(1, 0), 1);
    dialog->reject();
  });
  EXPECT_FALSE(m_frame->close());
  EXPECT_EQ(DocCount(), 2);
  for (DocumentWindow* doc : m_app->GetDocManager()->GetDocuments()) EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(m_sink.texts().empty());

  // Select all, then a cancelled Save As: the program stays open.
  OnNextDialog<CCloseAllDlg>([](CCloseAllDlg* dialog) {
    dialog->SelectAllBox()->click();
    dialog->accept();
  });
  EXPECT_FALSE(m_frame->close());
  EXPECT_EQ(DocCount(), 2);
  EXPECT_EQ(m_dialogs->requests.size(), 1u);
  EXPECT_TRUE(m_sink.texts().empty());
}

TEST_F(ShellTest, ClosingWithoutUnsavedDocumentsShowsNoDialog) {
  m_app->OnFileNewFbd();
  bool shown = false;
  QPointer<QTimer> watch = OnNextDialog<CCloseAllDlg>([&shown](CCloseAllDlg* dialog) {
    shown = true;
    dialog->reject();
  });
  QSignalSpy looked(watch.data(), &QTimer::timeout);
  EXPECT_TRUE(m_frame->close());
  // No dialog comes: the watch has looked for one twice since the window closed.
  EXPECT_TRUE(WaitUntil([&] { return shown || looked.count() >= 2; }, 60000));
  EXPECT_FALSE(shown);
  delete watch.data();
}

// ---- Input routing ---------------------------------------------------------------------

class FrameInputTest : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    QApplication::setActiveWindow(m_frame);
  }
  CChildFrame* Child() const { return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow()); }
  // A new diagram with one block: connecting and simulating need something to work on.
  void NewDiagramWithABlock() {
    m_app->OnFileNewFbd();
    ASSERT_NE(Child(), nullptr);
    Child()->GetDocument()->AddBlock(MakeBlockOfType(300))->m_ptPos = CPoint(100, 100);
    m_frame->UpdateCommandUI();
  }
};

// F1 answers as Help does, in every window and either language: the help's contents in
// the main window, with or without a diagram; a block's page in its properties sheet and
// in the dialogs the sheet opens; the settings dialog's page there. Without the help file,
// the box that names the missing file, as Help > Contents shows it.
TEST_F(FrameInputTest, F1OpensTheHelpInEveryWindowAsHelpDoes) {
  // F1 typed into the window that has the keys, once it shows; what it opened (or said).
  const auto f1In = [](QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    QTest::keyClick(widget, Qt::Key_F1);
  };
  const auto inModal = [&](const std::function<void()> open, const std::function<void(QWidget*)>& act) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      ran = true;
      act(modal);
      if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
    });
    open();
    EXPECT_TRUE(ran);
  };
  // No help file: the box that names it, in the interface's language.
  for (int chinese : {0, 1}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    g_LanguageIsChinese = chinese;
    m_sink.Clear();
    m_frame->SendCommand(ID_HELP_CONTENTS);
    f1In(m_frame);
    g_LanguageIsChinese = 0;
    ASSERT_EQ(m_sink.texts().size(), 2u);
    EXPECT_EQ(m_sink.texts()[1], m_sink.texts()[0]);
    EXPECT_NE(
        m_sink.texts()[1].Find(ToCString(Path(chinese ? "ZOVUZI-EDITOR_GBK.CHM" : "ZOVUZI-EDITOR.CHM"))), -1)
        << m_sink.texts()[1].ToUtf8();
  }
  EXPECT_TRUE(m_opened.isEmpty());

  QFile help(Path("ZOVUZI-EDITOR.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  const QString contents = Path("ZOVUZI-EDITOR.CHM") + "#Inputs.htm";
  f1In(m_frame);
  EXPECT_EQ(m_opened, QStringList({contents}));
  // With a diagram: the view, and the information bar's log, alike.
  NewDiagramWithABlock();
  CZaradView* view = Child()->GetActiveView();
  f1In(view);
  f1In(m_frame->GetInfoBar()->Edit());
  EXPECT_EQ(m_opened, QStringList({contents, contents, contents}));
  m_opened.clear();
  // The block's properties sheet: the page of its type, as its Help button opens.
  const CBlockObj* block = Child()->GetDocument()->m_blocks.GetHead();
  const CPoint centre = view->Core().DiagramToClient(
      CPoint(block->m_ptPos.x + block->m_nWidth / 2, block->m_ptPos.y + block->m_nHeight / 2));
  inModal([&] { DoubleClick(view->viewport(), QPoint(centre.x, centre.y)); },
          [&](QWidget* sheet) {
            f1In(sheet->focusWidget() ? sheet->focusWidget() : sheet);
            sheet->findChild<QPushButton*>("sheetHelp")->click();
          });
  EXPECT_EQ(m_opened,
            QStringList({Path("ZOVUZI-EDITOR.CHM") + "#AND.htm", Path("ZOVUZI-EDITOR.CHM") + "#AND.htm"}));
  EXPECT_EQ(m_sink.texts().size(), 2u);  // nothing more said
  m_opened.clear();
  // The message text settings: their page, as their Help opens.
  Child()->GetDocument()->m_wModelCode = 0x5188;
  m_frame->UpdateCommandUI();
  inModal([&] { m_frame->SendCommand(ID_MSGTEXT_SETTINGS); },
          [&](QWidget* dialog) {
            f1In(dialog->focusWidget() ? dialog->focusWidget() : dialog);
            auto* host = dialog->findChild<CQtPageHost*>();
            ASSERT_NE(host, nullptr);
            qobject_cast<QPushButton*>(host->Control(CMsgTxtSettingDlg::kIdHelp))->click();
          });
  const QString messageText = Path("ZOVUZI-EDITOR.CHM") + "#Message text.htm";
  EXPECT_EQ(m_opened, QStringList({messageText, messageText}));
}

TEST_F(FrameInputTest, EscapeGoesToTheViewWhereverTheFocusIs) {
  NewDiagramWithABlock();
  CZaradView* view = Child()->GetActiveView();
  ASSERT_TRUE(m_frame->SendCommand(ID_CONNECT));
  ASSERT_EQ(view->Core().GetEditMode(), MODE_CONNECT);
  // The key is typed into the information bar's log, yet the view takes it.
  QTest::keyClick(m_frame->GetInfoBar()->Edit(), Qt::Key_Escape);
  EXPECT_NE(view->Core().GetEditMode(), MODE_CONNECT);
  // F5 there likewise reaches the view (which posts Connect).
  QTest::keyClick(m_frame->GetInfoBar()->Edit(), Qt::Key_F5);
  EXPECT_TRUE(WaitUntil([&] { return view->Core().GetEditMode() == MODE_CONNECT; }, 60000));
}

TEST_F(FrameInputTest, MouseReleaseAnywhereEndsAPowerCut) {
  NewDiagramWithABlock();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  CSimControlBar* bar = Child()->ControlBar();
  ASSERT_NE(bar, nullptr);
  emit bar->PowerButton()->pressed();  // the button is held in
  ASSERT_TRUE(m_frame->findChild<CShellCommands*>()->IsSimPowerCut());
  ASSERT_TRUE(Child()->GetActiveView()->Core().GetScanDriver().IsPowerCut());

  QWidget* elsewhere = m_frame->GetInfoBar();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), elsewhere->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(elsewhere, &release);
  EXPECT_FALSE(m_frame->findChild<CShellCommands*>()->IsSimPowerCut());
  EXPECT_FALSE(bar->PowerButton()->isChecked());
  EXPECT_FALSE(Child()->GetActiveView()->Core().GetScanDriver().IsPowerCut());
  m_frame->SendCommand(ID_SIMULATION);
}

TEST_F(FrameInputTest, SimulationTipSaysWhyWhileAnotherDiagramSimulates) {
  NewDiagramWithABlock();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  m_app->OnFileNewFbd();
  m_frame->UpdateCommandUI();
  QAction* simulation = m_frame->GetAction(ID_SIMULATION);
  // The window refuses a second simulation when asked (string 935 in a message); while
  // its button is greyed, the tip says the same.
  simulation->setEnabled(false);
  QWidget* button = m_frame->GetToolBar()->widgetForAction(simulation);
  ASSERT_NE(button, nullptr);
  QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(button, &tip);
  EXPECT_EQ(QToolTip::text(), ToQString(LoadString(935)));
  QToolTip::hideText();
}

TEST_F(ShellTest, ClipboardFormatsAndCursorsOfTheApplication) {
  EXPECT_EQ(CEditorApp::ClipboardFormatName(m_app->m_nSpareClipFormat), "ZazovORE");
  EXPECT_EQ(CEditorApp::ClipboardFormatName(m_app->m_nDiagramClipFormat), "RavavIDIVizir");
  EXPECT_EQ(CEditorApp::ClipboardFormatName(m_app->GetWidgetClipFormat()), "Widget");
  EXPECT_GE(m_app->m_nSpareClipFormat, 0xC000);
  EXPECT_NE(m_app->m_nSpareClipFormat, m_app->m_nDiagramClipFormat);
  EXPECT_EQ(m_app->m_hArrowCursor.shape(), Qt::ArrowCursor);
  EXPECT_EQ(m_app->m_hBlockCursor.shape(), Qt::BitmapCursor);
}
