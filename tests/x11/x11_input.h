// Real input through the X server's test extension (xdotool), as a user's mouse and
// keyboard give it, for the tests on a real X server.
#pragma once

#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/wait_for.h"

namespace x11_input {

// xdotool ends once the X server has taken in what it sent (its display is closed
// with a round trip), so the events it made are on their way to this program.
inline bool Xdo(const QStringList& args) {
  return QProcess::execute("xdotool", args) == 0;
}

// A button event of the X input extension (version 2) as xcb hands it over: the 32
// bytes every event has, the full sequence number xcb puts after them, then the rest.
struct InputButtonEvent {
  uint8_t response_type;
  uint8_t extension;
  uint16_t sequence;
  uint32_t length;
  uint16_t event_type;
  uint16_t deviceid;
  xcb_timestamp_t time;
  uint32_t detail;
  xcb_window_t root;
  xcb_window_t event;
  xcb_window_t child;
  uint32_t full_sequence;
  int32_t root_x;
  int32_t root_y;
  int32_t event_x;
  int32_t event_y;
  uint16_t buttons_len;
  uint16_t valuators_len;
  uint16_t sourceid;
};
static_assert(offsetof(InputButtonEvent, sourceid) == 56);
constexpr uint16_t kInputButtonRelease = 5;

// A property of a window of this program's own, changed on the program's own
// connection: its change comes back after every event the server sent before.
// It also counts the mouse button releases that reached the program.
class SyncMarker : public QAbstractNativeEventFilter {
 public:
  SyncMarker() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    m_c = x11 ? x11->connection() : nullptr;
    if (!m_c) return;
    // Qt takes the mouse through the X input extension where the server has it.
    const char input[] = "XInputExtension";
    xcb_query_extension_reply_t* extension =
        xcb_query_extension_reply(m_c, xcb_query_extension(m_c, sizeof input - 1, input), nullptr);
    if (extension && extension->present) m_inputOpcode = extension->major_opcode;
    std::free(extension);
    const char name[] = "ZOVUZI_TEST_SYNC";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
    m_atom = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atom);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_window = xcb_generate_id(m_c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  SyncMarker(const SyncMarker&) = delete;
  SyncMarker& operator=(const SyncMarker&) = delete;

  // Waits until the program has handled every event the X server sent it so far.
  bool Sync() {
    if (!m_c) return false;
    const uint32_t mark = ++m_sent;
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &mark);
    xcb_flush(m_c);
    // Only a lost connection to the server keeps the change from coming back.
    const bool back = WaitUntil([this] { return m_seen >= m_sent; }, 120000);
    // What those events posted (the widgets' own follow-ups) is delivered too.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return back;
  }

  // The button releases that reached the program so far.
  uint32_t Releases() const { return m_releases; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_BUTTON_RELEASE) ++m_releases;
    if (kind == XCB_GE_GENERIC && m_inputOpcode != 0) {
      // The input extension reports a click as the master pointer's, and as the
      // device's it came through (its source). Only the master pointer's waits, as the
      // core events do, for a window manager that holds the click.
      InputButtonEvent button;
      std::memcpy(&button, message, sizeof button);
      if (button.extension == m_inputOpcode && button.event_type == kInputButtonRelease &&
          button.deviceid != button.sourceid)
        ++m_releases;
    }
    if (kind != XCB_PROPERTY_NOTIFY) return false;
    const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
    if (changed->window != m_window || changed->atom != m_atom) return false;
    ++m_seen;
    return true;
  }

 private:
  xcb_connection_t* m_c = nullptr;
  xcb_window_t m_window = XCB_WINDOW_NONE;
  xcb_atom_t m_atom = XCB_ATOM_NONE;
  uint32_t m_sent = 0;
  uint32_t m_seen = 0;
  uint8_t m_inputOpcode = 0;
  uint32_t m_releases = 0;
};

inline SyncMarker& Marker() {
  // One for the program's life (the application's: the window goes with its connection).
  static SyncMarker* const marker = new SyncMarker;
  return *marker;
}

// Lets the program take in what was sent: every event the X server sent it so far
// is handled. (What other programs do in answer, the window manager's focus and
// stacking, comes later: wait for that itself.)
inline void Settle() {
  ASSERT_TRUE(Marker().Sync()) << "the X server did not answer";
}

