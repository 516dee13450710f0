#include "app/support/AppResources.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtGlobal>

#include <atomic>
#include <memory>

// Resources of a static library must be registered by name, outside any namespace.
static void registerKeyquiltResources() { Q_INIT_RESOURCE(keyquilt); }

namespace kq {

void ensureAppResources() {
    static const bool registered = (registerKeyquiltResources(), true);
    (void)registered;
}

namespace {

const QString kIconFile = QStringLiteral(":/keyquilt/icons/keyquilt.svg");

// The icon's vector picture drawn by Qt's SVG renderer, parsed once. QIcon would find the same
// renderer through Qt's icon engine plugin, whose search and loading cost about a millisecond
// before the window's first frame. Draws as that plugin does: the picture's own proportions
// within the size asked for, other modes made from it by the style, each size kept in the
// pixmap cache.
class VectorIconEngine : public QIconEngine {
public:
    explicit VectorIconEngine(std::shared_ptr<QSvgRenderer> renderer)
        : renderer_(std::move(renderer)), serial_(nextSerial_++) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        QSize actual = renderer_->defaultSize();
        if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
        return actual.isEmpty() ? QSize() : actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QString key = QStringLiteral("$kq_vector_icon_%1_%2x%3_%4_%5")
                                .arg(serial_)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode))
                                .arg(int(state));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) return pixmap;
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty()) return {};
        QImage image(actual, QImage::Format_ARGB32_Premultiplied);
        image.fill(0x00000000);
        QPainter painter(&image);
        renderer_->render(&painter);
        painter.end();
        pixmap = QPixmap::fromImage(image);
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull()) pixmap = generated;
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        QSize size = rect.size();
        if (painter->device()) size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QString key() const override { return QStringLiteral("svg"); }
    QIconEngine* clone() const override { return new VectorIconEngine(renderer_); }
    bool isNull() override { return !renderer_->isValid(); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
    int serial_;
    static inline std::atomic<int> nextSerial_{0};
};

QIcon makeApplicationIcon() {
    auto renderer = std::make_shared<QSvgRenderer>(kIconFile);
    return QIcon(new VectorIconEngine(std::move(renderer)));
}

// The icon, kept by the application and gone with it.
class KeptApplicationIcon : public QObject {
public:
    explicit KeptApplicationIcon(QObject* application) : QObject(application), icon(makeApplicationIcon()) {}
    const QIcon icon;
};

} // namespace

QIcon applicationIcon() {
    ensureAppResources();
    // One icon for the whole run: each new one parses the vector picture again and renders every
    // size afresh, and the configuration list draws it in each row it paints.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return makeApplicationIcon();
    static QPointer<KeptApplicationIcon> kept;
    if (!kept)
        kept = new KeptApplicationIcon(application);
    return kept->icon;
}

} // namespace kq
