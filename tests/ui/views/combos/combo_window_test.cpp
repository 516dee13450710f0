// The combo tab in the window: the list beside the keyboard and the combo inspector are hosted in
// their frames; a click on a key cell adds the key to the selected combo, which the list's count
// and the inspector's key list follow. In the smallest window "Add Combo" stays in sight, the rows
// scroll inside the list, and each key count reads on a badge of its own.

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

#include "../../AppFixture.h"
#include "../../UserPointer.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/ToDetail.h"
#include "model/document/KeymapTemplates.h"
#include "runtime/Animations.h"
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

namespace {

// A combo of the first `count` keys of the letter row, sending x.
std::shared_ptr<Combo> comboOf(const std::shared_ptr<Configuration>& configuration, int count) {
    const auto keys = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row3);
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    std::vector<CustomUUID> ids;
    for (int k = 0; k < count; ++k) ids.push_back(CustomUUID{keys[std::size_t(1 + k)]->id()});
    combo->setSimultaneouses(std::move(ids));
    combo->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "x", false));
    return combo;
}

} // namespace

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
            configuration->comboCollection()
                ->comboArray(SpecificCondition::condition0, Layer::layer0)
                ->setArray(combos);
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
        auto* cell =
            qobject_cast<KeyboardKeyView*>(canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get()));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->keytopRect().center().toPoint());
        f.settle();
        QCOMPARE(combo->simultaneouses().size(), std::size_t(3));
        QTRY_COMPARE(inspector->keyList()->count(), 3);
        const auto shown = list->sortedCombos();
        const auto at = std::size_t(std::ranges::find(shown, combo) - shown.begin());
        QCOMPARE(list->countText(int(at)), QStringLiteral("3"));
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/combos"));
        window.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/combos/window_combo.png"));
    }

    // At 1,024×700, with or without the inspector, "Add Combo" lies whole in sight below the rows
    // without scrolling anything, for an empty list and for a list longer than the row; a click
    // where it shows adds a combo. The rows scroll inside the list.
    void addComboInSightInTheSmallestWindow_data() {
        QTest::addColumn<int>("combos");
        QTest::addColumn<bool>("inspector");
        for (int combos : {0, 12})
            for (bool inspector : {true, false})
                QTest::addRow("%d combos, inspector %s", combos, inspector ? "shown" : "hidden") << combos << inspector;
    }
    void addComboInSightInTheSmallestWindow() {
        QFETCH(int, combos);
        QFETCH(bool, inspector);
        Animations::Disabled still;
        AppFixture f;
        auto configuration = AppFixture::templateConfiguration(SelectedTab::combo);
        ComboArray::Combos list;
        for (int i = 0; i < combos; ++i) list.push_back(comboOf(configuration, 1 + i % 4));
        configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->setArray(list);
        const Uuid id = f.seedConfigurations({configuration}).front();
        f.views = HostedViews::standard();
        f.start();
        f.app->window().resize(1024, 700);
        f.clickRow(id);
        f.content().setInspectorPresented(inspector);
        f.settle();
        QTest::qWait(20);
        f.settle();
        QCOMPARE(f.app->window().size(), QSize(1024, 700));
        auto* view = f.app->window().findChild<ComboListView*>();
        QVERIFY(view);
        QAbstractButton* add = view->addButton();
        QVERIFY(add->isVisible());
        QCOMPARE(add->visibleRegion(), QRegion(add->rect()));
        if (combos > 0) QVERIFY(view->listView()->verticalScrollBar()->maximum() > 0);
        const auto before = f.app->viewModel().configuration()->currentComboArrayBinding().get().size();
        pointerClick(screenPoint(add));
        f.settle();
        QCOMPARE(f.app->viewModel().configuration()->currentComboArrayBinding().get().size(), before + 1);
    }

    // A row's key count sits on its cap's lower right corner on a badge of its own: the badge is
    // light all round the count, over the dark cap as beside it.
    void keyCountsReadOnTheirBadges() {
        Animations::Disabled still;
        AppFixture f;
        auto configuration = AppFixture::templateConfiguration(SelectedTab::combo);
        configuration->comboCollection()
            ->comboArray(SpecificCondition::condition0, Layer::layer0)
            ->setArray({comboOf(configuration, 3), comboOf(configuration, 1)});
        const Uuid id = f.seedConfigurations({configuration}).front();
        f.views = HostedViews::standard();
        f.start();
        f.app->window().resize(1440, 900);
        f.clickRow(id);
        f.settle();
        QTest::qWait(20);
        auto* view = f.app->window().findChild<ComboListView*>();
        QVERIFY(view);
        QWidget* viewport = view->listView()->viewport();
        const QImage picture = viewport->grab().toImage();
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/combos"));
        picture.save(QStringLiteral(KEYQUILT_BUILD_DIR "/combos/key_counts.png"));
        const qreal scale = picture.devicePixelRatio();
        for (int row = 0; row < 2; ++row) {
            const QRectF label = view->countLabelRect(row);
            QVERIFY(QRectF(viewport->rect()).contains(label));
            // Inside the badge, at its four corners, away from the digit.
            const QRectF inside = label.adjusted(label.height() / 3, 2.5, -label.height() / 3, -2.5);
            for (QPointF corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
                const QColor pixel = picture.pixelColor((corner * scale).toPoint());
                QVERIFY2(pixel.lightness() > 200, qPrintable(QStringLiteral("row %1 at %2,%3: lightness %4")
                                                                 .arg(row)
                                                                 .arg(corner.x())
                                                                 .arg(corner.y())
                                                                 .arg(pixel.lightness())));
            }
        }
    }
};

QTEST_MAIN(ComboWindowTest)
#include "combo_window_test.moc"
