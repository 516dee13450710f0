#pragma once

// One rule for what a key press means, however it arrives: from the window system at once,
// queued behind a busy window, or handed back late by the accessibility bridge. A repeat is a
// press of a key that is already down, without its own release in between: told by state, never
// by how soon the event loop sees an event. A long press is a release at least kLongPressMs after
// its press, judged from the press's own time.
//
// X11 repeats a held key as a release and a press that carry one time stamp, and Qt flags the
// pair as a repeat only when the press has already arrived as it reads the release. With a screen
// reader listening, Qt's AT-SPI bridge holds every key event back and posts a copy of it later,
// without its time stamp. An application-wide filter sorts them out before any control sees them:
//   - every key event is noted as the window system hands it in, before any filter, and kept with
//     its key until the bridge hands its copy back (however long that takes: a window stalled for
//     seconds leaves a hundred events waiting), so the copy gets its original's time stamp back;
//     one the filter has already judged (the filter ran before the bridge) goes on as it is;
//   - a press flagged by Qt is a repeat; so is, where the window system repeats in such pairs
//     (X11), a press that carries the time stamp of its key's last release: the key never went up;
//   - on X11 a plain release of Space, Return, Enter or Select is held back while the X server
//     says the key is still down: the key's next press then shows whether it was a repeat's (the
//     same time stamp, or none to tell by: both go) or a real release (delivered first); any other
//     input, or the application losing the keyboard, delivers it too;
//   - a repeat acts only where a held key is meant to repeat: a moving key (arrows, page keys,
//     Home, End) anywhere, any other key in a text field (typing, deleting a character); Return and
//     Enter never. Delivered repeats come flagged (isAutoRepeat()); the rest no control sees;
//   - a press belongs to the control that took it: its repeats and its release reach no other
//     window or control (an alert, sheet or dialog shown meanwhile acts only on presses that
//     began while it was shown; a release of a key pressed before it reaches it not either);
//   - a shortcut acts on a repeat only where its action repeats (QAction::autoRepeat, as Undo
//     and Redo do); the window's commands that make or close something act once per press;
//   - each key's and each pointer button's last press is kept, so a control asks at the release
//     whether it was a long press (isLongPress).
// So every control sees one press and one release of Space or Return for each time it is pressed.

#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace kq {

// How long a key or a pointer button is held before the press is a long press, everywhere.
inline constexpr int kLongPressMs = 500;

// Installs the filter on the application, ahead of every filter installed before it.
void markKeyRepeats();

// Puts the filter (when installed) ahead of the application's other event filters again: a filter
// installed later, which acts on key presses, would otherwise see the repeats unmarked.
void keepKeyRepeatsFirst();

// Installs the filter where it is not installed yet, leaving the order of the filters as it is: a
// control that asks isLongPress() needs it, also where it is made before, or without, a window.
void listenForPresses();

// Whether `release` ends a long press: its key or button let go kLongPressMs or more after the
// press that put it down, by the two events' own time stamps (a copy's from its original). Where
// either has none to tell by, by when each was handed to the application: the key went down then
// and came up now. False for a key or button never seen going down.
bool isLongPress(const QKeyEvent& release);
bool isLongPress(const QMouseEvent& release);

// Whether the key of `release` is down now, as the window system sees it; nullopt where the window
// system repeats keys in flagged pairs of its own (every one but X11) and cannot be asked.
using KeyDownQuery = std::function<std::optional<bool>(const QKeyEvent& release)>;
// Tests answer for the X server; an empty query gives the window system's own answer back.
void setKeyDownQuery(KeyDownQuery query);

} // namespace kq
