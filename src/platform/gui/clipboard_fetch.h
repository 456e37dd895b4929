// Another program's clipboard data, fetched with a limit. On X11 large data comes in
// pieces, and its owner may say how many bytes it will send (or only a lower bound,
// or nothing): data that is too large is refused by the size announced when there is
// one, else once more than the limit has come, and the transfer is left there, not
// read to its end (fetching 100 MB holds the window for seconds).
#pragma once

#include <QByteArray>
#include <QString>

struct ClipboardFetch {
  enum class Outcome {
    kNotAsked,  // this program holds the clipboard, or the windowing system is not X11
    kNone,      // no program holds the clipboard, or its owner has not the format
    kData,      // bytes holds the data, whole
    kTooLarge,  // more than the limit: size the bytes announced, -1 when it is unknown
    kCutOff,    // the owner did not answer, or stopped sending before the end
  };
  Outcome outcome = Outcome::kNotAsked;
  QByteArray bytes;
  long long size = -1;
};

// The clipboard's data in the format, as its owner (another program) sends it; at
// most limit bytes are taken. The owner has idleMs to answer each step.
ClipboardFetch FetchClipboardData(const QString& mimeType, qsizetype limit, int idleMs = 5000);
