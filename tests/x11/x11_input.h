// Real input through the X server's test extension (xdotool), as a user's mouse and
// keyboard give it, for the tests on a real X server.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace x11_input {

inline bool Xdo(const QStringList& args) {
  return QProcess::execute("xdotool", args) == 0;
}

// Lets the window system and the program take in what was sent.
inline void Settle(int ms = 300) {
  QTest::qWait(ms);
}

// Clicks (clicks times) at a point of the widget.
inline void Click(QWidget* widget, QPoint local, int clicks = 1) {
  const QPoint at = widget->mapToGlobal(local);
  ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
  ASSERT_TRUE(Xdo({"click", "--repeat", QString::number(clicks), "--delay", "80", "1"}));
  Settle();
}

}  // namespace x11_input
