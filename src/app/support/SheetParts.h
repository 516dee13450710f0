#pragma once

// Pieces the sheets and panes of the configuration library share: the round close button that
// turns red under the pointer, the rounded sections of a sheet's list, the large-title font and
// the one-button result alert.

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QMessageBox;
class QToolButton;
class QWidget;

namespace kq {

// "xmark.circle", 20 by 20 points, red while hovered; named "closeSheet".
QToolButton* makeCloseButton(QWidget* parent);

// A rounded, slightly tinted group of rows, as a grouped list draws its sections.
QFrame* makeSection(QWidget* parent);

// The platform's large-title size of `base`.
QFont largeTitleFont(const QFont& base);

// A label for a row of a section, to the left of its control.
QLabel* makeRowLabel(const QString& text, QWidget* parent);

// Opens a window-modal alert titled `title` that shows `message` verbatim, with one "OK" button;
// it deletes itself when closed.
QMessageBox* openResultAlert(QWidget* parent, const QString& title, const QString& message);

} // namespace kq
