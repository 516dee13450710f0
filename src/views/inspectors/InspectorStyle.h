#pragma once

// Small text styles the inspectors share.

#include <QString>

class QLabel;
class QWidget;

namespace kq {

// A caption in grey ("Tap", "Tap Hold is not Enabled").
QLabel* grayCaption(const QString& text, QWidget* parent);

} // namespace kq
