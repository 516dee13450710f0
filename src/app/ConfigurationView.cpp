#include "app/ConfigurationView.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IntroductionView.h"
#include "app/support/ModelWatcher.h"
#include "app/support/SheetParts.h"
#include "app/ViewModel.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "platform/SegmentedControl.h"
#include "platform/SymbolImage.h"

namespace kq {
namespace {

QString tabLabel(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return QStringLiteral("Macro");
    case SelectedTab::deviceEdit: return QStringLiteral("DeviceEdit");
    case SelectedTab::remap: return QStringLiteral("Remap");
    case SelectedTab::combo: return QStringLiteral("Combo");
    }
    return {};
}

// Fades a view in as it enters the editor; the effect is removed once it is fully shown, so the
// view paints directly afterwards.
void fadeIn(QWidget* widget) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(180);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] {
        QTimer::singleShot(0, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ConfigurationView::ConfigurationView(ViewModel& viewModel, ModelWatcher& watcher, const HostedViews& views,
                                     QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), views_(views) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    introduction_ = new IntroductionView(introductionMessages(), pages_);
    pages_->addWidget(introduction_);

    editor_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    tabPicker_ = new SegmentedControl(editor_);
    tabPicker_->setObjectName(QStringLiteral("CustomTab"));
    tabPicker_->setAccessibleName(QStringLiteral("CustomTab"));
    for (SelectedTab tab : allSelectedTabs()) tabPicker_->addSegment(tabLabel(tab), static_cast<int>(tab));
    tabPicker_->setMaximumWidth(800);
    tabPicker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(tabPicker_, &SegmentedControl::activated, this, &ConfigurationView::chooseTab);

    help_ = makeHoverButton(QStringLiteral("questionmark"), palette().color(QPalette::Highlight), editor_);
    help_->setObjectName(QStringLiteral("help"));
    help_->setToolTip(tr("How to use"));
    help_->setAccessibleName(tr("How to use"));
    // The help destination is not decided yet.
    connect(help_, &QToolButton::clicked, this, [] { printDiagnostic("open URL of how to use"); });

    row1->addStretch(1);
    row1->addWidget(tabPicker_, 8);
    row1->addWidget(help_);
    row1->addStretch(1);
    column->addLayout(row1);

    row2_ = new QVBoxLayout;
    row2_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row2_);
    row3_ = new QHBoxLayout;
    row3_->setContentsMargins(0, 0, 0, 0);
    row3_->setSpacing(10);
    column->addLayout(row3_, 1);
    row4_ = new QVBoxLayout;
    row4_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row4_);
    pages_->addWidget(editor_);

    exportAction_ = new QAction(SymbolImage::icon(QStringLiteral("square.and.arrow.up")), tr("export configuration"), this);
    exportAction_->setObjectName(QStringLiteral("exportConfiguration"));
    exportAction_->setToolTip(tr("export configuration"));
    exportAction_->setEnabled(static_cast<bool>(views_.exportSheet));
    connect(exportAction_, &QAction::triggered, this, &ConfigurationView::presentExportSheet);

    connect(&viewModel_, &ViewModel::configurationChanged, this, &ConfigurationView::configurationChanged);
    connect(&watcher, &ModelWatcher::changed, this, &ConfigurationView::modelChanged);
    configurationChanged();
}

bool ConfigurationView::showsIntroduction() const { return pages_->currentWidget() == introduction_; }

std::optional<QString> ConfigurationView::title() const {
    if (!shown_) return std::nullopt;
    return QString::fromStdString(shown_->name());
}

void ConfigurationView::configurationChanged() {
    if (viewModel_.isPlaceholder()) {
        clearSlots();
        shown_.reset();
        if (exportSheet_) exportSheet_->close();
        exportAction_->setVisible(false);
        pages_->setCurrentWidget(introduction_);
        emit titleChanged();
        return;
    }
    if (viewModel_.configuration() != shown_) {
        clearSlots();
        shown_ = viewModel_.configuration();
    }
    pages_->setCurrentWidget(editor_);
    exportAction_->setVisible(true);
    layoutForTab(false);
    emit titleChanged();
}

void ConfigurationView::modelChanged(const std::vector<Notice>& batch) {
    if (!shown_) return;
    if (ModelWatcher::touches(batch, shown_.get(), "name")) emit titleChanged();
    if (ModelWatcher::touches(batch, shown_.get(), "selections") ||
        ModelWatcher::touches(batch, shown_->selections().get(), "tab"))
        layoutForTab(true);
}

void ConfigurationView::chooseTab(int index) {
    if (!shown_) return;
    const auto tab = static_cast<SelectedTab>(tabPicker_->tag(index));
    if (shown_->selections()->tab() == tab) return;
    ActionScope scope("Switch Tab");
    shown_->selections()->setTab(tab);
}

void ConfigurationView::layoutForTab(bool animate) {
    const SelectedTab tab = shown_->selections()->tab();
    tabPicker_->setCurrentTag(static_cast<int>(tab));
    const bool selector = tab == SelectedTab::remap || tab == SelectedTab::combo;
    setSlot(Slot::selectConditionAndLayer, selector, animate);
    setSlot(Slot::comboList, tab == SelectedTab::combo, animate);
    setSlot(Slot::macro, tab == SelectedTab::macro, animate);
    setSlot(Slot::allDevice, tab != SelectedTab::macro, animate);
    setSlot(Slot::palettes, true, animate);
}

void ConfigurationView::setSlot(Slot slot, bool wanted, bool animate) {
    QWidget*& hosted = hosted_[static_cast<std::size_t>(slot)];
    if (!wanted) {
        delete std::exchange(hosted, nullptr);
        return;
    }
    if (hosted) return;
    const HostedViews::Pane* factory = nullptr;
    switch (slot) {
    case Slot::selectConditionAndLayer: factory = &views_.selectConditionAndLayerView; break;
    case Slot::comboList: factory = &views_.comboListView; break;
    case Slot::macro: factory = &views_.macroView; break;
    case Slot::allDevice: factory = &views_.allDeviceView; break;
    case Slot::palettes: factory = &views_.customizeKeyAndMacroKeyView; break;
    }
    if (!*factory) return;
    hosted = (*factory)(viewModel_, editor_);
    if (!hosted) return;
    switch (slot) {
    case Slot::selectConditionAndLayer: row2_->addWidget(hosted); break;
    case Slot::comboList: row3_->insertWidget(0, hosted, 0); break;
    case Slot::macro:
    case Slot::allDevice: row3_->addWidget(hosted, 1); break;
    case Slot::palettes: row4_->addWidget(hosted); break;
    }
    if (animate) fadeIn(hosted);
}

void ConfigurationView::clearSlots() {
    for (QWidget*& hosted : hosted_) delete std::exchange(hosted, nullptr);
}

void ConfigurationView::presentExportSheet() {
    if (!shown_ || !views_.exportSheet) return;
    if (exportSheet_) {
        exportSheet_->raise();
        return;
    }
    QDialog* sheet = views_.exportSheet(viewModel_, window());
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    exportSheet_ = sheet;
    sheet->open();
}

} // namespace kq
