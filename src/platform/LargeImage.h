#pragma once

// Images as large as a view, in memory the system hands out in large pages where it can.

#include <QImage>

namespace kq {

// A `pixels`-sized image of `format` (a 32-bit one), every pixel zero (transparent in a
// premultiplied format), to be filled whole at once. Where the system maps large pages on request
// (Linux), one of a megabyte or more is placed on them, which the system hands out zeroed, all its
// pages made in one call: its first use then faults in a few pages instead of hundreds, which is
// most of what a picture of a view costs the first time. One of 64 KB or more but under a megabyte
// gets its ordinary pages made in one call the same way. A large one takes the memory readied by
// prepareLargeImage when that is large enough. Otherwise, or when that fails, an ordinary image,
// cleared.
QImage largeImage(QSize pixels, QImage::Format format);

// Readies zeroed memory, its pages made, for the next image of 32 bits up to `pixels` that is
// made whole at once: making them takes a picture of a large view as long as copying it, and a
// picture taken as a view leaves is taken as the user waits for the frame. Done while the window
// is idle; memory readied before that is too small is freed.
void prepareLargeImage(QSize pixels);
// The bytes of the memory readied and not yet taken (for tests).
std::size_t preparedLargeImageBytes();

} // namespace kq
