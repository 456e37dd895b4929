// A fork for a child process that runs the program's own code.
#pragma once

#include <sys/types.h>

// fork() for a child that runs the program's own code (more than the calls that are safe in
// any child: open, read, write, flock, _exit...). Such a child is sound only while the test
// program runs one thread, else it inherits every lock another thread held at that moment,
// with no thread left to release it, and may wait on one for good. Fails the test, naming
// the other threads, and returns -1 when the program runs any (a save to be killed runs in a
// program of its own instead: killed_saves.h).
pid_t ForkAlone();
