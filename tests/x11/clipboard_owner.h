// Another program holding the clipboard, for the tests on a real X server: the
// test program started again with "--own-clipboard=FILE" offers the bytes of FILE
// under the diagram selection's format (FILE "zeros:N": N zero bytes) until its
// standard input closes, as the desktop's programs do (data over 256 KiB in
// pieces, each sent when the requestor has taken the last; "--piece=N" makes them
// N bytes; with "--no-size" the start of the pieces does not say how many bytes
// come, as xclip's does not). An owner that stops answering: "--stall=deaf" answers
// no request at all (a program that hangs), "--stall=data" tells its formats but never
// sends the data, "--stall-after=N" stops after N pieces; "--hold" keeps each request
// for the data until a byte comes on its standard input. It speaks X itself,
// so that it can count what it sent: it writes "owning" once the clipboard is its
// own, "gone data" (or "gone TARGETS") when the window of a requestor that asked it
// for the data (for its formats) went, and "sent N" at the end, N the bytes of data
// it wrote to requestors.
#pragma once

// Runs the owner when the arguments ask for it; returns its exit status, or -1
// when they do not (the tests run as usual).
int RunClipboardOwner(int argc, char** argv);
