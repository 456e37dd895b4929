// Another program's clipboard data, fetched with a limit while the window goes on.
// On X11 the data comes through the X server, from its owner, in its owner's own time:
// the wait is driven by the X connection's events and a deadline for each step, never
// by a loop that holds the window. Large data comes in pieces, and its owner may say
// how many bytes it will send (or only a lower bound, or nothing): data that is too
// large is refused by the size announced when there is one, else once more than the
// limit has come, and the rest is taken away unread (fetching 100 MB holds an owner
// for seconds).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct ClipboardFetch {
  enum class Outcome {
    kNotAsked,     // this program holds the clipboard, or the windowing system is not X11
    kNone,         // no program holds the clipboard, or its owner has not the format
    kData,         // bytes holds the data, whole
    kTooLarge,     // more than the limit: size the bytes announced, -1 when it is unknown
    kNothingSent,  // the owner sent none of the data: it did not answer in time, or ended
    kCutOff,       // the owner stopped sending part way
  };
  Outcome outcome = Outcome::kNotAsked;
  QByteArray bytes;
  long long size = -1;
};

// A request under way. Destroying it before it answered gives it up: its answer never
// comes, and a transfer in pieces that its owner began is taken to its end unread, so
// that the owner answers others again.
class ClipboardRequest {
 public:
  virtual ~ClipboardRequest() = default;
};

// How long another program has to answer each step of a request: 5 s. (Tests that
// look at the window while an owner stalls give it longer.)
void SetClipboardOwnerPatience(int ms);

// Asks the owner of the clipboard (another program) for its data in the format; at
// most limit bytes are taken, and the owner has its patience to answer each step, and
// stops at once when it ends. answered
// runs once, from the event loop (never within this call), with the outcome. Requests
// are served one after another, since an owner may answer one requestor at a time:
// a request waits while an earlier one (or the rest of a refused transfer) is taken.
// Null, and answered never runs, when there is nobody to ask: this program holds the
// clipboard, or the windowing system is not X11.
std::unique_ptr<ClipboardRequest> RequestClipboardData(const QString& mimeType, qsizetype limit,
                                                       std::function<void(const ClipboardFetch&)> answered);

// Whether the clipboard offers data in the format, as far as it is known without
// waiting for another program: its owner is asked for its formats in the background,
// once for each change of the clipboard, and until it has answered (or when it never
// does) the answer is kUnknown. ClipboardOfferWatch::Instance() signals each answer.
enum class ClipboardOffer {
  kNotAsked,  // this program holds the clipboard, or the windowing system is not X11: ask Qt
  kNo,
  kYes,
  kUnknown,
};
ClipboardOffer ClipboardOffers(const QString& mimeType);

class ClipboardOfferWatch : public QObject {
  Q_OBJECT

 public:
  static ClipboardOfferWatch* Instance();
  ~ClipboardOfferWatch() override;

 signals:
  // The owner of the clipboard told its formats: ClipboardOffers may answer otherwise.
  void Answered();

 private:
  friend ClipboardOffer ClipboardOffers(const QString& mimeType);
  explicit ClipboardOfferWatch(QObject* parent);
  ClipboardOffer Offers(const QString& mimeType);

  struct State;
  std::unique_ptr<State> m_state;
};