// True once the widget's window is shown and the program knows it where and as large
// as the X server has it: the window manager places (and may size) a new window, then
// shows it, in its own time. (Before it does, the program and the server agree on
// the place the program asked for.)
inline bool Shown(QWidget* widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return true;
  QWidget* top = widget->window();
  // A window the program has resized (a box grown for a field or a longer text) keeps
  // its old size until the window manager has done the resize, and the program takes
  // each size the window manager reports in turn, an old one too: until the window
  // holds a size it allows, the size it asked for is still to come.
  const QSize asked = top->size();
  if (asked.width() < top->minimumWidth() || asked.height() < top->minimumHeight() ||
      asked.width() > top->maximumWidth() || asked.height() > top->maximumHeight())
    return false;
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(top->winId())), nullptr);
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  if (!viewable) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(top->winId()), root, 0, 0), nullptr);
  xcb_get_geometry_reply_t* size =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(top->winId())), nullptr);
  // Scaled, the program knows the window in its own points: a place or size the window
  // manager gave in pixels that fall between two points is the nearer point's.
  const qreal ratio = top->devicePixelRatioF();
  const auto near = [ratio](int pixels, int points) { return std::abs(pixels - points * ratio) < ratio; };
  const QPoint place = top->mapToGlobal(QPoint(0, 0));
  const bool same = at && size && near(at->dst_x, place.x()) && near(at->dst_y, place.y()) &&
                    near(size->width, top->width()) && near(size->height, top->height());
  std::free(at);
  std::free(size);
  return same;
}

// True when the pointer is over the widget's window with no other window above it
// there: a click now goes to that window. (The window manager shows a new window, and
// raises one, in its own time.)
inline bool UnderThePointer(QWidget* widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return true;
  const auto top = static_cast<xcb_window_t>(widget->window()->winId());
  xcb_window_t at = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Down from the root through the window that holds the pointer at each level.
  while (at != XCB_WINDOW_NONE && at != top) {
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, at), nullptr);
    at = pointer && pointer->same_screen ? pointer->child : xcb_window_t{XCB_WINDOW_NONE};
    std::free(pointer);
  }
  return at == top;
}

// Waits until the widget's window is shown and laid out for the place and size it was
// given: only then is a point of the widget where it will stay.
inline void WaitUntilShown(QWidget* widget) {
  Settle();
  ASSERT_TRUE(WaitUntil([widget] { return Shown(widget); })) << "the window was never shown";
  // The layout follows the new size once what it posted has been handled.
  Settle();
}

// Waits until the window manager has given the widget's window the focus. (Qt counts
// a dialog active while its owner is: QTest::qWaitForWindowActive does not wait for
// a dialog's own focus.)
inline void WaitUntilActive(QWidget* widget) {
  QWidget* top = widget->window();
  ASSERT_TRUE(WaitUntil([top] { return QApplication::activeWindow() == top; }))
      << "the window never got the focus";
  Settle();
}

// The point of the X screen under a point of the widget: Qt places its windows in points
// of its own, the screen's pixels divided by the scale (QT_SCALE_FACTOR).
inline QPoint OnScreen(QWidget* widget, QPoint local) {
  return widget->mapToGlobal(local) * widget->window()->devicePixelRatioF();
}

// Clicks (clicks times) at a point of the widget once its window is shown. Where the
// layout may still change (a new window, a new text or size), work the point out after
// WaitUntilShown.
inline void Click(QWidget* widget, QPoint local, int clicks = 1) {
  WaitUntilShown(widget);
  const QPoint at = OnScreen(widget, local);
  ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
  ASSERT_TRUE(WaitUntil([widget] { return UnderThePointer(widget); }))
      << "the window of a " << widget->metaObject()->className() << " never came up under the pointer";
  const uint32_t released = Marker().Releases();
  ASSERT_TRUE(Xdo({"click", "--repeat", QString::number(clicks), "--delay", "80", "1"}));
  // The window manager holds a click on a window until it has focused and raised it,
  // then lets it through in its own time: the click is in once its releases are.
  ASSERT_TRUE(WaitUntil([released, clicks] {
    return Marker().Releases() - released >= static_cast<uint32_t>(clicks);
  })) << "the click never reached the program";
  Settle();
}

// The close the window manager sends a window it closes (WM_DELETE_WINDOW), sent to the
// X window given as it would send it: what it does where the window manager is late, the
// program having gone on meanwhile.
inline void SendWindowManagerClose(xcb_window_t window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  ASSERT_NE(c, nullptr);
  const auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  close.format = 32;
  close.window = window;
  close.type = atom("WM_PROTOCOLS");
  close.data.data32[0] = atom("WM_DELETE_WINDOW");
  close.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
  xcb_flush(c);
}

// Clicks at the middle of the widget, where it is once its window is shown.
inline void Click(QWidget* widget) {
  WaitUntilShown(widget);
  Click(widget, widget->rect().center());
}

}  // namespace x11_input
