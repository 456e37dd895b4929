// Looking asks nothing. A comment's Properties and the message-text editors, left with OK
// and nothing changed, leave the diagram as its file holds it (files made elsewhere too,
// whose rectangles this editor would size otherwise): no new size, no mark, the same bytes
// for Save. A change changes what it changes, marks the diagram, and Undo takes it back.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "blocks/block_factory.h"
#include "controls/gui/grid_widget.h"
#include "editor/command_table.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/block_comment.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/param_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "shell_fixture.h"
#include "support/double_click.h"
#include "support/fixture_files.h"

namespace {

// Every field of an element's record, and the block it shows, as one text to compare.
std::string RecordOf(const CWidget& w) {
  std::string out = std::to_string(w.m_rect.left) + "," + std::to_string(w.m_rect.top) + "," +
                    std::to_string(w.m_rect.right) + "," + std::to_string(w.m_rect.bottom);
  for (const int v : {static_cast<int>(w.m_color), w.m_nRow, w.m_nCol, w.m_nNumber, w.m_nParam, w.m_nKind,
                      w.m_nWidth, w.m_nValueIndex, w.m_nMin, w.m_nMax, w.m_nOption})
    out += " " + std::to_string(v);
  out += " [" + w.m_strLabel.ToUtf8() + "]";
  for (const auto& row : w.m_strCell)
    for (const CString& cell : row) out += "|" + cell.ToUtf8();
  return out + (w.m_pBlock ? " block " + std::to_string(w.m_pBlock->m_nNumber) : " no block");
}

// The records of a message text's elements, set 1's lines then set 2's.
std::vector<std::string> RecordsOf(CBlockMSGTEXT& text) {
  std::vector<std::string> out;
  for (int set = 0; set < 2; ++set)
    for (int line = 0; line < CBlockMSGTEXT::kLines; ++line)
      for (const auto& w : *text.Elements(set, line)) out.push_back(RecordOf(*w));
  return out;
}

CBlockMSGTEXT* MessageText(CZaradDoc* doc) {
  for (CBlockObj* b : doc->m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b)) return text;
  return nullptr;
}

// A message display as another program files it, for a newer device: a counter's value, an
// I/O status name of I0, a scope and a bar graph 4 columns long on character set 1 and a value on set 2, each
// with the rectangle of that program's 16 x 24 pixel cells (this editor's grid has others).
void FillMessageDisplay(CZaradDoc& doc) {
  doc.m_wModelCode = 0x5188;
  CBlockObj* input = doc.AddBlock(MakeBlockOfType(kTypeInput));
  input->m_ptPos = CPoint(60, 100);
  CBlockObj* counter = doc.AddBlock(MakeBlockOfType(kTypeCOUNTER));
  counter->m_ptPos = CPoint(200, 100);
  auto* text =
      static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(kTypeMessageText, BlockContext::For(&doc))));
  text->m_ptPos = CPoint(400, 150);
  text->SetPriority(0);
  text->m_bSet2Enabled = 1;
  const CString caption = u"Count:";
  for (int c = 0; c < caption.GetLength(); ++c) text->m_strTextSet1[3][14 + c] = CString(caption.Mid(c, 1));
  text->m_strTextSet2[1][20] = u"#";
  const auto add = [&](int set, int kind, int line, int col, int width, int lines) {
    auto e = std::make_unique<CWidget>(col * 16, line * 24, width * 16, lines * 24,
                                       kind >= 0 ? COLORREF(0x808080) : MsgElementColor(kind));
    e->m_nKind = kind;
    e->m_nRow = line;
    e->m_nCol = col;
    e->m_nWidth = width;
    e->m_pBlock = counter;
    e->m_nNumber = counter->m_nNumber;
    e->m_nParam = kind >= 0 ? 16 : -1;
    e->m_nMax = kind >= 0 ? 0 : 1000;
    text->Elements(set, line - 1)->push_back(std::move(e));
    return text->Elements(set, line - 1)->back().get();
  };
  add(0, 0, 1, 1, 6, 1);
  CWidget* names = add(0, MSGELEM_IOSTATUS, 1, 9, 8, 1);
  names->m_pBlock = input;
  names->m_nNumber = input->m_nNumber;
  for (int c = 1; c < 9; ++c) {
    names->m_strCell[1][c] = c < 3 ? CString(c == 1 ? u"O" : u"N") : CString(u" ");
    names->m_strCell[2][c] = c < 4 ? CString(c == 1 ? u"O" : u"F") : CString(u" ");
  }
  add(0, MSGELEM_SCOPE, 2, 1, 12, 3)->m_nOption = 5;
  add(0, MSGELEM_BARGRAPH, 4, 17, 4, 1);
  add(1, 0, 1, 3, 6, 1);
}

