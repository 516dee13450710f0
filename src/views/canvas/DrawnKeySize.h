#pragma once

// The key size a view of the drawn keyboard draws at: the configuration's, or the smaller one the
// drawn keyboard it lies in fits its pane with (AllDeviceView::shownKeySize).

#include "model/document/SelectedTab.h"

class QWidget;

namespace kq {

class Configuration;

double drawnKeySize(const QWidget* inside, const Configuration& configuration);
// The key size the keyboard would be drawn at in `tab` (AllDeviceView::keySizeIn).
double drawnKeySizeIn(const QWidget* inside, const Configuration& configuration, SelectedTab tab);

} // namespace kq
