#pragma once

// One rule for what a key press means, however it arrives: from the window system at once,
// queued behind a busy window, or handed back late by the accessibility bridge. A repeat is a
// press of a key that is already down, without its own release in between: told by state, never
// by how soon the event loop sees an event.
//
// X11 repeats a held key as a release and a press that carry one time stamp, and Qt flags the
// pair as a repeat only when the press has already arrived as it reads the release. With a screen
// reader listening, Qt's AT-SPI bridge holds every key event back and posts a copy of it later,
// without its time stamp. An application-wide filter sorts them out before any control sees them:
//   - every key event is noted as the window system hands it in, before any filter: a copy the
//     bridge posts later gets its original's time stamp back, and one the filter has already
//     judged (the filter ran before the bridge) goes on as it is;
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
//     began while it was shown; a release of a key pressed before it reaches it not either).
// So every control sees one press and one release of Space or Return for each time it is pressed.

#include <functional>
#include <optional>

class QKeyEvent;

namespace kq {

// Installs the filter on the application, ahead of every filter installed before it.
void markKeyRepeats();

// Puts the filter (when installed) ahead of the application's other event filters again: a filter
// installed later, which acts on key presses, would otherwise see the repeats unmarked.
void keepKeyRepeatsFirst();

// Whether the key of `release` is down now, as the window system sees it; nullopt where the window
// system repeats keys in flagged pairs of its own (every one but X11) and cannot be asked.
using KeyDownQuery = std::function<std::optional<bool>(const QKeyEvent& release)>;
// Tests answer for the X server; an empty query gives the window system's own answer back.
void setKeyDownQuery(KeyDownQuery query);

} // namespace kq
