// The wait of a gui test that shows that something does not happen within a time (a
// stopped clock that must not tick, a selection or a dialog that must not come) where the
// program has no event of its own that proves the time has passed.
#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>

#include "support/wait_for.h"

// Runs the event loop until a timer started now for ms milliseconds has fired, however
// late a busy machine lets it fire. A thread's timers fire in the order they fall due, so
// by then every timer the program started before, due within ms (a coarse timer's few
// percent of slack included, where ms leaves room for them), has fired and been handled.
// False when it has not fired within a minute more.
inline bool RunTimersDueWithin(int ms) {
  QObject context;
  bool fired = false;
  QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&fired] { fired = true; });
  return WaitUntil([&fired] { return fired; }, ms + 60000);
}
