// The mark of unsaved changes in the running editor. After every command the user
// can run, the diagram is marked exactly when Save would write other bytes than its
// file holds, the zoom left out (the zoom is the view's: the file keeps it, but a
// zoom, a print or a preview alone never marks): an edit marks it, OK with nothing
// changed and Cancel leave it as it was, Undo back to the file's bytes clears it. A
// marked diagram is asked about on closing and on File > Exit.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/close_all_dlg.h"
#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
#include "controls/gui/grid_widget.h"
#include "controls/gui/xlist_ctrl.h"
#include "editor/command_table.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/page_layout_dlg.h"
#include "editor/gui/print_setup_dlg.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/shell_context.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "pages/block_param_page.h"
#include "pages/gui/qt_page_host.h"
#include "pages/param_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "properties/gui/qt_program_sheet.h"
#include "properties/program_pages.h"
#include "shell_fixture.h"
#include "support/fixture_files.h"
#include "support/wait_for.h"

namespace {

enum class Answer { kOk, kCancel };

// Answers every modal dialog that opens while it lives, each once: OK (the
// dialog's own OK button, as the user presses it, with nothing changed) or Cancel.
// The answer is posted, not given inside the watch, so that a dialog the answer
// opens in turn is answered too.
class ModalAnswers {
 public:
  explicit ModalAnswers(Answer answer) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || m_answered.contains(dialog)) return;
      m_answered.push_back(dialog);
      ++m_count;
      QPointer<QDialog> shown(dialog);
      if (answer == Answer::kCancel) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
      }
      // A sheet's OK, a page dialog's own OK, or the OK of a button box.
      QAbstractButton* ok = dialog->findChild<QPushButton*>(QStringLiteral("sheetOK"));
      if (!ok) ok = dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(IDOK));
      if (!ok) {
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) ok = box->button(QDialogButtonBox::Ok);
      }
      // Else the dialog's default button, which its Enter presses.
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (!ok && button->isDefault()) ok = button;
      // The preview has only Close; the port dialog's default connects to a device.
      const bool noOk = qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr ||
                        dialog->objectName() == QStringLiteral("comConfigDlg");
      if (noOk) ok = nullptr;
      EXPECT_TRUE(ok != nullptr || noOk)
          << "no OK on " << dialog->metaObject()->className() << " " << dialog->windowTitle().toStdString();
      QTimer::singleShot(0, dialog, [shown, ok = QPointer<QAbstractButton>(ok)] {
        if (ok && ok->isEnabled()) ok->click();
        // A dialog OK refuses (nothing chosen) is left as Cancel leaves it.
        if (shown && shown->isVisible()) shown->reject();
      });
    });
    m_timer.start(5);
  }
  int Count() const { return m_count; }

 private:
  QTimer m_timer;
  QList<QPointer<QDialog>> m_answered;
  int m_count = 0;
};

