#include "views/canvas/DrawnKeySize.h"

#include "model/document/Configuration.h"
#include "views/canvas/AllDeviceView.h"

namespace kq {

double drawnKeySize(const QWidget* inside, const Configuration& configuration) {
    for (const QWidget* widget = inside; widget; widget = widget->parentWidget())
        if (const auto* keyboard = qobject_cast<const AllDeviceView*>(widget)) return keyboard->shownKeySize();
    return configuration.displayKeySize();
}

double drawnKeySizeIn(const QWidget* inside, const Configuration& configuration, SelectedTab tab) {
    for (const QWidget* widget = inside; widget; widget = widget->parentWidget())
        if (const auto* keyboard = qobject_cast<const AllDeviceView*>(widget)) return keyboard->keySizeIn(tab);
    return configuration.displayKeySize();
}

} // namespace kq
