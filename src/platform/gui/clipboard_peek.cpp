#include "platform/gui/clipboard_peek.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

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
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(m_c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // Waits for the owner's answer to a conversion into window; false when none
  // came in time. *property is the property it wrote (none: it refused).
  bool WaitForSelectionNotify(xcb_window_t window, int waitMs, xcb_atom_t* property) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        const bool answer = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                            reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
        if (answer) *property = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
        std::free(event);
        if (answer) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ok()) return false;
      pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

 private:
  int m_screen = 0;
  xcb_connection_t* m_c;
};

}  // namespace

std::optional<long long> AnnouncedClipboardSize(const QString& mimeType, int waitMs) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || clipboard->ownsClipboard()) return std::nullopt;
  XConnection x;
  if (!x.ok()) return std::nullopt;
  const xcb_window_t root = x.Root();
  const xcb_atom_t selection = x.Atom("CLIPBOARD");
  // Qt names a format of its own by its MIME type.
  const xcb_atom_t target = x.Atom(mimeType.toLatin1());
  const xcb_atom_t incr = x.Atom("INCR");
  const xcb_atom_t property = x.Atom("ZOVUZI_CLIPBOARD_SIZE");
  if (root == XCB_WINDOW_NONE || selection == XCB_ATOM_NONE || target == XCB_ATOM_NONE) return std::nullopt;
  {
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), selection), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
  }
  const xcb_window_t window = xcb_generate_id(x.get());
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_convert_selection(x.get(), window, selection, target, property, XCB_CURRENT_TIME);
  xcb_flush(x.get());

  std::optional<long long> size;
  xcb_atom_t written = XCB_ATOM_NONE;
  if (x.WaitForSelectionNotify(window, waitMs, &written) && written != XCB_ATOM_NONE) {
    // The property's type and length, and its first word: for data that comes in
    // pieces (type INCR) that word is the size the owner will send.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            x.get(), xcb_get_property(x.get(), 0, window, written, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr),
        &std::free);
    if (reply && reply->type != XCB_ATOM_NONE) {
      const int length = xcb_get_property_value_length(reply.get());
      if (reply->type == incr && length >= 4) {
        uint32_t announced = 0;
        std::memcpy(&announced, xcb_get_property_value(reply.get()), sizeof announced);
        size = announced;
      } else {
        size = static_cast<long long>(length) + reply->bytes_after;
      }
    }
  }
  // The window goes, and with it the property: an owner that waits to send pieces
  // gives up, and nothing is transferred.
  xcb_destroy_window(x.get(), window);
  xcb_flush(x.get());
  return size;
}
