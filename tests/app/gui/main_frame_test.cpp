// The main frame: menus of both states, accelerators, toolbar, status bar panes,
// information bar and the command routing.
#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include "app/information_bar.h"
#include "app/toolbar_icons.h"
#include "controls/gui/embossed_static.h"
#include "controls/gui/pane_status_bar.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"

namespace {

// "title(item|item|-|sub(...))" with invisible items left out.
QString Dump(QMenu* menu) {
  // Items are joined in menu order, so a comparison with the expected text catches moved entries
  // as well as missing ones. A visible menu titled "&View" with two plain actions becomes
  // "&View(&Tool Bar|&Status Bar)". Mnemonic ampersands and the tab before a shortcut stay in the
  // text.
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    if (a->isSeparator()) {
      items << "-";
    } else if (a->menu()) {
      // The recursion puts the whole submenu in as one item, so a change at depth still shows in
      // the text of the top-level menu.
      items << Dump(a->menu());
    } else {
      items << a->text();
    }
  }
  // The two-argument form of arg fills both places in one pass, so a percent sign within a title
  // is not taken for a placeholder.
  return QString("%1(%2)").arg(menu->title(), items.join('|'));
}

QStringList DumpBar(QMenuBar* bar) {
  QStringList menus;
  // Each action of the bar must carry a menu, because Dump dereferences it at once. Unlike inside
  // a menu, visibility is not looked at here.
  for (QAction* a : bar->actions()) menus << Dump(a->menu());
  return menus;
}

// The IDs come out in position order, so comparing the vectors checks where a pane stands as well
// as whether it exists.
std::vector<UINT> PaneIds(CPaneStatusBar* bar) {
  std::vector<UINT> ids;
  for (int i = 0; i < bar->GetCount(); ++i) ids.push_back(bar->GetItemID(i));
  return ids;
}

// These items are the same in both menu states. Without a document they make up the whole Transfer
// submenu; with one, the expected text puts "PC->Device" in front of them.
const char kTransfer[] =
    "Device->PC   Ctrl+U|Clock Setting/Calibration|SummerTime/WinterTime|Clear User Program and "
    "Password|-|I/O Status...|-|WiFi Setup(VelkaXX only)|Remote Control WiFi Setup(Nolva only)";
// Shared by the File menu of both states and by the drop-down of the toolbar's New button, so all
// three must offer the same entries.
const char kNew[] = "New(Function block diagram(FBD)|Ladder diagram(LAD))";

}  // namespace

