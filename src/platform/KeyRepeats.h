#pragma once

// A held key acts once. A repeat is a press of a key that is already down, without its own
// release in between: told by state, never by how soon the event loop sees an event.
//
// X11 repeats a held key as a release and a press that carry one time stamp, and Qt flags the
// pair as a repeat only when the press has already arrived as it reads the release. An
// application-wide filter sorts them out before any control sees them:
//   - a press flagged by Qt is a repeat; so is, where the window system repeats in such pairs
//     (X11), a press that carries the time stamp of its key's last release: the key never went up;
//   - on X11 a plain release of Space, Return, Enter or Select is held back while the X server
//     says the key is still down: the key's next press then shows whether it was a repeat's (the
//     same time stamp: both go) or a real release (delivered first); any other input, or the
//     application losing the keyboard, delivers it too;
//   - the repeats of Space, Return, Enter and Select reach a text field only (where they type);
//     no other control sees them, so each acts once per physical press. Other keys' repeats are
//     delivered flagged as such (isAutoRepeat()).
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
