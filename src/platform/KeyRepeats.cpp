#include "platform/KeyRepeats.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <map>

namespace kq {
namespace {

// No keyboard repeats a key sooner than this after it went down; a test's quick presses do.
constexpr unsigned long long kLeastRepeatDelayMs = 50;

class KeyRepeatMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return false;
        if (type == QEvent::KeyRelease) {
            releasedKey_ = key->key();
            releasedAt_ = key->timestamp();
            return false;
        }
        const auto down = downSince_.find(key->key());
        const bool repeat = isRepeatOf(*key, releasedKey_, releasedAt_) && down != downSince_.end() &&
                            key->timestamp() >= down->second + kLeastRepeatDelayMs;
        if (!repeat) {
            downSince_[key->key()] = key->timestamp();
            return false;
        }
        // Delivered again as what it is; the original goes no further.
        QKeyEvent marked(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                         key->nativeModifiers(), key->text(), true, key->count());
        marked.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(watched, &marked);
        event->setAccepted(marked.isAccepted());
        return true;
    }

private:
    int releasedKey_ = 0;
    unsigned long long releasedAt_ = 0;
    std::map<int, unsigned long long> downSince_; // key -> time stamp of its last new press
};

} // namespace

bool isRepeatOf(const QKeyEvent& press, int releasedKey, unsigned long long releasedAt) {
    if (press.isAutoRepeat()) return true;
    return press.key() == releasedKey && press.timestamp() != 0 && press.timestamp() == releasedAt;
}

void markKeyRepeats() {
    static const QString name = QStringLiteral("keyquiltKeyRepeatMarker");
    auto* application = QCoreApplication::instance();
    if (!application || application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* marker = new KeyRepeatMarker(application);
    marker->setObjectName(name);
    application->installEventFilter(marker);
}

} // namespace kq
