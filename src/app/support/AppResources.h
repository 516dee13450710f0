#pragma once

// The application's compiled-in resources (icon and pictures).

#include <QIcon>

#include <vector>

namespace kq {

// Registers the resources; safe to call any number of times.
void ensureAppResources();

// The application icon, drawn from its vector picture at any size.
QIcon applicationIcon();

// The side of the icon on the introduction, the page the first frame shows.
constexpr int kIntroductionIconSide = 100;

// Starts drawing the application icon at `sizes` (device pixels) beside the caller (on Qt's
// thread pool), in turn from one parse of its picture: the first pixmap asked of each size waits
// for it instead of drawing it itself.
void drawApplicationIconAhead(const std::vector<QSize>& sizes);

} // namespace kq
