/*
 * Lays out the introduction as one centred column and decides when its paragraph changes. The
 * constructor builds the hint, paragraph, icon and help button, then makes a first pick while the
 * view is still hidden. pickMessage() notes in pickedWhileHidden_ whether a pick was made unseen,
 * and showEvent() reads that flag to keep such a pick for one showing or to make a new one. Both
 * wrapped texts use a label that remembers its heights by width.
 */
#include "app/IntroductionView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "app/support/AppResources.h"
#include "runtime/LayoutHold.h"

namespace kq {

namespace {

// A word-wrapped label that keeps the heights it measured. QLabel lays its text out again for
// every height it is asked for, and the introduction's nested layouts ask some dozen times per
// width while the window comes up.
class IntroductionTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        // setText() is not virtual and cannot be intercepted, so a changed text is noticed here,
        // at the next measurement. The members are mutable because this method is const.
        if (text() != measuredText_) {
            measuredText_ = text();
            heights_.clear();
        }
        for (const auto& [known, height] : heights_)
            if (known == width) return height;
        const int height = QLabel::heightForWidth(width);
        // At most eight widths are kept, and the oldest goes first: with 300, 310 and so on up to
        // 370 stored, measuring 380 drops 300.
        if (heights_.size() >= 8) heights_.removeFirst();
        heights_.append({width, height});
        return height;
    }

protected:
    bool event(QEvent* event) override {
        // These events can change the height while text and width stay the same, which the lookup
        // would not notice. The heights are dropped before QLabel handles the event, so one asked
        // for meanwhile is measured afresh. Word wrap sends none of these events, so it is set
        // before the first measurement.
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
        case QEvent::PolishRequest:
        case QEvent::Polish: heights_.clear(); break;
        default: break;
        }
        return QLabel::event(event);
    }

private:
    mutable QString measuredText_;
    mutable QList<std::pair<int, int>> heights_;
};

} // namespace

const QStringList& introductionMessages() {
    static const QStringList messages{
        QStringLiteral("Keyquilt is an application for generating JSON configuration files for Karabiner-Elements. "
                       "With an intuitive interface and visually clear GUI, you can create and apply complex settings "
                       "for remapping, layers, combos, and macros\u2014without directly editing JSON files."),
        QStringLiteral("Keyquilt was developed to make layer customization intuitive for any keyboard "
                       "recognized by Karabiner-Elements."),
        QStringLiteral(
            "Keyquilt enables conditional customization based on active applications, IME status, and the "
            "number of fingers on a trackpad\u2014thanks to the powerful capabilities of Karabiner-Elements. "
            "This level of flexibility is difficult to achieve with a standalone custom keyboard."),
        QStringLiteral("Keyquilt allows you to customize up to three devices simultaneously. Since many users operate "
                       "both a mouse and a keyboard at the same time, it makes sense to provide full customization for "
                       "such scenarios."),
    };
    return messages;
}

IntroductionView::IntroductionView(QStringList messages, QWidget* parent)
    : QWidget(parent), messages_(std::move(messages)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // The free height is split 3 to 4 with the stretch at the end, which puts the column a little
    // above the middle: of 70 spare pixels, 30 go above and 40 below.
    outer->addStretch(3);

    // The column takes the width it is given, up to 480, so its wrapped paragraphs get the height
    // they need at that width: nothing overlaps at any window size.
    auto* column = new QWidget(this);
    column->setMaximumWidth(480);
    QSizePolicy columnPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    column->setSizePolicy(columnPolicy);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* hint = new IntroductionTextLabel(tr("Select configuration or Add one from + Button."), column);
    hint->setObjectName(QStringLiteral("introductionHint"));
    QFont headline = hint->font();
    // Sizes are scaled from the label's own font, so they follow the platform's: at 10 points the
    // hint gets 11.5 and the paragraph below 9.2.
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    headline.setWeight(QFont::DemiBold);
    hint->setFont(headline);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    message_ = new IntroductionTextLabel(column);
    message_->setObjectName(QStringLiteral("introductionMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The paragraphs come from the caller; as plain text, any markup in them is shown literally
    // and not interpreted.
    message_->setTextFormat(Qt::PlainText);
    QFont caption = message_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.92);
    message_->setFont(caption);
    QPalette grey = message_->palette();
    QColor text = grey.color(QPalette::WindowText);
    // Fading the theme's own text colour, and not setting a fixed grey, keeps the paragraph
    // readable on light and dark backgrounds alike.
    text.setAlphaF(0.6F);
    grey.setColor(QPalette::WindowText, text);
    message_->setPalette(grey);
    layout->addWidget(message_);

    auto* icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setAlignment(Qt::AlignCenter);
    // The size is in logical pixels: at a device pixel ratio of 2 the icon is asked for 200 by 200
    // pixels and still drawn at 100. The fixed height of 112 leaves 6 above and below.
    icon->setPixmap(applicationIcon().pixmap(QSize(100, 100), devicePixelRatioF()));
    icon->setFixedHeight(112);
    layout->addWidget(icon);

    help_ = new QPushButton(tr("How to Use this Application"), column);
    help_->setObjectName(QStringLiteral("howToUse"));
    help_->setFlat(true);
    help_->setCursor(Qt::PointingHandCursor);
    QPalette link = help_->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Highlight));
    help_->setPalette(link);
    help_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px; }"
                                        "QPushButton:hover { text-decoration: underline; }"));
    // The help destination is not decided yet: the link does nothing, and is no Tab stop.
    help_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(help_, 0, Qt::AlignHCenter);

    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // With 100 against 1 on each side, the column takes nearly the whole width until it reaches
    // its maximum; what is left is then shared equally. At 1020 pixels it gets 480, with 270 on
    // either side.
    centred->addWidget(column, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(4);
    // Comes last because it writes into message_. The view is not visible yet, so this pick is
    // kept for the first showing.
    pickMessage();
}

QString IntroductionView::currentMessage() const { return message_->text(); }

void IntroductionView::pickMessage() {
    // Set before the empty list returns early, so the flag is right in that case too.
    pickedWhileHidden_ = !isVisible();
    if (messages_.isEmpty()) {
        message_->clear();
        return;
    }
    // The bound is exclusive: four paragraphs give 0 to 3. An empty list must not get this far, as
    // it has no valid index. The same paragraph may come up twice in a row.
    const auto index = QRandomGenerator::global()->bounded(int(messages_.size()));
    message_->setText(messages_.at(index));
}

void IntroductionView::setVisible(bool visible) {
    // Its wrapped paragraphs are measured at the width they are shown at.
    const LayoutWithWindow layout(*this, visible);
    // The named local above lives until this call has returned; an unnamed temporary would be gone
    // before the view is shown.
    QWidget::setVisible(visible);
}

void IntroductionView::showEvent(QShowEvent* event) {
    // After construction the flag is true, so the first showing keeps its paragraph and clears the
    // flag; the next showing finds it false and picks again. A pick made while hidden in between
    // sets it once more.
    if (!pickedWhileHidden_) pickMessage();
    pickedWhileHidden_ = false;
    QWidget::showEvent(event);
}

} // namespace kq