TEST_F(ShellTest, StartsWithTheNoDocumentMenuAndBars) {
  EXPECT_FALSE(m_frame->IsDocumentMenuShown());
  const QStringList expected = {
      QString("&File(%1|&Open...\tCtrl+O|-|Recent File|-|E&xit)").arg(kNew),
      "&View(&Tool Bar|&Status Bar)",
      QString("&Tools(Transfer(%1))").arg(kTransfer),
      "&Options(COM &Configuration|Language|Set Frame Window BGColor)",
      "&Help(&Contents|&About)",
  };
  EXPECT_EQ(DumpBar(m_frame->menuBar()), expected);
  EXPECT_EQ(m_frame->windowTitle(), "Zovuzi Editor");
  EXPECT_TRUE(m_frame->GetInfoBar()->isHidden());
  EXPECT_EQ(m_frame->m_nOpenDocs, 0);
  // Five panes are the resting state. The two model panes are absent until a document opens, and
  // later tests count from this five.
  EXPECT_EQ(PaneIds(m_frame->GetStatusBar()),
            (std::vector<UINT>{ID_SEPARATOR, ID_INDICATOR_ZOOM, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                               ID_INDICATOR_SCRL}));
  // The palette dock exists at the left.
  ASSERT_NE(m_frame->GetWorkBox(), nullptr);
  EXPECT_EQ(m_frame->GetWorkBox()->windowTitle(), "WorkBox");
  EXPECT_NE(m_frame->GetWorkBox()->widget(), nullptr);  // the block palette
  EXPECT_EQ(m_frame->dockWidgetArea(m_frame->GetWorkBox()), Qt::LeftDockWidgetArea);
  EXPECT_EQ(m_frame->dockWidgetArea(m_frame->GetInfoBar()), Qt::BottomDockWidgetArea);
  // Commands without a handler are disabled; those of the application are enabled.
  m_frame->UpdateCommandUI();
  EXPECT_TRUE(m_frame->GetAction(ID_FILE_OPEN)->isEnabled());
  EXPECT_FALSE(m_frame->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
  EXPECT_FALSE(m_frame->GetAction(ID_FILE_SAVE)->isEnabled());
  // Device->PC is the frame's own: it reads a program into a new diagram.
  EXPECT_TRUE(m_frame->GetAction(ID_DEVICE_TO_PC)->isEnabled());
}

TEST_F(ShellTest, DocumentMenuWhileADocumentIsOpen) {
  m_app->OnFileNewFbd();
  // Stops here if no document opened, since the checks below describe the document state only.
  ASSERT_EQ(DocCount(), 1);
  EXPECT_TRUE(m_frame->IsDocumentMenuShown());
  const QStringList expected = {
      QString(
          "&File(%1|&Open...\tCtrl+O|&Close\tCtrl+F4|&Save\tCtrl+S|Save &As...|-|&Print...\tCtrl+P|Print "
          "Pre&view|Page  Set&up...|-|Message Text Settings...|Properties|-|Convert to FBD|-|Recent File|-|"
          "E&xit)")
          .arg(kNew),
      "&Edit(&Undo\tCtrl+Z|&Redo\tCtrl+Y|Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|&Delete\tDelete|Select "
      "&All\tCtrl+A|-|Align(Align Vertically|Align Horizontally)|-|Block Pr&operties...|-|&Go To "
      "Block...\tCtrl+G)",
      "&View(&Tool Bar|&Status Bar|Inputs Bar|Outputs Bar|Simulation Bar|Infomation Window)",
      QString("&Tools(Transfer(PC->Device   Ctrl+D|%1)|-|&Simulation\tF3)").arg(kTransfer),
      // "Select hardware" leaves the menu with the first New or Open.
      "&Options(COM &Configuration|-|Language|Set Wire Color...|Set BackGround Color...|Set Frame Window "
      "BGColor)",
      "&Window(&Cascade|&Tile)",
      "&Help(&Contents|&About)",
  };
  // Seven menus are expected against five without a document: Edit and Window are added, and File,
  // View, Tools and Options change their contents.
  EXPECT_EQ(DumpBar(m_frame->menuBar()), expected);
  m_frame->UpdateCommandUI();
  for (UINT id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ,
                  ID_VIEW_INFO_BAR}) {
    EXPECT_TRUE(m_frame->GetAction(id)->isEnabled()) << id;
  }
  // The view's commands wait for the diagram view.
  EXPECT_FALSE(m_frame->GetAction(ID_EDIT_COPY)->isEnabled());
}

TEST_F(ShellTest, AcceleratorTable) {
  std::map<QString, UINT> table;
  // Accelerators are read from the actions attached to the frame itself, with the command ID taken
  // from each action's data. The keys use Qt's portable spelling, which is why Delete appears as
  // "Del" here but as "Delete" in the menu text.
  for (QAction* a : m_frame->actions()) {
    if (!a->shortcut().isEmpty()) table[a->shortcut().toString()] = a->data().toUInt();
  }
  const std::map<QString, UINT> expected = {
      {"Ctrl+A", 57642}, {"Ctrl+C", 57634},  {"Ctrl+D", 32807}, {"Ctrl+G", 32709}, {"Ctrl+N", 57600},
      {"Ctrl+O", 57601}, {"Ctrl+P", 57607},  {"Ctrl+S", 57603}, {"Ctrl+U", 32806}, {"Ctrl+V", 57637},
      {"Ctrl+X", 57635}, {"Ctrl+Y", 57644},  {"Ctrl+Z", 57643}, {"Del", 57632},    {"F1", 57667},
      {"F3", 32802},     {"Ctrl+F4", 57602}, {"F5", 32801},     {"F6", 57680},     {"Shift+F6", 57681},
      {"F9", 32822},     {"F11", 32780},
  };
  // Comparing whole maps makes an extra shortcut fail just as a missing or redirected one does.
  EXPECT_EQ(table, expected);
  // Ctrl+N runs New FBD; Ctrl+F4 closes the document.
  for (QAction* a : m_frame->actions()) {
    // actions() returns a list by value, so the loop walks its own copy even if opening a document
    // adds actions to the frame.
    if (a->shortcut() == QKeySequence("Ctrl+N")) a->trigger();
  }
  EXPECT_EQ(DocCount(), 1);
  for (QAction* a : m_frame->actions()) {
    if (a->shortcut() == QKeySequence("Ctrl+F4")) a->trigger();
  }
  EXPECT_EQ(DocCount(), 0);
}

