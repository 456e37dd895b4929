/*
 * Shows each message text on a grid of 5 x 13 cells whose header row and column are hidden, one
 * page per block, and repaints it on a timer. A page copies the cell texts and clones the elements
 * when it is built; the clones then draw themselves through DrawElement with the view. The page is
 * also the grid's host: the grid asks it whether an element may be edited and has it open and
 * close the one value editor. Pages keep their block's number, not its pointer, so the dialog
 * looks the blocks up again whenever it needs them.
 */
#include "msgtext/gui/msgtext_preview.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/gui/grid_widget.h"
#include "model/name_tables.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "msgtext/gui/popup_value_editor.h"
#include "msgtext/msg_element_editor.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/msgtext_display.h"
#include "msgtext/widget.h"
#include "platform/gui/qt_string.h"

namespace {

constexpr COLORREF kPageCellBack = 0x559D55;  // green display cells
constexpr COLORREF kPageCellText = 0x0000FF;  // red characters
constexpr COLORREF kDefaultCellBack = 0xE0FFFF;
constexpr int kCellWidth = 20;
constexpr int kLineHeight = 40;

// A clone of a block's element lying over the page's cells.
// A newer display draws a scope, pointer or graph over its 12 columns whatever width the
// file keeps, and so does the preview.
class CPreviewElement : public CGridElement {
 public:
  // Works on a copy of the source, so the block's own element keeps its width and selection. The
  // base fields are then filled from that copy, after the width is settled, because the grid
  // places elements by them.
  CPreviewElement(const CWidget& source, bool newerSeries) : m_widget(std::make_unique<CWidget>()) {
    source.CopyTo(m_widget.get());
    m_widget->m_bSelected = 0;
    // A shown width of 0 becomes 1, so the element covers at least one cell.
    m_widget->m_nWidth = std::max(1, MsgShownWidth(source, newerSeries));
    m_nRow = m_widget->m_nRow;
    m_nCol = m_widget->m_nCol;
    m_nKind = m_widget->m_nKind;
    m_nWidth = m_widget->m_nWidth;
    m_color = m_widget->m_color;
  }
  // The copy is deep: each clone owns its CWidget, and moving or selecting one leaves the other
  // alone.
  CPreviewElement(const CPreviewElement& other) : CGridElement(other), m_widget(std::make_unique<CWidget>()) {
    other.m_widget->CopyTo(m_widget.get());
  }
  std::unique_ptr<CGridElement> Clone() const override { return std::make_unique<CPreviewElement>(*this); }
  // The element with the grid's rectangle and selection.
  CWidget& Widget() const {
    // Rectangle and selection are brought up to date only in this call. Whoever keeps the
    // reference, as the value editor does, sees them as of the last call.
    m_widget->m_rect = m_rect;
    m_widget->m_bSelected = m_bSelected;
    return *m_widget;
  }

 private:
  std::unique_ptr<CWidget> m_widget;
};

// Places an element over the display's cells. The display shows 12
// characters a line: an element reaching past them keeps the width of its
// cells and is cut at the display's edge.
void PlaceOnDisplay(CGridCtrl& grid, CGridElement* element) {
  // The columns run from 0 to 12: an element ending in column 12 is left to the grid, one that
  // would end in column 13 is placed by hand below.
  if (element->GetLastCol() < grid.GetColumnCount()) {
    grid.PlaceElement(element);
    return;
  }
  // An element of two lines starting in row 4 would end in row 5; it is held to row 4, the last
  // one.
  const int lastRow = std::min(element->m_nRow + element->GetLineCount() - 1, grid.GetRowCount() - 1);
  CRect first, below;
  // Without both cell rectangles the element keeps the rectangle it had.
  if (!grid.GetCellRect(element->m_nRow, element->m_nCol, &first) ||
      !grid.GetCellRect(lastRow, element->m_nCol, &below))
    return;
  // Each cell counts one pixel more than its rectangle's width, and the last pixel is taken off
  // again: with cell rectangles 19 wide, three cells give 3 * 20 - 1 = 59.
  element->m_rect =
      CRect(first.left, first.top, first.left + element->m_nWidth * (first.Width() + 1) - 1, below.bottom);
}

// Gives null without a view or document, and also when the number belongs to a block of another
// type.
CBlockMSGTEXT* FindMessageBlock(CViewContext* view, int number) {
  CZaradDoc* doc = view ? view->GetDocument() : nullptr;
  return doc ? DYNAMIC_DOWNCAST(CBlockMSGTEXT, doc->FindBlockByNumber(number)) : nullptr;
}

}  // namespace

// ---- CMsgTxtDisplay ----------------------------------------------------------------------

