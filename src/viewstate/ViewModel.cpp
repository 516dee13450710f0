/*
 * Holds the configuration being edited and the multi-tap step chosen for palette clicks, and
 * announces changes of either. configuration_ stays null for the placeholder until configuration()
 * is read, so placeholder_, not the pointer, tells whether one is selected. Setting a
 * configuration also updates the change hub and drops the chosen step.
 */
#include "viewstate/ViewModel.h"

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/ShownMultiTapStep.h"
#include "recorder/qt/KeyboardMonitor.h"

namespace kq {

ViewModel::ViewModel(QObject* parent)
    : QObject(parent), keyboardMonitor_(std::make_unique<KeyboardMonitor>([this] { return configuration(); })) {}

ViewModel::~ViewModel() {
    ChangeHub& hub = ChangeHub::instance();
    // Cleared only while the hub still names this configuration, so one set elsewhere since then
    // stays.
    if (!placeholder_ && hub.editedConfiguration() == configuration_) hub.setEditedConfiguration(nullptr);
}

const std::shared_ptr<Configuration>& ViewModel::configuration() const {
    if (!configuration_) configuration_ = Configuration::placeholder();
    return configuration_;
}

void ViewModel::setConfiguration(std::shared_ptr<Configuration> configuration) {
    // Without a configuration the placeholder is current, built when it is first read.
    placeholder_ = !configuration || Configuration::isPlaceholder(configuration.get());
    configuration_ = placeholder_ ? nullptr : std::move(configuration);
    ChangeHub::instance().setEditedConfiguration(placeholder_ ? nullptr : configuration_);
    // Cleared before the signal, so its listeners do not meet a step of the previous
    // configuration.
    clearChosenStep();
    emit configurationChanged();
}

void ViewModel::chooseStep(const std::shared_ptr<ToDetail_multi>& step, TapOrHold half) {
    // With no step the half is ignored, and an expired step counts as none, so clearing again
    // sends no signal.
    if (chosenStep_.lock() == step && (!step || chosenHalf_ == half)) return;
    chosenStep_ = step;
    chosenHalf_ = half;
    emit chosenStepChanged();
}

bool ViewModel::fillChosenStep(const char* stepName, const std::function<void(ToDetail_multi&, TapOrHold)>& fill) {
    const auto chosen = chosenStep();
    if (!chosen) return false;
    const ShownMultiTapStep shown =
        isPlaceholder() ? ShownMultiTapStep{} : shownMultiTapStep(*configuration(), chosen.get());
    if (!shown.step) {
        clearChosenStep();
        return false;
    }
    {
        ActionScope action(stepName);
        fill(*shown.step, chosenHalf_);
    }
    // Runs after the action scope has closed. Choosing the same step and half again sends no
    // signal.
    chooseStep(shown.next ? shown.next : shown.step, chosenHalf_);
    return true;
}

bool ViewModel::isPlaceholder() const { return placeholder_; }

KeyMetrics ViewModel::keyMetrics() const { return KeyMetrics{1.0, configuration()->displayKeySize()}; }

} // namespace kq
