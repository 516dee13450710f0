#pragma once

// Accessibility as a desktop with a screen reader running has it: Qt's AT-SPI bridge on a real
// accessibility bus, with a listener registered at the bus's registry before any window opens. The
// bridge then holds every key event from the window system back and posts a copy of it when the
// registry has answered, without its time stamp.
//
// The bus is the run's own: tests/helpers/on_accessibility_bus.sh starts a private session bus and
// the accessibility bus launcher, and sets KEYQUILT_TEST_ACCESSIBILITY_BUS. Elsewhere nothing here
// does anything.

namespace kq::test {

// Whether this run has an accessibility bus of its own.
bool onAccessibilityBus();

// On that bus: the bridge made (as the X11 platform makes it; the widget tests run offscreen,
// whose platform makes none) and turned on, and a listener registered, as by a screen reader that
// starts now; back once the bridge filters the application's key events before any other filter
// does. False when it could not be done (or off that bus).
bool startAccessibilityBridge();

// Returns once the bridge has handed back every key event it holds: a key no control acts on
// (F35) is pressed and let go, and its release's copy waited for; the copies come in order. True
// at once without the bridge.
bool drainAccessibilityBridge();

// How many of the bridge's copies of key events (no time stamp, posted to a window) the
// application has been handed since the bridge started.
int bridgeCopies();

} // namespace kq::test