CMsgTxtDisplay::CMsgTxtDisplay(CViewContext* view, CBlockMSGTEXT* block, QWidget* parent)
    : QWidget(parent), m_pView(view), m_nBlockNumber(block->m_nNumber) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) m_strCells[r * kCols + c] = block->m_strTextSet1[r][c];

  auto* group = new QGroupBox(QtCaption("Message Text"), this);
  m_details = new QPushButton(QtCaption("Details"), group);
  m_details->setObjectName("Details");
  // In a dialog a push button is auto-default, and Enter could press it; here Enter has to move
  // the focus.
  m_details->setAutoDefault(false);
  m_grid = new CGridWidget(group, kRows, kCols, 1, 1);
  m_grid->setObjectName("MsgTextGrid");
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(m_details);
  inner->addWidget(m_grid);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(group);

  CGridCtrl& grid = m_grid->Grid();
  grid.SetHost(this);
  grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(kDefaultCellBack);
  grid.SetVirtualMode(FALSE);  // empties the grid: the counts come after
  grid.SetRowCount(kRows);
  grid.SetColumnCount(kCols);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.m_bEditable = FALSE;
  grid.m_bAllowDragAndDrop = FALSE;
  grid.m_bTrackFocusCell = TRUE;
  grid.m_bFrameFocus = TRUE;
  grid.m_bEnableSelection = TRUE;
  grid.m_pfnCallback = nullptr;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      GridItem item;
      item.row = r, item.col = c;
      item.mask = GVIF_TEXT | GVIF_BKCLR | GVIF_FGCLR;
      item.strText = m_strCells[r * kCols + c];
      item.crBkClr = kPageCellBack;
      item.crFgClr = kPageCellText;
      grid.SetItem(&item);
    }
  }
  // The header row and column are hidden: a 4 x 12 character display.
  grid.SetColumnWidth(0, 0);
  grid.SetRowHeight(0, 0);
  for (int c = 1; c < kCols; ++c) grid.SetColumnWidth(c, kCellWidth);
  for (int r = 1; r < kRows; ++r) grid.SetRowHeight(r, kLineHeight);
  grid.SetFocusCell(1, 1);
  grid.SetSelectedRange(1, 1, 1, 1);
  // The frame lies on both sides, so the cells keep exactly 12 * 20 = 240 by 4 * 40 = 160 pixels.
  const int frame = 2 * m_grid->frameWidth();
  m_grid->setFixedSize(12 * kCellWidth + frame, 4 * kLineHeight + frame);

  BuildParameterNames();
  const CZaradDoc* doc = view ? view->GetDocument() : nullptr;
  const bool newerSeries = doc != nullptr && doc->IsNewerFamily();
  for (int line = 0; line < CBlockMSGTEXT::kLines; ++line) {
    for (const auto& element : block->m_ElementsSet1[line]) {
      // An element that starts past the display's 12 columns is not seen.
      if (!element || element->m_nCol >= kCols) continue;
      auto clone = std::make_unique<CPreviewElement>(*element, newerSeries);
      // The line's list 0 gets a clone of its own, while the first one goes to AddElement; only
      // the element that call returns is placed here.
      grid.GetElementList(0, line).push_back(clone->Clone());
      PlaceOnDisplay(grid, grid.AddElement(std::move(clone)));
    }
  }
  // The element value editor opens on a double click.
  grid.m_bValueMode = TRUE;

  connect(m_details, &QPushButton::clicked, this, &CMsgTxtDisplay::OnDetails);
  // Nothing tells the page that a value has changed: the repaint makes the elements draw again
  // with the view as it is then.
  connect(&m_timer, &QTimer::timeout, this, [this] { m_grid->viewport()->update(); });
  m_timer.start(kTimerMs);
}

// The editor points into a clone owned by the grid, so it goes at once and not through
// deleteLater. The grid is a child widget that outlives this destructor's body, hence its host is
// cleared before the page is gone.
CMsgTxtDisplay::~CMsgTxtDisplay() {
  m_timer.stop();
  if (m_editor) delete m_editor.data();
  m_grid->Grid().SetHost(nullptr);
}

void CMsgTxtDisplay::PlaceElements() {
  CGridCtrl& grid = m_grid->Grid();
  for (int line = 0; line < 4; ++line)
    for (auto& element : grid.GetShownElements(line)) PlaceOnDisplay(grid, element.get());
  if (m_editor) m_editor->FollowElement();
}

void CMsgTxtDisplay::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PlaceElements();
}

void CMsgTxtDisplay::keyPressEvent(QKeyEvent* e) {
  // Enter moves the focus on instead of closing the window.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QWidget::keyPressEvent(e);
}

// With an editor open, the click only discards its entry; the texts switch on the next click.
void CMsgTxtDisplay::OnDetails() {
  if (m_editor) {
    CloseElementEditor(false);
  } else {
    g_MsgTextDetailsFlag = g_MsgTextDetailsFlag ? 0 : 1;
  }
  m_grid->viewport()->update();
}

// Goes through the grid rather than straight to the host's overload, so that grid and page agree
// that the editor is closed.
void CMsgTxtDisplay::CloseElementEditor(bool apply) {
  m_grid->Grid().CloseElementEditor(apply ? TRUE : FALSE);
}

