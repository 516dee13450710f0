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
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "runtime/ThreadPoolWork.h"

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

// The icon's vector picture, parsed once for the whole run: by the first drawing ahead, which
// hands its renderer over when done, or else by the first use on the application's thread.
class IconPicture {
public:
    // On the application's thread; waits for the drawing ahead that parses it.
    QSvgRenderer& renderer() {
        if (!renderer_) renderer_ = handOver_.valid() ? handOver_.get() : std::make_unique<QSvgRenderer>(kIconFile);
        return *renderer_;
    }

    // Whether a drawing ahead may parse it for this thread, which then waits for it.
    bool takeParse(std::future<std::unique_ptr<QSvgRenderer>> handOver) {
        if (renderer_ || handOver_.valid()) return false;
        handOver_ = std::move(handOver);
        return true;
    }

private:
    std::unique_ptr<QSvgRenderer> renderer_;
    std::future<std::unique_ptr<QSvgRenderer>> handOver_;
};

// The icon's vector picture drawn by Qt's SVG renderer. QIcon would find the same renderer
// through Qt's icon engine plugin, whose search and loading cost about a millisecond before the
// window's first frame. Draws as that plugin does: the picture's own proportions within the
// size asked for, other modes made from it by the style, each size kept in the pixmap cache.
class VectorIconEngine : public QIconEngine {
public:
    explicit VectorIconEngine(std::shared_ptr<IconPicture> picture)
        : picture_(std::move(picture)), serial_(nextSerial_++) {}

    // Draws `size` (device pixels) on Qt's thread pool: the first pixmap of that size and the
    // normal mode waits for it instead of drawing. The first drawing ahead parses the picture for
    // the application's thread too and hands it over.
    void drawAhead(QSize size) {
        if (size.isEmpty()) return;
        for (const Ahead& ahead : ahead_)
            if (ahead.size == size) return;
        auto handOver = std::make_shared<std::promise<std::unique_ptr<QSvgRenderer>>>();
        QCoreApplication* application = QCoreApplication::instance();
        QThread* home = application && picture_->takeParse(handOver->get_future()) ? application->thread() : nullptr;
        ahead_.push_back({size, startOnThreadPool([size, handOver, home] {
                              auto renderer = std::make_unique<QSvgRenderer>(kIconFile);
                              QImage image = drawIcon(*renderer, size);
                              if (home) {
                                  renderer->moveToThread(home);
                                  handOver->set_value(std::move(renderer));
                              }
                              return image;
                          })});
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return pictureSize(picture_->renderer(), size);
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
        QImage image;
        for (Ahead& ahead : ahead_) {
            if (ahead.size == size && ahead.image.valid() && mode == QIcon::Normal)
                image = ahead.image.get(); // leaves the future empty
        }
        if (image.isNull()) image = drawIcon(picture_->renderer(), size);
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
    QIconEngine* clone() const override { return new VectorIconEngine(picture_); }
    bool isNull() override { return !picture_->renderer().isValid(); }

private:
    std::shared_ptr<IconPicture> picture_;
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

VectorIconEngine* makeIconEngine() { return new VectorIconEngine(std::make_shared<IconPicture>()); }

// The icon, kept by the application and gone with it.
class KeptApplicationIcon : public QObject {
public:
    explicit KeptApplicationIcon(QObject* application) : QObject(application), engine(makeIconEngine()), icon(engine) {}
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
