#include "app/support/AppStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include "app/support/AppResources.h"

namespace kq {
namespace {

// The overflow buttons Qt makes inside a menu bar and a toolbar.
constexpr auto kMenuBarOverflowButton = "qt_menubar_ext_button";
constexpr auto kToolBarOverflowButton = "qt_toolbar_ext_button";
// On a waiting button: the arrow it asked for and its direction, read when it shows.
constexpr auto kWaitingArrow = "kq_waitingArrow";
constexpr auto kWaitingDirection = "kq_waitingDirection";

bool isOverflowArrow(QStyle::StandardPixmap which) {
    return which == QStyle::SP_ToolBarHorizontalExtensionButton || which == QStyle::SP_ToolBarVerticalExtensionButton;
}

class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (isOverflowArrow(which)) {
            // The button asks while it is made (a toolbar's with itself as the option's object, a
            // menu bar's with the menu bar as `widget`) and stays hidden until there is no room:
            // it gets its arrow when it shows, before it is painted.
            if (QToolButton* button = waitingButton(option, widget)) {
                // Without an option the arrow follows the application's direction at the time of asking.
                const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
                button->setProperty(kWaitingArrow, int(which));
                button->setProperty(kWaitingDirection, int(direction));
                button->installEventFilter(const_cast<ApplicationStyle*>(this));
                return {};
            }
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* button = qobject_cast<QToolButton*>(watched); button && button->property(kWaitingArrow).isValid()) {
                QStyleOption option;
                option.direction = Qt::LayoutDirection(button->property(kWaitingDirection).toInt());
                const auto which = StandardPixmap(button->property(kWaitingArrow).toInt());
                button->setProperty(kWaitingArrow, QVariant());
                button->setProperty(kWaitingDirection, QVariant());
                button->removeEventFilter(this);
                button->setIcon(QProxyStyle::standardIcon(which, &option, button->parentWidget()));
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    // A hidden overflow button without an arrow yet.
    static bool isWaiting(const QObject* object) {
        const auto* button = qobject_cast<const QToolButton*>(object);
        if (!button || button->isVisible() || !button->icon().isNull()) return false;
        const QString name = button->objectName();
        return name == QLatin1String(kMenuBarOverflowButton) || name == QLatin1String(kToolBarOverflowButton);
    }

    // The overflow button that asks, if it is one that can wait.
    static QToolButton* waitingButton(const QStyleOption* option, const QWidget* owner) {
        if (option && isWaiting(option->styleObject)) return static_cast<QToolButton*>(option->styleObject);
        if (owner)
            for (QObject* child : owner->children())
                if (isWaiting(child)) return static_cast<QToolButton*>(child);
        return nullptr;
    }
};

} // namespace

QStyle* makeApplicationStyle() { return new ApplicationStyle; }

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Keyquilt"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquilt"));
    QApplication::setStyle(makeApplicationStyle());
    QApplication::setWindowIcon(applicationIcon());
}

// Qt's font database is shared by all threads and guarded by its own lock: the first text the
// window measures waits for this thread if it is still reading.
FontListReader::FontListReader() : thread_([] { QFontDatabase::families(); }) {}

FontListReader::~FontListReader() { thread_.join(); }

} // namespace kq
