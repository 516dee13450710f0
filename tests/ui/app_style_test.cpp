// The window's style draws scroll bars from kept pictures: the same pixels as drawn afresh for each
// orientation, position, state and device pixel ratio, and a new picture when any of them changes.
// Their handles stand out from their grooves: 3:1 at least, at rest, under the pointer and held,
// on a light window and on a dark one.

#include "platform/AppStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

#include "WidgetPictures.h"
#include "model/Contrast.h"
#include "platform/RgbColor.h"

using namespace kq;

namespace {
// Behind the bars.
const QColor kGroove(236, 236, 236);
} // namespace

class AppStyleTest : public QObject {
    Q_OBJECT
private slots:
    // A sheet's default button is framed in the highlight colour whether it has the focus or not;
    // the focus adds a mark of its own. Other buttons keep the style's own focus mark.
    void defaultButtonShowsItsFocus() {
        AppStyle style(false);
        const auto draw = [&style](bool isDefault, bool focused) {
            QStyleOptionButton option;
            option.rect = QRect(0, 0, 160, 32);
            option.text = QStringLiteral("Add Configuration");
            option.palette = QApplication::palette();
            option.state = QStyle::State_Enabled | QStyle::State_Active;
            if (focused) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
            if (isDefault) option.features |= QStyleOptionButton::DefaultButton;
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            style.drawControl(QStyle::CE_PushButton, &option, &painter, nullptr);
            return image;
        };
        QVERIFY(draw(true, true) != draw(true, false));
        QVERIFY(draw(false, true) != draw(false, false));
    }

    void keptScrollBarsLookAsDrawnAfresh_data() {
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

    void keptScrollBarsLookAsDrawnAfresh() {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(qreal, dpr);
        AppStyle afresh(false);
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
        auto plain = make(&afresh);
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

    void scrollBarHandlesStandOut_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light window") << false;
        QTest::newRow("dark window") << true;
    }
    void scrollBarHandlesStandOut() {
        QFETCH(bool, dark);
        AppStyle style;
        QPalette palette = style.standardPalette();
        if (dark) {
            palette.setColor(QPalette::Window, QColor(45, 45, 48));
            palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
            palette.setColor(QPalette::Button, QColor(60, 60, 64));
        }
        const ScrollBarColors colors = scrollBarColors(palette);
        for (const QColor& handle : {colors.handle, colors.hovered, colors.pressed})
            QVERIFY2(contrastRatio(toRgb(handle), toRgb(colors.groove)) >= kControlContrast,
                     qPrintable(handle.name() + QStringLiteral(" on ") + colors.groove.name()));

        // And drawn so: the handle's middle and the groove below it, away from the arrows.
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.setPalette(palette);
        bar.setRange(0, 1000);
        bar.setPageStep(250);
        bar.setValue(0);
        bar.resize(14, 433);
        const QImage picture = test::renderedAt(bar, 1.0, kGroove, QWidget::DrawChildren);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 1000;
        option.pageStep = 250;
        option.sliderPosition = option.sliderValue = 0;
        option.subControls = QStyle::SC_All;
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        const QColor handlePixel = picture.pixelColor(handle.center());
        const QColor groovePixel = picture.pixelColor(QPoint(groove.center().x(), groove.bottom() - 4));
        QVERIFY2(contrastRatio(toRgb(handlePixel), toRgb(groovePixel)) >= kControlContrast,
                 qPrintable(handlePixel.name() + QStringLiteral(" on ") + groovePixel.name()));
        QVERIFY(picture.save(QStringLiteral(KEYQUILT_BUILD_DIR "/scroll_bar_%1.png").arg(dark ? "dark" : "light")));
    }
};

QTEST_MAIN(AppStyleTest)
#include "app_style_test.moc"
