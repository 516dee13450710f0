#pragma once

// A toggle in switch style: an optional text, then a small rounded track whose knob slides to the
// right and fills with the accent colour while on. Checkable; Space toggles it.

#include <QAbstractButton>

namespace kq {

class Transition;

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(const QString& text = {}, QWidget* parent = nullptr);

    // The track's place in widget coordinates (at the trailing end).
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // Whether the text is cut short (its whole text is then its tooltip): only where even wrapped
    // onto more lines it does not fit.
    bool isElided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    int textWidthFor(int width) const;
    int oneLineHeight() const;
    int oneLineWidth() const;
    QRect wrappedText(int width) const;

    Transition* knob_;
    bool toggling_ = false;
};

} // namespace kq
