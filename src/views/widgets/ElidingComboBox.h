#pragma once

// A combo box whose closed face cuts a long current text short with "…" (the whole text in its
// tooltip), where a plain one cuts it off at the edge without a sign.

#include <QComboBox>

namespace kq {

class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // The text the closed face shows now.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kq
