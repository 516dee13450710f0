// The drawn keyboard, its condition and layer strip and the deviceEdit inspector in the window:
// the frames host them for their tabs, and a click on a key cell reaches the inspector. A key's
// legends as the window paints them, by their ink: each legend's pixels, painted alone, touch no
// other legend's, and the key cell in the window shows each of them.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include "../../AppFixture.h"
#include "../../EditorWindow.h"
#include "app/ConfigurationView.h"
#include "model/ChangeHub.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/TapHoldType.h"
#include "model/actions/WithModifier.h"
#include "model/document/KeymapTemplates.h"
#include "runtime/Animations.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsView.h"
#include "views/keycap/KeycapPainter.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/sidebar/SidebarView_Build.h"

using namespace kq;
using namespace kq::test;

namespace {

// The pixels one legend of the cell's plan paints, alone, where the cell paints it.
QImage legendInk(const KeyboardKeyView& cell, const KeycapPlan& plan, std::size_t index) {
    QImage ink(cell.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    KeycapPlan alone = plan;
    alone.legends = {plan.legends[index]};
    QPainter painter(&ink);
    painter.setRenderHint(QPainter::Antialiasing);
    KeycapPainter::paintLegends(painter, cell.keytopRect(), alone);
    return ink;
}

bool inked(const QImage& ink, int x, int y) { return qAlpha(ink.pixel(x, y)) > 64; }

// The cell as painted with no legends at all.
QImage bareCell(const KeyboardKeyView& cell, KeycapPlan plan) {
    plan.legends.clear();
    QImage bare(cell.size(), QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    QPainter painter(&bare);
    painter.setRenderHint(QPainter::Antialiasing);
    KeycapPainter::paint(painter, cell.keytopRect(), plan);
    return bare;
}

} // namespace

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
        auto* cell =
            qobject_cast<KeyboardKeyView*>(canvas->deviceView(Devices::main)->rowsView(Block::main)->cellOf(key.get()));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->keytopRect().center().toPoint());
        f.settle();
        QCOMPARE(configuration->selections()->keyboardKey(), key);
        QTRY_COMPARE(inspector->content(), DeviceEditContent::editor);
        savePicture(window, QStringLiteral("window_device_edit"));
    }

    // A custom tap over a hold that types text, and, in a slot other than Default, a key that
    // shows its Default target's hold alone: no two legends share a pixel, and the window draws
    // every one of them.
    void legendsKeepToTheirOwnInk_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("a custom tap with a text hold") << "text hold";
        QTest::newRow("a slot other than Default") << "other slot";
    }
    void legendsKeepToTheirOwnInk() {
        QFETCH(QString, key);
        EditorWindow w(SelectedTab::remap);
        w.clickKey(w.keyQ());
        const auto q = w.keyQ();
        {
            const RecordingPause quiet;
            const auto base = q->toDetail(SpecificCondition::condition0, Layer::layer0);
            base->setIsTapHoldEnabled(true);
            base->setTapHoldType(TapHoldType::duration);
            if (key == QStringLiteral("text hold")) {
                base->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                               WithModifier());
                base->applyHold(*w.macro());
            } else {
                base->applyHold(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::y), "Y", false, Layer::layer0),
                                WithModifier());
            }
        }
        if (key == QStringLiteral("other slot")) w.view().setCondition(SpecificCondition::condition1);
        w.settle();
        auto* plate = w.shown<AllDeviceView>()->deviceView(Devices::main);
        auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(q.get()));
        QVERIFY(cell);
        const KeycapPlan plan = cell->plan();
        QVERIFY(plan.legends.size() >= 2);
        // What the legends say: the half left untouched writes no "none" of its own.
        QStringList says;
        for (const LegendItem& item : plan.legends)
            for (const LegendPart& part : item.parts) says << QString::fromStdString(part.text);
        QVERIFY2(!says.contains(QStringLiteral("none")), qPrintable(says.join(QLatin1Char(' '))));
        QVERIFY(says.contains(key == QStringLiteral("text hold") ? QStringLiteral("X") : QStringLiteral("Y")));
        const QImage drawn = cell->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        drawn.save(QStringLiteral(KEYQUILT_BUILD_DIR "/drawn_legends_%1.png")
                       .arg(QString(QTest::currentDataTag()).replace(' ', '_')));
        const QImage bare = bareCell(*cell, plan);
        std::vector<QImage> inks;
        for (std::size_t i = 0; i < plan.legends.size(); ++i) inks.push_back(legendInk(*cell, plan, i));
        for (std::size_t i = 0; i < inks.size(); ++i) {
            int own = 0, shown = 0, shared = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    if (!inked(inks[i], x, y)) continue;
                    ++own;
                    if (drawn.pixel(x, y) != bare.pixel(x, y)) ++shown;
                    for (std::size_t j = 0; j < inks.size(); ++j)
                        if (j != i && inked(inks[j], x, y)) ++shared;
                }
            const QString legend = QStringLiteral("legend %1 of %2").arg(i).arg(inks.size());
            QVERIFY2(own > 0, qPrintable(legend + " paints nothing"));
            QVERIFY2(shared == 0, qPrintable(legend + QStringLiteral(" shares %1 pixels with another").arg(shared)));
            QVERIFY2(shown * 2 > own,
                     qPrintable(legend + QStringLiteral(": the window shows %1 of its %2 pixels").arg(shown).arg(own)));
        }
    }

private:
    static void savePicture(QWidget& widget, const QString& name) {
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas"));
        widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas/%1.png").arg(name));
    }
};

QTEST_MAIN(CanvasWindowTest)
#include "canvas_window_test.moc"
