#include "platform/gui/clipboard_fetch.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

using Outcome = ClipboardFetch::Outcome;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The X11 selection protocol on a connection of its own: Qt's connection hands
// every event to Qt's own queue.
class XConnection {
 public:
  XConnection() : m_c(xcb_connect(nullptr, &m_screen)) {}
  ~XConnection() { xcb_disconnect(m_c); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  xcb_connection_t* get() const { return m_c; }
  bool ok() const { return xcb_connection_has_error(m_c) == 0; }

  xcb_window_t Root() const {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    for (int i = 0; i < m_screen && it.rem > 0; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
  }

  xcb_atom_t Atom(const QByteArray& name) const {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_c, 0, static_cast<uint16_t>(name.size()), name.constData());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_window_t Owner(xcb_atom_t selection) const {
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selection), nullptr), &std::free);
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  }

  // words 32-bit units of a property from offset (in those units); with remove the
  // property goes once it has been read to its end. (The X server answers at once:
  // only the owner of a selection may keep a requestor waiting.)
  Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property, bool remove,
                                           uint32_t offset, uint32_t words) const {
    return {xcb_get_property_reply(m_c,
                                   xcb_get_property(m_c, remove ? 1 : 0, window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, offset, words),
                                   nullptr),
            &std::free};
  }

 private:
  int m_screen = 0;
  xcb_connection_t* m_c;
};

// Words enough for bytes, and one more: a reply that leaves bytes after it holds
// more than bytes.
uint32_t WordsPast(long long bytes) {
  return static_cast<uint32_t>(std::min<long long>(bytes / 4 + 1, UINT32_MAX));
}

int s_patienceMs = 5000;  // each step of a transfer

// Whether the clipboard may be another program's, to be asked through the X server.
bool AnotherProgramMayHoldIt() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && !clipboard->ownsClipboard();
}

class Transfer;

// The requestor's side of a transfer: it holds the answer until it is given.
class Request : public QObject, public ClipboardRequest {
 public:
  explicit Request(std::function<void(const ClipboardFetch&)> answered) : m_answered(std::move(answered)) {}
  ~Request() override;
  QPointer<Transfer> m_transfer;
  std::function<void(const ClipboardFetch&)> m_answered;
};

