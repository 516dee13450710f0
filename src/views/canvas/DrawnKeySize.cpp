/*
 * Finds the key size that applies to a widget by walking up its parents, the widget itself
 * included, to the nearest AllDeviceView and asking that. A widget outside one gets the
 * configuration's displayKeySize.
 */
#include "views/canvas/DrawnKeySize.h"

#include "model/document/Configuration.h"
#include "views/canvas/AllDeviceView.h"

namespace kq {
namespace {

const AllDeviceView* enclosingKeyboard(const QWidget* inside) {
    for (const QWidget* widget = inside; widget; widget = widget->parentWidget())
        if (const auto* keyboard = qobject_cast<const AllDeviceView*>(widget)) return keyboard;
    return nullptr;
}

} // namespace

double drawnKeySize(const QWidget* inside, const Configuration& configuration) {
    const AllDeviceView* keyboard = enclosingKeyboard(inside);
    return keyboard ? keyboard->shownKeySize() : configuration.displayKeySize();
}

// Outside a drawn keyboard `tab` has no effect: the configuration's size comes back for each tab.
double drawnKeySizeIn(const QWidget* inside, const Configuration& configuration, SelectedTab tab) {
    const AllDeviceView* keyboard = enclosingKeyboard(inside);
    return keyboard ? keyboard->keySizeIn(tab) : configuration.displayKeySize();
}

} // namespace kq
