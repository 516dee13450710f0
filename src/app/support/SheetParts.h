#pragma once

// Pieces the sheets and panes of the configuration library share: the round buttons that take a
// colour under the pointer (close, help), the rounded sections of a sheet's list, and the
// large-title font. The sheets' alerts are in Alert.h.

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace kq {

// A symbol button of 20 by 20 points that takes `hoverColor` under the pointer and shows a focus
// ring while it has the keyboard's focus (it takes focus from Tab, not from a click).
QToolButton* makeHoverButton(const QString& symbol, const QColor& hoverColor, QWidget* parent);

// "xmark.circle", red while hovered; named "closeSheet".
QToolButton* makeCloseButton(QWidget* parent);

// A rounded, slightly tinted group of rows, as a grouped list draws its sections.
QFrame* makeSection(QWidget* parent);

// The platform's large-title size of `base`.
QFont largeTitleFont(const QFont& base);

// A label for a row of a section, to the left of its control.
QLabel* makeRowLabel(const QString& text, QWidget* parent);

// Each time the sheet becomes the active window, its focus shows as a Tab would show it: a sheet
// opened from the keyboard is used from the keyboard, and the style marks focus only where it
// came by the keyboard.
void showFocusOnActivation(QWidget* sheet);

} // namespace kq
