#pragma once

// The application's compiled-in resources (icon and pictures).

#include <QIcon>

namespace kq {

// Registers the resources; safe to call any number of times.
void ensureAppResources();

// The application icon, drawn from its vector picture at any size.
QIcon applicationIcon();

} // namespace kq
