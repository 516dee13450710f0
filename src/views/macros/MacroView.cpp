#include "views/macros/MacroView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "model/document/Configuration.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/widgets/ScrolledHover.h"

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

// The step editor's area: it asks for the steps' whole size (and for its scroll bars while they
// show), so it takes what the tab has up to that and scrolls the rest; at the least it keeps one
// step with its controls.
class StepsArea : public QScrollArea {
public:
    StepsArea() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // A bar that comes or goes changes what the area asks for.
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            connect(bar, &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
        followPointerOnScroll(this);
    }

    QSize sizeHint() const override {
        QSize size = widget() ? widget()->sizeHint() : QSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (verticalScrollBar()->maximum() > 0) size.rwidth() += bar;
        if (horizontalScrollBar()->maximum() > 0) size.rheight() += bar;
        const int frame = 2 * frameWidth();
        return size + QSize(frame, frame);
    }
    QSize minimumSizeHint() const override {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
        return QSize(std::min(content.width(), kLeastWidth), std::min(content.height(), kLeastHeight)) +
               QSize(bar, bar);
    }

private:
    // One step column with the controls on its edges, one row.
    static constexpr int kLeastWidth = 100;
    static constexpr int kLeastHeight = 70;
};

} // namespace

MacroView::MacroView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), list_(new UserMacrosListView(context)), guidance_(new QWidget),
      steps_(new SelectedMacro_ToDetail_macrosView(context, 50.0)) {
    setObjectName(QStringLiteral("MacroView"));
    // The whole height of the editor's row; the list and the steps stand at its top.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QHBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->addWidget(list_);
    // The blanks beside the steps: they take the room the steps leave, and give it up first.
    layout->addSpacerItem(new QSpacerItem(margin, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* guidanceLayout = new QVBoxLayout(guidance_);
    guidanceLayout->addWidget(
        guidanceLabel(QStringLiteral("Macro is Key Seaquence that can be apply to Remap and Combo."), true));
    guidanceLayout->addWidget(guidanceLabel(
        QStringLiteral("You can type seaquence of key with one stroke if you apply macro to Remap or Combo."), false));
    guidanceLayout->addWidget(guidanceLabel(QStringLiteral("Select or Add Macro from left List."), false));
    guidance_->setObjectName(QStringLiteral("macroGuidance"));
    guidance_->setMaximumWidth(460);
    steps_->setObjectName(QStringLiteral("macroSteps"));
    stepsScroll_ = new StepsArea;
    stepsScroll_->setObjectName(QStringLiteral("macroStepsScroll"));
    // Only a holder: Tab goes to the steps inside, and the area scrolls to show them.
    stepsScroll_->setFocusPolicy(Qt::NoFocus);
    stepsScroll_->setWidget(steps_);
    layout->addWidget(guidance_, 0, Qt::AlignTop);
    layout->addWidget(stepsScroll_, 0, Qt::AlignTop);
    layout->addSpacerItem(new QSpacerItem(margin, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

bool MacroView::showsGuidance() const { return !guidance_->isHidden(); }

void MacroView::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watch(this, {{configuration->selections().get(), Selections::macroField}},
                               [this] { refresh(); });
    refresh();
}

void MacroView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const bool selected = configuration && configuration->isMacroSelected();
    guidance_->setVisible(!selected);
    stepsScroll_->setVisible(selected);
}

} // namespace kq