TEST_F(ShellTest, ToolbarButtonsAndNewDropDown) {
  std::vector<UINT> ids;
  // Builds one number per toolbar entry, with 0 for a separator, so that grouping is compared
  // along with order.
  for (QAction* a : m_frame->GetToolBar()->actions()) {
    if (a->isSeparator()) {
      ids.push_back(0);
    } else if (auto* w = qobject_cast<QToolButton*>(m_frame->GetToolBar()->widgetForAction(a));
               w && w == m_frame->GetNewButton()) {
      // Qt also gives ordinary toolbar actions a QToolButton, so the cast alone would not single
      // out New; the pointer comparison does. Its ID is filled in by hand instead of being read
      // from the action's data.
      ids.push_back(ID_FILE_NEW);
    } else {
      ids.push_back(a->data().toUInt());
    }
  }
  const std::vector<UINT> expected = {57600, 57601, 0,    57603, 0,     57635, 0,     57634,
                                      57637, 57632, 0,    57643, 57644, 0,     32801, 32780,
                                      32816, 32822, 0,    32802, 32807, 32806, 32830, 0,
                                      6020,  6021,  6022, 0,     3015,  32779, 32854, 32855};
  EXPECT_EQ(ids, expected);
  // Every button shows a drawn picture of its own.
  for (UINT id : expected) {
    // The zeros are the separator marks from above and have no action to look up.
    if (id == 0) continue;
    EXPECT_TRUE(HasToolbarIcon(id)) << id;
    EXPECT_FALSE(m_frame->GetAction(id)->icon().isNull()) << id;
  }
  QToolButton* newButton = m_frame->GetNewButton();
  // In this mode the arrow part opens the menu while the button itself still acts as a plain
  // button, which the click at the end relies on.
  EXPECT_EQ(newButton->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_NE(newButton->menu(), nullptr);
  EXPECT_EQ(Dump(newButton->menu()), kNew);
  // Tooltips: the part after "\n"; none without one, except the two transfers.
  EXPECT_EQ(ToolTipOf(57600), "New   Ctrl+N");
  EXPECT_EQ(ToolTipOf(6022), "Page Layout");
  EXPECT_EQ(ToolTipOf(6020), "Zoom In");
  EXPECT_EQ(ToolTipOf(6021), "Zoom Out");
  EXPECT_EQ(ToolTipOf(3015), "");
  EXPECT_EQ(ToolTipOf(32854), "");
  EXPECT_EQ(ToolTipOf(32807), "PC->Device   Ctrl+D");
  EXPECT_EQ(ToolTipOf(32806), "Device->PC   Ctrl+U");
  // Clicking the button makes an FBD document.
  newButton->click();
  EXPECT_EQ(DocCount(), 1);
  // The document count alone would not tell an FBD from a LAD document.
  EXPECT_EQ(Active()->GetKind(), 1);
}

TEST_F(ShellTest, InformationBarAndModelPanesFollowTheDocuments) {
  CPaneStatusBar* bar = m_frame->GetStatusBar();
  m_app->OnFileNewFbd();
  m_app->OnFileNewLad();
  EXPECT_EQ(m_frame->m_nOpenDocs, 2);
  EXPECT_FALSE(m_frame->GetInfoBar()->isHidden());
  // The model button and name panes go in directly after the first pane, once for the frame and
  // not once per document: two documents still give 5 + 2 = 7 panes.
  EXPECT_EQ(PaneIds(bar),
            (std::vector<UINT>{ID_SEPARATOR, ID_INDICATOR_MODEL_BUTTON, ID_INDICATOR_MODEL_NAME,
                               ID_INDICATOR_ZOOM, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}));
  ASSERT_NE(m_frame->GetModelCaption(), nullptr);
  EXPECT_FALSE(m_frame->GetModelCaption()->GetWindowText().IsEmpty());
  StatusPaneInfo info;
  // GetPaneInfo takes a position, so the ID is turned into one first; the position of the zoom and
  // key panes shifts when model panes come or go.
  bar->GetPaneInfo(bar->CommandToIndex(ID_INDICATOR_MODEL_NAME), &info);
  // At least the classic 120 pixels, and wide enough for the caption's text.
  EXPECT_GE(info.width, 120);
  // The text is measured in the caption's own font, so the expectation holds whatever font the
  // platform supplies.
  EXPECT_GE(info.width, m_frame->GetModelCaption()->fontMetrics().horizontalAdvance(
                            ToQString(m_frame->GetModelCaption()->GetWindowText())));
  bar->GetPaneInfo(bar->CommandToIndex(ID_INDICATOR_MODEL_BUTTON), &info);
  EXPECT_EQ(info.width, 12);

  // The View command hides and shows the bar.
  EXPECT_TRUE(m_frame->SendCommand(ID_VIEW_INFO_BAR));
  EXPECT_TRUE(m_frame->GetInfoBar()->isHidden());
  EXPECT_TRUE(m_frame->SendCommand(ID_VIEW_INFO_BAR));
  EXPECT_FALSE(m_frame->GetInfoBar()->isHidden());

  m_app->GetDocManager()->CloseAllDocuments();
  Flush();
  EXPECT_EQ(m_frame->m_nOpenDocs, 0);
  EXPECT_TRUE(m_frame->GetInfoBar()->isHidden());
  // The getter must give null once the pane is gone, not a pointer to the removed control.
  EXPECT_EQ(m_frame->GetModelCaption(), nullptr);
  EXPECT_EQ(bar->GetCount(), 5);
  EXPECT_FALSE(m_frame->IsDocumentMenuShown());
  EXPECT_EQ(m_frame->windowTitle(), "Zovuzi Editor");
  // Adding and removing the panes must go through without either of the error messages that
  // ModelPaneErrorsAreReported provokes.
  EXPECT_TRUE(m_sink.messages().empty());
}

TEST_F(ShellTest, ModelPanesStayWhenTheUserHidTheBar) {
  m_app->OnFileNewFbd();
  // The one difference from the test before is that the bar is still hidden when the last document
  // closes. The model panes are then left in place, so the count stays at 5 + 2 = 7.
  m_frame->SendCommand(ID_VIEW_INFO_BAR);
  m_app->GetDocManager()->CloseAllDocuments();
  Flush();
  EXPECT_NE(m_frame->GetModelCaption(), nullptr);
  EXPECT_EQ(m_frame->GetStatusBar()->GetCount(), 7);
}

TEST_F(ShellTest, AppendInformation) {
  // This text has no line end, so the next call continues the same line. The single "\n" then
  // comes back from GetText as "\r\n".
  m_frame->AppendInformation(AsIs(u"COM1 opened"));
  m_frame->AppendInformation(AsIs(u", 115200 baud\n"));
  EXPECT_EQ(m_frame->GetInfoBar()->GetText(), CString(u"COM1 opened, 115200 baud\r\n"));
  // One line is there already and eight follow, which makes nine; the last line end opens an empty
  // tenth block.
  for (int i = 2; i <= 9; ++i) m_frame->AppendInformation(AsIs(FormatString(u"line %d\n", i)));
  // Ten lines (the last one empty): the fourth from the end comes first.
  EXPECT_EQ(m_frame->GetInfoBar()->Edit()->document()->blockCount(), 10);
}

TEST_F(ShellTest, ModelPaneErrorsAreReported) {
  // The bar holds five panes here, so index 9 cannot be used. The index and kind are members that
  // must be set before AddStatusPaneControl, which takes no arguments.
  m_frame->m_nNewPaneIndex = 9;  // past the end
  m_frame->m_nNewPaneKind = kStatusModelName;
  m_frame->AddStatusPaneControl();
  // The size is asserted before the element is read, since an expectation would carry on and index
  // an empty list.
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].text,
            CString(u"Pane index out of range\nor pane with same ID already exists in the status bar"));
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kError);
  // A failed add must leave no caption behind.
  EXPECT_EQ(m_frame->GetModelCaption(), nullptr);
  // The five-pane bar does have a position 2, so the "not found" report shows that the number is
  // not taken as a position. The count below confirms nothing was removed.
  m_frame->RemoveStatusPane(2);
  ASSERT_EQ(m_sink.messages().size(), 2u);
  EXPECT_EQ(m_sink.messages()[1].text,
            CString(u"Pane 2 was not found in the status bar \nor must be at least one of them."));
  EXPECT_EQ(m_frame->GetStatusBar()->GetCount(), 5);
}

TEST_F(ShellTest, CommandHandlersPlugIn) {
  int runs = 0;
  bool enabled = false;
  m_frame->SetCommandHandler(
      ID_COM_CONFIGURATION, [&runs] { ++runs; }, [&enabled](CCmdUI* ui) { ui->Enable(enabled); });
  // SendCommand asks the enabling callback itself, without an UpdateCommandUI beforehand. While
  // the callback disables the command, it returns false and the handler does not run.
  EXPECT_FALSE(m_frame->SendCommand(ID_COM_CONFIGURATION));
  enabled = true;
  EXPECT_TRUE(m_frame->SendCommand(ID_COM_CONFIGURATION));
  // One run after two sends proves the refused send did not reach the handler.
  EXPECT_EQ(runs, 1);
  m_frame->UpdateCommandUI();
  EXPECT_TRUE(m_frame->GetAction(ID_COM_CONFIGURATION)->isEnabled());
}
