// The combo tab in the window: the list beside the keyboard and the combo inspector are hosted in
// their frames; a click on a key cell adds the key to the selected combo, which the list's count
// and the inspector's key list follow.

#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include "../../AppFixture.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/ToDetail.h"
#include "model/document/KeymapTemplates.h"
#include "platform/Animations.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/sidebar/SidebarView_Combo.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

class ComboWindowTest : public QObject {
    Q_OBJECT
private slots:
    void comboTabInTheWindow() {
        Animations::Disabled still;
        AppFixture f;
        Uuid id;
        {
            auto configuration = AppFixture::templateConfiguration(SelectedTab::combo);
            const auto keys = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row3);
            ComboArray::Combos combos;
            const char* labels[] = {"Esc", "漢", "⌫"};
            for (int i = 0; i < 3; ++i) {
                auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
                std::vector<CustomUUID> ids;
                for (int k = 0; k <= i; ++k) ids.push_back(CustomUUID{keys[std::size_t(1 + i + k)]->id()});
                combo->setSimultaneouses(std::move(ids));
                combo->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), labels[i], false));
                combos.push_back(combo);
            }
            configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->setArray(combos);
            configuration->selections()->setCombo(combos[1]);
            id = f.seedConfigurations({configuration}).front();
        }
        f.views = HostedViews::standard();
        f.start();
        f.app->window().resize(1700, 1000);
        f.clickRow(id);
        f.settle();
        QTest::qWait(50);
        QWidget& window = f.app->window();
        auto* list = window.findChild<ComboListView*>();
        auto* inspector = window.findChild<SidebarView_Combo*>();
        QVERIFY(list);
        QVERIFY(inspector);
        QCOMPARE(list->rows().size(), std::size_t(3));
        QVERIFY(inspector->showsCombo());

        // A click on a key cell adds that key to the selected combo.
        auto configuration = f.app->viewModel().configuration();
        auto combo = configuration->selections()->combo();
        auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row4)[3];
        auto* canvas = window.findChild<AllDeviceView*>();
        auto* cell = qobject_cast<KeyboardKeyView*>(
            canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get()));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->keytopRect().center().toPoint());
        f.settle();
        QTest::qWait(50);
        QCOMPARE(combo->simultaneouses().size(), std::size_t(3));
        QCOMPARE(inspector->keyList()->count(), 3);
        const auto shown = list->sortedCombos();
        const auto at = std::size_t(std::ranges::find(shown, combo) - shown.begin());
        QCOMPARE(list->countText(int(at)), QStringLiteral("3"));
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/combos"));
        window.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/combos/window_combo.png"));
    }
};

QTEST_MAIN(ComboWindowTest)
#include "combo_window_test.moc"
