// The editor's transitions with animations on: each one, run to its end on a clock stepped by
// hand, leaves the widget tree exactly as the same change leaves it with animations off (the
// geometry of every shown widget and the picture), and while it runs clicks reach the final
// layout. A picture of each one half-way is saved for a person to look at.

#include <QScreen>
#include <QtTest>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "model/actions/ToDetail_multi.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/CanvasFixture.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/PopoverView.h"
#include "views/widgets/PopoverFrame.h"
#include "views/canvas/core/LayoutEditing.h"
#include "model/document/Keymap.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarStyle.h"
#include "runtime/AnimationClock.h"
#include "runtime/Animations.h"
#include "runtime/LargeImage.h"
#include "runtime/SlideTransition.h"
#include "runtime/WorkAhead.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/SwitchButton.h"
#include "UserPointer.h"
#include "WidgetPictures.h"

using namespace kq;
using namespace kq::test;

namespace {

// One view on screen over its own configuration, and the change under test.
struct Scene {
    CanvasFixture fixture;
    std::unique_ptr<QWidget> anchor; // what a popover points at
    std::unique_ptr<QWidget> root;
    std::function<void()> change;
    // A point (in root's coordinates) that the change's final layout gives to `target`.
    std::function<std::pair<QPoint, QWidget*>()> clickTarget;
};

using SceneMaker = std::function<std::unique_ptr<Scene>()>;

// Every shown widget with its place in the root, sorted, and whether it still draws through an
// effect.
QStringList endState(QWidget* root) {
    QStringList state;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) continue;
        const QRect place(widget->mapTo(root, QPoint(0, 0)), widget->size());
        state << QStringLiteral("%1 %2 %3,%4 %5x%6%7")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                     .arg(place.x())
                     .arg(place.y())
                     .arg(place.width())
                     .arg(place.height())
                     .arg(widget->graphicsEffect() ? QStringLiteral(" effect") : QString());
    }
    state.sort();
    return state;
}

std::shared_ptr<KeyboardKey> firstKey(Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
}

// Shows `window` at 300 by 200 with one view that fills it, the view returned.
QWidget* shownFilledBy(QWidget& window) {
    window.resize(300, 200);
    auto* view = new QWidget(&window);
    view->setGeometry(0, 0, 300, 200);
    window.show();
    return view;
}

// Counts the frames of a window (the updates in which it paints) while it lives.
struct WindowFrames : QObject {
    explicit WindowFrames(QWidget& window) : window(&window) { qApp->installEventFilter(this); }
    ~WindowFrames() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && object == window) ++count;
        return false;
    }
    QWidget* window;
    int count = 0;
};

const HostedViews& standardViews() {
    static const HostedViews views = HostedViews::standard();
    return views;
}

SceneMaker tabChange(SelectedTab from, SelectedTab to) {
    return [from, to] {
        auto scene = std::make_unique<Scene>();
        scene->fixture.use(CanvasFixture::startTemplate(), from);
        auto* view = new ConfigurationView(scene->fixture.context, standardViews());
        scene->root.reset(view);
        view->resize(1280, 860);
        Scene* s = scene.get();
        scene->change = [s, to] {
            s->fixture.selections().setTab(to);
            s->fixture.watcher.flush();
        };
        scene->clickTarget = [view, to]() -> std::pair<QPoint, QWidget*> {
            QWidget* target = view->hostedView(to == SelectedTab::macro ? ConfigurationView::Slot::macro
                                                                        : ConfigurationView::Slot::allDevice);
            return {target->mapTo(view, target->rect().center()), target};
        };
        return scene;
    };
}

// A multi-tap step's row whose tap/hold switch turns.
SceneMaker holdColumn(bool on) {
    return [on] {
        auto scene = std::make_unique<Scene>();
        scene->fixture.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        auto step = std::make_shared<ToDetail_multi>();
        auto* row = new ToDetail_multiView(scene->fixture.context, step, !on, KeyShape::square);
        scene->root.reset(row);
        row->resize(360, 200);
        scene->change = [row, on] { row->setTapHoldEnabled(on); };
        scene->clickTarget = [row]() -> std::pair<QPoint, QWidget*> {
            QWidget* tap = row->tapKeycap();
            return {tap->mapTo(row, tap->rect().center()), tap};
        };
        return scene;
    };
}

// The drawn keyboard of the start template in the device-edit tab, and a change of its layout.
SceneMaker canvasChange(std::function<void(Configuration&)> change, bool clickTheFirstKey = true) {
    return [change, clickTheFirstKey] {
        auto scene = std::make_unique<Scene>();
        scene->fixture.use(CanvasFixture::startTemplate(), SelectedTab::deviceEdit);
        auto* view = new AllDeviceView(scene->fixture.context);
        scene->root.reset(view);
        view->resize(1500, 700);
        Scene* s = scene.get();
        scene->change = [s, change] {
            change(s->fixture.configuration());
            s->fixture.watcher.flush();
        };
        if (clickTheFirstKey)
            scene->clickTarget = [s, view]() -> std::pair<QPoint, QWidget*> {
                const auto key = firstKey(s->fixture.configuration());
                for (auto* cell : view->findChildren<KeyboardKeyView*>())
                    if (cell->keyboardKey() == key && cell->isVisible())
                        return {cell->mapTo(view, cell->rect().center()), cell};
                return {{}, nullptr};
            };
        return scene;
    };
}

