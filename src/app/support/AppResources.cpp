#include "app/support/AppResources.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

// Resources of a static library must be registered by name, outside any namespace.
static void registerKeyquiltResources() { Q_INIT_RESOURCE(keyquilt); }

namespace kq {

void ensureAppResources() {
    static const bool registered = (registerKeyquiltResources(), true);
    (void)registered;
}

namespace {

// The icon, kept by the application and gone with it (before Qt unloads the icon's engine).
class KeptApplicationIcon : public QObject {
public:
    explicit KeptApplicationIcon(QObject* application)
        : QObject(application), icon(QStringLiteral(":/keyquilt/icons/keyquilt.svg")) {}
    const QIcon icon;
};

} // namespace

QIcon applicationIcon() {
    ensureAppResources();
    // One icon for the whole run: each new one parses the vector picture again and renders every
    // size afresh, and the configuration list draws it in each row it paints.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return QIcon(QStringLiteral(":/keyquilt/icons/keyquilt.svg"));
    static QPointer<KeptApplicationIcon> kept;
    if (!kept)
        kept = new KeptApplicationIcon(application);
    return kept->icon;
}

} // namespace kq
