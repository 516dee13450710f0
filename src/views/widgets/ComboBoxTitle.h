#pragma once

// The title of a combo box that shows none, for screen readers. On Linux a combo box's accessible
// name is the value it shows; what it is comes from the label that names it (its buddy). A box
// with no visible label gets one that stays hidden, as a picker's hidden title does.

class QComboBox;
class QString;

namespace kq {

// Names `box` by `title`: its accessible name, and a hidden label beside it that is its buddy.
void setHiddenTitle(QComboBox* box, const QString& title);

} // namespace kq