class UntouchedOkTest : public DiagramShellTest {
 protected:
  // A double click on the point of the diagram, where the script then works the sheet that
  // opens (and presses OK or leaves it, which cancels it).
  static void OnSheetAt(CChildFrame* child, CPoint diagram, std::function<void(CQtBlockSheet*)> script) {
    bool shown = false;
    OnNextDialog<CQtBlockSheet>([&shown, script](CQtBlockSheet* sheet) {
      shown = true;
      script(sheet);
      if (sheet->isVisible()) sheet->reject();
    });
    CZaradView* view = child->GetActiveView();
    // Scrolled into the window, as the user scrolls to it.
    view->Core().ScrollToDiagramPoint(CPoint(std::max(0, diagram.x - 100), std::max(0, diagram.y - 100)));
    QCoreApplication::processEvents();
    const CPoint client = view->Core().DiagramToClient(diagram);
    const QPoint at(client.x, client.y);
    EXPECT_TRUE(view->viewport()->rect().contains(at)) << client.x << "," << client.y;
    DoubleClick(view->viewport(), at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown) << "no sheet opened";
  }
  static void OnBlockSheet(CChildFrame* child, const CBlockObj* block,
                           std::function<void(CQtBlockSheet*)> script) {
    OnSheetAt(child, CPoint(block->m_ptPos.x + block->m_nWidth / 2, block->m_ptPos.y + block->m_nHeight / 2),
              std::move(script));
  }
  static void PressOk(QDialog* dialog) {
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("sheetOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
  }
  static void TypeComment(CQtBlockSheet* sheet, const QString& text) {
    auto* edit = sheet->findChild<QPlainTextEdit*>(QStringLiteral("ctl%1").arg(CCommentPage::kIdText));
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(text);
  }
};

// stair_light.bfb's comment "Weekly timer: ..." is filed 330 x 16 (this editor measures its
// text otherwise). Its Properties with OK and nothing changed leave it so: no mark, no undo
// step, the same bytes for Save. A new text sizes it to the text, in two lines here, and marks
// the diagram; Undo gives the comment back as filed and clears the mark.
TEST_F(UntouchedOkTest, ACommentsPropertiesChangeItOnlyWhenItsTextOrFontChanges) {
  CChildFrame* child = OpenFixture("stair_light.bfb");
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_EQ(doc->m_comments.GetCount(), 1);
  CBlockComment* comment = doc->m_comments.GetHead();
  ASSERT_EQ(comment->m_size, CSize(330, 16));
  const CPoint centre(comment->m_ptPos.x + 165, comment->m_ptPos.y + 8);
  const std::vector<BYTE> filed = doc->SaveToBytes();

  OnSheetAt(child, centre, [](CQtBlockSheet* sheet) { PressOk(sheet); });
  EXPECT_EQ(comment->m_size, CSize(330, 16));
  EXPECT_EQ(comment->m_nLines, 1);
  EXPECT_FALSE(child->IsModified());
  EXPECT_FALSE(doc->m_undo.CanUndo());
  EXPECT_EQ(doc->SaveToBytes(), filed);

  OnSheetAt(child, centre, [](CQtBlockSheet* sheet) {
    TypeComment(sheet, QStringLiteral("Weekly timer:\nMon-Fri 17:30-23:00"));
    PressOk(sheet);
  });
  EXPECT_EQ(comment->m_strText, CString(u"Weekly timer:\r\nMon-Fri 17:30-23:00"));
  EXPECT_EQ(comment->m_nLines, 2);
  EXPECT_NE(comment->m_size, CSize(330, 16));
  EXPECT_EQ(comment->m_size.cy % 2, 0);  // two lines of one height
  EXPECT_TRUE(child->IsModified());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(doc->m_comments.GetHead()->m_size, CSize(330, 16));
  EXPECT_EQ(doc->SaveToBytes(), filed);
  EXPECT_FALSE(child->IsModified());
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// The message texts of files made elsewhere, each in its editor, OK with nothing changed:
// pump_station.bfb's alarm text (the older editor, 16-pixel cells filed) and a newer display
// with an element of each kind on both character sets. Every element stays as filed, the
// diagram unmarked, and Save would write the same bytes.
TEST_F(UntouchedOkTest, AMessageTextsEditorLeftWithOkKeepsEveryElementAsFiled) {
  {
    CZaradDoc doc;
    FillMessageDisplay(doc);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("message_display.bfb")), &error)) << error.ToUtf8();
  }
  for (const QString& path : {Path("message_display.bfb"), QString()}) {
    SCOPED_TRACE(path.isEmpty() ? "pump_station.bfb" : "message_display.bfb");
    CChildFrame* child = path.isEmpty() ? OpenFixture("pump_station.bfb") : OpenFile(path);
    ASSERT_NE(child, nullptr);
    CZaradDoc* doc = child->GetDocument();
    CBlockMSGTEXT* text = MessageText(doc);
    ASSERT_NE(text, nullptr);
    const std::vector<std::string> elements = RecordsOf(*text);
    ASSERT_GE(elements.size(), 2u);
    const std::vector<BYTE> filed = doc->SaveToBytes();
    OnBlockSheet(child, text, [](CQtBlockSheet* sheet) {
      ASSERT_NE(sheet->findChild<CGridWidget*>(QStringLiteral("messageTextGrid")), nullptr);
      PressOk(sheet);
    });
    EXPECT_EQ(RecordsOf(*text), elements);
    EXPECT_FALSE(child->IsModified());
    EXPECT_EQ(doc->SaveToBytes(), filed);
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

// One element changed in the editor (the bar graph made 6 columns long in its dialog): that
// element alone changes, its rectangle following its new cells; every other element, on both
// character sets, stays as filed. The diagram is marked.
TEST_F(UntouchedOkTest, AChangedElementAloneChanges) {
  {
    CZaradDoc doc;
    FillMessageDisplay(doc);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("message_display.bfb")), &error)) << error.ToUtf8();
  }
  CChildFrame* child = OpenFile(Path("message_display.bfb"));
  ASSERT_NE(child, nullptr);
  CBlockMSGTEXT* text = MessageText(child->GetDocument());
  ASSERT_NE(text, nullptr);
  const std::vector<std::string> filed = RecordsOf(*text);
  ASSERT_EQ(text->Elements(0, 3)->size(), 1u);
  const CRect barFiled = text->Elements(0, 3)->front()->m_rect;
  bool dialogShown = false;
  OnBlockSheet(child, text, [&dialogShown](CQtBlockSheet* sheet) {
    auto* grid = sheet->findChild<CGridWidget*>(QStringLiteral("messageTextGrid"));
    ASSERT_NE(grid, nullptr);
    QTimer::singleShot(0, [&dialogShown] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* host = dialog->findChild<CQtPageHost*>();
      ASSERT_NE(host, nullptr);
      auto* size = qobject_cast<QLineEdit*>(host->Control(CBarGraphDlg::kIdSize));
      ASSERT_NE(size, nullptr);
      dialogShown = true;
      size->selectAll();
      QTest::keyClicks(size, QStringLiteral("6"));
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    CRect cell;
    ASSERT_TRUE(grid->Grid().GetCellRect(4, 18, &cell));
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    DoubleClick(grid->viewport(), at);
    QCoreApplication::processEvents();
    PressOk(sheet);
  });
  ASSERT_TRUE(dialogShown);
  const std::vector<std::string> now = RecordsOf(*text);
  ASSERT_EQ(now.size(), filed.size());
  int changed = 0;
  for (size_t i = 0; i < now.size(); ++i) changed += now[i] != filed[i];
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(text->Elements(0, 3)->size(), 1u);
  const CWidget& changedBar = *text->Elements(0, 3)->front();
  EXPECT_EQ(changedBar.m_nWidth, 6);
  EXPECT_EQ(changedBar.m_nCol, 17);
  EXPECT_NE(changedBar.m_rect, barFiled);
  EXPECT_TRUE(child->IsModified());
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
}

}  // namespace
