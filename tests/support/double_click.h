// A double click in the gui tests, ended as a user's ends: QTest's mouseDClick sends the
// second press (as the double click) but not the release after it, so the button would
// stay held for what the test does next and for the tests after it.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>

inline void DoubleClick(QWidget* widget, QPoint pos = QPoint(), Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {}) {
  const QPointer<QWidget> target(widget);
  QTest::mouseDClick(widget, button, modifiers, pos);
  if (target) {
    QTest::mouseRelease(target, button, modifiers, pos);
  } else {
    // The double click closed what it clicked: the button is let go over nothing of the test's.
    QWidget nowhere;
    QTest::mouseRelease(&nowhere, button, modifiers);
  }
}
