#include "SamplePictures.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>

#include "app/HostedViews.h"
#include "app/PlaceholderPane.h"
#include "app/ViewContext.h"
#include "app/ViewModel.h"
#include "app/support/ModelWatcher.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "views/widgets/Animations.h"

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

} // namespace

SamplePicture drawSamplePicture(const std::shared_ptr<Configuration>& configuration, int width) {
    Animations::Disabled still;
    ViewModel viewModel;
    ModelWatcher watcher;
    NoFileDialogs dialogs;
    viewModel.setConfiguration(configuration);
    const ViewContext context{viewModel, watcher, dialogs};

    const HostedViews views = HostedViews::standard();
    std::unique_ptr<QWidget> view(views.allDeviceView(context, nullptr));
    if (!view) return {{}, QStringLiteral("no keyboard view")};
    if (qobject_cast<PlaceholderPane*>(view.get()))
        return {{}, QStringLiteral("this build has no drawn keyboard view yet")};

    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(view->sizeHint().expandedTo(QSize(width, 200)));
    view->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    // A scrolling view shows only part of the keyboard: draw what it scrolls, whole.
    QWidget* drawn = view.get();
    if (auto* area = qobject_cast<QScrollArea*>(view.get()); area && area->widget()) {
        drawn = area->widget();
        drawn->adjustSize();
    } else {
        view->resize(view->sizeHint());
    }
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    const QPixmap grabbed = drawn->grab();
    if (grabbed.isNull()) return {{}, QStringLiteral("the keyboard view drew nothing")};
    // On the window's background, so parts the view leaves unpainted are not transparent.
    QImage image(grabbed.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(grabbed.devicePixelRatio());
    image.fill(drawn->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, grabbed);
    painter.end();
    image.setDevicePixelRatio(1.0);
    return {image.scaledToWidth(width, Qt::SmoothTransformation), {}};
}

} // namespace kq
