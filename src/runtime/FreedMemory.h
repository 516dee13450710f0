#pragma once

// How freed memory goes back to the system.

namespace kq {

// From now on a large block (a configuration's text, a row being written, an image) goes back to
// the system as soon as it is freed, instead of staying with the process for blocks to come. An
// autosave of a large configuration makes and frees several blocks of the text's size; without
// this they stay resident after each save, among the long-lived objects, and the process grows
// by tens of megabytes as the user works. Does nothing where the C library has no such setting.
void returnLargeBlocksWhenFreed();

// Gives the system back the pages of freed smaller blocks, which the C library otherwise keeps for
// blocks to come and which count as the process's own: the work of opening a configuration or
// showing a tab frees megabytes among the blocks that stay. Takes a few milliseconds on a large
// heap: call it where the window is idle. Does nothing where the C library cannot.
void giveBackFreedMemory();

} // namespace kq
