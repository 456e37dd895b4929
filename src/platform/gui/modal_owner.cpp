#include "platform/gui/modal_owner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Whether a modal box or dialog, or a menu, runs its loop now.
bool ModalLoopRuns() {
  return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

// Deletes its window once the modal boxes, dialogs and menus that run now have ended: each
// window hidden (a box or menu ending) has it look again, from the event loop.
class DeletionAfterModalLoops : public QObject {
 public:
  static constexpr const char* kName = "deletionAfterModalLoops";

  explicit DeletionAfterModalLoops(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(kName);
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && !m_bLooking) {
      m_bLooking = true;
      QTimer::singleShot(0, this, [this] {
        m_bLooking = false;
        if (ModalLoopRuns()) return;
        QCoreApplication::instance()->removeEventFilter(this);
        m_window->deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* m_window;
  bool m_bLooking = false;
};

}  // namespace

QWidget* ModalOwner(QWidget* from) {
  QWidget* window = from ? from : QApplication::activeWindow();
  if (!window) window = QApplication::activeModalWidget();
  while (window) {
    window = window->window();
    if (window->isModal() || !window->parentWidget()) return window;
    window = window->parentWidget();
  }
  return nullptr;
}

void DeleteOutsideModalLoops(QWidget* window) {
  if (!window) return;
  window->hide();
  if (!ModalLoopRuns()) {
    window->deleteLater();
    return;
  }
  if (!window->findChild<QObject*>(DeletionAfterModalLoops::kName, Qt::FindDirectChildrenOnly))
    new DeletionAfterModalLoops(window);
}