class UnsavedMarkTest : public DiagramShellTest {
 protected:
  // Opens a copy of the fixture under its own name and saves it once, so that its
  // file holds exactly what Save writes.
  CChildFrame* OpenCopy(const char* name = "stair_light.bfb") {
    m_path = Path(name);
    QFile::remove(m_path);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(FixturePath(name)), m_path));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    if (!m_app->OpenDocumentFile(ToCString(m_path))) return nullptr;
    CChildFrame* child = ActiveChild();
    EXPECT_FALSE(child->IsModified());
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_FALSE(child->IsModified());
    return child;
  }
  // What the file holds now.
  std::vector<BYTE> FileBytes() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }
  // What Save would write, with the zoom the file holds in place of the view's.
  static std::vector<BYTE> BytesAtFiledZoom(CZaradDoc* doc, const std::vector<BYTE>& file) {
    CZaradDoc filed;
    CString error;
    if (!filed.LoadFromBytes(file, "filed", &error)) return doc->SaveToBytes();
    const float zoom = doc->m_fZoom;
    doc->m_fZoom = filed.m_fZoom;
    std::vector<BYTE> bytes = doc->SaveToBytes();
    doc->m_fZoom = zoom;
    return bytes;
  }
  // The mark says whether Save would write other bytes than the file holds, the zoom
  // left out.
  void ExpectMarkFollowsTheBytes(CChildFrame* child, const std::string& what) {
    const std::vector<BYTE> file = FileBytes();
    const bool differs = BytesAtFiledZoom(child->GetDocument(), file) != file;
    EXPECT_EQ(child->IsModified(), differs) << what;
  }
  void CloseAll() {
    for (DocumentWindow* doc : m_app->GetDocManager()->GetDocuments()) doc->SetModifiedFlag(false);
    while (DocCount() > 0 && m_frame->GetActiveDocumentWindow()) m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
  // Selects every block, wire and comment, and makes the first block the current one.
  static void SelectEverything(CChildFrame* child) {
    CDiagramEditor& core = child->GetActiveView()->Core();
    core.SelectAll();
    core.SetCurrentBlock(child->GetDocument()->m_blocks.GetHead());
  }
  // Nudges the selected blocks one step right with the arrow key: an edit.
  void Nudge(CChildFrame* child) {
    CDiagramEditor& core = child->GetActiveView()->Core();
    core.ClearSelection(SEL_ALL);
    core.SelectBlock(child->GetDocument()->m_blocks.GetHead());
    QTest::keyClick(child->GetActiveView(), Qt::Key_Right);
    ASSERT_TRUE(child->IsModified());
  }
  CBlockObj* BlockNumbered(CZaradDoc* doc, int number) {
    for (CBlockObj* block : doc->m_blocks)
      if (block->m_nNumber == number) return block;
    return nullptr;
  }
  // Opens the current block's sheet and runs the script on it (the script presses OK or Cancel).
  void OnBlockSheet(CChildFrame* child, CBlockObj* block, std::function<void(CQtBlockSheet*)> script) {
    QTimer::singleShot(0, [script] {
      auto* sheet = qobject_cast<CQtBlockSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      script(sheet);
      if (sheet->isVisible()) sheet->reject();
    });
    CDiagramEditor& core = child->GetActiveView()->Core();
    core.ClearSelection(SEL_ALL);
    core.SelectBlock(block);
    core.SetCurrentBlock(block);
    m_frame->SendCommand(ID_BLOCK_PROPERTIES);
    QCoreApplication::processEvents();
  }
  // Types text into the Comment page of a sheet.
  static void TypeComment(CQtBlockSheet* sheet, const QString& text) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i).remove('&') == QStringLiteral("Comment")) tabs->setCurrentIndex(i);
    auto* edit = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ctl%1").arg(CCommentPage::kIdText));
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(text);
  }
  // Types a name into the block name field of a sheet's first page.
  static void TypeName(CQtBlockSheet* sheet, const QString& text) {
    auto* edit = sheet->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kIdBlockName));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
  }
  static void PressOk(QDialog* dialog) {
    if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("sheetOK"))) ok->click();
  }

  QString m_path;
};

// The commands that need more than the diagram to run, and why they stay out of the
// walk over the table below.
bool LeftOutOfTheWalk(UINT id) {
  // Shown, never enabled.
  if (const CommandInfo* command = FindCommand(id); command && command->handler == CommandHandler::kNone)
    return true;
  switch (id) {
    case ID_FILE_CLOSE:  // closing and leaving: the tests of the questions below
    case ID_APP_EXIT:
    case ID_HELP_CONTENTS:  // hands the help file to the desktop
    case ID_PC_TO_DEVICE:   // the device link's commands talk to a device: none answers here, and
    case ID_DEVICE_TO_PC:   // none of them but the upload (a new, marked window: the upload's own
    case ID_CLOCK_SETTING:  // tests) touches the diagram
    case ID_SUMMER_TIME:
    case ID_CLEAR_PROGRAM:
    case ID_IO_STATUS:
    case ID_WIFI_SETUP:
    case ID_REMOTE_WIFI_SETUP:
      return true;
    default:
      return false;
  }
}

