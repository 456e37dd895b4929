#include "pages/gui/grid_page_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>

#include "controls/gui/grid_widget.h"
#include "pages/grid_page.h"
#include "pages/gui/qt_page_dialog.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_text_page.h"

namespace {

// Fits the editor's cells to the grid's window whenever that changes size. The window
// is the grid's viewport, which takes its size after the grid's own: fitted to the
// grid's resize, the cells would be shared out over the size the viewport had before (a
// shrink would then show scroll bars, and leave a strip where they were once the cells
// fitted the smaller viewport).
class CGridFitter : public QObject {
 public:
  CGridFitter(CGridPage* page, QObject* parent) : QObject(parent), m_pPage(page) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) m_pPage->FitGrid();
    return QObject::eventFilter(watched, event);
  }

 private:
  CGridPage* m_pPage;
};

// Enter in a control of the editor moves the focus on, as Tab does.
class CEnterAsTab : public QObject {
 public:
  explicit CEnterAsTab(QWidget* host) : QObject(host) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || qobject_cast<CGridWidget*>(watched))
      return QObject::eventFilter(watched, event);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers());
    QApplication::sendEvent(watched, &tab);
    return true;
  }
};

// The special-character popup: ten buttons just below the button that opens it
// (above it where the screen ends below).
void OfferSpecialChars(CMessageTexts_New* page, CQtPageHost* host) {
  auto popup = std::make_shared<QPointer<QFrame>>();
  page->m_specialChars.isOpen = [popup] { return !popup->isNull(); };
  page->m_specialChars.close = [popup] {
    if (!popup->isNull()) (*popup)->close();
  };
  page->m_specialChars.open = [page, host, popup] {
    auto* frame = new QFrame(host, Qt::Popup);
    frame->setObjectName(QStringLiteral("specialChars"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::Box);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (int k = 0; k < 10; ++k) {
      const char16_t ch = CMessageTexts_New::kSpecialChars[k];
      auto* button = new QToolButton(frame);
      button->setObjectName(QStringLiteral("SC%1").arg(k + 1));
      button->setText(QString(QChar(ch)));
      button->setFixedSize(24, 24);
      QObject::connect(button, &QToolButton::clicked, frame, [page, ch] { page->InsertSpecialChar(ch); });
      layout->addWidget(button);
    }
    frame->adjustSize();
    QWidget* button = host->Control(CMessageTexts_New::kIdSpecial);
    QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : host->mapToGlobal(QPoint(0, 0));
    if (const QScreen* screen = button ? button->screen() : host->screen()) {
      const QRect room = screen->availableGeometry();
      if (button && at.y() + frame->height() > room.bottom() + 1)
        at.setY(button->mapToGlobal(QPoint(0, 0)).y() - frame->height());
      at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - frame->width())));
    }
    frame->move(at);
    *popup = frame;
    frame->show();
  };
}

// The message-text editors follow their sheet's size: the grid takes what the page
// gains beyond the size it was laid out for, the controls below the grid move down
// and those right of it move right. A control the page itself places again (a row
// shown or hidden) is taken where the page put it.
class CEditorStretch : public QObject {
 public:
  CEditorStretch(QWidget* host, CGridWidget* grid) : QObject(host), m_pHost(host), m_pGrid(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_pHost && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
      Stretch();
    return QObject::eventFilter(watched, event);
  }

 private:
  struct Placed {
    QRect base;     // where the page put it
    QRect applied;  // where it was put for the last size
  };

  QRect BaseOf(QWidget* w) {
    auto it = m_placed.find(w);
    if (it == m_placed.end() || w->geometry() != it->second.applied) {
      m_placed[w] = {w->geometry(), w->geometry()};
      return w->geometry();
    }
    return it->second.base;
  }

  void Stretch() {
    if (!m_pGrid) return;
    const QSize laid = m_pHost->minimumSize();
    const int dx = std::max(0, m_pHost->width() - laid.width());
    const int dy = std::max(0, m_pHost->height() - laid.height());
    const QRect grid = BaseOf(m_pGrid);
    for (QObject* child : m_pHost->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow()) continue;
      const QRect base = w == m_pGrid ? grid : BaseOf(w);
      QRect to = base;
      if (w == m_pGrid || base.contains(grid)) {
        to.setSize(base.size() + QSize(dx, dy));  // the grid and the frame around it
      } else {
        if (base.top() >= grid.bottom()) to.translate(0, dy);
        if (base.left() >= grid.right()) to.translate(dx, 0);
      }
      m_placed[w] = {base, to};
      if (w->geometry() != to) w->setGeometry(to);
    }
  }

  QWidget* m_pHost;
  QPointer<CGridWidget> m_pGrid;
  std::map<QWidget*, Placed> m_placed;
};

}  // namespace

CGridWidget* AttachMessageTextGrid(CParamPage* page, CQtPageHost* host) {
  auto* editor = dynamic_cast<CGridPage*>(page);
  if (!editor || !host) return nullptr;
  InstallQtPageDialogRunner();  // the element dialogs
  const int id = editor->GridControlId();
  const ControlDesc* place = page->Describe().Find(id);
  auto* grid = new CGridWidget(host);
  grid->setObjectName(dynamic_cast<CMessageTexts_New*>(page) ? QStringLiteral("messageTextGrid")
                                                             : QStringLiteral("statusNameGrid"));
  if (place) host->Follow(grid, id);
  if (QWidget* placeholder = host->Control(id)) placeholder->hide();
  grid->show();
  editor->AttachGrid(&grid->Grid());
  grid->viewport()->installEventFilter(new CGridFitter(editor, grid));
  if (auto* texts = dynamic_cast<CMessageTexts_New*>(page)) {
    // Enter moves on instead of closing the sheet.
    auto* keys = new CEnterAsTab(host);
    for (QWidget* child : host->findChildren<QWidget*>()) child->installEventFilter(keys);
    OfferSpecialChars(texts, host);
    host->installEventFilter(new CEditorStretch(host, grid));
  }
  return grid;
}
