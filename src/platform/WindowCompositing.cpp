/*
 * Answers whether translucent windows get blended, taking the first source that can tell: a test's
 * override, then the Qt platform name, then, on X11, the selection owner asked from the X server.
 * The answer is not cached, so a compositor that starts or stops shows in the next call.
 */
#include "platform/WindowCompositing.h"

#include <QGuiApplication>
#include <QString>

#ifdef KEYQUILT_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#endif

namespace kq {
namespace {

// An empty optional means no override, so a forced false still differs from none.
std::optional<bool>& overridden() {
    static std::optional<bool> value;
    return value;
}

#ifdef KEYQUILT_HAS_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen> of the screen it manages.
bool x11Composites() {
    // Without an application object, or on another platform plugin, there is no connection to ask
    // and the answer is false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        const std::string name(display);
        // Only a dot after the last colon starts a screen number: ":0.1" gives 1, while
        // "my.host:0" keeps 0.
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind(':'))
            screen = std::atoi(name.c_str() + dot + 1);
    }
    const std::string atomName = "_NET_WM_CM_S" + std::to_string(screen);
    // The 1 asks for an existing atom only; if no client ever interned the name, the reply holds
    // XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(atomName.size()), atomName.c_str());
    // xcb replies are allocated with malloc and belong to the caller, hence std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
#endif

} // namespace

bool windowsComposite() {
    if (overridden()) return *overridden();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
#ifdef KEYQUILT_HAS_XCB
    return x11Composites();
#else
    return false; // cannot tell: the safe answer
#endif
}

void overrideWindowsComposite(std::optional<bool> value) { overridden() = value; }

} // namespace kq
