#pragma once

// Whether the window system blends see-through windows with what lies beneath them. Without a
// compositor (a plain X11 desktop) a window's transparent pixels come out black, so a window with
// rounded corners must be opaque and cut to shape with a mask instead.

#include <optional>

namespace kq {

// True on window systems that always composite (Wayland, macOS, Windows, offscreen) and on X11
// while a compositing manager runs.
bool windowsComposite();

// Makes windowsComposite() answer `value` (nullopt: ask the window system again); for tests.
void overrideWindowsComposite(std::optional<bool> value);

} // namespace kq