// Every command of the menus, the toolbar, the keys and the context menu, run with
// everything selected, each of its dialogs answered OK with nothing changed and then
// Cancel, from an unmarked and from a marked diagram: afterwards the mark follows what
// Save would write. A command that changes the bytes without marking, or marks without
// a change, fails here by its id.
TEST_F(UnsavedMarkTest, EveryCommandLeavesTheMarkAsSaveWouldWrite) {
  // The program properties run as the user runs them, answered below as any dialog.
  const auto previous = CProgramPropertiesCommand::s_runner;
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet& sheet) { return sheet.exec(); };
  struct Restore {
    decltype(CProgramPropertiesCommand::s_runner) runner;
    ~Restore() { CProgramPropertiesCommand::s_runner = runner; }
  } restore{previous};
  std::vector<UINT> ids;
  for (const CommandInfo& command : CommandTable()) ids.push_back(command.id);
  for (UINT id : {ID_ESCAPE, ID_SEPARATE, ID_JOIN, ID_GO_TO_PARTNER}) ids.push_back(id);
  std::set<UINT> ran;
  for (const char* name : {"stair_light.bfb", "ladder_simple.bld", "tank_heater.bfb"}) {
    for (UINT id : ids) {
      if (LeftOutOfTheWalk(id)) continue;
      for (Answer answer : {Answer::kOk, Answer::kCancel}) {
        if (answer == Answer::kOk && id == ID_FILE_PRINT) continue;  // it would print
        for (bool marked : {false, true}) {
          const std::string what = std::string(name) + " command " + std::to_string(id) +
                                   (answer == Answer::kOk ? " OK" : " Cancel") +
                                   (marked ? " from marked" : " from unmarked");
          SCOPED_TRACE(what);
          CChildFrame* child = OpenCopy(name);
          ASSERT_NE(child, nullptr);
          if (marked) Nudge(child);
          if (id == ID_EDIT_REDO) {  // a step to redo: one more edit, undone
            Nudge(child);
            ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
          }
          // The simulation's bars are there while it runs.
          if (id == ID_VIEW_INPUTS_BAR || id == ID_VIEW_OUTPUTS_BAR || id == ID_VIEW_SIMULATION_BAR) {
            ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
          }
          SelectEverything(child);
          {
            ModalAnswers answers(answer);
            if (m_frame->SendCommand(id)) ran.insert(id);
            // A paste waits for the click that places it.
            if (child->GetActiveView()->Core().IsPasteWaiting()) {
              QWidget* viewport = child->GetActiveView()->viewport();
              QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
            }
            QCoreApplication::processEvents();
          }
          // The diagram's own window (a conversion's new window is marked as an upload is:
          // the tests of the conversion).
          const auto open = m_app->GetDocManager()->GetDocuments();
          if (std::find(open.begin(), open.end(), child) != open.end())
            ExpectMarkFollowsTheBytes(child, what);
          CloseAll();
        }
      }
    }
  }
  // Each command the walk is for ran on one of the diagrams at least (enabled there).
  std::string idle;
  for (UINT id : ids)
    if (!LeftOutOfTheWalk(id) && !ran.count(id)) idle += " " + std::to_string(id);
  EXPECT_EQ(idle, "");
}

