/*
 * Connects a grid engine, held in m_grid, to Qt in both directions. Qt events become Windows-style
 * key codes, MK_ flags and viewport points for the grid's On... handlers, and the grid calls back
 * through the CGridWindow overrides for repaints, scroll bars, the timer, the clipboard, drags and
 * editors. Those callbacks do not draw: they mark the viewport for repainting, and paintEvent
 * later draws the cells with the track line and drag outline on top. One in-place editor can be
 * open at a time; m_editor, m_editRow and m_editCol remember it until EndEditor hands its text
 * back to the grid.
 */
#include "controls/gui/grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDrag>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "controls/gui/date_time_sections.h"
#include "platform/gui/qt_dc.h"
#include "platform/gui/qt_string.h"

namespace {

// One runner serves all grid widgets of the process. It is empty until SetDragRunner fills it, and
// DoDragDrop takes empty to mean a real drag.
CGridWidget::DragRunner& Runner() {
  static CGridWidget::DragRunner runner;
  return runner;
}

// The virtual-key code of a Qt key; 0 for keys the grid does not know.
UINT VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    // Qt reports Shift+Tab as a key of its own. Both become VK_TAB, so the direction survives only
    // in MK_SHIFT, which keyPressEvent adds.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Plus:
      return VK_ADD;
    default:
      // Virtual-key codes of letters and digits equal their ASCII capitals and digits: Key_C is
      // two past Key_A, so it gives 'C', 0x43.
      if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
      if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
      return 0;
  }
}

// Only Shift and Ctrl are carried over; Alt and the other Qt modifiers are dropped.
UINT Modifiers(Qt::KeyboardModifiers mods) {
  UINT mk = 0;
  if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

// buttons() is the state after the event, so on a left release MK_LBUTTON is already missing from
// the flags.
UINT MouseFlags(const QMouseEvent* e) {
  UINT mk = Modifiers(e->modifiers());
  if (e->buttons() & Qt::LeftButton) mk |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) mk |= MK_RBUTTON;
  return mk;
}

