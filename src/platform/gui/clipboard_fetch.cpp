#include "platform/gui/clipboard_fetch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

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

  // The next event that matches, waiting at most idleMs for it; null when none came.
  template <typename Match>
  Reply<xcb_generic_event_t> WaitFor(Match match, int idleMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMs);
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        Reply<xcb_generic_event_t> owned(event, &std::free);
        if (match(event)) return owned;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ok()) return {nullptr, &std::free};
      pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  // words 32-bit units of a property from offset (in those units); with remove the
  // property goes once it has been read to its end.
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

// The rest of a transfer in pieces that was stopped past the limit, taken away
// piece by piece without being read, in the background: an owner that answers no
// one else while a transfer of its runs (xclip) is free again at its end. It ends
// at the empty piece, or when the owner has sent nothing for idleMs.
class PieceDrain : public QObject {
 public:
  PieceDrain(std::unique_ptr<XConnection> x, xcb_window_t window, xcb_atom_t selection, xcb_atom_t property,
             int idleMs)
      : QObject(QCoreApplication::instance()),
        m_x(std::move(x)),
        m_window(window),
        m_selection(selection),
        m_owner(Owner()),
        m_property(property),
        m_notifier(xcb_get_file_descriptor(m_x->get()), QSocketNotifier::Read, this) {
    s_running = this;
    // The owner's end ends the transfer: its window goes with it.
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (m_owner != XCB_WINDOW_NONE)
      xcb_change_window_attributes(m_x->get(), m_owner, XCB_CW_EVENT_MASK, &structure);
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] { TakePieces(); });
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { End(); });
    m_idle.start(idleMs);
    m_idleMs = idleMs;
    // The piece that was being read goes too, which asks for the next one.
    xcb_delete_property(m_x->get(), m_window, m_property);
    xcb_flush(m_x->get());
    TakePieces();
  }
  ~PieceDrain() override {
    if (s_running == this) s_running = nullptr;
    xcb_destroy_window(m_x->get(), m_window);
    xcb_flush(m_x->get());
  }

  // Runs a drain still going to its end first: its owner would not answer a new
  // request before. An owner that is gone ends it at once.
  static void Finish() {
    if (s_running && !s_running->m_done) {
      // A round trip: what the server sent before (the owner's end) has come.
      (void)s_running->Owner();
      s_running->TakePieces();
    }
    while (s_running && !s_running->m_done) {
      pollfd fd{xcb_get_file_descriptor(s_running->m_x->get()), POLLIN, 0};
      if (poll(&fd, 1, s_running->m_idleMs) <= 0) {
        s_running->End();
        break;
      }
      s_running->TakePieces();
    }
    delete s_running;
  }

 private:
  void TakePieces() {
    while (!m_done) {
      Reply<xcb_generic_event_t> event(xcb_poll_for_event(m_x->get()), &std::free);
      if (!event) break;
      const int type = event->response_type & 0x7F;
      const bool ownerGone =
          (type == XCB_DESTROY_NOTIFY &&
           reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == m_owner) ||
          (type == 0 && reinterpret_cast<const xcb_generic_error_t*>(event.get())->resource_id == m_owner);
      if (ownerGone) End();
      if (type != XCB_PROPERTY_NOTIFY) continue;
      const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (changed->window != m_window || changed->atom != m_property ||
          changed->state != XCB_PROPERTY_NEW_VALUE)
        continue;
      const Reply<xcb_get_property_reply_t> size = m_x->Property(m_window, m_property, false, 0, 0);
      xcb_delete_property(m_x->get(), m_window, m_property);
      xcb_flush(m_x->get());
      m_idle.start(m_idleMs);
      if (!size || size->bytes_after == 0) End();  // the empty piece: the transfer is over
    }
    if (!m_x->ok()) End();
  }
  xcb_window_t Owner() const {
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_x->get(), xcb_get_selection_owner(m_x->get(), m_selection), nullptr),
        &std::free);
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  }
  void End() {
    if (m_done) return;
    m_done = true;
    m_idle.stop();
    m_notifier.setEnabled(false);
    deleteLater();
  }

  static inline PieceDrain* s_running = nullptr;
  std::unique_ptr<XConnection> m_x;
  xcb_window_t m_window;
  xcb_atom_t m_selection;
  xcb_window_t m_owner;  // the window of the owner whose transfer this is
  xcb_atom_t m_property;
  QSocketNotifier m_notifier;
  QTimer m_idle;
  int m_idleMs = 0;
  bool m_done = false;
};

}  // namespace

