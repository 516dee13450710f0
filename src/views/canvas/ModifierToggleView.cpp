/*
 * Shows and edits the flags of one WithModifier through a master button and five flag buttons. The
 * object is fetched from a callback for each read and write and is not kept here. A click writes
 * its flag inside an ActionScope; model changes return through the configuration watcher to
 * refresh(), which sets the buttons with their signals blocked so that showing a value does not
 * write it again.
 */
#include "views/canvas/ModifierToggleView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "platform/SymbolImage.h"

namespace kq {

namespace {
// In the order of the Flag enum, as are kNames, flags_ and the values in refresh(): index 2 is
// command in each of them. A new order must be made in all of them together.
constexpr const char* kSymbols[] = {"shift", "control", "command", "option", "globe"};
constexpr const char* kNames[] = {"Shift", "Control", "Command", "Option", "Function"};
} // namespace

ModifierToggleView::ModifierToggleView(const ViewContext& context,
                                       std::function<std::shared_ptr<WithModifier>()> withModifier, QWidget* parent)
    : QWidget(parent), context_(context), withModifier_(std::move(withModifier)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->setAlignment(Qt::AlignHCenter);

    // A tool button, like the flag switches: its pressed look shows the on state clearly.
    master_ = new QToolButton(this);
    master_->setText(tr("Modifier"));
    master_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    master_->setCheckable(true);
    connect(master_, &QToolButton::toggled, this, [this](bool on) {
        if (const auto w = withModifier_()) {
            ActionScope action("Modifier");
            w->setIsWithModifier(on);
        }
        // Greys out or frees the five flag buttons, whose enabled state follows the flag just
        // written.
        refresh();
    });
    column->addWidget(master_, 0, Qt::AlignHCenter);

    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setIcon(SymbolImage::icon(QString::fromLatin1(kSymbols[i])));
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(tr(kNames[i]));
        button->setToolTip(tr(kNames[i]));
        connect(button, &QToolButton::toggled, this, [this, i](bool on) { write(i, on); });
        flags_[i] = button;
    }
    auto row = [&](std::initializer_list<int> members) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addStretch();
        for (int m : members) line->addWidget(flags_[m]);
        line->addStretch();
        column->addLayout(line);
    };
    row({shift, control});
    row({command, option});
    row({function});

    // Watches the configuration rather than one object, since the callback may answer a different
    // object later.
    context_.watcher.watchConfiguration(this, context_.viewModel.configuration().get(),
                                        [this](const ModelWatcher::Batch&) { refresh(); });
    refresh();
}

void ModifierToggleView::setSpokenPlace(const QString& place) {
    const auto placed = [&place](const QString& name) {
        return place.isEmpty() ? name : place + QLatin1Char(' ') + name;
    };
    master_->setAccessibleName(placed(tr("Modifier")));
    for (int i = 0; i < 5; ++i) flags_[i]->setAccessibleName(placed(tr(kNames[i])));
}

void ModifierToggleView::write(int flag, bool on) {
    const auto w = withModifier_();
    // Checked before the ActionScope, so no action is opened when there is nothing to write to.
    if (!w) return;
    ActionScope action("Modifier");
    switch (flag) {
    case shift: w->setIsWithShift(on); break;
    case control: w->setIsWithControl(on); break;
    case command: w->setIsWithCommand(on); break;
    case option: w->setIsWithOption(on); break;
    case function: w->setIsWithFunction(on); break;
    }
}

void ModifierToggleView::refresh() {
    const auto w = withModifier_();
    if (!w) return;
    const bool values[] = {w->isWithShift(), w->isWithControl(), w->isWithCommand(), w->isWithOption(),
                           w->isWithFunction()};
    {
        // setChecked() emits toggled() on a change, which would run the master's handler and write
        // the flag back.
        const QSignalBlocker block(master_);
        master_->setChecked(w->isWithModifier());
    }
    for (int i = 0; i < 5; ++i) {
        const QSignalBlocker block(flags_[i]);
        flags_[i]->setChecked(values[i]);
        // A disabled button keeps its checked look, so flags set earlier still show while the
        // master is off.
        flags_[i]->setEnabled(w->isWithModifier());
    }
}

} // namespace kq
