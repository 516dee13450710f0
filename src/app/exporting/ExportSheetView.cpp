#include "app/exporting/ExportSheetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/exporting/ShareToFile.h"
#include "views/widgets/ModelTextField.h"
#include "app/support/SheetParts.h"
#include "app/support/UndoBridge.h"
#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "platform/SymbolImage.h"
#include "store/ConfigurationFileCoding.h"
#include "views/widgets/ShownTextLimit.h"
#include "viewstate/ViewModel.h"

namespace kq {

ExportSheetView::ExportSheetView(const ViewContext& context, ExportServices services, QWidget* parent)
    : QDialog(parent), context_(context), services_(std::move(services)) {
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(tr("Export"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(10);

    // Header: close, then "Share" at the trailing edge; the name below.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 4);
    close_ = makeCloseButton(this);
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close_);
    header->addStretch();
    share_ = new QPushButton(SymbolImage::icon(QStringLiteral("square.and.arrow.up")), tr("Share"), this);
    share_->setObjectName(QStringLiteral("share"));
    connect(share_, &QPushButton::clicked, this, &ExportSheetView::share);
    header->addWidget(share_);
    outer->addLayout(header);

    name_ = new NameField(this);
    limitToShownText(name_);
    name_->setObjectName(QStringLiteral("configurationName"));
    name_->setPlaceholderText(tr("ConfigurationName"));
    name_->setAccessibleName(tr("Configuration Name"));
    name_->setFont(largeTitleFont(font()));
    name_->setAlignment(Qt::AlignCenter);
    {
        const QPalette colours = palette();
        QColor line = colours.color(QPalette::Mid);
        line.setAlphaF(0.6F);
        name_->setStyleSheet(QStringLiteral("QLineEdit#configurationName { border: 1px solid %1; border-radius: 8px;"
                                            " padding: 4px 10px; background: %2; }"
                                            "QLineEdit#configurationName:focus { border: 2px solid %3; }")
                                 .arg(line.name(QColor::HexArgb), colours.color(QPalette::Base).name(),
                                      colours.color(QPalette::Highlight).name()));
    }
    connect(name_, &QLineEdit::textEdited, this, &ExportSheetView::rename);
    // A blank name typed and left is not taken: the field shows the name kept.
    connect(name_, &QLineEdit::editingFinished, this, &ExportSheetView::refresh);
    markEditsModel(name_);
    outer->addWidget(name_);

    // The keymap's region.
    QFrame* regionSection = makeSection(this);
    auto* regionRow = new QHBoxLayout(regionSection);
    regionRow->setContentsMargins(12, 8, 8, 8);
    regionRow->addWidget(makeRowLabel(tr("Output Keycode Region"), regionSection));
    regionRow->addStretch();
    region_ = new SegmentedControl(regionSection);
    region_->setObjectName(QStringLiteral("outputKeycodeRegion"));
    region_->setAccessibleName(tr("Output Keycode Region"));
    for (KeycodeRegion region : kAllKeycodeRegions)
        region_->addSegment(QString::fromLatin1(rawValue(region).data(), qsizetype(rawValue(region).size())),
                            static_cast<int>(region));
    connect(region_, &SegmentedControl::activated, this, &ExportSheetView::chooseRegion);
    regionRow->addWidget(region_);
    outer->addWidget(regionSection);

    // The export, at the trailing edge.
    QFrame* exportSection = makeSection(this);
    auto* exportRow = new QHBoxLayout(exportSection);
    exportRow->setContentsMargins(8, 8, 8, 8);
    exportRow->addStretch();
    export_ = new QPushButton(SymbolImage::icon(QStringLiteral("document.badge.gearshape")),
                              tr("Export to Karabiner-Elements"), exportSection);
    export_->setObjectName(QStringLiteral("exportToKarabiner"));
    export_->setDefault(true);
    connect(export_, &QPushButton::clicked, this, &ExportSheetView::exportConfiguration);
    exportRow->addWidget(export_);
    outer->addWidget(exportSection);
    outer->addStretch();
    setMinimumSize(outer->minimumSize().expandedTo(QSize(300, 220)));

    // The sheet opens on its main action, not on the close button, and shows the focus there.
    // Return presses the button with the focus, and the export from anywhere else in the sheet.
    export_->setFocus();
    showFocusOnActivation(this);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, &ExportSheetView::follow);
    follow();
}

ExportSheetView::~ExportSheetView() {
    // The dialog hides as it goes, which takes the focus from the name field while this part of
    // the sheet is gone already.
    disconnect(name_, &QLineEdit::editingFinished, this, nullptr);
}

Configuration* ExportSheetView::current() const {
    return context_.viewModel.isPlaceholder() ? nullptr : context_.viewModel.configuration().get();
}

void ExportSheetView::refresh() {
    Configuration* configuration = current();
    for (QWidget* control : std::initializer_list<QWidget*>{share_, name_, region_, export_})
        control->setEnabled(configuration != nullptr);
    if (!configuration) return;
    const QString name = QString::fromStdString(configuration->name());
    if (name_->text() != name) {
        const int cursor = name_->cursorPosition();
        name_->setText(name);
        name_->setCursorPosition(std::min(cursor, int(name.size())));
    }
    region_->setCurrentTag(static_cast<int>(configuration->keymap()->keycodeRegion()));
}

void ExportSheetView::follow() {
    context_.watcher.unwatch(this);
    if (Configuration* configuration = current()) {
        // A new keymap is watched from then on.
        context_.watcher.watch(this,
                               {{configuration, Configuration::nameField},
                                {configuration, Configuration::keymapField},
                                {configuration->keymap().get(), Keymap::keycodeRegionField}},
                               [this] { follow(); });
    }
    refresh();
}

void ExportSheetView::rename(const QString& text) {
    Configuration* configuration = current();
    if (!configuration) return;
    const std::string name = text.toStdString();
    if (isBlankName(text)) {
        // Not taken (while typed, the field keeps what was typed, so more can follow).
        QToolTip::showText(name_->mapToGlobal(QPoint(0, name_->height())), tr("A name needs more than spaces."), name_);
        return;
    }
    if (const auto problem = nameProblem(name)) {
        // Refused: the field shows the stored name again and says why.
        const QSignalBlocker quiet(name_);
        name_->setText(QString::fromStdString(configuration->name()));
        QToolTip::showText(name_->mapToGlobal(QPoint(0, name_->height())), QString::fromStdString(*problem), name_);
        return;
    }
    // Each keystroke is one write; the undo history merges those of one edit session into one step.
    if (configuration->name() == name) return;
    ActionScope scope(kRenameStep, ActionScope::Merge::inSession);
    configuration->setName(name);
}

void ExportSheetView::chooseRegion(int index) {
    Configuration* configuration = current();
    if (!configuration) return;
    const auto region = static_cast<KeycodeRegion>(region_->tag(index));
    if (configuration->keymap()->keycodeRegion() == region) return;
    ActionScope scope("Output Keycode Region");
    configuration->keymap()->setKeycodeRegion(region);
}

void ExportSheetView::share() {
    Configuration* configuration = current();
    if (!configuration) return;
    printDiagnostic("share configuration file");
    const SavePresetResult result =
        savePresetWithPanel(*configuration, this, *services_.fileDialogs, *services_.desktop);
    if (result.status == SavePresetResult::Status::failed)
        alert_.showFailure(this, tr("Share Failed"), result.failureText());
}

void ExportSheetView::exportConfiguration() {
    Configuration* configuration = current();
    if (!configuration) return;
    const ExportResult result = exportToKarabiner(*configuration, this, services_);
    if (!result.showsAlert()) return;
    if (result.failedDevice) context_.viewModel.revealDevice(*result.failedDevice);
    // Nothing written: a failure, with the warning icon. Written but not handed over: the result.
    if (result.status != ExportResult::Status::failed) {
        alert_.show(this, result.alertMessage, result.alertDetails);
        return;
    }
    QMessageBox* box = alert_.showFailure(this, tr("Export Failed"), result.alertMessage, result.alertDetails);
    if (!result.failedDevice || !box) return;
    // The identifier to mend is in the device's settings, on the window this sheet holds: once the
    // alert is read, the sheet makes way and the settings open at the field.
    connect(box, &QDialog::finished, this, [this, device = *result.failedDevice, field = result.failedDeviceField] {
        close();
        context_.viewModel.openDeviceSettings(device, field);
    });
}

} // namespace kq
