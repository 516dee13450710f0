/*
 * Shows a group of sample layouts as cards, each with a name, a picture and a link, under a header
 * with a region picker and an import button. Choosing a card enables the header; picking a region
 * reloads the picture of each card, and importing hands the chosen sample and the current region
 * to a hook. The list items and the card widgets are parallel: index i means the same sample in
 * both. An item doesn't follow its card's size, so whatever changes a picture's width or region
 * must also set the item's size hint again.
 */
#include "app/library/StoredConfigurationsListView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/library/SampleResources.h"
#include "app/support/SheetParts.h"
#include "model/Diagnostics.h"
#include "views/widgets/SegmentedControl.h"
#include "views/widgets/FocusMarkedListView.h"

namespace kq {
namespace {

// The picture's width at most and at least; fitRows picks a width between the two from the room in
// the list.
constexpr int kPictureWidth = 500;
constexpr int kMinPictureWidth = 200;
constexpr int kLinkWidth = 150;
constexpr int kPickerWidth = 250;
constexpr qreal kCornerRadius = 10.0;
// The height of the empty frame that stands in for a missing picture.
constexpr int kMissingPictureHeight = 170;

// The length is passed along because a string view need not end in a null character.
QString utf8Text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

} // namespace

// Accepts only an address with both a scheme and a host, so a bare "page.html" or a "mailto:"
// address is refused before the opener is asked. With no opener set the result is false, since
// calling an empty std::function would throw.
bool openURL(const QString& address, const std::function<bool(const QUrl&)>& open) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        printDiagnostic("Not a valid address: " + address.toStdString());
        return false;
    }
    return open && open(url);
}

// The picture, stretched to the row's width and clipped to rounded corners; an empty rounded
// frame while the picture is missing.
class StoredConfigurationView::Picture final : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent) { setFixedWidth(kPictureWidth); }

    void setPixmap(const QPixmap& pixmap) {
        pixmap_ = pixmap;
        fitHeight();
        update();
    }

    // The height depends on the width, so the two are set together; changing the width alone would
    // distort the picture, which is painted over the whole widget.
    void setPictureWidth(int width) {
        setFixedWidth(width);
        fitHeight();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        if (pixmap_.isNull()) {
            QColor fill = palette().color(QPalette::Mid);
            fill.setAlphaF(0.18F);
            painter.fillPath(outline, fill);
            return;
        }
        // The clip has to be set before the pixmap is drawn, or the corners stay square.
        painter.setClipPath(outline);
        painter.drawPixmap(rect(), pixmap_);
    }

private:
    // As high as the picture is at this width; a missing picture keeps the same proportion.
    void fitHeight() {
        // Multiplies before dividing, because integer division first would lose the proportion. A
        // missing picture is 170 high at a width of 500 and 85 at 250; an 800 by 400 picture at a
        // width of 300 becomes 400 * 300 / 800 = 150 high. The test for a width of 0 also keeps
        // the division valid.
        const int height = pixmap_.isNull() || pixmap_.width() == 0 ? kMissingPictureHeight * width() / kPictureWidth
                                                                    : pixmap_.height() * width() / pixmap_.width();
        // A very wide, flat picture can round down to 0, so at least one pixel is kept.
        setFixedHeight(qMax(1, height));
    }

    QPixmap pixmap_;
};

StoredConfigurationView::StoredConfigurationView(StoredConfiguration storedConfig, KeycodeRegion region,
                                                 QString resourceFolder, QWidget* parent)
    : QWidget(parent), storedConfig_(storedConfig), region_(region), folder_(std::move(resourceFolder)) {
    auto* row = new QHBoxLayout(this);
    // The side margins here and the spacing of 12 before the link are counted in fitRows as part
    // of kAround; change them together.
    row->setContentsMargins(8, 10, 8, 10);
    row->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(8);

    name_ = new QLabel(utf8Text(displayName(storedConfig_)), this);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(largeTitleFont(font()));
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);

    auto* content = new QHBoxLayout;
    content->setSpacing(12);
    pictureView_ = new Picture(this);
    content->addWidget(pictureView_, 0, Qt::AlignVCenter);

    const QString address = utf8Text(descriptionURL(storedConfig_));
    link_ = new QPushButton(this);
    link_->setObjectName(QStringLiteral("descriptionLink"));
    link_->setFlat(true);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setFixedWidth(kLinkWidth);
    // The button shows the address cut in the middle to 142 pixels, leaving 8 of its 150 for
    // padding. The tool tip, the accessible name and the signal carry the full address, so the
    // button's text must not be used to open the link.
    link_->setText(QFontMetrics(link_->font()).elidedText(address, Qt::ElideMiddle, kLinkWidth - 8));
    link_->setToolTip(address);
    link_->setAccessibleName(address);
    QPalette palette = link_->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link_->setPalette(palette);
    link_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px; text-align: left; }"
                                        "QPushButton:hover { text-decoration: underline; }"));
    connect(link_, &QPushButton::clicked, this, [this, address] { emit linkActivated(address); });
    content->addWidget(link_, 0, Qt::AlignVCenter);
    column->addLayout(content);

    row->addLayout(column);
    row->addStretch();
    // Loads the first picture, which also gives the picture view its height; the size hint that
    // the list reads after construction depends on it.
    setSelectedKeyboardRegion(region_);
}

