#pragma once

// A held key's repeats, told apart from new presses. X11 repeats a held key as a release and a
// press that carry one time stamp, and Qt flags the pair as a repeat only when the press has
// already arrived as it reads the release: a good part of the repeats come as plain presses, and
// a control that acts on Space or Return would act on each of them. An application-wide filter
// marks such a press as a repeat (it is delivered again, with isAutoRepeat() set), so that every
// control acts once per press.
//
// The release half of such a pair still arrives as a plain release. A control that acts on a
// release (the palettes' keyboard long press) waits a moment before it believes one: see
// isRepeatOf.

class QKeyEvent;

namespace kq {

// Installs the filter on the application, once.
void markKeyRepeats();

// Whether `press` follows `release` of the same key as the second half of a repeat: it says so
// itself, or it carries the release's time stamp (X11's repeats do; a person cannot).
bool isRepeatOf(const QKeyEvent& press, int releasedKey, unsigned long long releasedAt);

// How long to wait after a plain release before believing it: the press of a repeat comes with it.
inline constexpr int kRepeatPairWaitMs = 25;

} // namespace kq
