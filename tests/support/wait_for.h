// The wait of a gui test for something the program, or another program (the X server, the
// window manager), does from an event loop: a window that closes as another takes the
// activation, a question that comes, a key or a click that arrives.
#pragma once

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

// Milliseconds of the kernel's monotonic clock, asked of the kernel itself: a clock that a
// library preloaded to speed time up (faketime's) does not reach, so that a wait for another
// program gives it the real time it takes.
inline long long KernelMilliseconds() {
  struct timespec now = {};
  ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs the event loop (deferred deletions too) until the condition holds: false only when it
// has not within ms milliseconds (a minute unless given) of the kernel's clock, so that
// neither a busy machine nor a clock that runs fast (faketime's) cuts the wait short.
template <typename F>
bool WaitUntil(F condition, int ms = 60000) {
  const long long end = KernelMilliseconds() + ms;
  QTimer tick;  // wakes the loop to look again
  tick.start(10);
  while (!condition()) {
    if (KernelMilliseconds() >= end) return condition();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}
