#pragma once

// Images as large as a view, in memory the system hands out in large pages where it can.

#include <QImage>

namespace kq {

// A `pixels`-sized image of `format` (a 32-bit one), to be filled whole at once: its pixels are
// not cleared. One of 64 KB or more takes the room left in the memory readied by
// prepareLargeImage, after the images placed there before it, so every picture of one tab change
// lands in memory whose pages were made and touched while the window was idle; the room is handed
// out again once they are all gone. Where that has too little room (or none was readied: a click
// right after an open) and the system maps pages on request (Linux), one of a megabyte or more is
// placed on large pages, all its pages made in one call, and one under a megabyte gets its
// ordinary pages made in one call. Otherwise, or when that fails, an ordinary image.
QImage largeImage(QSize pixels, QImage::Format format);

// Readies memory, its pages made, for the next images of 32 bits made whole at once, up to
// `pixels` in all (the views a tab change may take pictures of): making pages takes a picture of
// a large view as long as copying it, and a picture taken as a view leaves is taken as the user
// waits for the frame. Done while the window is idle; memory readied before that has too little
// room left is given up (freed with the last image in it).
void prepareLargeImage(QSize pixels);
// The bytes of readied memory not yet handed out (for tests).
std::size_t preparedLargeImageBytes();

} // namespace kq
