// The recorder on real Qt events, offscreen: what it takes from the window while armed, and that
// it lets everything through when idle.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "app/support/UndoBridge.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Counts what reaches it.
class Surface : public QWidget {
public:
    int keyPresses = 0;
    int mousePresses = 0;
    int contextMenus = 0;

    Surface() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++mousePresses; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

std::shared_ptr<Configuration> smallConfiguration() {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Configuration>(
        "Recorder",
        std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                 KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main})));
}

// A key event as X11 and Wayland deliver it: the native scan code is the evdev code plus 8.
QKeyEvent nativeKey(QEvent::Type type, Qt::Key key, quint32 evdev, Qt::KeyboardModifiers modifiers = {},
                    bool autoRepeat = false) {
    return QKeyEvent(type, key, modifiers, evdev + 8, 0, 0, QString(), autoRepeat);
}

} // namespace

class KeyboardMonitorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewModel> viewModel;
    std::shared_ptr<Configuration> configuration;
    std::shared_ptr<ToDetail> target;
    std::shared_ptr<RecordingFlag> marker;
    std::unique_ptr<QWidget> window;
    Surface* surface = nullptr;

    KeyboardMonitor& monitor() { return *viewModel->keyboardMonitor(); }
    void startRecording() { monitor().startMonitoring_ToDetail(target, TapOrHold::tap, marker); }
    std::string tapOutput() const { return std::string(target->outputAndDisplay_tap()->output().rawValue()); }

private slots:
    void init() {
        viewModel = std::make_unique<ViewModel>();
        configuration = smallConfiguration();
        viewModel->setConfiguration(configuration);
        target = configuration->keymap()->enabledKeysWithoutSpacers().front()->toDetail(SpecificCondition::condition0,
                                                                                        Layer::layer0);
        marker = RecordingFlag::make();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        surface = new Surface;
        surface->setMinimumSize(200, 120);
        layout->addWidget(surface);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        surface->setFocus();
    }

    void cleanup() {
        viewModel.reset();
        window.reset();
    }

    void viewModelOwnsAnIdleRecorder() {
        QVERIFY(viewModel->keyboardMonitor());
        QVERIFY(!monitor().isMonitoring());
        QCOMPARE(monitor().timeoutInterval(), 15.0);
    }

    // The scan code, not the Qt key, says which key it is: the key of scan code 38 is A's
    // position, whatever the layout calls it.
    void keyWithScanCodeIsTakenWhileArmedAndPassesWhenIdle() {
        startRecording();
        QVERIFY(monitor().isMonitoring());
        auto press = nativeKey(QEvent::KeyPress, Qt::Key_Q, 30);
        QApplication::sendEvent(surface, &press);
        QCOMPARE(surface->keyPresses, 0);
        QVERIFY(press.isAccepted());
        QCOMPARE(tapOutput(), std::string("a"));
        QVERIFY(!monitor().isMonitoring());
        QVERIFY(!marker->value());

        auto again = nativeKey(QEvent::KeyPress, Qt::Key_Q, 30);
        QApplication::sendEvent(surface, &again);
        QCOMPARE(surface->keyPresses, 1);
    }

    void autoRepeatIsIgnored() {
        startRecording();
        auto repeat = nativeKey(QEvent::KeyPress, Qt::Key_S, 31, {}, true);
        QApplication::sendEvent(surface, &repeat);
        QCOMPARE(surface->keyPresses, 0);
        QVERIFY(monitor().isMonitoring());
        QVERIFY(!target->isCustomized_tap());
    }

    // The right shift, pressed and let go, records the left shift.
    void modifierKeysByScanCode() {
        startRecording();
        auto down = nativeKey(QEvent::KeyPress, Qt::Key_Shift, 54);
        QApplication::sendEvent(surface, &down);
        QVERIFY(monitor().isMonitoring());
        auto up = nativeKey(QEvent::KeyRelease, Qt::Key_Shift, 54, Qt::ShiftModifier);
        QApplication::sendEvent(surface, &up);
        QCOMPARE(tapOutput(), std::string("left_shift"));
        QVERIFY(!monitor().isMonitoring());
    }

    // Ctrl+Z records Z with control instead of undoing; when idle it undoes again.
    void shortcutsDoNotFireWhileArmed() {
        QUndoStack stack;
        int undone = 0;
        struct Count : QUndoCommand {
            int* undone;
            explicit Count(int* u) : undone(u) {}
            void undo() override { ++*undone; }
            void redo() override {}
        };
        stack.push(new Count(&undone));
        stack.push(new Count(&undone));
        QAction* undo = stack.createUndoAction(window.get());
        undo->setShortcut(QKeySequence::Undo);
        window->addAction(undo);

        startRecording();
        QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undone, 0);
        QCOMPARE(surface->keyPresses, 0);
        QCOMPARE(tapOutput(), std::string("z"));
        QVERIFY(target->withModifier_tap()->isWithControl());
        QVERIFY(!monitor().isMonitoring());

        QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(undone, 1);
    }

    // A right press ends the recording and opens no context menu; later ones open it again. The
    // clicks go through the window, which follows a right press with a context menu event.
    void rightClickWhileArmedShowsNoMenu() {
        const QPoint inside = surface->mapTo(window.get(), QPoint(20, 20));
        startRecording();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, inside);
        QCOMPARE(surface->mousePresses, 0);
        QCOMPARE(surface->contextMenus, 0);
        QVERIFY(!monitor().isMonitoring());
        QVERIFY(!marker->value());
        QVERIFY(!target->isCustomized_tap());

        QCoreApplication::processEvents();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, inside);
        QCOMPARE(surface->mousePresses, 1);
        QCOMPARE(surface->contextMenus, 1);
    }

    void leftPressAndDoubleClickAreTaken() {
        startRecording();
        QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(surface->mousePresses, 0);
        QVERIFY(!monitor().isMonitoring());
        // The middle button is not the recorder's.
        startRecording();
        QTest::mousePress(surface, Qt::MiddleButton, {}, QPoint(10, 10));
        QCOMPARE(surface->mousePresses, 1);
        QVERIFY(monitor().isMonitoring());
        monitor().stopMonitoring();
    }

    // A text field with an input method would take the keys first: it loses the focus.
    void textFieldLosesTheFocus() {
        auto* field = new QLineEdit(window.get());
        window->layout()->addWidget(field);
        field->show();
        field->setFocus();
        QVERIFY(field->hasFocus());
        startRecording();
        QVERIFY(!field->hasFocus());
        QTest::keyClick(field, Qt::Key_W);
        QCOMPARE(field->text(), QString());
        QCOMPARE(tapOutput(), std::string("w"));
    }

    // The walk through the keyboard arms the next key after its pause, on a real timer.
    void walkArmsTheNextKeyAfterThePause() {
        const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
        configuration->selections()->setKeyboardKey(keys[0]);
        monitor().startMonitoring_ToDetai_nextKeyboardKey();
        QVERIFY(keys[0]->indicator());
        auto press = nativeKey(QEvent::KeyPress, Qt::Key_D, 32);
        QApplication::sendEvent(surface, &press);
        QVERIFY(!keys[0]->indicator());
        QCOMPARE(configuration->selections()->keyboardKey(), keys[1]);
        QVERIFY(!monitor().isMonitoring());
        QTRY_VERIFY(monitor().isMonitoring());
        QVERIFY(keys[1]->indicator());
        // A click ends the walk.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!keys[1]->indicator());
        QCOMPARE(surface->mousePresses, 0);
    }
};

QTEST_MAIN(KeyboardMonitorTest)
#include "keyboard_monitor_test.moc"
