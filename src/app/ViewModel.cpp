/*
 * Holds the configuration being edited, with the placeholder standing in for null, and tells the
 * change hub which one is edited.
 */
#include "app/ViewModel.h"

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "recorder/qt/KeyboardMonitor.h"

namespace kq {

ViewModel::ViewModel(QObject* parent)
    : QObject(parent), configuration_(Configuration::placeholder()),
      keyboardMonitor_(std::make_unique<KeyboardMonitor>([this] { return configuration_; })) {}

ViewModel::~ViewModel() {
    ChangeHub& hub = ChangeHub::instance();
    // Another configuration may have been set in the hub since; that one stays.
    if (hub.editedConfiguration() == configuration_) hub.setEditedConfiguration(nullptr);
}

void ViewModel::setConfiguration(std::shared_ptr<Configuration> configuration) {
    configuration_ = configuration ? std::move(configuration) : Configuration::placeholder();
    // Set before the signal, so its slots find the hub already updated; the placeholder is passed
    // as null.
    ChangeHub::instance().setEditedConfiguration(isPlaceholder() ? nullptr : configuration_);
    emit configurationChanged();
}

bool ViewModel::isPlaceholder() const { return configuration_ == Configuration::placeholder(); }

KeyMetrics ViewModel::keyMetrics() const { return KeyMetrics{1.0, configuration_->displayKeySize()}; }

} // namespace kq
