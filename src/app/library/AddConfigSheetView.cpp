/*
 * Lays out the sheet for a new configuration and passes the decision on through the hooks it was
 * given. Each picker stores the enum value beside its text, and choices() reads those values back,
 * so the order and wording of the items can change freely. Picking the scratch product disables
 * the rows it does not use. Adding and importing each call their hook, if one is set, and then
 * accept the dialog; the close button rejects it and calls no hook.
 */
#include "app/library/AddConfigSheetView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/support/SheetParts.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "platform/SymbolImage.h"

namespace kq {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// An on/off switch: a pill whose knob slides to the right and takes the accent colour when on.
class SwitchButton final : public QAbstractButton {
public:
    // Being checkable lets QAbstractButton keep the on/off state and toggle it on a click or the
    // space bar, so this class only has to draw it. With TabFocus the switch is reached by the Tab
    // key, while a click leaves the focus where it was.
    explicit SwitchButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At the hinted 40 by 24 the track is 38 by 20, from x 1 to 39, with a radius of 10, which
        // makes its ends half circles.
        const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
        const qreal radius = track.height() / 2;
        QColor fill = isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
        if (!isEnabled()) fill.setAlphaF(0.4F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(track, radius, radius);
        // The knob keeps a gap of 2 on each side: 16 wide in a track of height 20. Its left edge
        // is at 3 when off and at 39 - 2 - 16 = 21 when on.
        const qreal knob = track.height() - 4;
        const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
        if (hasFocus()) {
            // The brush is cleared first, as the white left from the knob would otherwise fill the
            // ring and cover the switch. The radius grows by 1 with the outline, so that the ring
            // stays parallel to the track.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
        }
    }
};

} // namespace

