#include "views/palettes/DrawnKeyboardPane.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "views/widgets/ScrolledHover.h"

namespace kq {

namespace {
constexpr int kSideMargin = 8;
} // namespace

DrawnKeyboardPane::DrawnKeyboardPane(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), outer_(new QVBoxLayout(this)), scroll_(new QScrollArea(this)),
      surface_(new DrawnKeyboardSurface) {
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(6);

    // The keyboard centred in a row that scrolls when the panel is lower than the keyboard.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(kSideMargin, 4, kSideMargin, 4);
    row->addStretch();
    row->addWidget(surface_, 0, Qt::AlignTop);
    row->addStretch();
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus); // the keyboard surface inside is the focus stop
    // The keyboard is fitted to the width instead (fitKeyboard).
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->installEventFilter(this);
    followPointerOnScroll(scroll_);
    // The panel's own ground shows behind the keys.
    scroll_->setBackgroundRole(QPalette::Window);
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    scroll_->viewport()->setAutoFillBackground(true);
    outer_->addWidget(scroll_, 1);
}

bool DrawnKeyboardPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) fitKeyboard();
    return QWidget::eventFilter(watched, event);
}

void DrawnKeyboardPane::fitKeyboard() {
    // The room for the keyboard whether or not the vertical scroll bar shows, so that the bar
    // coming or going never changes the keyboard's size (which could bring the bar back).
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    const int room = scroll_->width() - 2 * scroll_->frameWidth() - bar - 2 * kSideMargin;
    surface_->setFitWidth(std::max(1, room));
}

Configuration* DrawnKeyboardPane::current() const {
    return context_.viewModel.isPlaceholder() ? nullptr : context_.viewModel.configuration().get();
}

void DrawnKeyboardPane::startFollowing() {
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &DrawnKeyboardPane::follow);
    follow();
}

void DrawnKeyboardPane::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration()) {
        context_.watcher.watch(this,
                               {{configuration.get(), Configuration::keymapField},
                                {configuration->keymap().get(), Keymap::keycodeRegionField}},
                               [this] {
                                   // A new keymap is watched from then on.
                                   follow();
                               });
    }
    refreshRegion();
}

void DrawnKeyboardPane::refreshRegion() {
    const auto& configuration = context_.viewModel.configuration();
    const KeycodeRegion region =
        configuration && configuration->keymap() ? configuration->keymap()->keycodeRegion() : KeycodeRegion::ANSI;
    // The keys are fixed content: a notice that leaves the region as it was (another
    // configuration of the same region, a new keymap) must not interrupt a press on a key.
    const bool changed = !built_ || region != region_;
    region_ = region;
    regionFollowed();
    if (changed) {
        built_ = true;
        surface_->rebuild();
    }
}

} // namespace kq
