#include "views/widgets/DisclosureGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

#include "model/ChangeHub.h"
#include "runtime/Animations.h"
#include "views/widgets/SwitchButton.h"

namespace kq {
namespace {

// The chevron: pointing right while closed, down while open, turning in between.
class Chevron : public QToolButton {
public:
    explicit Chevron(QWidget* parent) : QToolButton(parent) {
        setAutoRaise(true);
        setFixedSize(18, 18);
        // Reached by Tab; a click does not leave a focus frame behind.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    qreal turn = 0.0; // 0 closed, 1 open

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        QColor ink = palette().color(QPalette::WindowText);
        if (!isEnabled()) ink.setAlphaF(0.4F);
        else if (!underMouse()) ink.setAlphaF(0.7F);
        painter.translate(QRectF(rect()).center());
        painter.rotate(90.0 * turn);
        QPainterPath path;
        path.moveTo(-2.0, -4.0);
        path.lineTo(2.5, 0.0);
        path.lineTo(-2.0, 4.0);
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
};

// The header row of a titled group: a click anywhere on it (the title, the room beside it) opens
// and closes the group, as one on the chevron does.
class HeaderRow : public QWidget {
public:
    HeaderRow(QWidget* parent, std::function<void()> clicked) : QWidget(parent), clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked_) event->accept();
        else QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked_ && rect().contains(event->position().toPoint())) clicked_();
        else QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> clicked_;
};

} // namespace

DisclosureGroup::DisclosureGroup(const QString& title, Header header, QWidget* parent)
    : QWidget(parent), chevron_(new Chevron(this)), holder_(new QWidget(this)), holderLayout_(new QVBoxLayout(holder_)),
      openness_(new Transition(0.0, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // A titled header toggles on its whole row; a switch header leaves its row to the switch.
    std::function<void()> toggle;
    if (header == Header::title) toggle = [this] { setExpanded(!expanded_); };
    auto* headerRow = new HeaderRow(this, std::move(toggle));
    auto* row = new QHBoxLayout(headerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(chevron_);
    chevron_->setAccessibleName(title);
    if (header == Header::titledSwitch) {
        switch_ = new SwitchButton(title, this);
        row->addWidget(switch_, 1);
        connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
            if (switchBinding_.set) {
                ActionScope step(switchStep_);
                switchBinding_.set(on);
            }
            emit switchToggled(on);
        });
    } else {
        titleLabel_ = new QLabel(title, this);
        titleLabel_->setBuddy(chevron_);
        row->addWidget(titleLabel_, 1);
    }
    layout->addWidget(headerRow);
    holderLayout_->setContentsMargins(22, 0, 0, 0);
    holder_->setVisible(false);
    holder_->setMaximumHeight(0);
    layout->addWidget(holder_);
    // Height the group gets beyond what its row and content take goes below them, never above
    // or between: the header row stays where it is and as high as it is, open or closed.
    below_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addSpacerItem(below_);

    connect(chevron_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    connect(openness_, &Transition::valueChanged, this, [this](qreal value) {
        static_cast<Chevron*>(chevron_)->turn = value;
        chevron_->update();
        updateContentHeight();
    });
    connect(openness_, &Transition::finished, this, &DisclosureGroup::updateContentHeight);
}

QString DisclosureGroup::title() const { return switch_ != nullptr ? switch_->text() : titleLabel_->text(); }

void DisclosureGroup::setContent(QWidget* content) {
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content_ != nullptr) holderLayout_->addWidget(content_);
    updateContentHeight();
}

void DisclosureGroup::setContentIndent(int indent) { holderLayout_->setContentsMargins(indent, 0, 0, 0); }

void DisclosureGroup::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    openness_->setTarget(expanded ? 1.0 : 0.0);
    updateContentHeight();
    emit expandedChanged(expanded);
}

void DisclosureGroup::bindSwitch(Binding<bool> binding, std::string step) {
    switchBinding_ = std::move(binding);
    switchStep_ = step.empty() ? title().toStdString() : std::move(step);
    refresh();
}

void DisclosureGroup::refresh() {
    if (switch_ == nullptr || !switchBinding_.get) return;
    const bool on = switchBinding_.get();
    if (switch_->isChecked() != on) {
        const QSignalBlocker blocker(switch_);
        switch_->setChecked(on);
    }
}

void DisclosureGroup::updateContentHeight() {
    const qreal openness = openness_->value();
    const bool open = openness >= 1.0 && expanded_;
    // Fully open, the content takes the height to spare; else the space below does.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->setStretchFactor(holder_, open ? 1 : 0);
    layout->setStretch(layout->indexOf(below_), open ? 0 : 1);
    if (openness <= 0.0 && !expanded_) {
        holder_->setVisible(false);
        holder_->setMaximumHeight(0);
    } else {
        holder_->setVisible(true);
        holder_->setMaximumHeight(open ? QWIDGETSIZE_MAX
                                       : static_cast<int>(std::lround(holder_->sizeHint().height() * openness)));
    }
    // The holder around the group takes the new height now, not at the next pass of the event
    // loop: until then the group would squeeze its header row into the height it had.
    updateGeometry();
    if (QWidget* outer = parentWidget(); outer != nullptr && outer->layout() != nullptr) outer->layout()->activate();
}

} // namespace kq
