#pragma once

// Small text styles the inspectors share.

#include <QIcon>
#include <QString>

class QColor;

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kq {
class DisclosureGroup;
}

namespace kq {

// A caption in grey ("Tap", "Tap Hold is not Enabled").
QLabel* grayCaption(const QString& text, QWidget* parent);

// The frameless, vertically scrolling list under an inspector's keycaps; `layout` is set to the
// layout its groups go in.
QScrollArea* inspectorList(QWidget* parent, QVBoxLayout*& layout);

// While `group`, the last group of an inspector list ending in a stretch, is open, it takes the
// list's height left over (its content grows with the column); while closed, the stretch does.
void fillWhenOpen(QVBoxLayout* list, DisclosureGroup* group);

// A symbol image as a list row's icon (18 pt, drawn at twice the pixels for sharp scaling).
QIcon symbolIcon(const QString& name, const QColor& color);

// Undo step names of the controls the remap and combo inspectors share.
inline constexpr char kTapLabelStep[] = "Tap Label";
inline constexpr char kHoldLabelStep[] = "Hold Label";
inline constexpr char kJSONTextStep[] = "JSON Text";

} // namespace kq
