/*
 * Supplies the sample groups and a set of view factories that need no real view. Each pane factory
 * is a closure that builds a new titled pane under the parent passed to it; the two sheets wrap
 * the same kind of pane in a dialog with a close button. The functions about the keyboard's and
 * combo list's sizes stay empty here, so a caller has to test them first: calling an empty
 * std::function throws.
 */
#include "app/HostedViews.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/support/SheetParts.h"
#include "platform/SymbolImage.h"
#include "views/widgets/PlaceholderPane.h"

namespace kq {

const std::vector<SampleGroup>& sampleGroups() {
    // Built on the first call and kept until the program ends, so a reference to a group stays
    // valid. The labels do not go through tr() and read the same in every interface language.
    static const std::vector<SampleGroup> groups{
        {QStringLiteral("Layouts for Japanese and English"),
         {StoredConfiguration::onishi, StoredConfiguration::onik, StoredConfiguration::astarte,
          StoredConfiguration::wakasagi, StoredConfiguration::dvorakJP, StoredConfiguration::eucalyn,
          StoredConfiguration::m_shiki}},
        {QStringLiteral("Layouts for English"),
         {StoredConfiguration::colemak, StoredConfiguration::mtgap, StoredConfiguration::dvorak,
          StoredConfiguration::poqtea, StoredConfiguration::uciea_vanilla, StoredConfiguration::workman}},
        {QStringLiteral("Layer Sample"), {StoredConfiguration::layerSample}},
    };
    return groups;
}

namespace {

HostedViews::Pane pane(const QString& title, QSize preferred) {
    // Both values are captured by copy because the factory outlives this call; a captured
    // reference to the title would dangle once the caller's temporary string is gone.
    return [title, preferred](const ViewContext&, QWidget* parent) {
        return new PlaceholderPane(title, parent, preferred);
    };
}

// A sheet holding a titled placeholder, with the close button of the real sheets.
QDialog* placeholderSheet(const QString& title, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setMinimumSize(360, 240);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    QToolButton* close = makeCloseButton(dialog);
    // Closing this way rejects the dialog, while the import button of the new-configuration sheet
    // accepts it, so the result tells the two apart.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    header->addStretch();
    layout->addLayout(header);
    // The stretch of 1 gives the pane the spare height; the header row keeps its own.
    layout->addWidget(new PlaceholderPane(title, dialog), 1);
    return dialog;
}

} // namespace

HostedViews HostedViews::placeholders() {
    HostedViews views;
    views.selectConditionAndLayerView = pane(QObject::tr("Condition and Layer"), {600, 70});
    views.comboListView = pane(QObject::tr("Combo List"), {240, 300});
    views.macroView = pane(QObject::tr("Macro Editor"), {700, 300});
    views.allDeviceView = pane(QObject::tr("Drawn Keyboard"), {900, 300});
    views.customizeKeyAndMacroKeyView = pane(QObject::tr("Key Palettes"), {900, 220});

    views.sidebarMacro = pane(QObject::tr("Macro Inspector"), {200, 400});
    views.sidebarBuild = pane(QObject::tr("Device Inspector"), {200, 400});
    views.sidebarRemap = pane(QObject::tr("Remap Inspector"), {200, 400});
    views.sidebarCombo = pane(QObject::tr("Combo Inspector"), {200, 400});

    views.exportSheet = [](const ViewContext&, QWidget* parent) {
        return placeholderSheet(QObject::tr("Export Sheet"), parent);
    };
    views.addConfigSheet = [](const ViewContext&, AddConfigSheetHooks hooks, QWidget* parent) {
        QDialog* dialog = placeholderSheet(QObject::tr("New Configuration"), parent);
        auto* import = new QPushButton(SymbolImage::icon(QStringLiteral("square.and.arrow.down")),
                                       QObject::tr("Import Configuration"), dialog);
        import->setObjectName(QStringLiteral("importConfiguration"));
        QObject::connect(import, &QPushButton::clicked, dialog, [dialog, hooks] {
            // The hook may be empty, and the sheet then just closes. Otherwise it runs before
            // accept(), so it should only start the import and not wait for it while the sheet is
            // still open.
            if (hooks.importConfiguration) hooks.importConfiguration();
            dialog->accept();
        });
        dialog->layout()->addWidget(import);
        return dialog;
    };
    // The hooks are left unused, so nothing can be added from this placeholder.
    views.sampleList = [](const ViewContext&, const SampleGroup& group, SampleListHooks, QWidget* parent) {
        return new PlaceholderPane(group.label, parent, {700, 500});
    };
    return views;
}

} // namespace kq
