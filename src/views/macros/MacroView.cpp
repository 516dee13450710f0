#include "views/macros/MacroView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/document/Configuration.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"

namespace kq {

namespace {

QLabel* guidanceLabel(const QString& text, bool headline) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    if (headline) {
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.15);
    }
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText); // the dimmed secondary text
    return label;
}

} // namespace

MacroView::MacroView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), list_(new UserMacrosListView(context)), right_(new QStackedWidget),
      guidance_(new QWidget), steps_(new SelectedMacro_ToDetail_macrosView(context, 50.0)) {
    setObjectName(QStringLiteral("MacroView"));
    setMaximumHeight(400);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addStretch(1);

    auto* guidanceLayout = new QVBoxLayout(guidance_);
    guidanceLayout->addStretch(1);
    guidanceLayout->addWidget(
        guidanceLabel(QStringLiteral("Macro is Key Seaquence that can be apply to Remap and Combo."), true));
    guidanceLayout->addWidget(guidanceLabel(
        QStringLiteral("You can type seaquence of key with one stroke if you apply macro to Remap or Combo."), false));
    guidanceLayout->addWidget(guidanceLabel(QStringLiteral("Select or Add Macro from left List."), false));
    guidanceLayout->addStretch(1);
    guidance_->setObjectName(QStringLiteral("macroGuidance"));
    guidance_->setMaximumWidth(460);
    steps_->setObjectName(QStringLiteral("macroSteps"));
    // A long macro scrolls inside the tab: its rows keep their height however many there are.
    stepsScroll_ = new QScrollArea;
    stepsScroll_->setObjectName(QStringLiteral("macroStepsScroll"));
    stepsScroll_->setFrameShape(QFrame::NoFrame);
    // Only a holder: Tab goes to the steps inside, and the area scrolls to show them.
    stepsScroll_->setFocusPolicy(Qt::NoFocus);
    stepsScroll_->setWidgetResizable(true);
    stepsScroll_->setWidget(steps_);
    right_->addWidget(guidance_);
    right_->addWidget(stepsScroll_);
    layout->addWidget(right_, 4);
    layout->addStretch(1);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

bool MacroView::showsGuidance() const { return right_->currentWidget() == guidance_; }

void MacroView::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watch(this, {{configuration->selections().get(), Selections::macroField}}, [this] { refresh(); });
    refresh();
}

void MacroView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const bool selected = configuration && configuration->isMacroSelected();
    right_->setCurrentWidget(selected ? static_cast<QWidget*>(stepsScroll_) : guidance_);
}

} // namespace kq