void StoredConfigurationView::setPictureWidth(int width) {
    // A resize of the list that leaves the clamped width unchanged stops here, without a new
    // layout of the card.
    if (pictureView_->width() == width) return;
    pictureView_->setPictureWidth(width);
    updateGeometry();
}

QWidget* StoredConfigurationView::pictureView() const { return pictureView_; }

// Reloads the picture from the card's folder and fits its height to the current width. The list
// item around the card is not told, so the caller has to set its size hint afterwards.
void StoredConfigurationView::setSelectedKeyboardRegion(KeycodeRegion region) {
    region_ = region;
    picture_ = samplePicture(storedConfig_, region_, folder_);
    pictureView_->setPixmap(picture_);
    updateGeometry();
}

StoredConfigurationsListView::StoredConfigurationsListView(SampleGroup group, SampleListHooks hooks, QWidget* parent,
                                                           QString resourceFolder)
    : QWidget(parent), group_(std::move(group)), hooks_(std::move(hooks)) {
    if (resourceFolder.isEmpty()) resourceFolder = sampleResourceFolder();
    setObjectName(QStringLiteral("storedConfigurationsList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);

    auto* header = new QHBoxLayout;
    header->addStretch();
    picker_ = new SegmentedControl(this);
    picker_->setObjectName(QStringLiteral("keyboardLayout"));
    picker_->setAccessibleName(tr("Keyboard layout"));
    // Each segment carries its region as a tag, which chooseRegion reads back; the segment's
    // position is not taken for the region's value.
    for (KeycodeRegion region : kAllKeycodeRegions)
        picker_->addSegment(utf8Text(sampleRegionSuffix(region)), static_cast<int>(region));
    picker_->setFixedWidth(kPickerWidth);
    picker_->setCurrentTag(static_cast<int>(region_));
    connect(picker_, &SegmentedControl::activated, this, &StoredConfigurationsListView::chooseRegion);
    header->addWidget(picker_);
    import_ = new QPushButton(tr("import"), this);
    import_->setObjectName(QStringLiteral("importSample"));
    connect(import_, &QPushButton::clicked, this, &StoredConfigurationsListView::importSelected);
    header->addWidget(import_);
    header->addStretch();
    layout->addLayout(header);
    hint_ = new QLabel(tr("Choose a layout below to pick its keyboard region and import it."), this);
    hint_->setObjectName(QStringLiteral("chooseHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(hint_);

    // Marks its focus around the cards, and the card the keys are at while none is chosen.
    list_ = new FocusMarkedListWidget(this);
    list_->setObjectName(QStringLiteral("samples"));
    // Screen readers hear the list by its group ("Layouts for English").
    list_->setAccessibleName(group_.label);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(24);
    list_->setFrameShape(QFrame::NoFrame);
    // No scrolling background of its own: the pane's shows through.
    list_->viewport()->setAutoFillBackground(false);
    {
        QColor selected = palette().color(QPalette::Highlight);
        selected.setAlphaF(0.16F);
        QColor hovered = palette().color(QPalette::Mid);
        hovered.setAlphaF(0.10F);
        // The colours are written with their alpha (HexArgb), as the plain form would drop it and
        // paint the cards opaque. The selected rule comes after the hover rule so that it wins for
        // a chosen card under the pointer.
        list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; outline: none; }"
                                            "QListWidget::item { border: none; border-radius: 12px; margin: 3px 10px; }"
                                            "QListWidget::item:hover { background: %1; }"
                                            "QListWidget::item:selected { background: %2; }")
                                 .arg(hovered.name(QColor::HexArgb), selected.name(QColor::HexArgb)));
    }
    for (StoredConfiguration sample : group_.samples) {
        // Giving the item its list as parent appends it at once, so the items end up in the same
        // order as rows_. The list owns the card after setItemWidget; rows_ only points to it.
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, static_cast<int>(sample));
        item->setData(Qt::AccessibleTextRole, utf8Text(displayName(sample)));
        auto* row = new StoredConfigurationView(sample, region_, resourceFolder, list_);
        connect(row, &StoredConfigurationView::linkActivated, this,
                [this](const QString& address) { openLink(address); });
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
        rows_.push_back(row);
    }
    connect(list_, &QListWidget::itemSelectionChanged, this, &StoredConfigurationsListView::selectionChanged);
    layout->addWidget(list_, 1);
    // A resize is seen on the viewport, whose width is what the cards get, while key presses
    // arrive at the list itself, so both are watched.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // No selection signal has come yet, so this call puts the header into its state for no chosen
    // card.
    selectionChanged();
}

