#include "app/SidebarColumn.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "model/document/Configuration.h"
#include "runtime/SlideTransition.h"
#include "runtime/WorkAhead.h"

namespace kq {
SidebarColumn::SidebarColumn(const ViewContext& context, const HostedViews& views, QWidget* parent)
    : QWidget(parent), context_(context), views_(views) {
    stack_ = new QStackedLayout(this);

    hint_ = new QLabel(tr("select Configuration"), this);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    stack_->addWidget(hint_);

    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // the inspector's controls are the stops; Tab scrolls to them
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    host_ = new QWidget(scroll);
    auto* hostLayout = new QVBoxLayout(host_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(host_);
    stack_->addWidget(scroll);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &SidebarColumn::configurationChanged);
    configurationChanged();
}

void SidebarColumn::configurationChanged() {
    context_.watcher.unwatch(this);
    if (!context_.viewModel.isPlaceholder()) {
        const Configuration* configuration = context_.viewModel.configuration().get();
        context_.watcher.watchConfiguration(
            this, configuration, [this, configuration](const ModelWatcher::Batch& batch) {
                if (ModelWatcher::touches(batch, configuration, Configuration::selectionsField) ||
                    ModelWatcher::touches(batch, configuration->selections().get(), Selections::tabField))
                    refresh();
            });
    }
    refresh();
}

void SidebarColumn::refresh(bool waitForFrame) {
    if (context_.viewModel.isPlaceholder()) {
        for (QWidget*& made : made_) delete std::exchange(made, nullptr);
        aheadQueued_ = false;
        inspector_ = nullptr;
        inspectorTab_.reset();
        stack_->setCurrentWidget(hint_);
        return;
    }
    const SelectedTab tab = context_.viewModel.configuration()->selections()->tab();
    if (inspector_ && inspectorTab_ == tab) {
        stack_->setCurrentIndex(1);
        return;
    }
    QWidget* made = made_[static_cast<std::size_t>(tab)];
    // A tab change that slides and finds its inspector not made yet (a click right after an open,
    // before the idle work) makes it behind the slide's first frame: made, laid out and painted
    // first, it held that frame up by 5 to 6 ms. The last tab's inspector stays until then.
    if (waitForFrame && !made && inspector_ && anySlideRuns()) {
        if (!inspectorDue_) {
            inspectorDue_ = true;
            // Before the drawn keyboard's add strips, which come one plate a frame.
            afterFrame(
                this,
                [this] {
                    inspectorDue_ = false;
                    refresh(false);
                },
                true);
        }
        return;
    }
    // The inspector of the tab that leaves is kept hidden and shown again when its tab returns.
    if (inspector_) {
        inspector_->hide();
        context_.watcher.park(inspector_); // follows no notice until it shows again
    }
    inspector_ = made ? made : make(tab);
    context_.watcher.unpark(inspector_);
    inspector_->show();
    inspectorTab_ = tab;
    stack_->setCurrentIndex(1);
    makeOtherTabsAhead();
}

QWidget* SidebarColumn::make(SelectedTab tab) {
    QWidget*& made = made_[static_cast<std::size_t>(tab)];
    const HostedViews::Pane* factory = nullptr;
    switch (tab) {
    case SelectedTab::macro: factory = &views_.sidebarMacro; break;
    case SelectedTab::deviceEdit: factory = &views_.sidebarBuild; break;
    case SelectedTab::remap: factory = &views_.sidebarRemap; break;
    case SelectedTab::combo: factory = &views_.sidebarCombo; break;
    }
    if (factory && *factory) made = (*factory)(context_, host_);
    if (!made) made = new QWidget(host_); // no view for this tab: an empty column
    host_->layout()->addWidget(made);
    return made;
}

void SidebarColumn::makeOtherTabsAhead() {
    // The inspectors of the tabs not shown yet are made hidden while the window is idle, so that a
    // tab's first showing only shows its inspector.
    if (aheadQueued_) return;
    aheadQueued_ = true;
    for (SelectedTab tab : allSelectedTabs()) {
        if (made_[static_cast<std::size_t>(tab)]) continue;
        workAhead(this, [this, tab] {
            if (context_.viewModel.isPlaceholder() || made_[static_cast<std::size_t>(tab)]) return;
            QWidget* made = make(tab);
            made->hide();
            context_.watcher.park(made); // follows no notice until it shows
            // It will fill the scrolled column, which grows to the least height it asks for.
            const QMargins margins = host_->layout()->contentsMargins();
            const QWidget* viewport = host_->parentWidget();
            const int room = (viewport ? viewport->height() : host_->height()) - margins.top() - margins.bottom();
            host_->layout()->removeWidget(made); // readied on its own: the column's layout stays as it is
            warmUp(made, QSize(host_->width() - margins.left() - margins.right(),
                               std::max(room, made->minimumSizeHint().height())));
            host_->layout()->addWidget(made);
        });
    }
}

} // namespace kq