// One request for the clipboard's data in a format, driven by the events of an X
// connection of its own and a deadline for each step: asked, answered whole or in
// pieces, and when the answer is given while pieces still come (past the limit) or
// the requestor gave up, the rest taken away unread until the empty piece, so that an
// owner that serves one requestor at a time (xclip) is free again. Requests in line
// run one after another. Each deletes itself at its end.
class Transfer : public QObject {
 public:
  Transfer(QByteArray target, qsizetype limit, Request* request, bool inLine)
      : QObject(QCoreApplication::instance()),
        m_target(std::move(target)),
        m_limit(limit),
        m_request(request) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { Stop(Outcome::kCutOff); });
    if (inLine) {
      s_line.push_back(this);
      if (s_line.front() != this) return;  // it begins when the one before it has ended
    }
    Begin();
  }
  ~Transfer() override {
    s_line.erase(std::remove(s_line.begin(), s_line.end(), this), s_line.end());
    if (m_x && m_window != XCB_WINDOW_NONE) {
      xcb_destroy_window(m_x->get(), m_window);
      xcb_flush(m_x->get());
    }
  }

  // The requestor no longer wants the answer. A transfer not begun ends. One whose
  // owner has not answered yet waits for the answer (or its time) to drop it: its
  // window stays until then, since an owner that finds the window of its requestor
  // gone may end (xclip does). One in pieces goes on unread.
  void GiveUp() {
    m_request = nullptr;
    m_bytes = QByteArray();
    if (m_phase == Phase::kWaiting) End();
    if (m_phase == Phase::kPieces) m_phase = Phase::kDraining;  // the next piece is asked for already
  }

 private:
  enum class Phase {
    kWaiting,   // in line behind another transfer
    kAsked,     // the owner was asked and has not answered
    kPieces,    // the data comes in pieces
    kDraining,  // the rest of the pieces is taken away unread
    kOver,
  };

  void Begin() {
    m_phase = Phase::kAsked;
    m_x = std::make_unique<XConnection>();
    if (!m_x->ok()) return Stop(Outcome::kNotAsked);
    const xcb_window_t root = m_x->Root();
    const xcb_atom_t selection = m_x->Atom("CLIPBOARD");
    // Qt names a format of its own by its MIME type.
    const xcb_atom_t target = m_x->Atom(m_target);
    m_incr = m_x->Atom("INCR");
    m_property = m_x->Atom("ZOVUZI_CLIPBOARD_DATA");
    if (root == XCB_WINDOW_NONE || selection == XCB_ATOM_NONE || target == XCB_ATOM_NONE)
      return Stop(Outcome::kNotAsked);
    m_owner = m_x->Owner(selection);
    if (m_owner == XCB_WINDOW_NONE) return Stop(Outcome::kNone);
    // The owner's end ends the transfer at once: its window goes with it.
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_x->get(), m_owner, XCB_CW_EVENT_MASK, &structure);
    m_window = xcb_generate_id(m_x->get());
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_x->get(), XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_convert_selection(m_x->get(), m_window, selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_x->get());
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { TakeEvents(); });
    m_deadline.start(s_patienceMs);
    // What came in with the round trips above waits in the connection's queue.
    TakeEvents();
  }

  // Every event that came; a round trip made on the way queues the ones that come
  // with it, and those are taken too.
  void TakeEvents() {
    while (m_phase != Phase::kOver) {
      const Reply<xcb_generic_event_t> event(xcb_poll_for_event(m_x->get()), &std::free);
      if (!event) break;
      OnEvent(event.get());
    }
    if (m_phase != Phase::kOver && !m_x->ok()) Stop(Outcome::kCutOff);
  }

  void OnEvent(const xcb_generic_event_t* event) {
    const int type = event->response_type & 0x7F;
    const bool ownerGone =
        (type == XCB_DESTROY_NOTIFY &&
         reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_owner) ||
        (type == 0 && reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == m_owner);
    if (ownerGone) return Stop(Outcome::kCutOff);
    if (type == XCB_SELECTION_NOTIFY && m_phase == Phase::kAsked) {
      const auto* answer = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
      if (answer->requestor == m_window) Answered(answer->property);
      return;
    }
    if (type != XCB_PROPERTY_NOTIFY) return;
    const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (changed->window != m_window || changed->atom != m_property ||
        changed->state != XCB_PROPERTY_NEW_VALUE)
      return;
    if (m_phase == Phase::kPieces) {
      TakePiece();
    } else if (m_phase == Phase::kDraining) {
      DropPiece();
    }
  }

  // The owner's answer: the data whole, the size of the pieces to come, or none.
  void Answered(xcb_atom_t written) {
    if (written == XCB_ATOM_NONE) return Stop(Outcome::kNone);  // the owner has not the format
    m_property = written;
    // The property's type and size, and its first word.
    const Reply<xcb_get_property_reply_t> head = m_x->Property(m_window, written, false, 0, 1);
    if (!head || head->type == XCB_ATOM_NONE) return Stop(Outcome::kCutOff);
    const long long length = xcb_get_property_value_length(head.get());
    if (head->type != m_incr) {
      // The data whole: refused by its size before it is read.
      const long long size = length + head->bytes_after;
      if (size > m_limit) return Stop(Outcome::kTooLarge, size);
      if (!m_request) return End();
      const Reply<xcb_get_property_reply_t> all = m_x->Property(m_window, written, true, 0, WordsPast(size));
      if (all) m_received += xcb_get_property_value_length(all.get());
      if (!all || xcb_get_property_value_length(all.get()) != size) return Stop(Outcome::kCutOff);
      m_bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(all.get())),
                           static_cast<qsizetype>(size));
      return Stop(Outcome::kData);
    }
    // In pieces. The owner may say how many bytes come, or a lower bound, or
    // nothing (an empty INCR property): a size past the limit is refused at once (the
    // window goes, and with it the transfer not begun); otherwise the pieces are
    // taken until the empty one, or until the limit is passed.
    long long announced = -1;
    if (length >= 4) {
      uint32_t word = 0;
      std::memcpy(&word, xcb_get_property_value(head.get()), sizeof word);
      announced = word;
    }
    if (announced > m_limit) return Stop(Outcome::kTooLarge, announced);
    if (announced > 0 && m_request) m_bytes.reserve(static_cast<qsizetype>(announced));
    // Taking the INCR property away asks for the first piece.
    xcb_delete_property(m_x->get(), m_window, written);
    xcb_flush(m_x->get());
    m_phase = m_request ? Phase::kPieces : Phase::kDraining;
    m_deadline.start(s_patienceMs);
  }

  void TakePiece() {
    // Read whole, the piece goes, which asks for the next one.
    const long long room = m_limit - m_bytes.size();
    const Reply<xcb_get_property_reply_t> data =
        m_x->Property(m_window, m_property, true, 0, WordsPast(room));
    xcb_flush(m_x->get());
    if (!data) return Stop(Outcome::kCutOff);
    m_deadline.start(s_patienceMs);
    const long long n = xcb_get_property_value_length(data.get());
    if (n > room || data->bytes_after > 0) {
      Give(Outcome::kTooLarge, -1);
      // A piece not read to its end stays: taking it away asks for the next one.
      if (data->bytes_after > 0) {
        xcb_delete_property(m_x->get(), m_window, m_property);
        xcb_flush(m_x->get());
      }
      m_phase = Phase::kDraining;
      return;
    }
    if (n == 0) return Stop(Outcome::kData);  // the empty piece ends the data
    m_received += n;
    m_bytes.append(static_cast<const char*>(xcb_get_property_value(data.get())), static_cast<qsizetype>(n));
  }

  void DropPiece() {
    const Reply<xcb_get_property_reply_t> size = m_x->Property(m_window, m_property, false, 0, 0);
    xcb_delete_property(m_x->get(), m_window, m_property);
    xcb_flush(m_x->get());
    m_deadline.start(s_patienceMs);
    if (!size || size->bytes_after == 0) End();  // the empty piece: the transfer is over
  }

  // The answer, once, to a requestor that still waits for it; it runs from the event loop.
  void Give(Outcome outcome, long long size = -1) {
    if (m_given) return;
    m_given = true;
    // An owner that fell silent or ended before a byte of the data came sent nothing.
    if (outcome == Outcome::kCutOff && m_received == 0) outcome = Outcome::kNothingSent;
    ClipboardFetch result;
    result.outcome = outcome;
    result.size = size;
    if (outcome == Outcome::kData) result.bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    if (!m_request) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [request = m_request, result = std::move(result)] {
          if (!request || !request->m_answered) return;
          // Moved out first: the answer may end the request.
          const auto answered = std::move(request->m_answered);
          request->m_answered = nullptr;
          answered(result);
        },
        Qt::QueuedConnection);
  }

  void Stop(Outcome outcome, long long size = -1) {
    if (m_phase == Phase::kOver) return;
    if (m_phase != Phase::kDraining) Give(outcome, size);
    End();
  }

  // The window goes (and with it the property); the next in line begins.
  void End() {
    if (m_phase == Phase::kOver) return;
    Give(Outcome::kCutOff);  // none when given already
    m_phase = Phase::kOver;
    m_deadline.stop();
    if (m_notifier) m_notifier->setEnabled(false);
    if (m_x && m_window != XCB_WINDOW_NONE) {
      xcb_destroy_window(m_x->get(), m_window);
      xcb_flush(m_x->get());
      m_window = XCB_WINDOW_NONE;
    }
    const bool first = !s_line.empty() && s_line.front() == this;
    s_line.erase(std::remove(s_line.begin(), s_line.end(), this), s_line.end());
    deleteLater();
    if (first && !s_line.empty()) s_line.front()->Begin();
  }

  static inline std::deque<Transfer*> s_line;  // the transfers in line, the running one first
  QByteArray m_target;
  qsizetype m_limit;
  QPointer<Request> m_request;
  Phase m_phase = Phase::kWaiting;
  std::unique_ptr<XConnection> m_x;
  QSocketNotifier* m_notifier = nullptr;
  QTimer m_deadline;
  xcb_window_t m_window = XCB_WINDOW_NONE;
  xcb_window_t m_owner = XCB_WINDOW_NONE;
  xcb_atom_t m_property = XCB_ATOM_NONE;
  xcb_atom_t m_incr = XCB_ATOM_NONE;
  QByteArray m_bytes;
  long long m_received = 0;  // bytes of the data that came
  bool m_given = false;
};

