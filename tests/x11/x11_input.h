// Real input through the X server's test extension (xdotool), as a user's mouse and
// keyboard give it, for the tests on a real X server.
#pragma once

#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace x11_input {

// xdotool ends once the X server has taken in what it sent (its display is closed
// with a round trip), so the events it made are on their way to this program.
inline bool Xdo(const QStringList& args) {
  return QProcess::execute("xdotool", args) == 0;
}

// A property of a window of this program's own, changed on the program's own
// connection: its change comes back after every event the server sent before.
class SyncMarker : public QAbstractNativeEventFilter {
 public:
  SyncMarker() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    m_c = x11 ? x11->connection() : nullptr;
    if (!m_c) return;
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
    const bool back = QTest::qWaitFor([this] { return m_seen >= m_sent; }, 120000);
    // What those events posted (the widgets' own follow-ups) is delivered too.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return back;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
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
};

// Lets the program take in what was sent: every event the X server sent it so far
// is handled. (What other programs do in answer, the window manager's focus and
// stacking, comes later: wait for that itself.)
inline void Settle() {
  // One for the program's life (the application's: the window goes with its connection).
  static SyncMarker* const marker = new SyncMarker;
  ASSERT_TRUE(marker->Sync()) << "the X server did not answer";
}

// True once the program knows its window where and as large as the X server has
// it: the window manager places (and may size) a new window, and tells so, in its
// own time.
inline bool PlacedAsTheServerHasIt(QWidget* widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return true;
  QWidget* top = widget->window();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(top->winId()), root, 0, 0), nullptr);
  xcb_get_geometry_reply_t* size =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(top->winId())), nullptr);
  const qreal ratio = top->devicePixelRatioF();
  const bool same = at && size && QPoint(at->dst_x, at->dst_y) == top->mapToGlobal(QPoint(0, 0)) * ratio &&
                    QSize(size->width, size->height) == top->size() * ratio;
  std::free(at);
  std::free(size);
  return same;
}

// Clicks (clicks times) at a point of the widget, where the widget is once what
// changed its layout (a new text, a new size) has been taken in.
inline void Click(QWidget* widget, QPoint local, int clicks = 1) {
  Settle();
  ASSERT_TRUE(QTest::qWaitFor([widget] { return PlacedAsTheServerHasIt(widget); }, 60000))
      << "the window's place never came";
  const QPoint at = widget->mapToGlobal(local);
  ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
  ASSERT_TRUE(Xdo({"click", "--repeat", QString::number(clicks), "--delay", "80", "1"}));
  Settle();
}

}  // namespace x11_input
