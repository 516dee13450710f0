#pragma once

// The "Tap" and "Hold" columns at the top of the remap and combo inspectors: each half's keycap
// with its modifier toggles; the hold column shows while tap/hold is on. Plus the two label
// bindings both inspectors edit on the shown target.

#include <QWidget>

#include <memory>
#include <string>

#include "model/Binding.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "model/actions/TapHoldType.h"
#include "viewstate/ViewContext.h"

namespace kq {

class FromDetail;
class KeyTopView_ToDetail;
class ModifierToggleView;
class ToDetail;

class TargetHalvesView : public QWidget {
    Q_OBJECT
public:
    TargetHalvesView(const ViewContext& context, std::shared_ptr<ToDetail> target, const KeyMetrics& metrics,
                     QWidget* parent = nullptr);

    // Points both halves at `target`, drawn in `shape`, and shows the hold column as its switch says.
    // `ownKey` is the source of the key whose target it is (none for a combo's).
    void show(std::shared_ptr<ToDetail> target, KeyShape shape, const KeyMetrics& metrics,
              std::shared_ptr<const FromDetail> ownKey = nullptr);

    KeyTopView_ToDetail* tapKeycap() const { return tapKeycap_; }
    KeyTopView_ToDetail* holdKeycap() const { return holdKeycap_; }
    QWidget* holdColumn() const { return holdColumn_; }

private:
    QWidget* column(TapOrHold half, KeyTopView_ToDetail*& keycap, ModifierToggleView*& toggles,
                    const KeyMetrics& metrics);

    ViewContext context_;
    std::shared_ptr<ToDetail> target_;
    KeyTopView_ToDetail* tapKeycap_ = nullptr;
    KeyTopView_ToDetail* holdKeycap_ = nullptr;
    ModifierToggleView* tapModifiers_ = nullptr;
    ModifierToggleView* holdModifiers_ = nullptr;
    QWidget* holdColumn_ = nullptr;
};

// The two values a label field edits, on the output record of one half of whatever `*target`
// points at when they are read or written.
Binding<std::string> displayOf(const std::shared_ptr<ToDetail>* target, TapOrHold half);
Binding<bool> symbolFlagOf(const std::shared_ptr<ToDetail>* target, TapOrHold half);

} // namespace kq
