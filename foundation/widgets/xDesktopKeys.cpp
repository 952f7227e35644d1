#include "widgets/xDesktopKeys.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

// Not owned: whoever sets it must put null back before destroying it.
xDesktopStandIn* g_standIn = nullptr;

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : XCB_NONE;
}

// Asking for the atom waits for the server, so it is kept after the first success; a failed reply
// leaves XCB_NONE and the next call asks again.
xcb_atom_t activeWindowAtom(xcb_connection_t* c) {
  static xcb_atom_t atom = XCB_NONE;
  if (atom != XCB_NONE) return atom;
  static const char kName[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  if (r) atom = r->atom;
  free(r);
  return atom;
}

}  // namespace

void xSetDesktopStandIn(xDesktopStandIn* desktop) { g_standIn = desktop; }

quintptr xDesktopActiveWindow() {
  if (g_standIn) return g_standIn->activeWindow();
  xcb_connection_t* c = connection();
  if (!c) return 0;
  const xcb_atom_t atom = activeWindowAtom(c);
  const xcb_window_t root = rootOf(c);
  if (atom == XCB_NONE || root == XCB_NONE) return 0;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  quintptr id = 0;
  // When the property is not set the reply has format 0 and no value, so id stays 0.
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    id = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
  free(r);
  return id;
}

QWidget* xOwnWindowOf(quintptr id) {
  // Widgets without a native window yet have internalWinId 0, so an id of 0 would match one of
  // them.
  if (!id) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->internalWinId() == id) return w;
  return nullptr;
}

void xDesktopRequestKeys(QWidget* w) {
  if (g_standIn) {
    g_standIn->requestKeys(w);
    return;
  }
  w->activateWindow();
  if (xcb_connection_t* c = connection()) xcb_flush(c);
}

bool xDesktopActivate(quintptr id) {
  if (g_standIn) return g_standIn->activate(id);
  xcb_connection_t* c = connection();
  if (!c || !id) return false;
  const xcb_atom_t atom = activeWindowAtom(c);
  const xcb_window_t root = rootOf(c);
  if (atom == XCB_NONE || root == XCB_NONE) return false;
  xcb_client_message_event_t e;
  std::memset(&e, 0, sizeof e);
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = xcb_window_t(id);
  e.type = atom;
  e.data.data32[0] = 2;  // from the worker (a pager), not from a program
  e.data.data32[1] = XCB_CURRENT_TIME;
  // The message goes to the root window with these masks because the window manager listens there.
  // The true returned below says it was sent, not that the keys moved.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(c);
  return true;
}
