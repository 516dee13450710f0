#pragma once

// The one-line editor of a keycap label: a checkbox that says whether the text names a symbol
// image, and the text field. It edits a pair of bound values and knows nothing of the model
// object behind them; every keystroke and every tick is written through the bindings at once, the
// keystrokes of one edit session as one undo step named `step`, a tick as a "SF Symbol" step.

#include <QWidget>

#include <string>

#include "model/Binding.h"

class QBoxLayout;
class QCheckBox;
class QLineEdit;

namespace kq {

class DisplayTextFieldView : public QWidget {
    Q_OBJECT
public:
    DisplayTextFieldView(Binding<std::string> string, Binding<bool> isSFSymbol, std::string step,
                         QWidget* parent = nullptr);

    // Shows the bound values again (after the model changed elsewhere) without writing them; a
    // text that did not change is left alone, so typing is not disturbed.
    void refresh();

    QCheckBox* symbolCheckBox() const { return checkBox_; }
    QLineEdit* lineEdit() const { return lineEdit_; }

    static inline const QString kSymbolPlaceholder = QStringLiteral("Symbol name");
    static inline const QString kTextPlaceholder = QStringLiteral("Display string");

    // Whether the field stands under the checkbox: where the two side by side would leave the
    // field too narrow to read (an inspector column).
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPlaceholder(bool isSymbol);

    Binding<std::string> string_;
    Binding<bool> isSFSymbol_;
    QCheckBox* checkBox_;
    QLineEdit* lineEdit_;
    QBoxLayout* layout_;
};

} // namespace kq
