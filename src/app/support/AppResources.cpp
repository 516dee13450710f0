#include "app/support/AppResources.h"

#include <QtGlobal>

// Resources of a static library must be registered by name, outside any namespace.
static void registerKeyquiltResources() { Q_INIT_RESOURCE(keyquilt); }

namespace kq {

void ensureAppResources() {
    static const bool registered = (registerKeyquiltResources(), true);
    (void)registered;
}

QIcon applicationIcon() {
    ensureAppResources();
    return QIcon(QStringLiteral(":/keyquilt/icons/keyquilt.svg"));
}

} // namespace kq
