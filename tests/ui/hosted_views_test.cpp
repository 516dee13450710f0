// The standard views, listed one by one: every frame of the window and every sheet is a real
// view, none the titled stand-in the frames were first tried with.

#include <QDialog>
#include <QtTest>

#include <functional>
#include <memory>

#include "FakeServices.h"
#include "app/HostedViews.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "views/widgets/PlaceholderPane.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// What a view is made of, by name, so a failure names the view.
struct Listed {
    const char* name;
    std::function<QWidget*(const ViewContext&, QWidget*)> make;
};

std::vector<Listed> listed(const HostedViews& views) {
    const auto sampleList = views.sampleList;
    const auto exportSheet = views.exportSheet;
    const auto addConfigSheet = views.addConfigSheet;
    return {
        {"selectConditionAndLayerView", views.selectConditionAndLayerView},
        {"comboListView", views.comboListView},
        {"macroView", views.macroView},
        {"allDeviceView", views.allDeviceView},
        {"customizeKeyAndMacroKeyView", views.customizeKeyAndMacroKeyView},
        {"sidebarMacro", views.sidebarMacro},
        {"sidebarBuild", views.sidebarBuild},
        {"sidebarRemap", views.sidebarRemap},
        {"sidebarCombo", views.sidebarCombo},
        {"exportSheet", [exportSheet](const ViewContext& c, QWidget* p) -> QWidget* { return exportSheet(c, p); }},
        {"addConfigSheet",
         [addConfigSheet](const ViewContext& c, QWidget* p) -> QWidget* { return addConfigSheet(c, {}, p); }},
        {"sampleList",
         [sampleList](const ViewContext& c, QWidget* p) -> QWidget* {
             return sampleList(c, sampleGroups().front(), {}, p);
         }},
    };
}

// True when the widget is, or holds, a placeholder pane.
bool holdsPlaceholder(QWidget* widget) {
    return qobject_cast<PlaceholderPane*>(widget) || !widget->findChildren<PlaceholderPane*>().isEmpty();
}

} // namespace

class HostedViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Every factory of the standard views makes a real view over a configuration.
    void noStandardViewIsAPlaceholder() {
        ViewModel viewModel;
        ModelWatcher watcher;
        test::FakeFileDialogs dialogs;
        ViewContext context{viewModel, watcher, dialogs};
        auto configuration =
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::fullSize, true);
        viewModel.setConfiguration(configuration);

        QWidget host;
        for (const Listed& view : listed(HostedViews::standard())) {
            QVERIFY2(view.make, view.name);
            std::unique_ptr<QWidget> made(view.make(context, &host));
            QVERIFY2(made, view.name);
            QVERIFY2(!holdsPlaceholder(made.get()), qPrintable(QStringLiteral("%1 is a placeholder").arg(view.name)));
        }
        viewModel.setConfiguration(nullptr);
    }

    // The check itself tells a placeholder apart: every stand-in view is caught.
    void theCheckCatchesEveryPlaceholder() {
        ViewModel viewModel;
        ModelWatcher watcher;
        test::FakeFileDialogs dialogs;
        ViewContext context{viewModel, watcher, dialogs};
        QWidget host;
        for (const Listed& view : listed(HostedViews::placeholders())) {
            std::unique_ptr<QWidget> made(view.make(context, &host));
            QVERIFY2(holdsPlaceholder(made.get()), view.name);
        }
    }
};

QTEST_MAIN(HostedViewsTest)
#include "hosted_views_test.moc"