// The changes the walk cannot make with untouched dialogs, each as the user makes
// it: each marks the diagram, Undo back to what the file holds clears the mark, Redo
// marks again, Save clears it, and an Undo past the save marks it again.
TEST_F(UnsavedMarkTest, EachKindOfEditMarksAndUndoBackToTheFileClears) {
  struct Edit {
    const char* what;
    const char* file;
    std::function<void(CChildFrame*)> make;
  };
  const std::vector<Edit> edits = {
      {"a block renamed on its sheet", "stair_light.bfb",
       [this](CChildFrame* child) {
         CBlockObj* block = BlockNumbered(child->GetDocument(), kFirstFunctionBlockNumber + 2);
         ASSERT_NE(block, nullptr);
         OnBlockSheet(child, block, [](CQtBlockSheet* sheet) {
           TypeName(sheet, QStringLiteral("Hall2"));
           PressOk(sheet);
         });
         EXPECT_EQ(block->m_strName, CString(u"Hall2"));
       }},
      {"a block's comment", "stair_light.bfb",
       [this](CChildFrame* child) {
         CBlockObj* block = child->GetDocument()->m_blocks.GetHead();
         OnBlockSheet(child, block, [](CQtBlockSheet* sheet) {
           TypeComment(sheet, QStringLiteral("by the door"));
           PressOk(sheet);
         });
         EXPECT_EQ(block->m_strLabel, CString(u"by the door"));
       }},
      {"a character typed into a message text", "pump_station.bfb",
       [this](CChildFrame* child) {
         CBlockObj* text = nullptr;
         for (CBlockObj* block : child->GetDocument()->m_blocks)
           if (block->m_nType == kTypeMessageText) text = block;
         ASSERT_NE(text, nullptr);
         OnBlockSheet(child, text, [](CQtBlockSheet* sheet) {
           auto* grid = sheet->findChild<CGridWidget*>(QStringLiteral("messageTextGrid"));
           ASSERT_NE(grid, nullptr);
           CRect cell;
           ASSERT_TRUE(grid->Grid().GetCellRect(4, 2, &cell));
           QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                             QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
           QTest::keyClicks(grid, "Z");
           PressOk(sheet);
         });
       }},
      {"the page layout", "stair_light.bfb",
       [this](CChildFrame* child) {
         const int across = child->GetDocument()->m_nPagesAcross;
         CZaradView::s_printRunners.pageLayout = [across](CPageLayoutDlg& dlg) {
           dlg.AcrossEdit()->setText(QString::number(across + 1));
           dlg.OnOK();
           return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
         };
         m_frame->SendCommand(ID_PAGE_LAYOUT);
         CZaradView::s_printRunners.pageLayout = nullptr;
         EXPECT_EQ(child->GetDocument()->m_nPagesAcross, across + 1);
       }},
      {"the program properties", "stair_light.bfb",
       [this](CChildFrame* child) {
         const auto previous = CProgramPropertiesCommand::s_runner;
         CProgramPropertiesCommand::s_runner = [](CQtProgramSheet& sheet) {
           sheet.show();
           sheet.ShowPage(0);
           auto* project = qobject_cast<QLineEdit*>(sheet.PageHost(0)->Control(CGeneral::kIdProject));
           EXPECT_NE(project, nullptr);
           if (project) project->setText(QStringLiteral("Hall lights"));
           sheet.OnOK();
           return sheet.result();
         };
         m_frame->SendCommand(ID_PROPERTIES);
         CProgramPropertiesCommand::s_runner = previous;
         EXPECT_EQ(child->GetDocument()->m_strProjectName, CString(u"Hall lights"));
       }},
      {"everything deleted", "ladder_simple.bld",
       [this](CChildFrame* child) {
         SelectEverything(child);
         m_frame->SendCommand(ID_EDIT_CLEAR);
         EXPECT_EQ(child->GetDocument()->m_blocks.GetCount(), 0);
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    CChildFrame* child = OpenCopy(edit.file);
    ASSERT_NE(child, nullptr);
    const std::vector<BYTE> file = FileBytes();
    edit.make(child);
    EXPECT_TRUE(child->IsModified());
    ExpectMarkFollowsTheBytes(child, edit.what);
    ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
    EXPECT_EQ(child->GetDocument()->SaveToBytes(), file);
    EXPECT_FALSE(child->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_REDO));
    EXPECT_TRUE(child->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_FALSE(child->IsModified());
    ExpectMarkFollowsTheBytes(child, edit.what);
    ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(child->IsModified());  // the file now holds the edit
    ExpectMarkFollowsTheBytes(child, edit.what);
    CloseAll();
  }
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// Stair light's B2 renamed "Hall2" on its sheet: the title shows the mark, Ctrl+F4
// asks (Cancel keeps the window and the rename), and File > Exit lists the diagram.
TEST_F(UnsavedMarkTest, ARenamedBlockIsAskedAboutOnClosing) {
  CChildFrame* child = OpenCopy();
  ASSERT_NE(child, nullptr);
  CBlockObj* block = BlockNumbered(child->GetDocument(), kFirstFunctionBlockNumber + 2);
  ASSERT_NE(block, nullptr);
  OnBlockSheet(child, block, [](CQtBlockSheet* sheet) {
    TypeName(sheet, QStringLiteral("Hall2"));
    PressOk(sheet);
  });
  ASSERT_EQ(block->m_strName, CString(u"Hall2"));
  m_frame->UpdateTitles();
  EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("stair_light.bfb*")))
      << m_frame->windowTitle().toStdString();

  m_sink.QueueAnswer(IDCANCEL);
  QTest::keyClick(m_frame, Qt::Key_F4, Qt::ControlModifier);
  Flush();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_TRUE(m_sink.messages()[0].text.Find(u"stair_light.bfb") >= 0) << Shown();
  ASSERT_EQ(DocCount(), 1);
  EXPECT_EQ(block->m_strName, CString(u"Hall2"));

  int listed = -1;
  OnNextDialog<CCloseAllDlg>([&listed](CCloseAllDlg* dialog) {
    listed = dialog->List()->GetItemCount();
    dialog->reject();
  });
  EXPECT_FALSE(m_frame->close());
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(DocCount(), 1);
  CloseAll();
}

// A block of every kind of the palette, placed new and saved: an untouched OK on its
// sheet marks the diagram exactly where the sheet's values change what Save writes
// (a kind whose page fills in values on the first OK), and Cancel after typing
// changes nothing and leaves the mark.
TEST_F(UnsavedMarkTest, EveryKindsSheetMarksOnlyWhatItChanges) {
  std::vector<UINT> types;
  for (const CUIntArray* list : {&g_ToolboxBasic, &g_ToolboxTime, &g_ToolboxIo, &g_ToolboxSpecialWifi,
                                 &g_ToolboxData, &g_ToolboxMath, &g_ToolboxDataLog})
    for (UINT type : *list)
      if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  ASSERT_GE(types.size(), 80u);
  int placed = 0;
  for (UINT type : types) {
    SCOPED_TRACE(type);
    m_frame->SendCommand(ID_FILE_NEW);
    CChildFrame* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->IsModified());
    m_path = Path(QStringLiteral("kind%1.bfb").arg(type));
    m_dialogs->answers.push_back({m_path});
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    CZaradDoc* doc = child->GetDocument();
    {
      ModalAnswers cancel(Answer::kCancel);  // a sheet that opens on placing is left
      m_frame->OnPalettePick(MODE_PLACE_BLOCK, static_cast<int>(type));
      QTest::mouseClick(child->GetActiveView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
      QTest::keyClick(child->GetActiveView(), Qt::Key_Escape);
    }
    CBlockObj* block = nullptr;
    for (CBlockObj* b : doc->m_blocks)
      if (b->m_nType == static_cast<int>(type)) block = b;
    if (!block) {  // a kind the model does not run is refused, said
      CloseAll();
      continue;
    }
    ++placed;
    EXPECT_TRUE(child->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_FALSE(child->IsModified());
    OnBlockSheet(child, block, [](CQtBlockSheet* sheet) { PressOk(sheet); });
    ExpectMarkFollowsTheBytes(child, "untouched OK");
    const std::vector<BYTE> before = doc->SaveToBytes();
    const bool wasMarked = child->IsModified();
    OnBlockSheet(child, block, [](CQtBlockSheet* sheet) {
      TypeComment(sheet, QStringLiteral("never kept"));
      sheet->reject();
    });
    EXPECT_EQ(doc->SaveToBytes(), before);
    EXPECT_EQ(child->IsModified(), wasMarked);
    CloseAll();
  }
  EXPECT_GE(placed, 80);
}

// File > New, Zoom In and Zoom Out twice: the zoom is the view's, nothing of the
// diagram changed, and File > Exit asks nothing.
TEST_F(UnsavedMarkTest, ZoomingANewDiagramAsksNothingOnExit) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  const float made = child->GetDocument()->m_fZoom;
  ASSERT_TRUE(m_frame->SendCommand(ID_ZOOM_IN));
  EXPECT_GT(child->GetDocument()->m_fZoom, made);
  ASSERT_TRUE(m_frame->SendCommand(ID_ZOOM_OUT));
  ASSERT_TRUE(m_frame->SendCommand(ID_ZOOM_OUT));
  EXPECT_LT(child->GetDocument()->m_fZoom, made);
  EXPECT_FALSE(child->IsModified());
  m_frame->UpdateTitles();
  EXPECT_FALSE(m_frame->windowTitle().contains('*')) << m_frame->windowTitle().toStdString();
  ModalAnswers cancel(Answer::kCancel);  // a Close All dialog would keep the program running
  ASSERT_TRUE(m_frame->SendCommand(ID_APP_EXIT));
  Flush();
  EXPECT_EQ(cancel.Count(), 0);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(DocCount(), 0);
}

// A diagram filed at 150 %, printed, previewed, and both again with the set-up
// cancelled: it keeps 150 % and its mark, and File > Exit asks nothing.
TEST_F(UnsavedMarkTest, PrintAndPreviewKeepTheFiledZoom) {
  m_path = Path("zoomed.bfb");
  {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(FixturePath("stair_light.bfb")), &error))
        << error.ToUtf8();
    doc.m_fZoom = 1.5f;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(m_path), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(m_path)), nullptr);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_EQ(doc->m_fZoom, 1.5f);
  ASSERT_FALSE(child->IsModified());
  const std::vector<BYTE> filed = FileBytes();
  const QString pdf = Path("zoomed.pdf");
  int setups = 0, printed = 0, previewed = 0;
  bool setupAnswer = true;
  CZaradView::s_printRunners.setup = [&](CPrintSetupDlg&) {
    ++setups;
    return setupAnswer ? IDOK : IDCANCEL;
  };
  CZaradView::s_printRunners.print = [&](QPrintDialog& dialog) {
    ++printed;
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(pdf);
    return true;
  };
  CZaradView::s_printRunners.preview = [&](QPrintPreviewDialog& preview) {
    ++previewed;
    preview.reject();
  };
  struct Restore {
    ~Restore() { CZaradView::s_printRunners = {}; }
  } restore;
  // Cancelled first: a Print right after an accepted preview goes without the set-up.
  for (bool answer : {false, true}) {
    setupAnswer = answer;
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
      SCOPED_TRACE(std::to_string(id) + (answer ? " set-up OK" : " set-up cancelled"));
      ASSERT_TRUE(m_frame->SendCommand(id));
      QCoreApplication::processEvents();
      EXPECT_EQ(doc->m_fZoom, 1.5f);
      EXPECT_FALSE(child->IsModified());
      EXPECT_EQ(BytesAtFiledZoom(doc, filed), filed);
    }
  }
  EXPECT_EQ(setups, 4);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(previewed, 1);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(doc->SaveToBytes(), filed);  // the zoom too is as filed
  ModalAnswers cancel(Answer::kCancel);
  ASSERT_TRUE(m_frame->SendCommand(ID_APP_EXIT));
  Flush();
  EXPECT_EQ(cancel.Count(), 0);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(DocCount(), 0);
}

