#pragma once

// The key size a view of the drawn keyboard draws at: the configuration's, or the smaller one the
// drawn keyboard it lies in fits its pane with (AllDeviceView::shownKeySize).

class QWidget;

namespace kq {

class Configuration;

double drawnKeySize(const QWidget* inside, const Configuration& configuration);

} // namespace kq
