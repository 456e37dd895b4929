#include "x11/clipboard_owner.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/gui/zarad_view.h"

namespace {

// Data larger than this goes in pieces of this size (the INCR protocol), as
// the desktop's programs send it.
constexpr size_t kDefaultPiece = 256 * 1024;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A transfer in pieces: the requestor deletes the property to ask for the next one.
struct Transfer {
  xcb_window_t requestor;
  xcb_atom_t property;
  size_t offset = 0;
  long long pieces = 0;  // sent
};

}  // namespace

int RunClipboardOwner(int argc, char** argv) {
  const char* prefix = "--own-clipboard=";
  const char* source = nullptr;
  bool sized = true;
  size_t piece = kDefaultPiece;
  bool deaf = false;          // answers nothing
  bool noData = false;        // tells its formats only
  bool hold = false;          // each request for the data waits for a byte of its own on standard input
  long long stallAfter = -1;  // pieces sent before it stops
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) source = argv[i] + std::strlen(prefix);
    if (std::strcmp(argv[i], "--no-size") == 0) sized = false;
    if (std::strncmp(argv[i], "--piece=", 8) == 0) piece = static_cast<size_t>(std::atoll(argv[i] + 8));
    if (std::strcmp(argv[i], "--stall=deaf") == 0) deaf = true;
    if (std::strcmp(argv[i], "--stall=data") == 0) noData = true;
    if (std::strcmp(argv[i], "--hold") == 0) hold = true;
    if (std::strncmp(argv[i], "--stall-after=", 14) == 0) stallAfter = std::atoll(argv[i] + 14);
  }
  if (!source) return -1;
  QByteArray bytes;
  if (std::strncmp(source, "zeros:", 6) == 0) {
    bytes = QByteArray(std::atoll(source + 6), '\0');
  } else {
    QFile file(QString::fromLocal8Bit(source));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    bytes = file.readAll();
  }

  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c)) return 3;
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && roots.rem > 0; ++i) xcb_screen_next(&roots);
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, roots.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
  const xcb_atom_t targets = Atom(c, "TARGETS");
  const xcb_atom_t incr = Atom(c, "INCR");
  const xcb_atom_t format = Atom(c, CZaradView::kSelectionMimeType);
  const xcb_atom_t stamp = Atom(c, "ZOVUZI_OWNER_STAMP");

  // The server's time, from a property change on the window, to take the clipboard with.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const bool stamped = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
    if (stamped) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
    std::free(e);
    if (stamped) break;
  }
  xcb_set_selection_owner(c, window, clipboard, time);
  // Said once the server has made it the owner (a round trip: the other clients have
  // been told by then).
  {
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
    if (!owner || owner->owner != window) return 4;
  }
  std::printf("owning\n");
  std::fflush(stdout);

  std::vector<Transfer> transfers;
  std::vector<xcb_selection_request_event_t> held;  // requests for the data kept back
  size_t released = 0;  // bytes read on standard input that no held request took yet
  std::vector<std::pair<xcb_window_t, bool>> requestors;  // watched windows; true: asked for the data
  long long sent = 0;                                     // bytes of the data written to requestors
  const auto put = [&](xcb_window_t to, xcb_atom_t property, size_t from, size_t n) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, to, property, format, 8, static_cast<uint32_t>(n),
                        bytes.constData() + from);
    sent += static_cast<long long>(n);
  };
  const auto answer = [&](const xcb_selection_request_event_t& request) {
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == targets) {
      const xcb_atom_t offered[] = {targets, format};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, XCB_ATOM_ATOM, 32, 2,
                          offered);
    } else if (request.target == format && static_cast<size_t>(bytes.size()) <= piece) {
      put(request.requestor, notify.property, 0, static_cast<size_t>(bytes.size()));
    } else if (request.target == format) {
      // The size first (or, as xclip, nothing); the pieces follow as the requestor
      // takes each one away.
      const uint32_t size = static_cast<uint32_t>(bytes.size());
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, incr, 32,
                          sized ? 1 : 0, &size);
      transfers.push_back({request.requestor, notify.property, 0});
    } else {
      notify.property = XCB_ATOM_NONE;
    }
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  };
  // Answers the requests held longest while bytes read are left to let them through.
  const auto releaseHeld = [&] {
    for (; released > 0 && !held.empty(); --released) {
      answer(held.front());
      held.erase(held.begin());
    }
  };
  bool running = true;
  while (running) {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, 2, 60000) <= 0) break;  // a minute without anything: the test is gone
    if (fds[1].revents) {
      char ch;
      if (::read(STDIN_FILENO, &ch, 1) <= 0) break;
      // Each byte lets one request through: the one held longest, or, where none has come
      // yet, the next one (a byte written before the request reached this program is not
      // lost).
      ++released;
    }
    releaseHeld();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const int type = e->response_type & 0x7F;
      if (type == XCB_SELECTION_REQUEST) {
        const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(e);
        // Its window is watched: its end is told.
        const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &watch);
        requestors.emplace_back(request->requestor, request->target != targets);
        if (deaf || (noData && request->target != targets)) {
          // No answer.
        } else if (hold && request->target != targets) {
          held.push_back(*request);
          releaseHeld();
        } else {
          answer(*request);
        }
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (changed->state == XCB_PROPERTY_DELETE) {
          for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != changed->window || it->property != changed->atom) continue;
            if (stallAfter >= 0 && it->pieces >= stallAfter) break;  // it stopped answering
            const size_t n = std::min(piece, static_cast<size_t>(bytes.size()) - it->offset);
            put(it->requestor, it->property, it->offset, n);
            it->offset += n;
            ++it->pieces;
            if (n == 0) transfers.erase(it);  // the empty piece ends the transfer
            break;
          }
        }
      } else if (type == XCB_DESTROY_NOTIFY) {
        const xcb_window_t gone = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
        for (auto it = requestors.begin(); it != requestors.end();) {
          if (it->first == gone) {
            std::printf("gone %s\n", it->second ? "data" : "TARGETS");
            std::fflush(stdout);
            it = requestors.erase(it);
          } else {
            ++it;
          }
        }
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [gone](const Transfer& t) { return t.requestor == gone; }),
                        transfers.end());
      } else if (type == XCB_SELECTION_CLEAR) {
        running = false;
      } else if (type == 0) {
        // An error: a requestor that went away. Its transfer ends.
        const auto* error = reinterpret_cast<xcb_generic_error_t*>(e);
        transfers.erase(
            std::remove_if(transfers.begin(), transfers.end(),
                           [error](const Transfer& t) { return t.requestor == error->resource_id; }),
            transfers.end());
      }
      std::free(e);
    }
    xcb_flush(c);
  }
  std::printf("sent %lld\n", sent);
  std::fflush(stdout);
  xcb_disconnect(c);
  return 0;
}