// A device that the start template leaves out comes in: its plate takes the place of its plus
// button, which leaves. Half-way, a click at the plate's final place reaches the plate.
SceneMaker plateAdded() {
    return [] {
        auto scene = canvasChange([](Configuration&) {}, false)();
        auto* view = static_cast<AllDeviceView*>(scene->root.get());
        Scene* s = scene.get();
        Keymap& keymap = *s->fixture.configuration().keymap();
        const auto left = std::find_if(kAllDevices.begin(), kAllDevices.end(),
                                       [&](Devices d) { return !keymap.validSections()->contains(d); });
        if (left == kAllDevices.end()) return scene;
        const Devices device = *left;
        scene->change = [s, device] {
            addDevice(*s->fixture.configuration().keymap(), device);
            s->fixture.watcher.flush();
        };
        scene->clickTarget = [view, device]() -> std::pair<QPoint, QWidget*> {
            DeviceView* plate = view->deviceView(device);
            if (!plate) return {{}, nullptr};
            return {plate->mapTo(view, plate->plateRect().center().toPoint()), plate};
        };
        return scene;
    };
}

// The remap popover's editor, whose tap/hold switch turns.
SceneMaker popoverHoldHalf(bool on) {
    return [on] {
        auto scene = std::make_unique<Scene>();
        scene->fixture.use(CanvasFixture::startTemplate(), SelectedTab::remap);
        auto target = firstKey(scene->fixture.configuration())->toDetail(SpecificCondition::condition0, Layer::layer0);
        target->setIsTapHoldEnabled(!on);
        auto* popover = new PopoverToDetail(scene->fixture.context, target, KeyShape::square, {1.0, 65});
        scene->root.reset(popover);
        popover->resize(360, 300);
        Scene* s = scene.get();
        scene->change = [s, target, on] {
            target->setIsTapHoldEnabled(on);
            s->fixture.watcher.flush();
        };
        scene->clickTarget = [popover]() -> std::pair<QPoint, QWidget*> {
            QWidget* tap = popover->tapKeycap();
            return {tap->mapTo(popover, tap->rect().center()), tap};
        };
        return scene;
    };
}

// The whole key popover, open under a wide key (made ready by `setUp`) in `tab`, and a change of
// that key that gives it another size: the frame takes its new size.
SceneMaker popoverFrame(SelectedTab tab, std::function<void(KeyboardKey&)> setUp,
                        std::function<void(KeyboardKey&)> change, std::function<QWidget*(PopoverView&)> clickee) {
    return [tab, setUp, change, clickee] {
        auto scene = std::make_unique<Scene>();
        scene->fixture.use(CanvasFixture::startTemplate(), tab);
        const auto key = firstKey(scene->fixture.configuration());
        key->setUnitSize(1.75);
        setUp(*key);
        scene->anchor = std::make_unique<QWidget>();
        scene->anchor->setGeometry(200, 100, 500, 200);
        scene->anchor->show();
        auto* frame = new PopoverFrame();
        scene->root.reset(frame);
        auto* content = new PopoverView(scene->fixture.context, key, {key->unitSize(), 65});
        frame->setContent(content);
        frame->popup(scene->anchor.get(), QRect(190, 20, 114, 60), Qt::BottomEdge);
        Scene* s = scene.get();
        scene->change = [s, key, change] {
            change(*key);
            s->fixture.watcher.flush();
        };
        scene->clickTarget = [frame, content, clickee]() -> std::pair<QPoint, QWidget*> {
            QWidget* target = clickee(*content);
            return {target->mapTo(frame, target->rect().center()), target};
        };
        return scene;
    };
}

// The remap popover whose tap/hold switch turns.
SceneMaker popoverTapHold(bool on) {
    const auto turn = [](bool to) {
        return [to](KeyboardKey& key) {
            key.toDetail(SpecificCondition::condition0, Layer::layer0)->setIsTapHoldEnabled(to);
        };
    };
    return popoverFrame(SelectedTab::remap, turn(!on), turn(on),
                        [](PopoverView& view) -> QWidget* { return view.toDetailEditor()->tapKeycap(); });
}

// The layout popover whose key gets another width.
SceneMaker popoverKeyWidth(double width) {
    return popoverFrame(
        SelectedTab::deviceEdit, [](KeyboardKey&) {}, [width](KeyboardKey& key) { key.setUnitSize(width); },
        [](PopoverView& view) -> QWidget* { return view.fromDetailEditor()->widthUp(); });
}

bool within(QWidget* widget, QWidget* ancestor) { return widget == ancestor || ancestor->isAncestorOf(widget); }

// A view that paints all of itself: bands of colour and a frame, no text.
class PatternView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 60, 200), QColor(230, 200, 40)};
        for (int band = 0; band < 4; ++band)
            painter.fillRect(QRect(0, band * height() / 4, width(), height() / 4 + 1), colours[band]);
        painter.fillRect(QRect(10, 10, width() / 3, 4), Qt::black);
        painter.fillRect(QRect(10, 10, 4, height() / 3), Qt::black);
    }
};

} // namespace

Q_DECLARE_METATYPE(SceneMaker)

class TransitionsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Animations::setEnabled(false); }

    void endsAsTheChangeWithoutAnimation_data() {
        QTest::addColumn<SceneMaker>("make");
        QTest::newRow("remap to combo") << tabChange(SelectedTab::remap, SelectedTab::combo);
        QTest::newRow("combo to macro") << tabChange(SelectedTab::combo, SelectedTab::macro);
        QTest::newRow("macro to combo") << tabChange(SelectedTab::macro, SelectedTab::combo);
        QTest::newRow("combo to remap") << tabChange(SelectedTab::combo, SelectedTab::remap);
        QTest::newRow("remap to device edit") << tabChange(SelectedTab::remap, SelectedTab::deviceEdit);
        QTest::newRow("device edit to macro") << tabChange(SelectedTab::deviceEdit, SelectedTab::macro);
        QTest::newRow("hold column in") << holdColumn(true);
        QTest::newRow("hold column out") << holdColumn(false);
        QTest::newRow("popover hold half in") << popoverHoldHalf(true);
        QTest::newRow("popover hold half out") << popoverHoldHalf(false);
        QTest::newRow("popover grows") << popoverTapHold(true);
        QTest::newRow("popover shrinks") << popoverTapHold(false);
        QTest::newRow("popover key wider") << popoverKeyWidth(2.5);
        QTest::newRow("popover key narrower") << popoverKeyWidth(1.0);
        QTest::newRow("key wider") << canvasChange(
            [](Configuration& c) { firstKey(c)->setUnitSize(firstKey(c)->unitSize() + 0.25); });
        QTest::newRow("key narrower") << canvasChange([](Configuration& c) { firstKey(c)->setUnitSize(0.5); });
        QTest::newRow("key added") << canvasChange(
            [](Configuration& c) { c.keymap()->main()->mainRows()->insert(makeAddedKey(), RowIndex::row1, 0); });
        QTest::newRow("plate removed") << canvasChange(
            [](Configuration& c) { removeDevice(*c.keymap(), Devices::main); }, false);
        QTest::newRow("plate added") << plateAdded();
    }

    void endsAsTheChangeWithoutAnimation() {
        // The pointer away from both windows: a control that appears under it is drawn hovered,
        // and whether its window hears of the pointer first depends on the machine's load.
        QCursor::setPos(QPoint(-1000, -1000));
        QFETCH(SceneMaker, make);

        // Without animation.
        auto still = make();
        still->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(still->root.get()));
        still->change();
        still->fixture.settle();
        const QStringList expected = endState(still->root.get());
        const QImage expectedPicture = still->root->grab().toImage();

        // With animation, on a clock stepped by hand.
        ManualAnimationClock clock;
        auto moving = make();
        moving->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(moving->root.get()));
        moving->fixture.settle();
        Animations::setEnabled(true);
        moving->change();
        QCoreApplication::processEvents();
        QVERIFY(isSliding(moving->root.get()));
        clock.advance(Animations::kDefaultDurationMs / 2);
        QVERIFY(isSliding(moving->root.get()));
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/transitions"));
        QVERIFY(
            moving->root->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/transitions/%1.png").arg(name)));

        // Half-way, a click lands where the final layout puts it: nothing that moves takes it.
        if (moving->clickTarget) {
            const auto [point, target] = moving->clickTarget();
            QVERIFY(target);
            QWidget* hit = moving->root->childAt(point);
            QVERIFY2(hit && within(hit, target),
                     qPrintable(hit ? QString::fromLatin1(hit->metaObject()->className()) : QStringLiteral("nothing")));
        }

        clock.runToEnd();
        moving->fixture.settle();
        QVERIFY(!isSliding(moving->root.get()));
        QCOMPARE(endState(moving->root.get()), expected);
        QVERIFY(moving->root->grab().toImage() == expectedPicture);
    }

    // The remap popover growing on its spring: from the first frame its content stands where it
    // ends, but only the panel drawn so far shows and takes clicks, and its arrow stays on the key.
    void aGrowingPopoverShowsOnlyItsDrawnPanel() {
        ManualAnimationClock clock;
        auto scene = popoverTapHold(true)();
        auto* frame = static_cast<PopoverFrame*>(scene->root.get());
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        scene->fixture.settle();
        const QPoint tip = frame->mapToGlobal(frame->arrowTip());
        Animations::setEnabled(true);
        scene->change();
        clock.advance(16);
        const QRect drawn = frame->drawnPanelRect();
        const QRect final = frame->panelRect();
        QVERIFY(final.left() + 10 < drawn.left() && drawn.right() + 10 < final.right());
        QCOMPARE(frame->mapToGlobal(frame->arrowTip()), tip);
        QVERIFY(!frame->mask().isEmpty());
        QVERIFY(frame->mask().contains(drawn.center()));
        for (const QPoint& notYet :
             {QPoint(final.right() - 2, final.center().y()), QPoint(final.left() + 2, final.center().y())})
            QVERIFY(!frame->mask().contains(notYet));
        clock.runToEnd();
        QCOMPARE(frame->drawnPanelRect(), frame->panelRect());
        QCOMPARE(frame->mapToGlobal(frame->arrowTip()), tip);
    }

    // Tap/hold turned by its switch in the remap popover, as a user clicks it: the popover and the
    // row beneath open or close around it, but the switch never moves under the pointer, on any
    // frame of the spring or after it, with animations on or off.
    void theTapHoldSwitchStaysUnderThePointer_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("animated");
        for (const bool animated : {true, false})
            for (const bool on : {true, false})
                QTest::addRow("%s %s", on ? "on" : "off", animated ? "animated" : "still") << on << animated;
    }

    void theTapHoldSwitchStaysUnderThePointer() {
        QFETCH(bool, on);
        QFETCH(bool, animated);
        ManualAnimationClock clock;
        auto scene = popoverTapHold(on)();
        auto* frame = static_cast<PopoverFrame*>(scene->root.get());
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        scene->fixture.settle();
        auto* view = frame->findChild<PopoverView*>();
        QVERIFY(view && view->toDetailEditor());
        SwitchButton* toggle = view->toDetailEditor()->tapHoldGroup()->headerSwitch();
        QVERIFY(toggle && toggle->isChecked() != on);
        const auto place = [toggle] { return QRect(toggle->mapToGlobal(QPoint(0, 0)), toggle->size()); };
        const QRect was = place();

        Animations::setEnabled(animated);
        pointerClick(was.center());
        scene->fixture.watcher.flush();
        QCOMPARE(toggle->isChecked(), on);
        QCOMPARE(view->toDetailEditor()->showsHold(), on);
        if (animated) QVERIFY(isSliding(frame));
        for (int elapsed = 0; elapsed <= Animations::kSpringDurationMs; elapsed += 16) {
            QCOMPARE(place(), was);
            clock.advance(16);
        }
        clock.runToEnd();
        scene->fixture.settle();
        QVERIFY(!isSliding(frame));
        QCOMPARE(place(), was);
    }

    // A sidebar group that fills its list while open, opened and closed by its chevron: its header
    // row keeps its place and height on every frame, while the rows around it give way.
    void aSidebarGroupsHeaderStaysPut() {
        ManualAnimationClock clock;
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* group = new DisclosureGroup(QStringLiteral("Label"), DisclosureGroup::Header::title, &list);
        auto* content = new QWidget;
        content->setFixedHeight(120);
        group->setContent(content);
        layout->addWidget(group);
        layout->addStretch();
        fillWhenOpen(layout, group);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QToolButton* chevron = group->disclosureButton();
        auto* title = group->findChild<QLabel*>();
        QVERIFY(title);
        const auto header = [&] {
            return QStringLiteral("%1 %2").arg(QString::number(chevron->mapToGlobal(QPoint(0, 0)).y()),
                                               QString::number(title->mapToGlobal(QPoint(0, 0)).y()));
        };
        const QString was = header();
        const int titleHeight = title->height();
        Animations::setEnabled(true);
        for (const bool open : {true, false}) {
            pointerClick(chevron->mapToGlobal(chevron->rect().center()));
            QCOMPARE(group->isExpanded(), open);
            for (int elapsed = 0; elapsed <= Animations::kDefaultDurationMs; elapsed += 16) {
                QCOMPARE(header(), was);
                QCOMPARE(title->height(), titleHeight);
                clock.advance(16);
            }
            clock.runToEnd();
            QCOMPARE(header(), was);
            QCOMPARE(content->isVisible(), open);
        }
    }

    // While a view slides, it is drawn as its picture moved and faded over the background of the
    // view it slides over, frame by frame: one coming in (its picture drawn for the slide, part
    // by part as it comes into view) and one going out (its picture as the window showed it),
    // half-way. The views are large, so their pictures take the memory that large pictures take.
    void aSlidingViewIsItsPictureMovedAndFaded_data() {
        QTest::addColumn<bool>("in");
        QTest::newRow("in") << true;
        QTest::newRow("out") << false;
    }

    void aSlidingViewIsItsPictureMovedAndFaded() {
        QFETCH(bool, in);
        const qreal dpr = 1.0;
        const QColor background(236, 236, 236);
        QWidget parent;
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, background);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        parent.resize(900, 640);
        auto* view = new PatternView(&parent);
        view->setGeometry(40, 30, 800, 560); // 1.8 MB of pixels
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QImage viewPicture = test::renderedAt(*view, dpr, background);
        // The view's picture moved by `offset` at `opacity`, over the background.
        auto expectedAt = [&](QPointF offset, qreal opacity) {
            QImage expected((QSizeF(parent.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(dpr);
            expected.fill(background);
            QPainter painter(&expected);
            painter.setClipRect(view->geometry());
            painter.setOpacity(opacity);
            painter.drawImage(QPointF(view->pos()) + offset, viewPicture);
            return expected;
        };
        auto compare = [&](const QImage& expected) {
            const test::PictureDifference difference =
                test::pictureDifference(test::renderedAt(parent, dpr, background), expected);
            return difference.largest <= 2 ? QString() : difference.text();
        };

        ManualAnimationClock clock;
        Animations::setEnabled(true);
        if (in) {
            slideIn(view, SlideEdge::trailing);
            auto* effect = qobject_cast<SlideFadeEffect*>(view->graphicsEffect());
            QVERIFY(effect);
            QCoreApplication::processEvents();
            // The frame painted before the animation timer's first tick shows the view coming,
            // one frame in, not the picture without it.
            QVERIFY(effect->opacity() > 0 && effect->offset().x() < view->width());
            const QString first = compare(expectedAt(effect->offset(), effect->opacity()));
            QVERIFY2(first.isEmpty(), qPrintable(QStringLiteral("first frame: ") + first));
            // Its picture is made as it comes into view: the first frame, which shows a sliver of
            // it, makes no memory for the rest (a picture's new memory costs the frame that makes it).
            const std::size_t viewBytes = std::size_t(view->width()) * view->height() * 4;
            QVERIFY2(effect->pictureBytes() < viewBytes / 20,
                     qPrintable(QStringLiteral("%1 of %2 bytes").arg(effect->pictureBytes()).arg(viewBytes)));
            int frames = 0;
            for (; isSliding(&parent); ++frames) {
                clock.advance(16);
                if (!isSliding(&parent)) break;
                const QString wrong = compare(expectedAt(effect->offset(), effect->opacity()));
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("frame %1: ").arg(frames) + wrong));
            }
            QVERIFY(frames > 10);
        } else {
            slideOut(view, SlideEdge::trailing, &parent);
            view->hide();
            QCoreApplication::processEvents();
            // Half-way on the curve (0.5): timed from the change, its first frame one frame in.
            clock.advance(Animations::kDefaultDurationMs / 2 - Animations::kFrameMs);
            QVERIFY(isSliding(&parent));
            const QString wrong = compare(expectedAt(QPointF(view->width() / 2.0, 0), 0.5));
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        clock.runToEnd();
        QVERIFY(!isSliding(&parent));
    }

    // The combo list coming in beside the drawn keyboard, which lies over the list's part of the
    // row: half-way, the list's panel shows faded where it has come to, on screen as in a grab,
    // rather than a blank stripe that fills in once the slide ends.
    void theComboListShowsWhileItSlidesIn() {
        QCursor::setPos(QPoint(-1000, -1000));
        auto still = tabChange(SelectedTab::remap, SelectedTab::combo)();
        still->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(still->root.get()));
        still->change();
        still->fixture.settle();
        const QImage end = still->root->grab().toImage().convertToFormat(QImage::Format_RGB32);

        ManualAnimationClock clock;
        auto moving = tabChange(SelectedTab::remap, SelectedTab::combo)();
        auto* view = static_cast<ConfigurationView*>(moving->root.get());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        moving->fixture.settle();
        Animations::setEnabled(true);
        moving->change();
        QCoreApplication::processEvents();
        QWidget* list = view->hostedView(ConfigurationView::Slot::comboList);
        QVERIFY(list);
        auto* effect = qobject_cast<SlideFadeEffect*>(list->graphicsEffect());
        QVERIFY(effect);
        clock.advance(Animations::kDefaultDurationMs / 2);
        QVERIFY(isSliding(view));
        QCoreApplication::processEvents();
        const QPoint offset = effect->offset().toPoint();
        const qreal opacity = effect->opacity();
        QVERIFY(offset.x() > 40 && opacity > 0.2 && opacity < 0.8);
        const QColor under = list->parentWidget()->palette().window().color();
        const QColor panel = list->palette().color(QPalette::Base);
        QVERIFY(qAbs(under.lightness() - panel.lightness()) > 12);
        auto blended = [&](int a, int b) { return qRound(a * (1.0 - opacity) + b * opacity); };
        const QColor faded(blended(under.red(), panel.red()), blended(under.green(), panel.green()),
                           blended(under.blue(), panel.blue()));

        const QRect area(list->mapTo(view, QPoint(0, 0)), list->size());
        // Points of the panel's plain face: away from its edge, from text and from what lies over it.
        auto plainPanel = [&](QPoint at) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (end.pixelColor(at + QPoint(dx, dy)) != panel) return false;
            return true;
        };
        const auto shown = {std::pair{QStringLiteral("grab"), view->grab().toImage()},
                            std::pair{QStringLiteral("screen"), view->screen()->grabWindow(view->winId()).toImage()}};
        for (const auto& [source, picture] : shown) {
            const QImage mid = picture.convertToFormat(QImage::Format_RGB32);
            int sampled = 0;
            int blank = 0;
            for (int y = area.top() + 8; y < area.bottom() - 8; y += 7)
                for (int x = area.left() + offset.x() + 8; x < area.right() - 8; x += 7) {
                    const QPoint at(x, y);
                    // Where the panel's plain face is drawn now, and the window shows it there in the end.
                    if (!plainPanel(at - offset) || !plainPanel(at)) continue;
                    ++sampled;
                    const QColor seen = mid.pixelColor(at);
                    if (qAbs(seen.red() - faded.red()) > 4 || qAbs(seen.green() - faded.green()) > 4 ||
                        qAbs(seen.blue() - faded.blue()) > 4)
                        ++blank;
                }
            QVERIFY2(sampled > 50, qPrintable(source));
            QVERIFY2(
                blank == 0,
                qPrintable(
                    QStringLiteral("%1: %2 of %3 points are not the faded panel").arg(source).arg(blank).arg(sampled)));
        }
        clock.runToEnd();
        QVERIFY(!isSliding(view));
    }

    // A second change while the first still moves: the first ends at once, the second starts from
    // there, and the end is that of both changes without animation.
    // A view made by the tab change that brings it gets its place from a layout that comes after
    // its slide's first step: the first frame still draws the sliver of it that has come in,
    // moved by the size it was laid out at, not by the size it was made at.
    void aViewMadeWithItsTabShowsInTheFirstFrame() {
        const ManualWorkAheadClock idle; // nothing of the combo tab is made ahead
        auto scene = tabChange(SelectedTab::remap, SelectedTab::combo)();
        auto* view = static_cast<ConfigurationView*>(scene->root.get());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        scene->fixture.settle();

        // Paints of the list or of anything in it.
        struct ListPaints : QObject {
            QPointer<QWidget> list;
            int count = 0;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Paint && list && object->isWidgetType() &&
                    (object == list || list->isAncestorOf(static_cast<QWidget*>(object))))
                    ++count;
                return false;
            }
        } paints;
        ManualAnimationClock clock; // the slide stays at its first frame
        Animations::setEnabled(true);
        scene->change();
        QWidget* list = view->hostedView(ConfigurationView::Slot::comboList);
        QVERIFY(list);
        auto* effect = qobject_cast<SlideFadeEffect*>(list->graphicsEffect());
        QVERIFY(effect);
        paints.list = list;
        qApp->installEventFilter(&paints);
        QTRY_VERIFY(paints.count > 0);
        qApp->removeEventFilter(&paints);
        QVERIFY(effect->opacity() > 0);
        QVERIFY(qAbs(effect->offset().x()) < list->width());
        clock.runToEnd();
    }

    // A view that leaves is pictured from the window's last frame, which holds it only until a
    // view that comes is shown over it: the drawn keyboard leaving for the macro tab, whose editor
    // takes its place, is not drawn again for its picture.
    void aLeavingViewIsPicturedFromTheLastFrame() {
        ManualWorkAheadClock idle;
        auto scene = tabChange(SelectedTab::remap, SelectedTab::macro)();
        auto* view = static_cast<ConfigurationView*>(scene->root.get());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        scene->fixture.settle();
        // A pause: the macro tab's editor is made ahead, in the place it takes.
        using namespace std::chrono_literals;
        for (int i = 0; i < 100; ++i) idle.advance(250ms);
        scene->fixture.settle();
        QWidget* keyboard = view->hostedView(ConfigurationView::Slot::allDevice);
        QVERIFY(keyboard && keyboard->isVisible());

        struct KeyboardPaints : QObject {
            QWidget* keyboard = nullptr;
            int count = 0;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Paint && object->isWidgetType() &&
                    (object == keyboard || keyboard->isAncestorOf(static_cast<QWidget*>(object))))
                    ++count;
                return false;
            }
        } paints;
        paints.keyboard = keyboard;
        ManualAnimationClock clock;
        Animations::setEnabled(true);
        qApp->installEventFilter(&paints);
        scene->change();
        qApp->removeEventFilter(&paints);
        QVERIFY(!keyboard->isVisible());
        QVERIFY(isSliding(view));
        QCOMPARE(paints.count, 0);
        clock.runToEnd();
    }

    // The memory of the pictures leaving views are copied into is readied while the window is
    // idle, not made as the user waits for the tab's first frame: the tab change takes from it,
    // and once the slide is over its room is there again, for the next change.
    void aLeavingPicturesMemoryIsReadiedWhileIdle() {
        ManualWorkAheadClock idle;
        auto scene = tabChange(SelectedTab::remap, SelectedTab::macro)();
        Animations::setEnabled(true); // the fixture turns them off
        auto* view = static_cast<ConfigurationView*>(scene->root.get());
        view->resize(1200, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        scene->fixture.settle();
        using namespace std::chrono_literals;
        const auto pause = [&] {
            for (int i = 0; i < 100; ++i) idle.advance(250ms);
            scene->fixture.settle();
        };
        pause();
        QWidget* keyboard = view->hostedView(ConfigurationView::Slot::allDevice);
        QVERIFY(keyboard && keyboard->isVisible());
        const std::size_t pictureBytes = std::size_t(keyboard->width()) * keyboard->height() * 4;
        QVERIFY(preparedLargeImageBytes() >= pictureBytes);

        const std::size_t readied = preparedLargeImageBytes();
        ManualAnimationClock clock;
        scene->change();
        QVERIFY(isSliding(view));
        const std::size_t left = preparedLargeImageBytes();
        QVERIFY(left + pictureBytes <= readied);
        // Not while the slide runs, whose frames it would hold up.
        idle.advance(1000ms);
        QCOMPARE(preparedLargeImageBytes(), left);
        clock.runToEnd();
        pause();
        QCOMPARE(preparedLargeImageBytes(), readied);
    }

    // Every picture of a tab change lands in the readied memory, one after the other, not only the
    // largest: memory the process did not hold costs its first copy a trip into the host for each
    // page on a virtual machine. Once the pictures are gone, the same memory is handed out again.
    void theReadiedMemoryHoldsEveryPictureOfAChange() {
#if defined(__linux__)
        prepareLargeImage(QSize(1000, 600));
        const std::size_t readied = preparedLargeImageBytes();
        QVERIFY(readied >= std::size_t(1000) * 600 * 4);
        const uchar* first = nullptr;
        {
            // The drawn keyboard's picture, and the layer selector's below it.
            QImage keyboard = largeImage(QSize(800, 400), QImage::Format_ARGB32_Premultiplied);
            QImage selector = largeImage(QSize(300, 100), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(keyboard.size(), QSize(800, 400));
            QCOMPARE(selector.size(), QSize(300, 100));
            QCOMPARE(preparedLargeImageBytes(),
                     readied - std::size_t(keyboard.sizeInBytes()) - std::size_t(selector.sizeInBytes()));
            // Apart, each whole.
            QVERIFY(selector.constBits() >= keyboard.constBits() + keyboard.sizeInBytes());
            keyboard.fill(Qt::red);
            selector.fill(Qt::blue);
            QCOMPARE(keyboard.pixel(799, 399), QColor(Qt::red).rgba());
            QCOMPARE(selector.pixel(0, 0), QColor(Qt::blue).rgba());
            first = keyboard.constBits();
            // Its room comes back only with the last picture in it.
            keyboard = QImage();
            QVERIFY(preparedLargeImageBytes() < readied);
        }
        QCOMPARE(preparedLargeImageBytes(), readied);
        prepareLargeImage(QSize(1000, 600));
        QCOMPARE(preparedLargeImageBytes(), readied);
        const QImage again = largeImage(QSize(800, 400), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(again.constBits(), first);
#else
        QSKIP("readied memory is Linux's");
#endif
    }

    // The readied memory stays as long as the window: it is as large as asked, to an ordinary
    // page, not rounded up to whole large pages of 2 MB.
    void theReadiedMemoryIsAsLargeAsAsked() {
#if defined(__linux__)
        // Larger than any readied before in this run, so it is made anew.
        const QSize view(1500, 1010);
        const std::size_t asked = std::size_t(view.width()) * view.height() * 4;
        prepareLargeImage(view);
        QVERIFY(preparedLargeImageBytes() >= asked);
        QVERIFY(preparedLargeImageBytes() < asked + std::size_t(sysconf(_SC_PAGESIZE)));
#else
        QSKIP("readied memory is Linux's");
#endif
    }

    // A picture with no readied memory to take (a click right after an open), under a megabyte
    // (the drawn keyboard in a narrow window), comes with its pages made, not faulting them in one
    // by one as it is filled: each fault is a trip into the system, which on a virtual machine
    // costs the tab's first frame milliseconds.
    void aPictureOfAViewComesWithItsPages() {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        // Faults taken by this thread (the system's own count; pages made on request are not in it).
        perf_event_attr faults{};
        faults.type = PERF_TYPE_SOFTWARE;
        faults.size = sizeof faults;
        faults.config = PERF_COUNT_SW_PAGE_FAULTS;
        faults.exclude_kernel = 1;
        const int counter = int(syscall(SYS_perf_event_open, &faults, 0, -1, -1, 0));
        if (counter < 0) QSKIP("the system counts no page faults for this process");
        const auto count = [counter] {
            std::uint64_t value = 0;
            return read(counter, &value, sizeof value) == sizeof value ? value : std::uint64_t(0);
        };
        {
            void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            const bool populates = probe != MAP_FAILED && madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
            if (probe != MAP_FAILED) munmap(probe, 4096);
            if (!populates) {
                close(counter);
                QSKIP("this kernel makes no pages on request");
            }
        }
        // 960,000 bytes: 235 pages.
        const QSize pixels(600, 400);
        const std::uint64_t before = count();
        QImage picture = largeImage(pixels, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            std::memset(picture.scanLine(y), 0x7f, std::size_t(picture.bytesPerLine()));
        const std::uint64_t taken = count() - before;
        close(counter);
        QCOMPARE(picture.size(), pixels);
        QCOMPARE(picture.pixel(599, 399), qRgba(0x7f, 0x7f, 0x7f, 0x7f));
        // Under an address sanitizer its shadow of the picture faults in an eighth as many.
        const std::uint64_t pages = std::uint64_t(picture.sizeInBytes()) / 4096;
        QVERIFY2(taken < pages / 4, qPrintable(QStringLiteral("%1 page faults for %2 pages").arg(taken).arg(pages)));
#else
        QSKIP("pages made on request are Linux's");
#endif
    }

    // A slide follows its curve by the clock, whenever its frames come: one that starts while the
    // window is busy (a tab's first frame, say), or whose frame comes late, shows where it is by
    // then, from the first frame on.
    void aSlideKeepsItsCurveThroughLateFrames() {
        QWidget parent;
        parent.resize(300, 200);
        auto* view = new QWidget(&parent);
        view->setGeometry(0, 0, 300, 200);
        auto* leaving = new QWidget(&parent);
        leaving->setGeometry(0, 0, 300, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        ManualAnimationClock clock;
        clock.runToEnd(); // no animation runs: the timer starts with the slides
        Animations::setEnabled(true);
        slideOut(leaving, SlideEdge::leading);
        leaving->hide();
        slideIn(view, SlideEdge::trailing);
        auto* effect = qobject_cast<SlideFadeEffect*>(view->graphicsEffect());
        QVERIFY(effect);
        const QEasingCurve curve = Animations::defaultCurve();
        const auto at = [&](int ms) { return curve.valueForProgress(double(ms) / Animations::kDefaultDurationMs); };
        // Timed from the change, its first frame one frame in.
        QCOMPARE(effect->opacity(), at(Animations::kFrameMs));
        // The window is busy for 100 ms before the event loop turns and the animation timer starts.
        clock.pass(100);
        // Its first frame, which comes before the timer's first step, shows the slide where it is
        // by then, not where it started.
        WindowFrames frames(parent);
        QTRY_VERIFY(frames.count > 0);
        QCOMPARE(effect->opacity(), at(100 + Animations::kFrameMs));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        clock.advance(Animations::kFrameMs);
        QCOMPARE(effect->opacity(), at(100 + 2 * Animations::kFrameMs));
        // A frame 60 ms late.
        clock.pass(60);
        clock.advance(Animations::kFrameMs);
        QCOMPARE(effect->opacity(), at(160 + 3 * Animations::kFrameMs));
        // Both end once their time is up, in the first frame after it.
        clock.pass(Animations::kDefaultDurationMs);
        clock.advance(Animations::kFrameMs);
        QVERIFY(!isSliding(&parent));
        QVERIFY(!view->graphicsEffect());
    }

    // Work a change leaves for after its first frame (the add strips of a keyboard's plates) comes
    // one piece after each frame while a slide runs, not all at once before the next frame; the
    // rest once the slide ends. A piece whose owner went never runs.
    void workLeftForAfterTheFrameComesOneAFrame() {
        QWidget parent;
        QWidget* view = shownFilledBy(parent);
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        ManualAnimationClock clock;
        clock.runToEnd();
        Animations::setEnabled(true);
        slideIn(view, SlideEdge::trailing);
        WindowFrames frames(parent);
        int ran = 0;
        bool goneRan = false;
        for (int i = 0; i < 3; ++i) afterFrame(view, [&ran] { ++ran; });
        {
            QObject gone;
            afterFrame(&gone, [&goneRan] { goneRan = true; });
        }
        QCOMPARE(ran, 0);
        QTRY_COMPARE(frames.count, 1);
        QTRY_COMPARE(ran, 1);
        QCoreApplication::processEvents();
        QCOMPARE(ran, 1); // no frame, no piece
        clock.advance(Animations::kFrameMs);
        QTRY_COMPARE(frames.count, 2);
        QTRY_COMPARE(ran, 2);
        clock.runToEnd();
        QTRY_COMPARE(ran, 3);
        QVERIFY(!goneRan);
        QVERIFY(!isSliding(&parent));
        // Without a slide, behind the frame due, all at once.
        view->update();
        for (int i = 0; i < 2; ++i) afterFrame(view, [&ran] { ++ran; });
        QTRY_COMPARE(ran, 5);
    }

    // The work the window does ahead while idle waits for a slide to end: a piece would hold up
    // the slide's frames.
    void workAheadWaitsForTheSlideToEnd() {
        using namespace std::chrono_literals;
        ManualWorkAheadClock idle;
        QWidget parent;
        QWidget* view = shownFilledBy(parent);
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        ManualAnimationClock clock;
        Animations::setEnabled(true);
        slideIn(view, SlideEdge::leading);
        QVERIFY(isSliding(&parent));
        QObject owner;
        bool ran = false;
        workAhead(&owner, [&] { ran = true; });
        idle.advance(1000ms);
        QVERIFY(!ran);
        clock.runToEnd();
        QVERIFY(!isSliding(&parent));
        idle.advance(1ms);
        QVERIFY(ran);
    }

    // Once the window's idle work is done, the memory it freed goes back to the system: blocks
    // freed among blocks that stay would otherwise be counted as the process's own for good.
    void theMemoryFreedIsGivenBackOnceTheIdleWorkIsDone() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory aside, as its own");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer keeps freed memory aside, as its own");
#endif
#endif
#if defined(__GLIBC__)
        using namespace std::chrono_literals;
        const auto residentBytes = [] {
            std::size_t size = 0, resident = 0;
            FILE* statm = std::fopen("/proc/self/statm", "r");
            if (statm && std::fscanf(statm, "%zu %zu", &size, &resident) != 2) resident = 0;
            if (statm) std::fclose(statm);
            return resident * std::size_t(sysconf(_SC_PAGESIZE));
        };
        ManualWorkAheadClock idle;
        // 24 MB in blocks the heap hands out, under one that stays: freed, they cannot be given
        // back from the heap's end.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 3000; ++i) {
            blocks.emplace_back(new char[8000]);
            std::memset(blocks.back().get(), 1, 8000);
        }
        const auto staying = std::make_unique<char[]>(64);
        QObject owner;
        workAhead(&owner, [&] { blocks.clear(); });
        const std::size_t before = residentBytes();
        idle.advance(250ms);
        QVERIFY(blocks.empty());
        for (int pass = 0; pass < 20; ++pass) idle.advance(1ms);
        QVERIFY2(residentBytes() + (16u << 20) < before, qPrintable(QStringLiteral("%1 MB resident after, %2 MB before")
                                                                        .arg(double(residentBytes()) / 1e6)
                                                                        .arg(double(before) / 1e6)));
#else
        QSKIP("only the GNU C library keeps freed memory this way");
#endif
    }

    void aChangeDuringAChangeEndsTheSame() {
        auto still = tabChange(SelectedTab::remap, SelectedTab::combo)();
        still->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(still->root.get()));
        still->change();
        still->fixture.selections().setTab(SelectedTab::macro);
        still->fixture.settle();
        const QStringList expected = endState(still->root.get());

        ManualAnimationClock clock;
        auto moving = tabChange(SelectedTab::remap, SelectedTab::combo)();
        moving->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(moving->root.get()));
        Animations::setEnabled(true);
        moving->change();
        clock.advance(100);
        moving->fixture.selections().setTab(SelectedTab::macro);
        moving->fixture.watcher.flush();
        clock.advance(100);
        clock.runToEnd();
        moving->fixture.settle();
        QCOMPARE(endState(moving->root.get()), expected);
    }
};

QTEST_MAIN(TransitionsTest)
#include "transitions_test.moc"