// An edit, a zoom, Undo: the edit goes and the zoom stays, and the diagram is as
// its file holds it, unmarked; Redo brings the edit back at the same zoom. A step at
// the new zoom that changes nothing else (a sheet's untouched OK) marks nothing. Save
// then writes the zoom the window shows.
TEST_F(UnsavedMarkTest, UndoOfAnEditBeforeAZoomKeepsTheZoom) {
  CChildFrame* child = OpenCopy();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  const std::vector<BYTE> file = FileBytes();
  const CPoint was = doc->m_blocks.GetHead()->m_ptPos;
  Nudge(child);
  ASSERT_TRUE(m_frame->SendCommand(ID_ZOOM_IN));
  const float zoomed = doc->m_fZoom;
  ASSERT_NE(zoomed, 1.0f);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(doc->m_blocks.GetHead()->m_ptPos, was);
  EXPECT_EQ(doc->m_fZoom, zoomed);
  EXPECT_EQ(child->GetActiveView()->Core().GetZoom(), zoomed);
  EXPECT_FALSE(child->IsModified());
  ExpectMarkFollowsTheBytes(child, "undone");
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_REDO));
  EXPECT_NE(doc->m_blocks.GetHead()->m_ptPos, was);
  EXPECT_EQ(doc->m_fZoom, zoomed);
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_FALSE(child->IsModified());
  OnBlockSheet(child, doc->m_blocks.GetHead(), [](CQtBlockSheet* sheet) { PressOk(sheet); });
  EXPECT_EQ(doc->m_fZoom, zoomed);
  EXPECT_FALSE(child->IsModified());
  ExpectMarkFollowsTheBytes(child, "an untouched OK at the new zoom");
  // Save writes what the window shows, its zoom included.
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  CZaradDoc reread;
  CString error;
  ASSERT_TRUE(reread.LoadFromBytes(FileBytes(), "saved", &error));
  EXPECT_EQ(reread.m_fZoom, zoomed);
  EXPECT_EQ(BytesAtFiledZoom(doc, file), file);
  CloseAll();
}

