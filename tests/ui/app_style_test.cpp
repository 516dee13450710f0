// The window's style draws scroll bars as Fusion does, from kept pictures: the same pixels for
// each orientation, position, state and device pixel ratio, and a new picture when any of them
// changes.

#include "platform/AppStyle.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

#include "WidgetPictures.h"

using namespace kq;

namespace {
// Behind the bars.
const QColor kGroove(236, 236, 236);
} // namespace

class AppStyleTest : public QObject {
    Q_OBJECT
private slots:
    void scrollBarsLookAsFusionDrawsThem_data() {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("dpr");
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            QTest::addRow("vertical top @%gx", dpr) << Qt::Vertical << 0 << true << dpr;
            QTest::addRow("vertical middle @%gx", dpr) << Qt::Vertical << 450 << true << dpr;
            QTest::addRow("vertical bottom @%gx", dpr) << Qt::Vertical << 1000 << true << dpr;
            QTest::addRow("horizontal middle @%gx", dpr) << Qt::Horizontal << 300 << true << dpr;
            QTest::addRow("disabled @%gx", dpr) << Qt::Vertical << 200 << false << dpr;
        }
    }

    void scrollBarsLookAsFusionDrawsThem() {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(qreal, dpr);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        AppStyle kept;
        auto make = [&](QStyle* style) {
            auto bar = std::make_unique<QScrollBar>(orientation);
            bar->setStyle(style);
            bar->setRange(0, 1000);
            bar->setPageStep(250);
            bar->setValue(value);
            bar->setEnabled(enabled);
            bar->resize(orientation == Qt::Vertical ? QSize(14, 433) : QSize(517, 14));
            return bar;
        };
        auto plain = make(fusion.get());
        auto fromPicture = make(&kept);
        auto rendered = [&](QWidget& bar) { return test::renderedAt(bar, dpr, kGroove, QWidget::DrawChildren); };
        const QImage expected = rendered(*plain);
        QCOMPARE(rendered(*fromPicture), expected); // drawn and kept
        QCOMPARE(rendered(*fromPicture), expected); // from the kept picture

        // Another position is another picture.
        plain->setValue(value == 0 ? 600 : 0);
        fromPicture->setValue(plain->value());
        QCOMPARE(rendered(*fromPicture), rendered(*plain));
    }
};

QTEST_MAIN(AppStyleTest)
#include "app_style_test.moc"