bool StoredConfigurationsListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) fitRows();
    // While no card is chosen, the first arrow chooses the marked card (the first when the list
    // takes the focus) rather than the one after it.
    if (watched == list_ && event->type() == QEvent::KeyPress && list_->selectedItems().isEmpty()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && list_->count() > 0) {
            // The current row is -1 when there is none, which becomes the first card. Returning
            // true keeps the key from the list, which would otherwise move on by one more card.
            list_->setCurrentRow(std::max(0, list_->currentRow()), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StoredConfigurationsListView::fitRows() {
    // The row's margins, the item's margins and the gap before the link take this much besides
    // the picture and the link.
    constexpr int kAround = 2 * 8 + 2 * 10 + 12 + 4;
    // With a viewport of 602, 602 - 52 - 150 leaves 400 for the picture. At 900 the 698 left is
    // cut to 500, and at 300 the 98 left is raised to 200, so the card is then wider than the
    // viewport.
    const int room = list_->viewport()->width() - kAround - kLinkWidth;
    const int width = std::clamp(room, kMinPictureWidth, kPictureWidth);
    for (int i = 0; i < int(rows_.size()); ++i) {
        rows_[std::size_t(i)]->setPictureWidth(width);
        list_->item(i)->setSizeHint(rows_[std::size_t(i)]->sizeHint());
    }
}

// Gives null for an index outside the list, so callers must test the result.
StoredConfigurationView* StoredConfigurationsListView::row(int index) const {
    return index >= 0 && index < int(rows_.size()) ? rows_[std::size_t(index)] : nullptr;
}

std::optional<StoredConfiguration> StoredConfigurationsListView::selectedStoredConfiguration() const {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    // Single selection means there is at most one item; its user role holds the sample as the
    // integer stored when the list was built.
    return static_cast<StoredConfiguration>(selected.front()->data(Qt::UserRole).toInt());
}

void StoredConfigurationsListView::selectionChanged() {
    const bool chosen = selectedStoredConfiguration().has_value();
    picker_->setEnabled(chosen);
    import_->setEnabled(chosen);
    // Disabled, they say why; the hint's line keeps its room, so the list does not jump.
    const QString why = chosen ? QString() : hint_->text();
    picker_->setToolTip(why);
    import_->setToolTip(why);
    QSizePolicy policy = hint_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    hint_->setSizePolicy(policy);
    hint_->setVisible(!chosen);
}

void StoredConfigurationsListView::chooseRegion(int index) {
    // The signal gives a segment's index, which the tag turns into the region. It is kept for the
    // import as well, so it applies to whichever card is chosen later.
    region_ = static_cast<KeycodeRegion>(picker_->tag(index));
    for (int i = 0; i < int(rows_.size()); ++i) {
        rows_[std::size_t(i)]->setSelectedKeyboardRegion(region_);
        // Pictures of two regions may differ in height, so the item takes the card's new size
        // here.
        list_->item(i)->setSizeHint(rows_[std::size_t(i)]->sizeHint());
    }
}

void StoredConfigurationsListView::importSelected() {
    const auto sample = selectedStoredConfiguration();
    // The button is disabled without a choice, but the slot still checks it, along with a hook
    // that was not set.
    if (!sample || !hooks_.addAction) return;
    hooks_.addAction(*sample, region_);
}

void StoredConfigurationsListView::openLink(const QString& address) {
    // An address that was refused and one the opener could not open both end in the same message.
    if (openURL(address, hooks_.openURL)) return;
    alert_.showFailure(this, tr("Link Not Opened"), tr("The link could not be opened.") + QLatin1Char('\n') + address);
}

} // namespace kq
