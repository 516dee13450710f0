/*
 * Renders a configuration's keyboard view into one RGB picture, one board per requested layer. The
 * view is built off screen around a temporary view model; each pass selects a layer on the
 * configuration, lets the event loop run, then grabs the widget. The selection has to come before
 * the events, and the events before the grab, or the board would show the previous state. Failures
 * return a null image with a reason.
 */
#include "SamplePictures.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>

#include "app/HostedViews.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "platform/FileDialogs.h"
#include "views/widgets/PlaceholderPane.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

namespace kq {
namespace {

// The keyboard view asks for no file, but a context needs panels: these always cancel.
class NoFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
};

// Lets the view follow the model's notices and lay out.
void settle() {
    // Handling one event can post another, so a single pass may stop before the layout is done.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

SamplePicture drawSamplePicture(const std::shared_ptr<Configuration>& configuration, int width,
                                const std::vector<PictureLayer>& layers) {
    Animations::Disabled still;
    ViewModel viewModel;
    ModelWatcher watcher;
    NoFileDialogs dialogs;
    viewModel.setConfiguration(configuration);
    const ViewContext context{viewModel, watcher, dialogs};

    const HostedViews views = HostedViews::standard();
    // Declared after the models and dialogs it is built from, so it is destroyed before them.
    std::unique_ptr<QWidget> view(views.allDeviceView(context, nullptr));
    if (!view) return {{}, QStringLiteral("no keyboard view")};
    if (qobject_cast<PlaceholderPane*>(view.get()))
        return {{}, QStringLiteral("this build has no drawn keyboard view yet")};

    view->setAttribute(Qt::WA_DontShowOnScreen);
    // The hint wins where it is larger: 800×300 with a width of 1000 gives 1000×300.
    view->resize(view->sizeHint().expandedTo(QSize(width, 200)));
    view->show();
    settle();

    // A scrolling view shows only part of the keyboard: draw what it scrolls, whole.
    QWidget* drawn = view.get();
    auto* area = qobject_cast<QScrollArea*>(view.get());
    if (area && area->widget()) drawn = area->widget();
    const QColor background = drawn->palette().color(QPalette::Window);

    std::vector<QImage> boards;
    for (const PictureLayer& layer : layers) {
        configuration->selections()->setLayer(layer.layer);
        settle();
        // Sizes may differ between layers here; scaling below brings each board to the same width.
        if (drawn != view.get()) drawn->adjustSize();
        else view->resize(view->sizeHint());
        settle();
        const QPixmap grabbed = drawn->grab();
        if (grabbed.isNull()) return {{}, QStringLiteral("the keyboard view drew nothing")};
        // On the window's background, so parts the view leaves unpainted are not transparent.
        QImage board(grabbed.size(), QImage::Format_RGB32);
        board.fill(background);
        QPainter painter(&board);
        painter.drawPixmap(0, 0, grabbed);
        painter.end();
        // Height follows the aspect ratio: 1250×500 at width 1000 becomes 1000×400.
        boards.push_back(board.scaledToWidth(width, Qt::SmoothTransformation));
    }
    // The caller's configuration is left on the first requested layer, not on the one it had
    // before.
    configuration->selections()->setLayer(layers.empty() ? Layer::layer0 : layers.front().layer);
    if (boards.empty()) return {{}, QStringLiteral("no layer to draw")};

    // The boards one above the other, each under its caption.
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setBold(true);
    const int captionHeight = QFontMetrics(font).height() + 12;
    int height = 0;
    // Must add up exactly what the drawing loop advances: two 400-pixel boards with 40-pixel
    // captions need 880. Indexing layers by board works because each layer either added one board
    // or returned early.
    for (std::size_t i = 0; i < boards.size(); ++i)
        height += boards[i].height() + (layers[i].caption.isEmpty() ? 0 : captionHeight);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(drawn->palette().color(QPalette::WindowText));
    int y = 0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (!layers[i].caption.isEmpty()) {
            painter.drawText(QRect(24, y, width - 48, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             layers[i].caption);
            y += captionHeight;
        }
        painter.drawImage(0, y, boards[i]);
        y += boards[i].height();
    }
    painter.end();
    return {image, {}};
}

} // namespace kq