Request::~Request() {
  if (m_transfer) m_transfer->GiveUp();
}

std::unique_ptr<ClipboardRequest> StartRequest(const QByteArray& target, qsizetype limit,
                                               std::function<void(const ClipboardFetch&)> answered,
                                               bool inLine) {
  auto request = std::make_unique<Request>(std::move(answered));
  request->m_transfer = new Transfer(target, limit, request.get(), inLine);
  return request;
}

}  // namespace

void SetClipboardOwnerPatience(int ms) {
  s_patienceMs = ms;
}

std::unique_ptr<ClipboardRequest> RequestClipboardData(const QString& mimeType, qsizetype limit,
                                                       std::function<void(const ClipboardFetch&)> answered) {
  if (!AnotherProgramMayHoldIt()) return nullptr;
  return StartRequest(mimeType.toLatin1(), limit, std::move(answered), true);
}

// The formats of the clipboard, as its owner named them: atoms, known once asked
// after the last change of the clipboard.
struct ClipboardOfferWatch::State {
  quint64 generation = 0;  // counts the changes of the clipboard
  quint64 asked = 0;       // generation + 1 of the last question; 0 none
  bool known = false;
  std::vector<xcb_atom_t> targets;
  std::unique_ptr<ClipboardRequest> request;
  std::map<QString, xcb_atom_t> atoms;  // the formats asked about, by name
};

