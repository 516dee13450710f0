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
#include <future>
#include <memory>
#include <vector>

#include "platform/ThreadPoolWork.h"

// Resources of a static library must be registered by name, outside any namespace.
static void registerKeyquiltResources() { Q_INIT_RESOURCE(keyquilt); }

namespace kq {

void ensureAppResources() {
    static const bool registered = (registerKeyquiltResources(), true);
    (void)registered;
}

namespace {

const QString kIconFile = QStringLiteral(":/keyquilt/icons/keyquilt.svg");

// The picture's own proportions within `size`; empty when it cannot be drawn.
QSize pictureSize(const QSvgRenderer& renderer, QSize size) {
    QSize actual = renderer.defaultSize();
    if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
    return actual.isEmpty() ? QSize() : actual;
}

// The picture at `size` (device pixels) within its own proportions, on a transparent image.
QImage drawIcon(QSvgRenderer& renderer, QSize size) {
    const QSize actual = pictureSize(renderer, size);
    if (actual.isEmpty()) return {};
    QImage image(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x00000000);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The icon's vector picture drawn by Qt's SVG renderer, parsed once. QIcon would find the same
// renderer through Qt's icon engine plugin, whose search and loading cost about a millisecond
// before the window's first frame. Draws as that plugin does: the picture's own proportions
// within the size asked for, other modes made from it by the style, each size kept in the
// pixmap cache.
class VectorIconEngine : public QIconEngine {
public:
    explicit VectorIconEngine(std::shared_ptr<QSvgRenderer> renderer)
        : renderer_(std::move(renderer)), serial_(nextSerial_++) {}

    // Draws `size` (device pixels) on Qt's thread pool, with a renderer of its own; the first
    // pixmap of that size and the normal mode waits for it instead of drawing.
    void drawAhead(QSize size) {
        if (size.isEmpty()) return;
        for (const Ahead& ahead : ahead_)
            if (ahead.size == size) return;
        ahead_.push_back({size, startOnThreadPool([size] {
                              QSvgRenderer renderer(kIconFile);
                              return drawIcon(renderer, size);
                          })});
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return pictureSize(*renderer_, size); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QString key = QStringLiteral("$kq_vector_icon_%1_%2x%3_%4_%5")
                                .arg(serial_)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode))
                                .arg(int(state));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) return pixmap;
        QImage image;
        for (Ahead& ahead : ahead_) {
            if (ahead.size == size && ahead.image.valid() && mode == QIcon::Normal) image = ahead.image.get(); // leaves the future empty
        }
        if (image.isNull()) image = drawIcon(*renderer_, size);
        if (image.isNull()) return {};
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
    // Sizes drawn ahead on Qt's thread pool, where the raster engine keeps the picture's fills
    // to its own thread instead of handing them to the pool and waiting.
    struct Ahead {
        QSize size;
        std::future<QImage> image;
    };
    std::vector<Ahead> ahead_;
    int serial_;
    static inline std::atomic<int> nextSerial_{0};
};

VectorIconEngine* makeIconEngine() { return new VectorIconEngine(std::make_shared<QSvgRenderer>(kIconFile)); }

// The icon, kept by the application and gone with it.
class KeptApplicationIcon : public QObject {
public:
    explicit KeptApplicationIcon(QObject* application)
        : QObject(application), engine(makeIconEngine()), icon(engine) {}
    VectorIconEngine* const engine; // owned by the icon
    const QIcon icon;
};

KeptApplicationIcon* keptApplicationIcon() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return nullptr;
    static QPointer<KeptApplicationIcon> kept;
    if (!kept) kept = new KeptApplicationIcon(application);
    return kept;
}

} // namespace

QIcon applicationIcon() {
    ensureAppResources();
    // One icon for the whole run: each new one parses the vector picture again and renders every
    // size afresh, and the configuration list draws it in each row it paints.
    if (KeptApplicationIcon* kept = keptApplicationIcon()) return kept->icon;
    return QIcon(makeIconEngine());
}

void drawApplicationIconAhead(QSize size, qreal devicePixelRatio) {
    ensureAppResources();
    if (KeptApplicationIcon* kept = keptApplicationIcon())
        kept->engine->drawAhead(devicePixelRatio > 1.0 ? size * devicePixelRatio : size);
}

} // namespace kq