AddConfigSheetView::AddConfigSheetView(AddConfigSheetHooks hooks, AddConfigSheetChoices initial, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("addConfigSheet"));
    setWindowTitle(tr("New Configuration"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(10);

    auto* header = new QHBoxLayout;
    close_ = makeCloseButton(this);
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close_);
    header->addStretch();
    import_ =
        new QPushButton(SymbolImage::icon(QStringLiteral("square.and.arrow.down")), tr("Import Configuration"), this);
    import_->setObjectName(QStringLiteral("importConfiguration"));
    connect(import_, &QPushButton::clicked, this, &AddConfigSheetView::importConfiguration);
    header->addWidget(import_);
    outer->addLayout(header);

    QFrame* section = makeSection(this);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(12, 10, 10, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);

    product_ = new QComboBox(section);
    product_->setObjectName(QStringLiteral("keyboardProduct"));
    for (KeyboardProduct product : kAllKeyboardProducts)
        product_->addItem(text(displayName(product)), static_cast<int>(product));
    // The starting item is found by its stored enum value, not by its position in the list.
    product_->setCurrentIndex(product_->findData(static_cast<int>(initial.product)));
    // The boxes are named by their row's label, not by the value they show (screen readers on
    // Linux take a combo box's name from its value and its label from the buddy relation).
    QLabel* productLabel = makeRowLabel(tr("Keyboard Product"), section);
    productLabel->setBuddy(product_);
    product_->setAccessibleName(productLabel->text());
    grid->addWidget(productLabel, 0, 0);
    grid->addWidget(product_, 0, 1, Qt::AlignRight);

    region_ = new QComboBox(section);
    region_->setObjectName(QStringLiteral("keyboardRegion"));
    for (KeycodeRegion region : kAllKeycodeRegions) region_->addItem(text(rawValue(region)), static_cast<int>(region));
    region_->setCurrentIndex(region_->findData(static_cast<int>(initial.region)));
    QLabel* regionLabel = makeRowLabel(tr("Keyboard Region"), section);
    regionLabel->setBuddy(region_);
    region_->setAccessibleName(regionLabel->text());
    grid->addWidget(regionLabel, 1, 0);
    grid->addWidget(region_, 1, 1, Qt::AlignRight);

    size_ = new SegmentedControl(section);
    size_->setObjectName(QStringLiteral("keyboardSize"));
    size_->setAccessibleName(tr("Keyboard size"));
    for (KeyboardSize size : kAllKeyboardSizes) size_->addSegment(text(displayName(size)), static_cast<int>(size));
    size_->setCurrentTag(static_cast<int>(initial.size));
    QLabel* sizeLabel = makeRowLabel(tr("Keyboard size"), section);
    grid->addWidget(sizeLabel, 2, 0);
    grid->addWidget(size_, 2, 1, Qt::AlignRight);

    includeFunction_ = new SwitchButton(section);
    includeFunction_->setObjectName(QStringLiteral("includeFunction"));
    includeFunction_->setAccessibleName(tr("Include FunctionKey"));
    includeFunction_->setChecked(initial.includeFunction);
    QLabel* functionLabel = makeRowLabel(tr("Include FunctionKey"), section);
    grid->addWidget(functionLabel, 3, 0);
    grid->addWidget(includeFunction_, 3, 1, Qt::AlignRight);
    // The pop-ups line up with the segmented size picker.
    const int controlWidth = size_->sizeHint().width();
    // All three get the same fixed width; left alone, each box would take a width from its own
    // item texts.
    size_->setFixedWidth(controlWidth);
    product_->setFixedWidth(controlWidth);
    region_->setFixedWidth(controlWidth);
    outer->addWidget(section);
    outer->addStretch();

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    add_ = new QPushButton(SymbolImage::icon(QStringLiteral("plus")), tr("Add Configuration"), this);
    add_->setObjectName(QStringLiteral("addConfiguration"));
    // Return presses this button, unless another push button of the sheet has the focus.
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &AddConfigSheetView::addConfiguration);
    footer->addWidget(add_);
    outer->addLayout(footer);
    // Taken once all rows are in the layout. The larger value counts in each direction: a layout
    // needing 360 by 180 gives a minimum of 360 by 220.
    setMinimumSize(outer->minimumSize().expandedTo(QSize(300, 220)));

    // "Totally from scratch" ignores region, size and function row.
    scratchIgnores_ = {regionLabel, region_, sizeLabel, size_, functionLabel, includeFunction_};
    connect(product_, &QComboBox::currentIndexChanged, this, &AddConfigSheetView::productChanged);
    // The starting product was set before the signal was connected, so the first state is applied
    // by hand. This has to follow the filling of scratchIgnores_, or nothing would be disabled for
    // a sheet that starts on scratch.
    productChanged();
    // The sheet opens on its first choice, not on the close button, and shows the focus there.
    product_->setFocus();
    showFocusOnActivation(this);
}

// Disabled choices keep their values, so going to scratch and back to another product brings the
// earlier region, size and function row back into use.
void AddConfigSheetView::productChanged() {
    const bool usesChoices = static_cast<KeyboardProduct>(product_->currentData().toInt()) != KeyboardProduct::scratch;
    for (QWidget* choice : scratchIgnores_) choice->setEnabled(usesChoices);
}

// Reads the widgets as they stand, including disabled ones: for scratch the other three values are
// still filled in. The casts rely on the constructor having stored the same enums as item data and
// segment tags.
AddConfigSheetChoices AddConfigSheetView::choices() const {
    return {static_cast<KeyboardProduct>(product_->currentData().toInt()),
            static_cast<KeycodeRegion>(region_->currentData().toInt()), static_cast<KeyboardSize>(size_->currentTag()),
            includeFunction_->isChecked()};
}

// The configuration is built and moved into the hook before the dialog is accepted, so the
// presenter has it by the time the sheet reports that it closed. Without a hook nothing takes the
// configuration and the sheet just closes.
void AddConfigSheetView::addConfiguration() {
    const AddConfigSheetChoices chosen = choices();
    auto configuration = makeTemplateConfiguration(chosen.product, chosen.region, chosen.size, chosen.includeFunction);
    if (hooks_.onDecision) hooks_.onDecision(std::move(configuration));
    accept();
}

void AddConfigSheetView::importConfiguration() {
    // The presenter shows the open panel once this sheet has closed.
    if (hooks_.importConfiguration) hooks_.importConfiguration();
    // Adding ends with the same dialog result, so a presenter learns which of the two was chosen
    // from the hook that ran, not from the result code.
    accept();
}

} // namespace kq