// File > New ladder, a contact placed (its sheet cancelled), Ctrl+Z: the ladder is
// as it was made, its power rail drawn, with no mark; and the rail can be wired.
TEST_F(UnsavedMarkTest, UndoBackToANewLadderKeepsItsRail) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW_LAD));
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  CZaradView* view = child->GetActiveView();
  QWidget* viewport = view->viewport();
  QCoreApplication::processEvents();
  ASSERT_TRUE(doc->IsLadder());
  ASSERT_EQ(doc->m_powerBus.GetCount(), 1);
  const std::vector<BYTE> made = doc->SaveToBytes();
  const QImage madePicture = viewport->grab().toImage();
  auto place = [&](QPoint at) {
    ModalAnswers cancel(Answer::kCancel);  // the contact's sheet opens on placing
    m_frame->OnPalettePick(MODE_PLACE_BLOCK, kTypeMakeContact);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::keyClick(view, Qt::Key_Escape);
    QCoreApplication::processEvents();
  };
  place(QPoint(200, 150));
  ASSERT_EQ(doc->m_blocks.GetCount(), 1);
  EXPECT_TRUE(child->IsModified());

  // Ctrl+Z typed into the main window, as a user types it.
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
  view->setFocus();
  QTest::keyClick(m_frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([doc] { return doc->m_blocks.IsEmpty(); }, 10000));
  ASSERT_EQ(doc->m_powerBus.GetCount(), 1);
  EXPECT_FALSE(child->IsModified());
  m_frame->UpdateTitles();
  EXPECT_FALSE(m_frame->windowTitle().contains('*')) << m_frame->windowTitle().toStdString();
  EXPECT_EQ(doc->SaveToBytes(), made);
  // The rail is drawn as when the ladder was made: a column of its own colour down the
  // left of the page, where nothing else is.
  const QImage picture = viewport->grab().toImage();
  EXPECT_EQ(picture, madePicture);
  const CBlockObj* bus = doc->m_powerBus.GetHead();
  const CPoint top = view->Core().DiagramToClient(CPoint(bus->m_ptPos.x + bus->m_nWidth / 2, bus->m_ptPos.y));
  const CPoint beside = view->Core().DiagramToClient(CPoint(bus->m_ptPos.x + 60, bus->m_ptPos.y));
  int drawn = 0;
  for (int y = top.y + 5; y < top.y + 105 && y < picture.height(); ++y)
    drawn += picture.pixel(top.x, y) != picture.pixel(beside.x, y);
  EXPECT_GE(drawn, 90);

  // The rail takes a wire: from a new contact's input to the rail beside it.
  place(QPoint(200, 150));
  ASSERT_EQ(doc->m_blocks.GetCount(), 1);
  CBlockObj* contact = doc->m_blocks.GetHead();
  // A point of a block's pin in diagram units.
  auto pinAt = [](const CBlockObj* b, int pin, int fromY, int toY) {
    for (int y = fromY; y < toY; ++y)
      for (int x = b->m_ptPos.x - 20; x < b->m_ptPos.x + b->m_nWidth + 20; ++x)
        if (b->HitTest(CPoint(x, y)) == pin) return CPoint(x, y);
    ADD_FAILURE() << "no point over pin " << pin;
    return CPoint();
  };
  const CPoint input = pinAt(contact, 0, contact->m_ptPos.y, contact->m_ptPos.y + contact->m_nHeight);
  const CPoint rail(bus->m_ptPos.x + bus->m_nWidth / 2, input.y);  // the rail at the contact's height
  const CPoint from = view->Core().DiagramToClient(input);
  const CPoint to = view->Core().DiagramToClient(rail);
  ASSERT_TRUE(m_frame->SendCommand(ID_CONNECT));
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(from.x, from.y));
  QTest::mouseMove(viewport, QPoint((from.x + to.x) / 2, from.y));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(to.x, to.y));
  QCoreApplication::processEvents();
  ASSERT_EQ(doc->m_connections.GetCount(), 1);
  const CConnectLineObj* wire = doc->m_connections.GetHead();
  EXPECT_TRUE((wire->m_pStartBlock == bus && wire->m_pEndBlock == contact) ||
              (wire->m_pStartBlock == contact && wire->m_pEndBlock == bus));
  EXPECT_EQ(contact->m_nSource[0], bus->m_nNumber);
  CloseAll();
}

