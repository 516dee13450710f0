#pragma once

// Small text styles the inspectors share.

#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kq {

// A caption in grey ("Tap", "Tap Hold is not Enabled").
QLabel* grayCaption(const QString& text, QWidget* parent);

// The frameless, vertically scrolling list under an inspector's keycaps; `layout` is set to the
// layout its groups go in.
QScrollArea* inspectorList(QWidget* parent, QVBoxLayout*& layout);

} // namespace kq
