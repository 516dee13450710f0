#include "app/ViewModel.h"

#include "model/document/Configuration.h"
#include "recorder/qt/KeyboardMonitor.h"

namespace kq {

ViewModel::ViewModel(QObject* parent)
    : QObject(parent), configuration_(Configuration::placeholder()),
      keyboardMonitor_(std::make_unique<KeyboardMonitor>([this] { return configuration_; })) {}

ViewModel::~ViewModel() = default;

void ViewModel::setConfiguration(std::shared_ptr<Configuration> configuration) {
    configuration_ = configuration ? std::move(configuration) : Configuration::placeholder();
    emit configurationChanged();
}

bool ViewModel::isPlaceholder() const { return configuration_ == Configuration::placeholder(); }

KeyMetrics ViewModel::keyMetrics() const { return KeyMetrics{1.0, configuration_->displayKeySize()}; }

} // namespace kq