// The casts cut toward zero: 10.9 becomes 10 and -0.5 becomes 0.
CPoint ToCPoint(const QPointF& p) {
  return CPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Move is tested first, so an effect with both bits set becomes a move.
Qt::DropAction ToDropAction(int effect) {
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

// Ends an in-place editor on the keys that finish it.
class EditorKeys : public QObject {
 public:
  EditorKeys(CGridWidget* grid, std::function<void(bool, UINT)> end, bool exitOnArrows)
      : QObject(grid), m_end(std::move(end)), m_exitOnArrows(exitOnArrows) {}

 protected:
  // Returning true swallows a finishing key, so the editor does not act on it as well. Other
  // events, the loss of focus included, still reach the editor.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      const UINT vk = VirtualKey(k->key());
      // The key goes along with the stored text, so the grid learns what ended the edit.
      if (vk == VK_RETURN || vk == VK_TAB) {
        m_end(true, vk);
        return true;
      }
      if (vk == VK_ESCAPE) {
        m_end(false, vk);
        return true;
      }
      const bool arrow =
          vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
      // Page Up and Page Down count as arrows here. Without m_exitOnArrows they stay with the
      // editor unless Ctrl is held.
      if (arrow && (m_exitOnArrows || (k->modifiers() & Qt::ControlModifier))) {
        m_end(true, vk);
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      // Losing the focus stores the text, with 0 for "no key". This also arrives while EndEditor
      // is hiding the editor; the null check there makes that second call do nothing.
      m_end(true, 0);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void(bool, UINT)> m_end;
  bool m_exitOnArrows;
};

}  // namespace

CGridWidget::CGridWidget(QWidget* parent, int rows, int cols, int fixedRows, int fixedCols)
    : QAbstractScrollArea(parent), m_grid(std::make_unique<CGridCtrl>(rows, cols, fixedRows, fixedCols)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
  // change the cursor over cells and borders.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before a paint, so whatever OnDraw leaves unpainted keeps its
  // old pixels.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::StyledPanel);
  // The policies switch only between always off and always on, through ShowScrollBar. Qt's
  // as-needed rule is not used, so the grid decides when a bar is there.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_timer.setSingleShot(false);
  connect(&m_timer, &QTimer::timeout, this, [this] { m_grid->OnTimer(); });
  // A wheel notch scrolls as many lines as the desktop says.
  m_grid->m_nRowsPerWheelNotch = std::max(1, QApplication::wheelScrollLines());
  m_grid->AttachWindow(this);
}

CGridWidget::~CGridWidget() {
  m_DropTarget.Revoke();
  // m_grid is the first member declared and so the last destroyed. Detaching here leaves it no
  // pointer to a window whose other members are already gone.
  m_grid->AttachWindow(nullptr);
}

void CGridWidget::SetDragRunner(DragRunner runner) {
  // An empty runner brings back real drags, for all grid widgets at once.
  Runner() = std::move(runner);
}

// ---- CGridWindow -------------------------------------------------------------------

CRect CGridWidget::GetClientRect() const {
  const QRect r = viewport()->rect();
  // The size excludes the frame and any visible scroll bar. Right and bottom are exclusive: a 200
  // by 100 viewport gives 0, 0, 200, 100, where QRect::right() would say 199.
  return CRect(0, 0, r.width(), r.height());
}

void CGridWidget::Invalidate(const CRect* rect) {
  if (rect == nullptr) {
    // update() only queues a paint, and Qt merges several requests into one paintEvent.
    viewport()->update();
  } else {
    viewport()->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
  }
}

// Gives the grid a DC for measuring text outside a paint. It is made on first use and stays owned
// by the widget. The DC is declared after the image it draws on, so it is destroyed before it.
CDC* CGridWidget::GetMeasureDC() {
  if (!m_measureDC) {
    m_measureImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    m_measureImage->setDevicePixelRatio(1.0);
    m_measureDC = std::make_unique<CQtDC>(m_measureImage.get());
  }
  return m_measureDC.get();
}

void CGridWidget::ShowScrollBar(int bar, bool show) {
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (bar == SB_HORZ) {
    setHorizontalScrollBarPolicy(policy);
  } else {
    setVerticalScrollBarPolicy(policy);
  }
}

// With max 999 and page 200 the bar runs from 0 to 800. A page below 1 counts as 1, and a page
// larger than max + 1 gives the range 0 to 0, so the thumb cannot move.
void CGridWidget::SetScrollRange(int bar, int max, int page) {
  QScrollBar* sb = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
  // Narrowing the range can move the current value, which makes Qt call scrollContentsBy. The flag
  // keeps that from going back to the grid as if the user had scrolled.
  m_inScrollUpdate = true;
  // A range 0 .. max with a page of page positions: the thumb stops at max - page + 1.
  sb->setRange(0, std::max(0, max - std::max(page, 1) + 1));
  sb->setPageStep(std::max(page, 1));
  // The arrow buttons of both bars step by the height of a default cell, and by at least 1.
  sb->setSingleStep(std::max(1, m_grid->GetDefaultCell(FALSE, FALSE)->GetHeight()));
  m_inScrollUpdate = false;
}

int CGridWidget::GetScrollPos(int bar) const {
  return (bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar())->value();
}

// The bar clamps pos to its range, so a new range has to be set before a position that needs it.
// The flag holds back scrollContentsBy, as in SetScrollRange.
void CGridWidget::SetScrollPos(int bar, int pos) {
  m_inScrollUpdate = true;
  (bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar())->setValue(pos);
  m_inScrollUpdate = false;
}

int CGridWidget::GetScrollBarSize() const {
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CGridWidget::SetCursor(GridCursor cursor) {
  switch (cursor) {
    case GridCursor::kSizeWE:
      viewport()->setCursor(Qt::SizeHorCursor);
      break;
    case GridCursor::kSizeNS:
      viewport()->setCursor(Qt::SizeVerCursor);
      break;
    case GridCursor::kHand:
      viewport()->setCursor(Qt::PointingHandCursor);
      break;
    case GridCursor::kWait:
      break;  // selections are quick; no busy cursor flashes
    default:
      viewport()->setCursor(Qt::ArrowCursor);
      break;
  }
}

void CGridWidget::SetFocus() {
  setFocus(Qt::MouseFocusReason);
}

void CGridWidget::SetCapture(bool capture) {
  // Qt grabs the mouse for the widget under a press by itself.
  (void)capture;
}

void CGridWidget::SetTimer(bool run, int intervalMs) {
  if (run) {
    // Starting a running timer restarts it with the new interval. It then repeats until run is
    // false.
    m_timer.start(intervalMs);
  } else {
    m_timer.stop();
  }
}

// The point is in viewport coordinates and may be negative or past the edges when the pointer is
// outside.
bool CGridWidget::GetCursorPos(CPoint* pt) const {
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  *pt = CPoint(p.x(), p.y());
  return true;
}

// Works like an inverted line on the screen. (true, 120) shows a line at x = 120, the same call
// again takes it away, and (true, 130) in between would move it instead.
void CGridWidget::InvertTrackLine(bool vertical, int pos) {
  // The line is drawn by paintEvent; a second call at the same place removes it.
  if (m_trackLine && m_trackLine->first == vertical && m_trackLine->second == pos) {
    m_trackLine.reset();
  } else {
    m_trackLine = std::make_pair(vertical, pos);
  }
  viewport()->update();
}

// Toggles like InvertTrackLine: the same rectangle twice clears the outline, another one replaces
// it.
void CGridWidget::DrawDragOutline(const CRect& rect) {
  if (m_dragOutline && *m_dragOutline == rect) {
    m_dragOutline.reset();
  } else {
    m_dragOutline = rect;
  }
  viewport()->update();
}

// The caller owns the result and must delete it or pass it to Qt. A part missing from data is left
// out, so FromMimeData finds it missing too.
QMimeData* CGridWidget::ToMimeData(const CGridDataObject& data) {
  auto* mime = new QMimeData;
  if (data.text) {
    std::u16string text = *data.text;
    // The text may carry a terminating NUL and bytes after it; u"ab\0c" becomes "ab".
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    mime->setText(QString::fromStdU16String(text));
  }
  if (data.widget) {
    mime->setData(kGridWidgetMimeType, QByteArray(reinterpret_cast<const char*>(data.widget->data()),
                                                  static_cast<int>(data.widget->size())));
  }
  return mime;
}

// A null mime gives an object with neither text nor widget. Each part is filled only if its format
// is present, so plain text from another program arrives with no widget record.
CGridDataObject CGridWidget::FromMimeData(const QMimeData* mime) {
  CGridDataObject data;
  if (mime == nullptr) return data;
  if (mime->hasText()) data.text = mime->text().toStdU16String();
  if (mime->hasFormat(kGridWidgetMimeType)) {
    const QByteArray bytes = mime->data(kGridWidgetMimeType);
    data.widget = std::vector<BYTE>(bytes.begin(), bytes.end());
  }
  return data;
}

void CGridWidget::SetClipboard(const CGridDataObject& data) {
  // The clipboard takes ownership of the MIME data, so nothing is deleted here.
  QApplication::clipboard()->setMimeData(ToMimeData(data));
}

CGridDataObject CGridWidget::GetClipboard() const {
  return FromMimeData(QApplication::clipboard()->mimeData());
}

// Ownership differs by path: a runner only borrows the MIME data, which is deleted after it
// returns, while QDrag takes it over.
int CGridWidget::DoDragDrop(const CGridDataObject& data, int allowedEffects) {
  QMimeData* mime = ToMimeData(data);
  if (Runner()) {
    const int effect = Runner()(this, mime);
    delete mime;
    return effect;
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  Qt::DropActions actions;
  if (allowedEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (allowedEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  // exec returns only when the drag is over. Until then this widget's own drag and drop handlers
  // can run, if the pointer is over it.
  const Qt::DropAction result = drag->exec(actions, Qt::MoveAction);
  if (result == Qt::MoveAction) return DROPEFFECT_MOVE;
  if (result == Qt::CopyAction) return DROPEFFECT_COPY;
  // A cancelled or refused drag ends here.
  return DROPEFFECT_NONE;
}

void CGridWidget::NextDialogControl() {
  // The base version is named on purpose: the override below refuses to move the focus while the
  // grid wants Tab.
  QAbstractScrollArea::focusNextPrevChild(true);
}

void CGridWidget::OpenUrl(const CString& url) {
  QString text = ToQString(url);
  // Without a scheme QUrl would read the text as a relative path. The test is case-sensitive, and
  // other text is passed on as it is.
  if (text.startsWith("www.")) text.prepend("http://");
  QDesktopServices::openUrl(QUrl(text));
}

// ---- In-place editors ----------------------------------------------------------------

bool CGridWidget::OpenInPlaceEditor(const GridEditorRequest& request) {
  // A second editor is refused until EndEditor has cleared m_editor.
  if (m_editor) return false;
  // The extra pixel each way covers the right and bottom edge: a width of 40 becomes 41.
  const QRect rect(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  // An editor opened by a click keeps the arrow keys for its caret; one opened from the keyboard
  // ends on them.
  const bool exitOnArrows = request.startKey != VK_LBUTTON;
  m_editRow = request.row;
  m_editCol = request.col;
  m_editKind = request.kind;
  QWidget* editor = nullptr;
  switch (request.kind) {
    case GridEditorRequest::Kind::kNumeric: {
      auto* edit = new QLineEdit(viewport());
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      // The field holds one digit or nothing.
      edit->setMaxLength(1);
      edit->setText(ToQString(request.text));
      // A printable start key replaces the old text: a cell with 3, opened by '7', starts with 7.
      // Selecting first matters, because a full field of length 1 would take no further digit.
      if (request.startKey >= 0x20 && request.startKey != VK_LBUTTON) {
        edit->selectAll();
        edit->insert(QString(QChar(static_cast<char16_t>(request.startKey))));
      }
      editor = edit;
      break;
    }
    case GridEditorRequest::Kind::kCombo: {
      auto* combo = new QComboBox(viewport());
      combo->setEditable(request.style != 3);  // CBS_DROPDOWNLIST offers only its items
      for (const CString& item : request.items) combo->addItem(ToQString(item));
      const int at = combo->findText(ToQString(request.text));
      // Text that is not among the items can be shown only by an editable combo; a list-only one
      // stays on its first item.
      if (at >= 0) {
        combo->setCurrentIndex(at);
      } else if (combo->isEditable()) {
        combo->setEditText(ToQString(request.text));
      }
      editor = combo;
      break;
    }
    case GridEditorRequest::Kind::kDateTime: {
      // The request's time is in seconds since the epoch and is shown in local time.
      auto* picker = new QDateTimeEdit(QDateTime::fromSecsSinceEpoch(request.time), viewport());
      CDateTimeSections::Attach(picker);
      editor = picker;
      break;
    }
  }
  m_editor = editor;
  editor->setGeometry(rect);
  editor->setFont(viewport()->font());
  // Every way the filter finds to end the edit leads into EndEditor. It is installed before the
  // editor gets the focus, so it sees the first key typed there.
  editor->installEventFilter(new EditorKeys(
      this, [this](bool store, UINT key) { EndEditor(store, key); }, exitOnArrows));
  editor->show();
  editor->setFocus();
  return true;
}

void CGridWidget::EndInPlaceEditor() {
  EndEditor(true, 0);
}

void CGridWidget::EndEditor(bool store, UINT lastKey) {
  if (m_editor == nullptr) return;
  QWidget* editor = m_editor;
  // Cleared before anything else, because hiding the editor and moving the focus send it a
  // FocusOut, which calls this method again. That inner call must find no editor.
  m_editor = nullptr;
  CString text = m_grid->GetItemText(m_editRow, m_editCol);
  // Without store, text keeps the cell's present text, so the grid is still told that editing
  // ended but receives no change. At most one of the casts below succeeds.
  if (store) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) text = ToCString(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) text = ToCString(combo->currentText());
    // This is the text as displayed, so it depends on the picker's display format.
    if (auto* picker = qobject_cast<QDateTimeEdit*>(editor)) text = ToCString(picker->text());
  }
  editor->hide();
  // This often runs inside the editor's own event filter. Deleting it at once would destroy an
  // object that is still handling an event.
  editor->deleteLater();
  setFocus();
  // m_editor is already null, so the grid is free to open another editor from this call.
  m_grid->OnEndInPlaceEdit(m_editRow, m_editCol, text, lastKey);
  if (CGridCellBase* cell = m_grid->GetCell(m_editRow, m_editCol)) cell->OnEndEdit();
}

// ---- Events --------------------------------------------------------------------------

void CGridWidget::UpdateModifiers(Qt::KeyboardModifiers mods) {
  // The key, mouse and wheel handlers do this before they pass their event on, so the grid works
  // with the Shift and Ctrl state of that event.
  m_grid->SetKeyModifiers(Modifiers(mods));
}

bool CGridWidget::event(QEvent* e) {
  // Tab and Shift+Tab move inside the grid while it keeps them.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && m_grid->WantsTab()) {
      // Called directly, because QWidget::event would first try to move the focus on Tab.
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

bool CGridWidget::focusNextPrevChild(bool next) {
  // False tells Qt that the focus stays where it is.
  if (m_grid->WantsTab()) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridWidget::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  {
    CQtDC dc(&painter);
    const QRect r = e->rect();
    // QRect::right() is the last pixel inside and CRect's right is one past it: left 0 and width
    // 100 give 99, so the clip ends at 100.
    dc.IntersectClipRect(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    m_grid->OnDraw(&dc);
  }
  // Drawn after the cells, and after the DC has been destroyed, so that the line lies on top of
  // them.
  if (m_trackLine) {
    painter.setPen(QPen(Qt::black, 2));
    if (m_trackLine->first) {
      painter.drawLine(m_trackLine->second, 0, m_trackLine->second, viewport()->height());
    } else {
      painter.drawLine(0, m_trackLine->second, viewport()->width(), m_trackLine->second);
    }
  }
  if (m_dragOutline) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRect(m_dragOutline->left, m_dragOutline->top, m_dragOutline->Width(), m_dragOutline->Height()));
  }
}

void CGridWidget::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // Runs at each resize, so Register has to cope with being called again for the same widget.
  m_DropTarget.Register(this);
  m_grid->OnSize();
}

void CGridWidget::scrollContentsBy(int, int) {
  // The grid itself is moving the bar through SetScrollRange or SetScrollPos; telling it again
  // would re-enter it.
  if (m_inScrollUpdate) return;
  // The user moved a scroll bar: the grid takes the new position.
  m_grid->OnHScroll(SB_THUMBTRACK);
  // Both directions are reported whichever bar moved, since the deltas are not used. GetScrollPos
  // gives the new positions.
  m_grid->OnVScroll(SB_THUMBTRACK);
  viewport()->update();
}

void CGridWidget::keyPressEvent(QKeyEvent* e) {
  UpdateModifiers(e->modifiers());
  const UINT vk = VirtualKey(e->key());
  // Backtab has become plain VK_TAB, so Shift is set here even if the event's modifiers lack it.
  if (e->key() == Qt::Key_Backtab) m_grid->SetKeyModifiers(m_grid->GetKeyModifiers() | MK_SHIFT);
  if (vk != 0) m_grid->OnKeyDown(vk);
  // Escape is not the grid's: it goes on to the dialog or sheet, which closes.
  if (vk == VK_ESCAPE) {
    // An ignored event travels on to the parent widget.
    e->ignore();
    return;
  }
  // The characters the key produced, as WM_CHAR after WM_KEYDOWN.
  if (e->modifiers() & Qt::ControlModifier) return;
  // Backspace is sent by itself because the loop below drops its character, 0x08, as a control
  // character.
  if (vk == VK_BACK) {
    m_grid->OnChar(VK_BACK);
    return;
  }
  // One character at a time, a surrogate pair as the character it makes.
  for (const char32_t c : e->text().toUcs4()) {
    // Enter (0x0D) and Tab (0x09) stop here; the grid has already had them through OnKeyDown.
    if (c < 0x20 || c == 0x7F) continue;
    // 'a' (0x61) goes to OnChar, while an accented e (0xE9) goes to OnImeChar.
    if (c >= 0x80) {
      m_grid->OnImeChar(c);
    } else {
      m_grid->OnChar(c);
    }
  }
}

void CGridWidget::keyReleaseEvent(QKeyEvent* e) {
  UpdateModifiers(e->modifiers());
}

void CGridWidget::inputMethodEvent(QInputMethodEvent* e) {
  // Only committed text counts, and all of it goes to OnImeChar, ASCII included. Text still being
  // composed is not passed on.
  for (const char32_t c : e->commitString().toUcs4()) m_grid->OnImeChar(c);
  e->accept();
}

void CGridWidget::mousePressEvent(QMouseEvent* e) {
  UpdateModifiers(e->modifiers());
  // Other buttons only refresh the modifiers.
  if (e->button() == Qt::LeftButton) m_grid->OnLButtonDown(MouseFlags(e), ToCPoint(e->position()));
}

void CGridWidget::mouseMoveEvent(QMouseEvent* e) {
  UpdateModifiers(e->modifiers());
  m_grid->OnMouseMove(MouseFlags(e), ToCPoint(e->position()));
  // Read after OnMouseMove, so a mode that the move has just started or ended counts. In any other
  // mode the cursor stays as it is.
  if (m_grid->GetMouseMode() == MOUSE_NOTHING) SetCursor(m_grid->GetCursorAt(ToCPoint(e->position())));
}

void CGridWidget::mouseReleaseEvent(QMouseEvent* e) {
  UpdateModifiers(e->modifiers());
  if (e->button() == Qt::LeftButton) m_grid->OnLButtonUp(MouseFlags(e), ToCPoint(e->position()));
}

// Qt sends this in place of the second press, so a double click reaches the grid as down, up,
// double click, up.
void CGridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  UpdateModifiers(e->modifiers());
  if (e->button() == Qt::LeftButton) m_grid->OnLButtonDblClk(MouseFlags(e), ToCPoint(e->position()));
}

void CGridWidget::wheelEvent(QWheelEvent* e) {
  UpdateModifiers(e->modifiers());
  // Qt's angle delta is 120 for a usual wheel notch, the same as WHEEL_DELTA, so it needs no
  // conversion. Sideways scrolling is not passed on.
  m_grid->OnMouseWheel(Modifiers(e->modifiers()), e->angleDelta().y(), ToCPoint(e->position()));
  e->accept();
}

void CGridWidget::dragEnterEvent(QDragEnterEvent* e) {
  const UINT keys = Modifiers(e->modifiers());
  const int effect =
      m_DropTarget.OnDragEnter(this, FromMimeData(e->mimeData()), keys, ToCPoint(e->position()));
  // The grid may accept later moves over other cells: the enter is always taken.
  e->setDropAction(ToDropAction(effect));
  // Qt sends no move events to a widget that has not accepted the enter.
  e->accept();
}

void CGridWidget::dragMoveEvent(QDragMoveEvent* e) {
  const UINT keys = Modifiers(e->modifiers());
  // Scrolling comes first, so OnDragOver judges the cell that is under the pointer afterwards.
  m_DropTarget.OnDragScroll(this, keys, ToCPoint(e->position()));
  const int effect =
      m_DropTarget.OnDragOver(this, FromMimeData(e->mimeData()), keys, ToCPoint(e->position()));
  if (effect == DROPEFFECT_NONE) {
    // This refuses the present position only; the next move asks again.
    e->ignore();
  } else {
    e->setDropAction(ToDropAction(effect));
    e->accept();
  }
}

void CGridWidget::dragLeaveEvent(QDragLeaveEvent* e) {
  m_DropTarget.OnDragLeave(this);
  e->accept();
}

void CGridWidget::dropEvent(QDropEvent* e) {
  // Ctrl alone decides between copy and move here. For a drag from a grid widget, the action set
  // below is what its DoDragDrop gets back from exec.
  const int effect = (Modifiers(e->modifiers()) & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  if (m_DropTarget.OnDrop(this, FromMimeData(e->mimeData()), effect, ToCPoint(e->position()))) {
    e->setDropAction(ToDropAction(effect));
    e->accept();
  } else {
    e->ignore();
  }
}

// ---- Printing ------------------------------------------------------------------------

void CGridWidget::Print(QPrinter* printer, const CString& title) {
  CQtDC dc(printer);
  CPrintInfo info;
  info.m_strTitle = title;
  // Without a title the nearest ancestor that has a window title supplies it; if none has, it
  // stays empty.
  if (info.m_strTitle.IsEmpty()) {
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (!w->windowTitle().isEmpty()) {
        info.m_strTitle = ToCString(w->windowTitle());
        break;
      }
    }
  }
  // PrintAll gets the page break as a callback, so the grid code needs no knowledge of QPrinter.
  m_grid->PrintAll(&dc, &info, [printer] { printer->newPage(); });
}
