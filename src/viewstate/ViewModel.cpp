#include "viewstate/ViewModel.h"

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "recorder/qt/KeyboardMonitor.h"

#include <string_view>

namespace kq {
namespace {

// Whether a configuration handed in is the placeholder. Every other configuration is told apart
// by its name first, so a start that selects a stored configuration never builds the placeholder.
bool isPlaceholderConfiguration(const Configuration& configuration) {
    static constexpr std::string_view kPlaceholderName = "wtf"; // Configuration::placeholder()'s
    return configuration.name() == kPlaceholderName && &configuration == Configuration::placeholder().get();
}

} // namespace

ViewModel::ViewModel(QObject* parent)
    : QObject(parent), keyboardMonitor_(std::make_unique<KeyboardMonitor>([this] { return configuration(); })) {}

ViewModel::~ViewModel() {
    ChangeHub& hub = ChangeHub::instance();
    if (!placeholder_ && hub.editedConfiguration() == configuration_) hub.setEditedConfiguration(nullptr);
}

const std::shared_ptr<Configuration>& ViewModel::configuration() const {
    if (!configuration_) configuration_ = Configuration::placeholder();
    return configuration_;
}

void ViewModel::setConfiguration(std::shared_ptr<Configuration> configuration) {
    // Without a configuration the placeholder is current, built when it is first read.
    placeholder_ = !configuration || isPlaceholderConfiguration(*configuration);
    configuration_ = placeholder_ ? nullptr : std::move(configuration);
    ChangeHub::instance().setEditedConfiguration(placeholder_ ? nullptr : configuration_);
    emit configurationChanged();
}

bool ViewModel::isPlaceholder() const { return placeholder_; }

KeyMetrics ViewModel::keyMetrics() const { return KeyMetrics{1.0, configuration()->displayKeySize()}; }

} // namespace kq
