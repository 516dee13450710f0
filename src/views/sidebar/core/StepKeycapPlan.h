#pragma once

// The keycap of one half of a multi-tap step, as a plan for the keycap painter: a selected
// one-unit square face glowing in the tint of the layer being edited, and over it either the
// half's macro name, or its modifier block and label in the half's tint, or a white "Drop here"
// while the half is not customized. The recording marker sits in the corner of that square face
// (whatever the key's own shape, whose keytop would not match the one-unit frame).

#include "keycodes/Layer.h"
#include "model/actions/KeyMetrics.h"
#include "model/actions/TapHoldType.h"
#include "model/document/KeyShape.h"
#include "views/keycap/core/KeycapLegends.h"

namespace kq {

class MacroCollection;
class ToDetail_multi;

inline constexpr char kDropHere[] = "Drop here";
// The caption font of "Drop here", in points.
inline constexpr double kCaptionFontSize = 10.0;

// Label sizes: 50·B/190 for the tap half, 120·B/190 for the hold half.
double stepLabelSize(TapOrHold half, double keySize);

KeycapPlan stepKeycapPlan(const ToDetail_multi& step, TapOrHold half, const KeyMetrics& metrics, Layer selectedLayer,
                          const MacroCollection& macros, bool indicator);

} // namespace kq