ClipboardOfferWatch::ClipboardOfferWatch(QObject* parent)
    : QObject(parent), m_state(std::make_unique<State>()) {
  // Every change of the clipboard (Qt hears of them from the X server) asks again.
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard) return;
    ++m_state->generation;
    m_state->known = false;
    m_state->targets.clear();
    m_state->request.reset();
  });
}

ClipboardOfferWatch::~ClipboardOfferWatch() = default;

ClipboardOfferWatch* ClipboardOfferWatch::Instance() {
  static QPointer<ClipboardOfferWatch> watch;
  if (!watch) watch = new ClipboardOfferWatch(QCoreApplication::instance());
  return watch;
}

ClipboardOffer ClipboardOfferWatch::Offers(const QString& mimeType) {
  State& state = *m_state;
  if (state.known) {
    auto it = state.atoms.find(mimeType);
    if (it == state.atoms.end()) {
      auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
      xcb_connection_t* c = x11 ? x11->connection() : nullptr;
      if (!c) return ClipboardOffer::kUnknown;
      const QByteArray name = mimeType.toLatin1();
      const Reply<xcb_intern_atom_reply_t> atom(
          xcb_intern_atom_reply(
              c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
          &std::free);
      if (!atom) return ClipboardOffer::kUnknown;
      it = state.atoms.emplace(mimeType, atom->atom).first;
    }
    const bool offered =
        std::find(state.targets.begin(), state.targets.end(), it->second) != state.targets.end();
    return offered ? ClipboardOffer::kYes : ClipboardOffer::kNo;
  }
  if (state.asked != state.generation + 1) {
    // Asked once for each change: an owner that does not answer is not asked again.
    state.asked = state.generation + 1;
    state.request = StartRequest(
        "TARGETS", 64 * 1024,
        [this, generation = state.generation](const ClipboardFetch& fetched) {
          if (m_state->generation != generation) return;
          if (fetched.outcome == Outcome::kData) {
            const auto count = static_cast<size_t>(fetched.bytes.size()) / sizeof(xcb_atom_t);
            m_state->targets.resize(count);
            std::memcpy(m_state->targets.data(), fetched.bytes.constData(), count * sizeof(xcb_atom_t));
          } else if (fetched.outcome != Outcome::kNone) {
            return;  // no answer: it stays unknown
          }
          m_state->known = true;
          emit Answered();
        },
        false);
  }
  return ClipboardOffer::kUnknown;
}

ClipboardOffer ClipboardOffers(const QString& mimeType) {
  if (!AnotherProgramMayHoldIt()) return ClipboardOffer::kNotAsked;
  return ClipboardOfferWatch::Instance()->Offers(mimeType);
}
