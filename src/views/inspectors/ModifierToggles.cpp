/*
 * Keeps a master switch and five modifier buttons in step with a WithModifier record, both ways. A
 * toggle writes its flag straight into the record; a change the watcher reports runs refresh(),
 * which puts the record's state back into the widgets. The record is fetched from withModifier_ at
 * the time of use and may be null: toggles then write nothing, and refresh() shows them unchecked
 * with the modifier buttons disabled.
 */
#include "views/inspectors/ModifierToggles.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "model/actions/WithModifier.h"
#include "platform/SymbolImage.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

namespace {

// Read together with kSetters, kSymbols and buttons_ by one index (1 is control in each), so a
// reordered or added modifier has to change all four.
const bool& (WithModifier::*const kGetters[])() const noexcept = {
    &WithModifier::isWithShift, &WithModifier::isWithControl, &WithModifier::isWithCommand,
    &WithModifier::isWithOption, &WithModifier::isWithFunction};
void (WithModifier::*const kSetters[])(bool) = {&WithModifier::setIsWithShift, &WithModifier::setIsWithControl,
                                                &WithModifier::setIsWithCommand, &WithModifier::setIsWithOption,
                                                &WithModifier::setIsWithFunction};
const char* const kSymbols[] = {"shift", "control", "command", "option", "globe"};

} // namespace

ModifierToggles::ModifierToggles(const ViewContext& context, std::function<std::shared_ptr<WithModifier>()> withModifier,
                                 std::shared_ptr<const ModelObject> owner, QWidget* parent)
    : QWidget(parent), context_(context), withModifier_(std::move(withModifier)), owner_(std::move(owner)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    master_ = new SwitchButton(QStringLiteral("Modifier"), this);
    layout->addWidget(master_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(SymbolImage::icon(QString::fromLatin1(kSymbols[i])));
        button->setAccessibleName(QString::fromLatin1(kSymbols[i]));
        button->setToolTip(QString::fromLatin1(kSymbols[i]));
        button->setIconSize(QSize(14, 14));
        connect(button, &QToolButton::toggled, this, [this, i](bool on) {
            if (auto flags = withModifier_()) (flags.get()->*kSetters[i])(on);
        });
        row->addWidget(button);
        buttons_[i] = button;
    }
    layout->addLayout(row);
    connect(master_, &SwitchButton::toggled, this, [this](bool on) {
        if (auto flags = withModifier_()) flags->setIsWithModifier(on);
    });
    refresh();
}

void ModifierToggles::refresh() {
    const auto flags = withModifier_();
    // The old watch is dropped first, as the record may be another object than at the last
    // refresh. Watching the owner as well lets a replaced record be noticed.
    context_.watcher.unwatch(this);
    std::vector<ModelWatcher::Target> targets;
    if (flags) targets.push_back({flags.get()});
    if (owner_) targets.push_back({owner_.get()});
    context_.watcher.watch(this, std::move(targets), [this] { refresh(); });
    // setChecked emits toggled when the state changes; unblocked, a refresh would run the handlers
    // and write to the record it is only reading.
    const QSignalBlocker blockMaster(master_);
    master_->setChecked(flags && flags->isWithModifier());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const QSignalBlocker block(buttons_[i]);
        buttons_[i]->setChecked(flags && (flags.get()->*kGetters[i])());
        // The modifiers count only while the master switch is on.
        buttons_[i]->setEnabled(flags && flags->isWithModifier());
    }
}

} // namespace kq