// A ladder's analog contact set on its pop-up during a simulation: the setting is the
// user's, so the diagram is marked at once and closing during the simulation asks; it
// stays when the simulation ends, a step Undo takes back. Entering, running and leaving
// without a value set mark nothing.
TEST_F(UnsavedMarkTest, AnAnalogContactsValueSetInASimulationMarksAtOnce) {
  m_path = Path("analog.bld");
  {
    CZaradDoc doc;
    doc.m_nKind = kDocLadder;
    doc.MakePowerBus();
    CDiagramEditor core(&doc);
    auto element = [&](int type, int operand, CPoint at) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
      b->m_ptPos = at;
      b->m_nOperand = operand;
      return b;
    };
    CBlockObj* contact = element(kTypeAnalogContact, kFirstAnalogInputOperand, CPoint(120, 100));
    CBlockObj* coil = element(kTypeRelayCoil, kFirstOutputOperand, CPoint(400, 100));
    ASSERT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(m_path), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(m_path)), nullptr);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_FALSE(child->IsModified());
  // Saved once by the window: the file holds what Save writes (the rail as long as this
  // screen's page).
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  CBlockObj* contact = nullptr;
  for (CBlockObj* b : doc->m_blocks)
    if (b->m_nType == kTypeAnalogContact) contact = b;
  ASSERT_NE(contact, nullptr);

  // A simulation in which nothing is set leaves the diagram as its file holds it.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_TRUE(child->IsSimulating());
  for (int i = 0; i < 8; ++i) child->OnSimTick();
  QCoreApplication::processEvents();
  EXPECT_FALSE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_FALSE(child->IsSimulating());
  EXPECT_FALSE(child->IsModified());
  ExpectMarkFollowsTheBytes(child, "simulated without a value set");

  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  for (int i = 0; i < 4; ++i) child->OnSimTick();
  CZaradView* view = child->GetActiveView();
  const CPoint c = view->Core().DiagramToClient(
      CPoint(contact->m_ptPos.x + contact->m_nWidth / 2, contact->m_ptPos.y + contact->m_nHeight / 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(c.x, c.y));
  CAnalogSliderDlg* popup = view->ValuePopup();
  ASSERT_NE(popup, nullptr);
  const int value = popup->Slider()->minimum() + 300;
  popup->Slider()->setValue(value);
  EXPECT_TRUE(child->IsModified());
  m_frame->UpdateTitles();
  EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("analog.bld*")))
      << m_frame->windowTitle().toStdString();
  QTest::keyClick(popup->Slider(), Qt::Key_Escape);

  // Closing during the simulation asks; Cancel keeps the window, still simulating.
  m_sink.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_TRUE(m_sink.messages()[0].text.Find(u"analog.bld") >= 0) << Shown();
  ASSERT_EQ(DocCount(), 1);
  EXPECT_TRUE(child->IsSimulating());

  // The setting outlives the simulation: still marked, and it is a step as any edit
  // (the slider's values on the way to it one step): Undo takes it back to the file's
  // bytes, unmarked; Redo gives it again; Save writes it.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  ASSERT_FALSE(child->IsSimulating());
  EXPECT_TRUE(child->IsModified());
  ExpectMarkFollowsTheBytes(child, "after the simulation");
  const std::vector<BYTE> set = child->GetDocument()->SaveToBytes();
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  doc = child->GetDocument();
  EXPECT_EQ(BytesAtFiledZoom(doc, FileBytes()), FileBytes());
  EXPECT_FALSE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_REDO));
  EXPECT_EQ(child->GetDocument()->SaveToBytes(), set);
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_FALSE(child->IsModified());
  CZaradDoc reread;
  CString error;
  ASSERT_TRUE(reread.LoadFromBytes(FileBytes(), "saved", &error));
  ASSERT_TRUE(reread.m_analogSimSettings.contains(kFirstAnalogInputOperand));
  EXPECT_EQ(reread.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingValue], value);
  CloseAll();
}

}  // namespace

