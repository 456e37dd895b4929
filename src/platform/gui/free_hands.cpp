/*
 * Reads Qt's application-wide modal, popup and mouse button state, and filters the application's
 * events for moments when that state may have changed.
 */
#include "platform/gui/free_hands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <utility>

bool HandsFree() {
  return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
         QGuiApplication::mouseButtons() == Qt::NoButton;
}

FreeHandsWatch::FreeHandsWatch(QObject* parent, std::function<void()> recheck)
    : QObject(parent), m_recheck(std::move(recheck)) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool FreeHandsWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::MouseButtonRelease:
    case QEvent::WindowActivate:
      // The filter runs before the watched object handles the event, so recheck waits for the
      // event loop; destroying this object cancels it.
      QTimer::singleShot(0, this, m_recheck);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
