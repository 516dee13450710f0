#pragma once

// The state every view of the window shares: which configuration is being edited, and the key
// recorder. Views are given the view model when they are made and follow its signals. The
// configuration being edited is also the change hub's edited configuration: the writes of the
// views belong to it.

#include <QObject>

#include <functional>
#include <memory>

#include "model/actions/KeyMetrics.h"
#include "model/actions/TapHoldType.h"
#include "model/document/Devices.h"

namespace kq {

class Configuration;
class KeyboardMonitor;
class ToDetail_multi;

class ViewModel : public QObject {
    Q_OBJECT
public:
    // Starts with the placeholder configuration and an idle key recorder.
    explicit ViewModel(QObject* parent = nullptr);
    ~ViewModel() override;

    // Never null: the placeholder while nothing is selected (its writes then belong to none). The
    // placeholder is only built when something reads it, so a window that starts with nothing
    // selected does not pay for it.
    const std::shared_ptr<Configuration>& configuration() const;
    void setConfiguration(std::shared_ptr<Configuration> configuration);
    // Whether the placeholder is current, i.e. no configuration is selected.
    bool isPlaceholder() const;

    // The one key recorder, which lives as long as the view model (views hold it by reference).
    KeyboardMonitor* keyboardMonitor() const { return keyboardMonitor_.get(); }

    // One key unit at the current configuration's display key size, read now.
    KeyMetrics keyMetrics() const;

    // The half of a multi-tap step that palette clicks fill in place of the selection, chosen on
    // its keycap by the keyboard (Space, Return) or its menu. View state, never stored; null for
    // none. A choice lapses with the configuration.
    std::shared_ptr<ToDetail_multi> chosenStep() const { return chosenStep_.lock(); }
    TapOrHold chosenStepHalf() const { return chosenHalf_; }
    void chooseStep(const std::shared_ptr<ToDetail_multi>& step, TapOrHold half);
    void clearChosenStep() { chooseStep(nullptr, TapOrHold::tap); }
    // A palette click on the chosen step: while the inspector shows the step, `fill` writes its
    // chosen half (one undo step named `stepName`) and the choice walks on to the next step (it stays
    // on the last); true then. A choice no longer on show lapses, and false says the click is the
    // selection's.
    bool fillChosenStep(const char* stepName, const std::function<void(ToDetail_multi&, TapOrHold)>& fill);

    // Asks the drawn keyboard to bring `device`'s plate and its settings' gear into sight (a failed
    // export names the device).
    void revealDevice(Devices device) { emit deviceRevealAsked(device); }
    // Asks the drawn keyboard to open `device`'s settings at its gear, with the field of
    // `identifier` ("vendor_id", "product_id", "location_id") open and focused: the identifier
    // that stopped an export.
    void openDeviceSettings(Devices device, const QString& identifier) { emit deviceSettingsAsked(device, identifier); }

signals:
    void deviceRevealAsked(Devices device);
    void deviceSettingsAsked(Devices device, const QString& identifier);
    // Sent after every assignment of configuration (also of the same one).
    void configurationChanged();
    void chosenStepChanged();

private:
    // Null while the placeholder is current and nobody has read it yet.
    mutable std::shared_ptr<Configuration> configuration_;
    bool placeholder_ = true;
    std::unique_ptr<KeyboardMonitor> keyboardMonitor_;
    std::weak_ptr<ToDetail_multi> chosenStep_;
    TapOrHold chosenHalf_ = TapOrHold::tap;
};

} // namespace kq
