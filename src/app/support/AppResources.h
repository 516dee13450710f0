#pragma once

// The application's compiled-in resources (icon and pictures).

#include <QIcon>

namespace kq {

// Registers the resources; safe to call any number of times.
void ensureAppResources();

// The application icon, drawn from its vector picture at any size.
QIcon applicationIcon();

// The side of the icon on the introduction, the page the first frame shows.
constexpr int kIntroductionIconSide = 100;

// Starts drawing the application icon at `size` for `devicePixelRatio` beside the caller (on Qt's
// thread pool): the first pixmap asked of that size waits for it instead of drawing it itself. The
// first such drawing parses the icon's picture for the whole run.
void drawApplicationIconAhead(QSize size, qreal devicePixelRatio);

} // namespace kq
