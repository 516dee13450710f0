// The shared small controls: step slider, display label field, disclosure group with its header
// switch, popover frame, segmented control, and the animation switch.

#include "PopoverWindow.h"
#include "model/Contrast.h"
#include "runtime/Animations.h"
#include "platform/RgbColor.h"
#include "views/widgets/SegmentedControl.h"
#include "platform/WindowCompositing.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

using namespace kq;

namespace {

// A stored value with a log of the writes made to it.
template <class T>
struct Stored {
    T value;
    std::vector<T> writes;
    Binding<T> binding() {
        return {[this] { return value; },
                [this](T v) {
                    value = v;
                    writes.push_back(v);
                }};
    }
};

void save(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/widgets"));
    widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/widgets/%1.png").arg(name));
}

} // namespace

class SmallControlsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Animations::setEnabled(false); }
    void cleanup() { Animations::setEnabled(true); }

    // A stored value outside the range stays as it is until the user moves the knob; then every
    // value written is a stop of the grid.
    void stepSliderNeverWritesWhileFollowing() {
        Stored<double> threshold{200.0, {}};
        StepSlider slider(500, 1500, 100);
        QCOMPARE(slider.stopCount(), 11);
        QSignalSpy edits(&slider, &StepSlider::valueEdited);
        slider.setBinding(threshold.binding(), "Threshold");
        slider.show();
        QCOMPARE(slider.slider()->value(), 0); // knob at the nearest end
        QCOMPARE(slider.value(), 200.0);
        slider.refresh();
        slider.setValue(1e9);
        slider.setValue(std::nan(""));
        slider.refresh();
        QVERIFY(threshold.writes.empty());
        QCOMPARE(threshold.value, 200.0);
        QCOMPARE(edits.count(), 0);

        slider.slider()->setFocus();
        QTest::keyClick(slider.slider(), Qt::Key_Right);
        QCOMPARE(threshold.value, 600.0);
        QTest::keyClick(slider.slider(), Qt::Key_End);
        QTest::keyClick(slider.slider(), Qt::Key_Left);
        QCOMPARE(threshold.writes, (std::vector<double>{600, 1500, 1400}));
        QCOMPARE(edits.count(), 3);
        // A drag across the groove writes only grid values.
        const QRect groove = slider.slider()->rect();
        QTest::mousePress(slider.slider(), Qt::LeftButton, {}, QPoint(groove.width() / 3, groove.center().y()));
        for (int x = groove.width() / 3; x < groove.width() * 2 / 3; x += 7)
            QTest::mouseMove(slider.slider(), QPoint(x, groove.center().y()));
        QTest::mouseRelease(slider.slider(), Qt::LeftButton, {}, QPoint(groove.width() * 2 / 3, groove.center().y()));
        for (double written : threshold.writes) {
            QVERIFY(written >= 500 && written <= 1500);
            QCOMPARE(std::fmod(written, 100.0), 0.0);
        }
        // An off-grid value inside the range is shown at its nearest stop, and kept.
        threshold.value = 1234;
        const std::size_t writes = threshold.writes.size();
        slider.refresh();
        QCOMPARE(slider.slider()->value(), 7);
        QCOMPARE(threshold.writes.size(), writes);

        // The key size slider stops at multiples of 5.
        StepSlider keySize(30, 65, 5);
        QCOMPARE(keySize.stopCount(), 8);
        QCOMPARE(keySize.stopValue(7), 65.0);
        save(slider, QStringLiteral("step_slider"));
    }

    // The placeholder follows the symbol flag; ticking keeps the text; every keystroke is written.
    void displayTextField() {
        Stored<std::string> text{"", {}};
        Stored<bool> isSymbol{false, {}};
        DisplayTextFieldView field(text.binding(), isSymbol.binding(), "Label");
        field.resize(260, field.sizeHint().height());
        field.show();
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Display string"));
        QCOMPARE(field.symbolCheckBox()->toolTip(), QStringLiteral("Using SF Symbol"));
        // The checkbox says what it switches, whole; the field stays wide enough to read, beside
        // it where there is room, under it in an inspector's narrow column.
        QCOMPARE(field.symbolCheckBox()->text(), QStringLiteral("SF Symbol"));
        QVERIFY(text.writes.empty() && isSymbol.writes.empty());
        for (int width : {160, 260, 400}) {
            field.resize(width, field.heightForWidth(width) > 0 ? field.heightForWidth(width) : 60);
            QTRY_COMPARE(field.width(), width);
            QCoreApplication::processEvents();
            QCOMPARE(field.isStacked(), width < 260);
            QVERIFY2(field.symbolCheckBox()->width() >= field.symbolCheckBox()->sizeHint().width(),
                     qPrintable(QString::number(width)));
            QVERIFY2(field.lineEdit()->width() >= 110, qPrintable(QString::number(field.lineEdit()->width())));
            save(field, QStringLiteral("display_field_%1").arg(width));
        }
        field.resize(260, field.sizeHint().height());
        save(field, QStringLiteral("display_field_text"));

        QTest::mouseClick(field.symbolCheckBox(), Qt::LeftButton);
        QCOMPARE(isSymbol.value, true);
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Symbol name"));
        QVERIFY(text.writes.empty());
        save(field, QStringLiteral("display_field_symbol"));

        QTest::keyClicks(field.lineEdit(), QStringLiteral("gl"));
        QCOMPARE(text.writes, (std::vector<std::string>{"g", "gl"}));
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QCOMPARE(text.value, std::string());

        // Ticking off with a single letter keeps the letter.
        text.value = std::string(1, 'A');
        field.refresh();
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("A"));
        const std::size_t textWrites = text.writes.size();
        QTest::mouseClick(field.symbolCheckBox(), Qt::LeftButton);
        QCOMPARE(isSymbol.value, false);
        QCOMPARE(text.value, std::string("A"));
        QCOMPARE(text.writes.size(), textWrites);

        // A change elsewhere is shown without being written back; CJK text passes unchanged.
        text.value = "かな";
        isSymbol.value = true;
        field.refresh();
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("かな"));
        QVERIFY(field.symbolCheckBox()->isChecked());
        QCOMPARE(text.writes.size(), textWrites);
        QCOMPARE(isSymbol.writes.size(), std::size_t(2));
        QTest::keyClick(field.lineEdit(), Qt::Key_End);
        QTest::keyClicks(field.lineEdit(), QStringLiteral("!"));
        QCOMPARE(text.value, std::string("かな!"));
    }

    // The group's open state is its own: the chevron opens and closes it; the header switch
    // writes its binding and leaves the group as it is.
    void disclosureGroup() {
        Stored<bool> enabled{true, {}};
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* group = new DisclosureGroup(QStringLiteral("vendor_id"), DisclosureGroup::Header::titledSwitch);
        auto* field = new QLineEdit(QStringLiteral("1452"));
        group->setContent(field);
        group->bindSwitch(enabled.binding());
        auto* plain = new DisclosureGroup(QStringLiteral("Label"));
        plain->setContent(new QLabel(QStringLiteral("inside")));
        layout->addWidget(group);
        layout->addWidget(plain);
        layout->addStretch();
        window.resize(260, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!group->isExpanded());
        QVERIFY(!field->isVisible());
        QVERIFY(group->headerSwitch()->isChecked());
        QVERIFY(enabled.writes.empty());
        QCOMPARE(plain->headerSwitch(), nullptr);
        QCOMPARE(plain->title(), QStringLiteral("Label"));

        QSignalSpy expansions(group, &DisclosureGroup::expandedChanged);
        QTest::mouseClick(group->disclosureButton(), Qt::LeftButton);
        QVERIFY(group->isExpanded());
        QVERIFY(field->isVisible());
        QTRY_VERIFY(field->height() >= field->sizeHint().height());
        QCOMPARE(expansions.count(), 1);
        save(window, QStringLiteral("disclosure_open"));

        // The switch: written through the binding, the group stays open.
        QTest::mouseClick(group->headerSwitch(), Qt::LeftButton);
        QCOMPARE(enabled.writes, std::vector<bool>{false});
        QVERIFY(group->isExpanded());
        // Closing by the chevron leaves the switch as it is.
        QTest::mouseClick(group->disclosureButton(), Qt::LeftButton);
        QVERIFY(!group->isExpanded());
        QVERIFY(!field->isVisible());
        QCOMPARE(enabled.writes, std::vector<bool>{false});
        // The owner may follow the switch (switching on opens, as the device popover does).
        enabled.value = true;
        group->refresh();
        QVERIFY(group->headerSwitch()->isChecked());
        QCOMPARE(enabled.writes.size(), std::size_t(1));
        group->setExpanded(true);
        QVERIFY(field->isVisible());
        QTRY_VERIFY(field->height() >= field->sizeHint().height());
        save(window, QStringLiteral("disclosure_switch"));

        // A titled header opens and closes on its whole row, the word included, as a click on the
        // chevron does; a click in the open content leaves it open.
        QLabel* word = nullptr;
        for (QLabel* label : plain->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Label")) word = label;
        QVERIFY(word);
        const auto clickAt = [&window](QPoint at) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at); };
        clickAt(word->mapTo(&window, word->rect().center()));
        QVERIFY(plain->isExpanded());
        QTRY_VERIFY(plain->content()->isVisible());
        clickAt(plain->content()->mapTo(&window, plain->content()->rect().center()));
        QVERIFY(plain->isExpanded());
        clickAt(plain->mapTo(&window, QPoint(plain->width() - 3, word->mapTo(plain, word->rect().center()).y())));
        QVERIFY(!plain->isExpanded());
        // A switch header's row is the switch's: its word flips the switch, not the group.
        clickAt(group->headerSwitch()->mapTo(&window, QPoint(8, group->headerSwitch()->height() / 2)));
        QCOMPARE(enabled.writes, (std::vector<bool>{false, false}));
        QVERIFY(group->isExpanded());

        // Animated, it opens over time and ends fully open.
        Animations::setEnabled(true);
        plain->setExpanded(true);
        QTRY_VERIFY(plain->content()->isVisible() && plain->content()->height() > 0 &&
                    plain->content()->height() >= plain->content()->sizeHint().height() - 1);
    }

    // The popover opens at its anchor with the arrow on the anchor's edge, grabs nothing, and
    // closes on a click outside it (which still reaches what it was made on) or Escape.
    void popoverFrame() {
        test::PopoverWindow shown;
        auto& window = shown.window;
        auto* anchor = shown.anchor;
        auto* other = shown.other;
        QSignalSpy otherClicked(other, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* popover = new PopoverFrame(&window);
        auto* content = new QWidget;
        auto* form = new QFormLayout(content);
        form->addRow(QStringLiteral("width"), new QLineEdit(QStringLiteral("1.5")));
        form->addRow(new SwitchButton(QStringLiteral("is Spacer")));
        popover->setContent(content);
        QSignalSpy closed(popover, &PopoverFrame::closed);

        popover->popup(anchor, {}, Qt::BottomEdge);
        QVERIFY(popover->isVisible());
        // Opened by hovering: shown like a tooltip, never a grabbing pop-up, never activated.
        QVERIFY(popover->windowType() != Qt::Popup);
        QVERIFY(popover->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(popover->attachedEdge(), Qt::BottomEdge);
        const QPoint tip = popover->mapToGlobal(popover->arrowTip());
        const QPoint anchorBottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        QVERIFY2((tip - anchorBottom).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(tip.x()).arg(tip.y())));
        QVERIFY(popover->panelRect().contains(content->geometry()));
        save(*popover, QStringLiteral("popover_below"));

        // A click outside the popover closes it and lands on what is under the pointer.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, other->geometry().center());
        QTRY_VERIFY(!popover->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(otherClicked.count(), 1);

        popover->popup(anchor, {}, Qt::TopEdge);
        QCOMPARE(popover->attachedEdge(), Qt::TopEdge);
        QVERIFY(popover->geometry().bottom() <= anchor->mapToGlobal(QPoint(0, 0)).y() + 8);
        save(*popover, QStringLiteral("popover_above"));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!popover->isVisible());
        QCOMPARE(closed.count(), 2);

        // A popover opened by a click may take the keyboard.
        PopoverFrame clicked(&window, PopoverFrame::Opening::click);
        QVERIFY(clicked.windowType() != Qt::Popup);
        QVERIFY(!clicked.testAttribute(Qt::WA_ShowWithoutActivating));
    }

    // Where the window system composites, a see-through window with a soft shadow; elsewhere an
    // opaque window cut to the rounded outline, so no black rectangle shows around it.
    void popoverFrameWithAndWithoutACompositor() {
        for (const bool composites : {true, false}) {
            overrideWindowsComposite(composites);
            QWidget window;
            window.resize(300, 200);
            auto* anchor = new QPushButton(QStringLiteral("anchor"), &window);
            anchor->setGeometry(100, 20, 100, 30);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* popover = new PopoverFrame(&window);
            popover->setContent(new QLabel(QStringLiteral("content")));
            popover->popup(anchor, {}, Qt::BottomEdge);
            QCOMPARE(popover->translucent(), composites);
            QCOMPARE(popover->testAttribute(Qt::WA_TranslucentBackground), composites);
            const QRegion mask = popover->mask();
            if (composites) {
                QVERIFY(mask.isEmpty());
            } else {
                QVERIFY(mask.contains(popover->panelRect().center()));
                QVERIFY(mask.contains(popover->arrowTip() + QPoint(0, 3)));
                QVERIFY(!mask.contains(QPoint(0, 0))); // a corner outside the rounded panel
                QVERIFY(!mask.contains(QPoint(popover->width() - 1, popover->height() - 1)));
                save(*popover, QStringLiteral("popover_masked"));
            }
            popover->close();
        }
        overrideWindowsComposite(std::nullopt);
    }

    // Kept on the screen and beside its anchor: without room on the asked side it opens on the
    // opposite one, else on another; the arrow stays on the anchor.
    void popoverFrameStaysOnTheScreenBesideItsAnchor() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        struct Case {
            const char* name;
            QPoint anchorAt; // the anchor's top-left corner on the screen
            Qt::Edge asked;
            Qt::Edge expected;
        };
        const Case cases[] = {
            {"room below", screen.topLeft() + QPoint(200, 40), Qt::BottomEdge, Qt::BottomEdge},
            {"at the bottom", screen.bottomLeft() + QPoint(200, -40), Qt::BottomEdge, Qt::TopEdge},
            {"at the right", screen.topRight() + QPoint(-60, 200), Qt::RightEdge, Qt::LeftEdge},
            {"at the left", screen.topLeft() + QPoint(4, 200), Qt::LeftEdge, Qt::RightEdge},
        };
        for (const Case& c : cases) {
            QWidget anchor(nullptr, Qt::FramelessWindowHint);
            anchor.setGeometry(QRect(c.anchorAt, QSize(50, 30)));
            anchor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&anchor));
            PopoverFrame popover(&anchor);
            auto* content = new QWidget;
            content->setFixedSize(220, 160);
            popover.setContent(content);
            popover.popup(&anchor, {}, c.asked);
            QVERIFY2(popover.attachedEdge() == c.expected, c.name);
            QVERIFY2(screen.contains(popover.geometry()), c.name);
            const QRect panel(popover.mapToGlobal(popover.panelRect().topLeft()), popover.panelRect().size());
            QVERIFY2(!panel.intersects(anchor.geometry()), c.name);
            const QPoint tip = popover.mapToGlobal(popover.arrowTip());
            QVERIFY2(anchor.geometry().adjusted(-1, -1, 1, 1).contains(tip), c.name);
            popover.close();
        }
    }

    // Clear of a kept widget (the palette below the keyboard) wherever the screen has room: on
    // another side, or slid along a side as far as the arrow stays on the anchor; over it only
    // where nothing else fits.
    void popoverFrameKeepsClearOfKeptWidgets() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        struct Case {
            const char* name;
            int anchorY; // the anchor's top, from the screen's top
            int keptY;   // the kept widget's top
            Qt::Edge expected;
            bool clear;
        };
        // A 220×160 popover asked below a 50×30 anchor, with a kept widget 300 high across the
        // screen's width, 150 points to the right of the anchor's left edge and beyond.
        const Case cases[] = {
            {"room above", 260, 300, Qt::TopEdge, true},
            {"none above: beside, slid up", 100, 190, Qt::RightEdge, true},
            {"kept widget far below", 40, 500, Qt::BottomEdge, true},
            {"no room anywhere", 100, 110, Qt::BottomEdge, false},
        };
        for (const Case& c : cases) {
            QWidget window(nullptr, Qt::FramelessWindowHint);
            window.setGeometry(screen);
            auto* anchor = new QWidget(&window);
            anchor->setGeometry(100, c.anchorY, 50, 30);
            auto* kept = new QWidget(&window);
            kept->setGeometry(0, c.keptY, screen.width(), 300);
            PopoverFrame::keepClear(kept);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            PopoverFrame popover(anchor);
            auto* content = new QWidget;
            content->setFixedSize(220, 160);
            popover.setContent(content);
            popover.popup(anchor, {}, Qt::BottomEdge);
            QVERIFY2(popover.attachedEdge() == c.expected, c.name);
            const QRect panel(popover.mapToGlobal(popover.panelRect().topLeft()), popover.panelRect().size());
            const QRect keptOnScreen(kept->mapToGlobal(QPoint(0, 0)), kept->size());
            QVERIFY2(panel.intersects(keptOnScreen) != c.clear, c.name);
            QVERIFY2(screen.contains(popover.geometry()), c.name);
            QVERIFY2(!panel.intersects(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size())), c.name);
            const QPoint tip = popover.mapToGlobal(popover.arrowTip());
            QVERIFY2(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).adjusted(-1, -1, 1, 1).contains(tip),
                     c.name);
            // The arrow meets the panel along its straight edge, clear of the rounded corners.
            const QRect straight =
                popover.panelRect().adjusted(PopoverFrame::kCornerRadius, PopoverFrame::kCornerRadius,
                                             -PopoverFrame::kCornerRadius, -PopoverFrame::kCornerRadius);
            const QPoint tipIn = popover.arrowTip();
            QVERIFY2(c.expected == Qt::RightEdge ? (tipIn.y() >= straight.top() && tipIn.y() <= straight.bottom())
                                                 : (tipIn.x() >= straight.left() && tipIn.x() <= straight.right()),
                     c.name);
            popover.close();
        }
    }

    // The animation switch: off, a transition lands at once; on, it takes its time.
    // A segmented control is one focus stop with the arrows (Home, End) inside; it shows the
    // focus also while no segment is chosen.
    void segmentedControlByKeyboard() {
        SegmentedControl picker;
        for (int i = 0; i < 3; ++i) picker.addSegment(QStringLiteral("Segment %1").arg(i), 10 + i);
        picker.resize(picker.sizeHint());
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QSignalSpy chosen(&picker, &SegmentedControl::activated);
        picker.clearFocus();
        const QImage bare = picker.grab().toImage();
        picker.setFocus(Qt::TabFocusReason);
        QVERIFY(picker.hasFocus());
        QVERIFY(picker.grab().toImage() != bare);
        QTest::keyClick(&picker, Qt::Key_End);
        QCOMPARE(picker.currentTag(), 12);
        QTest::keyClick(&picker, Qt::Key_Right);
        QCOMPARE(picker.currentTag(), 12);
        QTest::keyClick(&picker, Qt::Key_Left);
        QCOMPARE(picker.currentTag(), 11);
        QTest::keyClick(&picker, Qt::Key_Home);
        QCOMPARE(picker.currentTag(), 10);
        QCOMPARE(chosen.size(), 3);
    }

    // The picker's sizes follow the font it draws in, also one that reaches it from its parent once
    // it was measured, and the segments added since.
    void segmentedControlMeasuresItsLabelsAnew() {
        QWidget column;
        auto* picker = new SegmentedControl(&column);
        for (const char* label : {"Main", "Sub"}) picker->addSegment(QString::fromLatin1(label), picker->count());
        const QSize size = picker->sizeHint();
        const QSize least = picker->minimumSizeHint();
        QFont larger = column.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        column.setFont(larger);
        QVERIFY(picker->sizeHint().width() > size.width());
        QVERIFY(picker->sizeHint().height() > size.height());
        QVERIFY(picker->minimumSizeHint().width() > least.width());
        const QSize twoLeast = picker->minimumSizeHint();
        picker->addSegment(QStringLiteral("Tenkey"), 2);
        QVERIFY(picker->minimumSizeHint().width() > twoLeast.width());
    }

    // The chosen segment stands out from the groove the others lie in, 3:1 at least, and every
    // label from what it lies on, 4.5:1: on the window's palette, on the editor's white column, on
    // the darker sidebar and on a dark window. And the picker is drawn in those colours.
    void segmentedControlChoiceStandsOut_data() {
        QTest::addColumn<QPalette>("palette");
        const QPalette window = QApplication::palette();
        QPalette white = window;
        white.setColor(QPalette::Window, window.color(QPalette::Base));
        QPalette sidebar = window;
        sidebar.setColor(QPalette::Window, window.color(QPalette::Window).darker(103));
        QPalette dark = window;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        QTest::newRow("window") << window;
        QTest::newRow("editor column") << white;
        QTest::newRow("sidebar") << sidebar;
        QTest::newRow("dark window") << dark;
        // Accents whose own text colour is faint on them.
        QPalette light = window;
        light.setColor(QPalette::Highlight, QColor(255, 204, 0));
        light.setColor(QPalette::HighlightedText, QColor(Qt::white));
        QTest::newRow("light accent, white text") << light;
        QPalette deep = dark;
        deep.setColor(QPalette::Highlight, QColor(26, 35, 126));
        deep.setColor(QPalette::HighlightedText, QColor(Qt::black));
        QTest::newRow("deep accent, black text") << deep;
        // On a mid-grey window the accent must stay light to stand out from the groove: its text
        // turns dark instead.
        QPalette grey = window;
        grey.setColor(QPalette::Window, QColor(128, 128, 128));
        grey.setColor(QPalette::WindowText, QColor(Qt::black));
        grey.setColor(QPalette::Highlight, QColor(255, 213, 79));
        grey.setColor(QPalette::HighlightedText, QColor(Qt::white));
        QTest::newRow("grey window, light accent, white text") << grey;
    }
    void segmentedControlChoiceStandsOut() {
        QFETCH(QPalette, palette);
        const SegmentColors colors = segmentColors(palette);
        auto ratio = [](const QColor& a, const QColor& b) { return contrastRatio(toRgb(a), toRgb(b)); };
        auto named = [](const QColor& a, const QColor& b) {
            return qPrintable(a.name() + QStringLiteral(" on ") + b.name());
        };
        QVERIFY2(ratio(colors.chosen, colors.groove) >= kControlContrast, named(colors.chosen, colors.groove));
        QVERIFY2(ratio(colors.chosenText, colors.chosen) >= kTextContrast, named(colors.chosenText, colors.chosen));
        for (const QColor& ground : {colors.groove, colors.hovered, colors.pressed})
            QVERIFY2(ratio(colors.text, ground) >= kTextContrast, named(colors.text, ground));

        SegmentedControl picker;
        picker.setPalette(palette);
        for (const char* label : {"Main", "Sub", "Tenkey"})
            picker.addSegment(QString::fromLatin1(label), picker.count());
        picker.setCurrentIndex(1);
        picker.resize(picker.sizeHint());
        const QImage face = picker.grab().toImage();
        // Beside the labels, halfway down: the chosen segment's fill and the groove of another.
        auto besideLabel = [&](int index) {
            const QRect r = picker.segmentRect(index);
            return face.pixelColor(r.left() + 4, r.center().y());
        };
        QCOMPARE(besideLabel(1).rgb(), colors.chosen.rgb());
        QCOMPARE(besideLabel(2).rgb(), colors.groove.rgb());
        // The chosen label as drawn stands out from the fill it lies on.
        double best = 0;
        const QRect chosenRect = picker.segmentRect(1).adjusted(3, 3, -3, -3);
        for (int y = chosenRect.top(); y <= chosenRect.bottom(); ++y)
            for (int x = chosenRect.left(); x <= chosenRect.right(); ++x)
                best = std::max(best, ratio(face.pixelColor(x, y), colors.chosen));
        QVERIFY2(best >= kTextContrast, qPrintable(QStringLiteral("the chosen label at %1:1").arg(best)));
        save(picker, QStringLiteral("segments_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    }

    // A switch whose label is longer than its column wraps the label onto more lines rather than
    // cutting it short; in a column wide enough it is one line. Where even one word is too long
    // for the column, it elides (and says its whole text as a tooltip).
    void switchLabelWrapsInANarrowColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("elided");
        QTest::newRow("inspector column") << 170 << "Up When All Keys Up" << true << false;
        QTest::newRow("wide column") << 400 << "Up When All Keys Up" << false << false;
        QTest::newRow("one word too long") << 90 << "Uninterruptedly" << false << true;
    }
    void switchLabelWrapsInANarrowColumn() {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(bool, wrapped);
        QFETCH(bool, elided);
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        auto* toggle = new SwitchButton(text, &column);
        layout->addWidget(toggle);
        layout->addStretch(1);
        column.resize(width, 200);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const int oneLine = toggle->heightForWidth(100000);
        QTRY_COMPARE(toggle->height() > oneLine, wrapped);
        QCOMPARE(toggle->isElided(), elided);
        QVERIFY(toggle->trackRect().right() <= toggle->width());
        save(column, QStringLiteral("switch_label_%1").arg(width));
    }

    void animationSwitch() {
        Transition value(0.0);
        QSignalSpy finished(&value, &Transition::finished);
        value.setTarget(1.0, 200);
        QCOMPARE(value.value(), 1.0);
        QCOMPARE(finished.count(), 1);
        {
            Animations::setEnabled(true);
            value.setTarget(0.0, 200);
            QVERIFY(value.isRunning());
            QVERIFY(value.value() > 0.0);
            QTRY_COMPARE(value.value(), 0.0);
            QCOMPARE(finished.count(), 2);
            Animations::Disabled still;
            QVERIFY(!Animations::enabled());
            value.setTarget(1.0);
            QCOMPARE(value.value(), 1.0);
        }
        QVERIFY(Animations::enabled());
    }
};

QTEST_MAIN(SmallControlsTest)
#include "small_controls_test.moc"
