/*
 * Builds the widgets a sheet is put together from, each owned by the parent passed in. A hover
 * button paints itself from a symbol and reads the palette at every paint, while a section fixes
 * its colours in a style sheet when it is made. A separate event filter marks the focus when a
 * sheet is activated.
 */
#include "app/support/SheetParts.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "app/support/AppResources.h"
#include "platform/SymbolImage.h"

namespace kq {

namespace {

constexpr int kHoverButtonSize = 20;

class HoverButton final : public QToolButton {
public:
    HoverButton(QString symbol, QColor hover, QWidget* parent)
        : QToolButton(parent), symbol_(std::move(symbol)), hover_(std::move(hover)) {
        setFixedSize(kHoverButtonSize, kHoverButtonSize);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint as the pointer enters or leaves, which paintEvent needs because it
        // picks the colour from underMouse().
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return {kHoverButtonSize, kHoverButtonSize}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = underMouse() && isEnabled() ? hover_ : palette().color(QPalette::WindowText);
        // Disabled wins over pressed: the text colour at 35 percent opacity, even under the
        // pointer.
        if (!isEnabled()) ink.setAlphaF(0.35F);
        else if (isDown()) ink = ink.darker(130);
        const QRectF box(rect());
        SymbolImage::paint(painter, box, symbol_, ink);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
            // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the whole ring
            // inside the widget.
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
    }

private:
    QString symbol_;
    QColor hover_;
};

} // namespace

QToolButton* makeHoverButton(const QString& symbol, const QColor& hoverColor, QWidget* parent) {
    return new HoverButton(symbol, hoverColor, parent);
}

QToolButton* makeCloseButton(QWidget* parent) {
    QToolButton* button = makeHoverButton(QStringLiteral("xmark.circle"), QColor(Qt::red), parent);
    button->setObjectName(QStringLiteral("closeSheet"));
    button->setToolTip(QObject::tr("Close"));
    button->setAccessibleName(QObject::tr("Close"));
    return button;
}

QFrame* makeSection(QWidget* parent) {
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("section"));
    section->setAttribute(Qt::WA_StyledBackground);
    // The parent must not be null. Its colours are read once, so a later palette change does not
    // reach the section.
    const QPalette palette = parent->palette();
    QColor fill = palette.color(QPalette::Base);
    QColor line = palette.color(QPalette::Mid);
    line.setAlphaF(0.5F);
    // The id selector keeps the border off frames nested in the section, and HexArgb carries the
    // line's half opacity, which a plain name() would drop.
    section->setStyleSheet(
        QStringLiteral("QFrame#section { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(fill.name(QColor::HexArgb), line.name(QColor::HexArgb)));
    return section;
}

QFont largeTitleFont(const QFont& base) {
    QFont font = base;
    // A font sized in pixels reports -1 points and gets 22; a 13-point base gives 26.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 2.0 : 22.0);
    return font;
}

namespace {

class FocusShownOnActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate) return false;
        // After the activation has given the focus (which takes the mark away again).
        QTimer::singleShot(0, this, [sheet = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            // By the time the timer fires, the sheet may have been deleted or have lost
            // activation.
            if (!sheet || !sheet->isActiveWindow()) return;
            sheet->setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget* focus = sheet->focusWidget()) focus->update();
        });
        return false;
    }
};

} // namespace

void showFocusOnActivation(QWidget* sheet) { sheet->installEventFilter(new FocusShownOnActivation(sheet)); }

QLabel* makeRowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace kq
