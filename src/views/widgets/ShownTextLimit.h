#pragma once

// A text field bound to a text the window shows (a configuration's, macro's, condition's or
// device's name, a key's legend) takes no more characters than a configuration may hold
// (maxShownTextLength, counted as the reader counts them): typing stops at the limit, and what a
// paste or a drop would bring past it is cut off. The field then says so in a tool tip.

#include <QString>
#include <QStringView>

class QLineEdit;
class QWidget;

namespace kq {

void limitToShownText(QLineEdit* field);

// Characters as the reader counts them: Unicode code points, so a pair of UTF-16 surrogates is one.
qsizetype codePointCount(QStringView text);

// A short message under `anchor`, as a tool tip: a text that was shortened, an add that was
// refused for a limit.
void showLimitNotice(QWidget* anchor, const QString& message);

} // namespace kq
