#include "app/ViewModel.h"

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "recorder/qt/KeyboardMonitor.h"

namespace kq {

ViewModel::ViewModel(QObject* parent)
    : QObject(parent), configuration_(Configuration::placeholder()), keyboardMonitor_(new KeyboardMonitor(this)) {}

ViewModel::~ViewModel() {
    ChangeHub& hub = ChangeHub::instance();
    if (hub.editedConfiguration() == configuration_) hub.setEditedConfiguration(nullptr);
}

void ViewModel::setConfiguration(std::shared_ptr<Configuration> configuration) {
    configuration_ = configuration ? std::move(configuration) : Configuration::placeholder();
    ChangeHub::instance().setEditedConfiguration(isPlaceholder() ? nullptr : configuration_);
    emit configurationChanged();
}

bool ViewModel::isPlaceholder() const { return configuration_ == Configuration::placeholder(); }

void ViewModel::setKeyboardMonitor(KeyboardMonitor* monitor) {
    if (!monitor || monitor == keyboardMonitor_) return;
    KeyboardMonitor* old = keyboardMonitor_;
    monitor->setParent(this);
    keyboardMonitor_ = monitor;
    emit keyboardMonitorChanged();
    if (old) old->deleteLater();
}

KeyMetrics ViewModel::keyMetrics() const { return KeyMetrics{1.0, configuration_->displayKeySize()}; }

} // namespace kq
