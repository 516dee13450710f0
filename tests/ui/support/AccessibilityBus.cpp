#include "AccessibilityBus.h"

#include "WindowSystemInput.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QKeyEvent>
#include <QStringList>
#include <QWindow>
#include <QtTest>

#include <QtCore/private/qobject_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace kq::test {
namespace {

int& copies() {
    static int count = 0;
    return count;
}

constexpr quint32 kDrainCode = 200; // the X key code the drain's key goes by
int& drainsCopied() {
    static int count = 0;
    return count;
}
bool& bridgeMade() {
    static bool made = false;
    return made;
}

// Before any filter: a key event posted to a window without a time stamp is the bridge's copy.
bool countCopy(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (receiver && event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        receiver->isWindowType() && !event->spontaneous() && static_cast<QKeyEvent*>(event)->timestamp() == 0) {
        ++copies();
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->nativeScanCode() == kDrainCode)
            ++drainsCopied();
    }
    return false;
}

// Whether the bridge's key filter is the first of the application's event filters.
bool bridgeFiltersFirst() {
    const auto* extra = QObjectPrivate::get(QCoreApplication::instance())->extraData;
    if (!extra) return false;
    for (const QPointer<QObject>& filter : extra->eventFilters)
        if (filter) return qstrcmp(filter->metaObject()->className(), "QSpiApplicationAdaptor") == 0;
    return false;
}

} // namespace

bool onAccessibilityBus() { return qEnvironmentVariableIsSet("KEYQUILT_TEST_ACCESSIBILITY_BUS"); }

bool startAccessibilityBridge() {
    if (!onAccessibilityBus()) return false;
    static QSpiAccessibleBridge* bridge = nullptr;
    static QDBusConnection reader(QStringLiteral("keyquiltTestScreenReader"));
    if (!bridge) {
        // Accessibility on for the platform too, as the bridge is the platform's on X11.
        if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
            if (QPlatformAccessibility* accessibility = integration->accessibility()) accessibility->setActive(true);
        QInternal::registerCallback(QInternal::EventNotifyCallback, countCopy);
        bridge = new QSpiAccessibleBridge;
        bridgeMade() = true;
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (!address.isValid()) {
            qWarning("no accessibility bus: %s", qPrintable(address.error().message()));
            return false;
        }
        // The screen reader's own connection.
        reader = QDBusConnection::connectToBus(address.value(), QStringLiteral("keyquiltTestScreenReader"));
    }
    // A listener registered, as a screen reader that starts registers its own: the bridge (again)
    // puts its key filter before every other.
    QDBusMessage listen = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    listen << QStringLiteral("object:state-changed:focused") << QStringList() << QString();
    const QDBusMessage answer = reader.call(listen);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        qWarning("the registry took no listener: %s", qPrintable(answer.errorMessage()));
        return false;
    }
    return QTest::qWaitFor(bridgeFiltersFirst, 20000);
}

bool drainAccessibilityBridge() {
    QWindow* window = QGuiApplication::focusWindow();
    if (!bridgeMade() || !window) return true;
    // Times of their own, apart from any other key's.
    static quint64 time = 1;
    const int before = drainsCopied();
    windowSystemKey(window, QEvent::KeyPress, Qt::Key_F35, kDrainCode, QString(), time++);
    windowSystemKey(window, QEvent::KeyRelease, Qt::Key_F35, kDrainCode, QString(), time++);
    return QTest::qWaitFor([before] { return drainsCopied() > before; }, 10000);
}

int bridgeCopies() { return copies(); }

} // namespace kq::test
