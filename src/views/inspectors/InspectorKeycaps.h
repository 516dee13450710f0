#pragma once

// The keycap of one half of a target and the modifier toggles below it, as the remap inspector
// uses them.

#include <QWidget>

#include <functional>
#include <memory>

#include "app/ViewContext.h"
#include "model/actions/KeyMetrics.h"
#include "model/actions/TapHoldType.h"
#include "model/document/KeyShape.h"
#include "views/inspectors/ModifierToggles.h"

namespace kq {

class ToDetail;

// Stand-in until the shared target keycap is available: shows the half's label.
class TargetKeycap : public QWidget {
    Q_OBJECT
public:
    TargetKeycap(const ViewContext& context, std::shared_ptr<ToDetail> toDetail, KeyShape shape,
                 const KeyMetrics& metrics, TapOrHold tapOrHold, QWidget* parent = nullptr);
    const std::shared_ptr<ToDetail>& toDetail() const { return toDetail_; }
    void setToDetail(std::shared_ptr<ToDetail> toDetail);
    void setKeyShape(KeyShape shape, const KeyMetrics& metrics);
    TapOrHold tapOrHold() const { return half_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewContext context_;
    std::shared_ptr<ToDetail> toDetail_;
    KeyShape shape_;
    KeyMetrics metrics_;
    TapOrHold half_;
};

class TargetModifierToggles : public ModifierToggles {
    Q_OBJECT
public:
    TargetModifierToggles(const ViewContext& context, std::function<std::shared_ptr<WithModifier>()> withModifier,
                          QWidget* parent = nullptr)
        : ModifierToggles(context, std::move(withModifier), nullptr, parent) {}
};

} // namespace kq