namespace {

// An analog comparator whose on-threshold 500 refers to a counter that an input counts up.
void BuildComparatorOnACounter(CZaradDoc& doc) {
  const BlockContext ctx = BlockContext::For(&doc);
  CBlockObj* pulses = doc.AddBlock(MakeBlockOfType(kTypeInput, ctx));
  CBlockObj* counter = doc.AddBlock(MakeBlockOfType(kTypeCOUNTER, ctx));
  auto* comparator = static_cast<CBlockAnalog*>(doc.AddBlock(MakeBlockOfType(kTypeACOMP, ctx)));
  CDiagramEditor core(&doc);
  int y = 0;
  for (CBlockObj* b : doc.m_blocks) b->m_ptPos = CPoint(80 + 150 * y++, 80);
  EXPECT_NE(core.ConnectBlockPins(pulses, kFirstOutputPin, counter, 1), nullptr);
  comparator->m_nThreshold1 = 500;
  comparator->m_nThreshold2 = 400;
  comparator->m_bUseRef[0] = 1;
  comparator->m_pRef[0] = counter;
}

}  // namespace

// A simulation in which the user sets nothing changes nothing Save writes: the
// comparator's on-threshold compares with the count while it runs and is 500 again
// (and never saved otherwise) when it ends; nothing is marked, closing asks nothing and
// the file keeps 500. So on a stored sample whose analog inputs' ranges the simulation
// follows.
TEST_F(UnsavedMarkTest, ASimulationInWhichNothingIsSetAsksNothing) {
  m_path = Path("comparator.bfb");
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    BuildComparatorOnACounter(doc);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(m_path), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(m_path)), nullptr);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  const std::vector<BYTE> file = FileBytes();
  CZaradDoc* doc = child->GetDocument();
  auto* comparator = static_cast<CBlockAnalog*>(doc->m_blocks.GetAt(2));
  const CBlockObj* counter = doc->m_blocks.GetAt(1);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  auto* input = qobject_cast<QAbstractButton*>(child->InputsBar()->Control("I0"));
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 12; ++i) {
    input->click();
    child->OnSimTick();
  }
  QCoreApplication::processEvents();
  ASSERT_GT(counter->m_dValue, 3);
  EXPECT_EQ(comparator->m_nThreshold1, static_cast<int>(counter->m_dValue));
  EXPECT_FALSE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_FALSE(child->IsModified());
  EXPECT_EQ(comparator->m_nThreshold1, 500);
  EXPECT_EQ(BytesAtFiledZoom(doc, file), file);
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(DocCount(), 0);
  EXPECT_EQ(FileBytes(), file);

  // The sample: F3 twice asks nothing.
  CChildFrame* sample = OpenCopy("tank_heater.bfb");
  ASSERT_NE(sample, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  for (int i = 0; i < 8; ++i) sample->OnSimTick();
  EXPECT_FALSE(sample->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  EXPECT_FALSE(sample->IsModified());
  ExpectMarkFollowsTheBytes(sample, "tank_heater simulated");
  m_frame->SendCommand(ID_FILE_CLOSE);
  Flush();
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}