void CMsgTxtDisplay::FollowElement() {
  if (m_editor) m_editor->FollowElement();
}

void CMsgTxtDisplay::DrawElement(CGridCtrl*, CDC* dc, const CGridElement& element, bool selected) {
  const auto* preview = dynamic_cast<const CPreviewElement*>(&element);
  if (preview == nullptr) return;
  CWidget& widget = preview->Widget();
  if (selected) {
    widget.DrawSelected(m_pView, dc, g_MsgTextDetailsFlag);
  } else {
    widget.Draw(m_pView, dc, g_MsgTextDetailsFlag);
  }
}

bool CMsgTxtDisplay::CanEditElementValue(CGridCtrl*, const CGridElement* element) {
  const auto* preview = dynamic_cast<const CPreviewElement*>(element);
  if (preview == nullptr) return false;
  const CWidget& w = preview->Widget();
  // The block is tested first because the last test dereferences it; an element of negative kind
  // is refused.
  return w.m_pBlock != nullptr && w.m_nKind >= 0 && IsElementValueEditable(*w.m_pBlock, w.m_nParam);
}

void CMsgTxtDisplay::OpenElementEditor(CGridCtrl*, CGridElement* element) {
  auto* preview = dynamic_cast<CPreviewElement*>(element);
  if (preview == nullptr || m_editor) return;
  // The editor keeps a pointer to the clone's widget, so the clone must stay in the grid until the
  // editor is closed.
  m_editor = new CMsgElementEditDlg(m_grid, &preview->Widget(), m_pView);
}

void CMsgTxtDisplay::CloseElementEditor(CGridCtrl*, bool apply) {
  if (!m_editor) return;
  CMsgElementEditDlg* editor = m_editor;
  // Cleared before EndEdit, which may put up a message: a second close arriving meanwhile finds no
  // editor and returns.
  m_editor = nullptr;
  editor->EndEdit(apply);
  editor->hide();
  // The close can come from the editor's own key handler, which still has to return, so the
  // deletion waits for the event loop.
  editor->deleteLater();
  m_grid->viewport()->update();
}

// ---- CAllDisplayMsgTxts ---------------------------------------------------------------------

CAllDisplayMsgTxts::CAllDisplayMsgTxts(CViewContext* view, QWidget* parent) : QDialog(parent), m_pView(view) {
  setObjectName("MessageTextsPreview");
  setWindowTitle(QtCaption("Message texts"));
  setModal(false);
  m_tabs = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  CZaradDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc != nullptr) {
    for (CBlockMSGTEXT* block : MessageTextsByPriority(*doc)) {
      auto* page = new CMsgTxtDisplay(view, block, m_tabs);
      m_tabs->addTab(page, ToQString(MessageTextPageCaption(block->GetPriority())));
      m_nCurrentPage = m_tabs->count() - 1;
    }
  }
  // Leaving a page discards its open value editor.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
    // The signal brings the index of the new page, not of the one left, so the pages are searched
    // for the open editor.
    for (int i = 0; i < PageCount(); ++i)
      if (Page(i)->GetElementEditor()) {
        Page(i)->CloseElementEditor(false);
        break;
      }
  });
}

CAllDisplayMsgTxts::~CAllDisplayMsgTxts() = default;

int CAllDisplayMsgTxts::PageCount() const {
  return m_tabs->count();
}

// Null for an index outside the tabs, such as the -1 that ActivePage gives when there are none.
CMsgTxtDisplay* CAllDisplayMsgTxts::Page(int index) const {
  return qobject_cast<CMsgTxtDisplay*>(m_tabs->widget(index));
}

int CAllDisplayMsgTxts::ActivePage() const {
  return m_tabs->currentIndex();
}

void CAllDisplayMsgTxts::SetActivePage(int index) {
  if (index >= 0 && index < PageCount()) m_tabs->setCurrentIndex(index);
}

std::vector<CBlockMSGTEXT*> CAllDisplayMsgTxts::PageBlocks() const {
  std::vector<CBlockMSGTEXT*> blocks;
  // A block that is gone still takes its place as null, so that index i stays the index of page i.
  for (int i = 0; i < PageCount(); ++i)
    blocks.push_back(FindMessageBlock(m_pView, Page(i)->GetBlockNumber()));
  return blocks;
}

void CAllDisplayMsgTxts::ActivateEnabledPages() {
  const auto blocks = PageBlocks();
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i] && blocks[i]->m_nValue[0] == 1) SetActivePage(static_cast<int>(i));
}

void CAllDisplayMsgTxts::UpdateActivePage(int mode, int number) {
  const int page = MessageTextPageToActivate(PageBlocks(), mode, number, ActivePage());
  // A negative result leaves the page in front as it is.
  if (page >= 0) SetActivePage(page);
}

void CAllDisplayMsgTxts::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  m_nCurrentPage = ActivePage();
  if (CMsgTxtDisplay* page = Page(m_nCurrentPage)) page->FollowElement();
}