ClipboardFetch FetchClipboardData(const QString& mimeType, qsizetype limit, int idleMs) {
  using Outcome = ClipboardFetch::Outcome;
  ClipboardFetch result;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return result;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || clipboard->ownsClipboard()) return result;
  PieceDrain::Finish();
  auto connection = std::make_unique<XConnection>();
  XConnection& x = *connection;
  if (!x.ok()) return result;
  const xcb_window_t root = x.Root();
  const xcb_atom_t selection = x.Atom("CLIPBOARD");
  // Qt names a format of its own by its MIME type.
  const xcb_atom_t target = x.Atom(mimeType.toLatin1());
  const xcb_atom_t incr = x.Atom("INCR");
  const xcb_atom_t property = x.Atom("ZOVUZI_CLIPBOARD_DATA");
  if (root == XCB_WINDOW_NONE || selection == XCB_ATOM_NONE || target == XCB_ATOM_NONE) return result;
  result.outcome = Outcome::kNone;
  {
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), selection), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return result;
  }
  const xcb_window_t window = xcb_generate_id(x.get());
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_convert_selection(x.get(), window, selection, target, property, XCB_CURRENT_TIME);
  xcb_flush(x.get());

  // Set when a transfer in pieces was stopped past the limit: the rest is taken away.
  xcb_atom_t stopped = XCB_ATOM_NONE;
  const auto fetch = [&]() {
    const Reply<xcb_generic_event_t> answer = x.WaitFor(
        [window](const xcb_generic_event_t* e) {
          return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                 reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor == window;
        },
        idleMs);
    if (!answer) {
      result.outcome = Outcome::kCutOff;
      return;
    }
    const xcb_atom_t written = reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property;
    if (written == XCB_ATOM_NONE) return;  // the owner has not the format
    // The property's type and size, and its first word.
    const Reply<xcb_get_property_reply_t> head = x.Property(window, written, false, 0, 1);
    if (!head || head->type == XCB_ATOM_NONE) {
      result.outcome = Outcome::kCutOff;
      return;
    }
    const long long length = xcb_get_property_value_length(head.get());
    if (head->type != incr) {
      // The data whole: refused by its size before it is read.
      const long long size = length + head->bytes_after;
      if (size > limit) {
        result.outcome = Outcome::kTooLarge;
        result.size = size;
        return;
      }
      const Reply<xcb_get_property_reply_t> all = x.Property(window, written, true, 0, WordsPast(size));
      if (!all || xcb_get_property_value_length(all.get()) != size) {
        result.outcome = Outcome::kCutOff;
        return;
      }
      result.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(all.get())),
                                static_cast<qsizetype>(size));
      result.outcome = Outcome::kData;
      return;
    }
    // In pieces. The owner may say how many bytes come, or a lower bound, or
    // nothing (an empty INCR property): a size past the limit is refused at once;
    // otherwise the pieces are taken until the empty one, or until the limit is passed.
    long long announced = -1;
    if (length >= 4) {
      uint32_t word = 0;
      std::memcpy(&word, xcb_get_property_value(head.get()), sizeof word);
      announced = word;
    }
    if (announced > limit) {
      result.outcome = Outcome::kTooLarge;
      result.size = announced;
      return;
    }
    if (announced > 0) result.bytes.reserve(static_cast<qsizetype>(announced));
    // Taking the INCR property away asks for the first piece.
    xcb_delete_property(x.get(), window, written);
    xcb_flush(x.get());
    for (;;) {
      const Reply<xcb_generic_event_t> piece = x.WaitFor(
          [window, written](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return changed->window == window && changed->atom == written &&
                   changed->state == XCB_PROPERTY_NEW_VALUE;
          },
          idleMs);
      if (!piece) {
        result.outcome = Outcome::kCutOff;
        return;
      }
      // Read whole, the piece goes, which asks for the next one.
      const long long room = limit - result.bytes.size();
      const Reply<xcb_get_property_reply_t> data = x.Property(window, written, true, 0, WordsPast(room));
      xcb_flush(x.get());
      if (!data) {
        result.outcome = Outcome::kCutOff;
        return;
      }
      const long long n = xcb_get_property_value_length(data.get());
      if (n > room || data->bytes_after > 0) {
        result.outcome = Outcome::kTooLarge;
        result.size = -1;
        stopped = written;
        return;
      }
      if (n == 0) {  // the empty piece ends the data
        result.outcome = Outcome::kData;
        return;
      }
      result.bytes.append(static_cast<const char*>(xcb_get_property_value(data.get())),
                          static_cast<qsizetype>(n));
    }
  };
  fetch();
  if (result.outcome != Outcome::kData) result.bytes.clear();
  if (stopped != XCB_ATOM_NONE) {
    new PieceDrain(std::move(connection), window, selection, stopped, idleMs);
  } else {
    // The window goes, and with it the property. (An owner whose transfer was not
    // begun, the size it announced refused, gives up on it.)
    xcb_destroy_window(x.get(), window);
    xcb_flush(x.get());
  }
  return result;
}
