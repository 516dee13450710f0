// The drawn keyboard, its condition and layer strip and the deviceEdit inspector in the window:
// the frames host them for their tabs, and a click on a key cell reaches the inspector.

#include <QtTest>

#include "../../AppFixture.h"
#include "app/ConfigurationView.h"
#include "model/document/KeymapTemplates.h"
#include "platform/Animations.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/sidebar/SidebarView_Build.h"

using namespace kq;
using namespace kq::test;

class CanvasWindowTest : public QObject {
    Q_OBJECT
private slots:
    void hostedInTheWindow() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap)}).front();
        f.views = HostedViews::standard();
        f.start();
        f.app->window().resize(1700, 1000);
        f.clickRow(id);
        QWidget& window = f.app->window();
        QVERIFY(window.findChild<AllDeviceView*>());
        QVERIFY(window.findChild<SelectConditionAndLayerView*>());
        QVERIFY(!window.findChild<SidebarView_Build*>());
        savePicture(window, QStringLiteral("window_remap"));

        auto configuration = f.app->viewModel().configuration();
        configuration->selections()->setTab(SelectedTab::deviceEdit);
        f.settle();
        QTRY_VERIFY(window.findChild<SidebarView_Build*>());
        auto* inspector = window.findChild<SidebarView_Build*>();
        QTRY_COMPARE(inspector->content(), DeviceEditContent::hint);

        // A click on a key cell selects the key; the inspector shows its editor.
        auto* canvas = window.findChild<AllDeviceView*>();
        auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row4)[3];
        auto* cell = qobject_cast<KeyboardKeyView*>(
            canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get()));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->keytopRect().center().toPoint());
        f.settle();
        QCOMPARE(configuration->selections()->keyboardKey(), key);
        QTRY_COMPARE(inspector->content(), DeviceEditContent::editor);
        savePicture(window, QStringLiteral("window_device_edit"));
    }

private:
    static void savePicture(QWidget& widget, const QString& name) {
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas"));
        widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas/%1.png").arg(name));
    }
};

QTEST_MAIN(CanvasWindowTest)
#include "canvas_window_test.moc"
