#include "app/HostedViews.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/PlaceholderPane.h"
#include "platform/SymbolImage.h"

namespace kq {

const std::vector<SampleGroup>& sampleGroups() {
    static const std::vector<SampleGroup> groups{
        {QStringLiteral("Layouts for Japanese and English"),
         {"onishi", "onik", "astarte", "wakasagi", "dvorakJP", "eucalyn", "m_shiki"}},
        {QStringLiteral("Layouts for English"), {"colemak", "mtgap", "dvorak", "poqtea", "uciea_vanilla", "workman"}},
        {QStringLiteral("Layer Sample"), {"layerSample"}},
    };
    return groups;
}

namespace {

HostedViews::Pane pane(const QString& title, QSize preferred) {
    return [title, preferred](ViewModel&, QWidget* parent) { return new PlaceholderPane(title, parent, preferred); };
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
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setAutoRaise(true);
    close->setIcon(SymbolImage::icon(QStringLiteral("xmark.circle")));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QObject::tr("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    header->addStretch();
    layout->addLayout(header);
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

    views.exportSheet = [](ViewModel&, QWidget* parent) {
        return placeholderSheet(QObject::tr("Export Sheet"), parent);
    };
    views.addConfigSheet = [](ViewModel&, AddConfigSheetHooks hooks, QWidget* parent) {
        QDialog* dialog = placeholderSheet(QObject::tr("New Configuration"), parent);
        auto* import = new QPushButton(SymbolImage::icon(QStringLiteral("square.and.arrow.down")),
                                       QObject::tr("Import Configuration"), dialog);
        import->setObjectName(QStringLiteral("importConfiguration"));
        QObject::connect(import, &QPushButton::clicked, dialog, [dialog, hooks] {
            if (hooks.importConfiguration) hooks.importConfiguration();
            dialog->accept();
        });
        dialog->layout()->addWidget(import);
        return dialog;
    };
    views.sampleList = [](const SampleGroup& group, InsertConfiguration, QWidget* parent) {
        return new PlaceholderPane(group.label, parent, {700, 500});
    };
    return views;
}

} // namespace kq
