#include "../core/store/LibraryFixtures.h"
#include "app/MainWindow.h"
#include "app/support/UndoBridge.h"
#include "model/ModelObject.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <string>

namespace {

class Note : public kq::ModelObject {
    KQ_PROPERTY(std::string, title, setTitle);
    KQ_PROPERTY(int, size, setSize) = 0;
};

// Two configurations; writes belong to the edited one, as when the window shows it.
struct Editing {
    std::shared_ptr<kq::Configuration> a = kq::test::smallConfiguration("A");
    std::shared_ptr<kq::Configuration> b = kq::test::smallConfiguration("B");
    kq::Uuid first = a->id();
    kq::Uuid second = b->id();

    Editing() { edit(a); }
    ~Editing() { kq::ChangeHub::instance().setEditedConfiguration(nullptr); }
    void edit(const std::shared_ptr<kq::Configuration>& configuration) {
        kq::ChangeHub::instance().setEditedConfiguration(configuration);
    }
};

} // namespace

class UndoBridgeTest : public QObject {
    Q_OBJECT
private slots:
    // Several writes of one action are one step; undo and redo restore every value exactly, and
    // pushing the already applied step does not apply it a second time.
    void groupedActionIsOneStep() {
        Editing editing;
        const kq::Uuid first = editing.first;
        kq::UndoBridge bridge;
        QAction* undo = bridge.createUndoAction(this);
        QAction* redo = bridge.createRedoAction(this);
        bridge.setActiveConfiguration(first);
        auto note = std::make_shared<Note>();
        auto other = std::make_shared<Note>();
        note->setTitle("before");
        bridge.stack(first)->clear();

        int notices = 0;
        auto counting = kq::ChangeHub::instance().addListener([&](const kq::Notice&) { ++notices; });
        {
            kq::ActionScope scope("Resize Keys");
            note->setTitle("after");
            note->setSize(3);
            other->setSize(5);
            note->setSize(4);
        }
        QCOMPARE(notices, 4);
        QCOMPARE(bridge.stack(first)->count(), 1);
        QCOMPARE(note->size(), 4);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo Resize Keys"));
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        QCOMPARE(note->title(), std::string("before"));
        QCOMPARE(note->size(), 0);
        QCOMPARE(other->size(), 0);
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo Resize Keys"));

        redo->trigger();
        QCOMPARE(note->title(), std::string("after"));
        QCOMPARE(note->size(), 4);
        QCOMPARE(other->size(), 5);
        // Replays are not recorded as new steps.
        QCOMPARE(bridge.stack(first)->count(), 1);
        QCOMPARE(bridge.stack(first)->index(), 1);
    }

    // The steps of one edit session make one step, until another step comes between, the focus
    // moves, or a step is undone; a step outside every session never merges, and a write outside
    // every scope keeps no name.
    void editSessionsMerge() {
        Editing editing;
        const kq::Uuid first = editing.first;
        kq::UndoBridge bridge;
        bridge.setActiveConfiguration(first);
        QUndoStack* stack = bridge.stack(first);
        auto note = std::make_shared<Note>();
        auto other = std::make_shared<Note>();
        const auto type = [](const std::shared_ptr<Note>& into, const char* text) {
            kq::ActionScope scope("Title", kq::ActionScope::Merge::inSession);
            into->setTitle(text);
        };

        for (const char* text : {"K", "Ke", "Key", "Keyq"}) type(note, text);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Title"));
        for (const char* text : {"K", "Ke"}) type(other, text); // another object
        QCOMPARE(stack->count(), 2);
        {
            kq::ActionScope scope("Size");
            note->setSize(2);
        }
        QCOMPARE(stack->count(), 3);
        type(note, "Keyquilt");
        QCOMPARE(stack->count(), 4);
        {
            kq::ActionScope scope("Title");
            note->setTitle("Keyquilt!"); // not in a session: a paste
        }
        QCOMPARE(stack->count(), 5);
        // The focus leaves and comes back: a second session.
        QWidget window;
        auto* one = new QLineEdit(&window);
        auto* two = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        one->setFocus();
        type(note, "a");
        type(note, "ab");
        QCOMPARE(stack->count(), 6);
        two->setFocus();
        one->setFocus();
        type(note, "abc");
        QCOMPARE(stack->count(), 7);
        // Undone, then typed on: a new step.
        stack->undo();
        type(note, "abd");
        QCOMPARE(stack->count(), 7);
        QCOMPARE(note->title(), std::string("abd"));
        stack->undo();
        QCOMPARE(note->title(), std::string("ab"));
        stack->undo();
        QCOMPARE(note->title(), std::string("Keyquilt!"));
        stack->undo();
        QCOMPARE(note->title(), std::string("Keyquilt"));
        stack->undo();
        stack->undo();
        stack->undo();
        QCOMPARE(other->title(), std::string());
        QCOMPARE(note->title(), std::string("Keyq"));
        stack->undo();
        QCOMPARE(note->title(), std::string());
        QVERIFY(!stack->canUndo());
        stack->redo();
        QCOMPARE(note->title(), std::string("Keyq"));

        // A lone write: kept, without a name.
        stack->clear();
        note->setSize(8);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QString());
    }

    // Looking around is no step: a step that only changes the view state is not kept; undoing
    // and redoing an edit bring back the tab, layer, condition slot and selection it was made in.
    void viewStateIsNoStep() {
        Editing editing;
        kq::UndoBridge bridge;
        QAction* undo = bridge.createUndoAction(this);
        QAction* redo = bridge.createRedoAction(this);
        bridge.setActiveConfiguration(editing.first);
        kq::Selections& view = *editing.a->selections();
        const auto key = editing.a->keymap()->enabledKeysWithoutSpacers().front();
        view.setKeyboardKey(key);
        view.setLayer(kq::Layer::layer2);
        view.setCondition(kq::SpecificCondition::condition3);
        view.setTab(kq::SelectedTab::combo);
        QCOMPARE(bridge.stack(editing.first)->count(), 0);
        {
            kq::ActionScope scope("Key Size");
            editing.a->setDisplayKeySize(40);
        }
        {
            kq::ActionScope scope("Look Around");
            view.setTab(kq::SelectedTab::macro);
            view.setLayer(kq::Layer::layer5);
            view.setToTab(kq::ToTab::controls);
        }
        view.setCondition(kq::SpecificCondition::condition0);
        view.setKeyboardKey(kq::KeyboardKey::placeholder());
        QCOMPARE(bridge.stack(editing.first)->count(), 1);
        QCOMPARE(undo->text(), QStringLiteral("Undo Key Size"));

        undo->trigger();
        QCOMPARE(editing.a->displayKeySize(), 65.0);
        QCOMPARE(view.tab(), kq::SelectedTab::combo);
        QCOMPARE(view.layer(), kq::Layer::layer2);
        QCOMPARE(view.condition(), kq::SpecificCondition::condition3);
        QCOMPARE(view.keyboardKey(), key);
        QCOMPARE(view.toTab(), kq::ToTab::controls); // the palette stays as it is
        view.setTab(kq::SelectedTab::remap);
        redo->trigger();
        QCOMPARE(editing.a->displayKeySize(), 40.0);
        QCOMPARE(view.tab(), kq::SelectedTab::combo);
        QCOMPARE(bridge.stack(editing.first)->count(), 1);
    }

    // Each configuration keeps its own history; the actions follow the active one, and while the
    // placeholder is shown both actions are off.
    void switchingHistories() {
        Editing editing;
        const kq::Uuid first = editing.first;
        const kq::Uuid second = editing.second;
        kq::UndoBridge bridge;
        QAction* undo = bridge.createUndoAction(this);
        QAction* redo = bridge.createRedoAction(this);
        auto a = std::make_shared<Note>();
        auto b = std::make_shared<Note>();

        bridge.setActiveConfiguration(first);
        a->setSize(1);
        editing.edit(editing.b);
        bridge.setActiveConfiguration(second);
        QVERIFY(!undo->isEnabled());
        b->setSize(2);
        b->setSize(3);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        undo->trigger();
        QCOMPARE(b->size(), 0);
        QCOMPARE(a->size(), 1);

        editing.edit(editing.a);
        bridge.setActiveConfiguration(first);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        undo->trigger();
        QCOMPARE(a->size(), 0);

        bridge.setActiveConfiguration(std::nullopt);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        bridge.setActiveConfiguration(second);
        QVERIFY(redo->isEnabled());
        bridge.removeConfiguration(second);
        QVERIFY(!bridge.activeConfiguration());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(bridge.stack(second)->count(), 0); // a fresh, empty history
    }

    // A step goes to the history of the configuration it belongs to, whichever is active; a step
    // that belongs to none (nothing edited, or the placeholder) is not kept.
    void stepsGoToTheirConfigurationsHistory() {
        Editing editing;
        kq::UndoBridge bridge;
        QAction* undo = bridge.createUndoAction(this);
        bridge.setActiveConfiguration(editing.first);
        auto note = std::make_shared<Note>();

        note->setSize(1);         // edited: a
        editing.b->setName("B2"); // b's root, renamed from the list
        {
            kq::ConfigurationScope scope(editing.b);
            kq::ActionScope action("Add Macro");
            note->setTitle("dropped on b");
        }
        QCOMPARE(bridge.stack(editing.first)->count(), 1);
        QCOMPARE(bridge.stack(editing.second)->count(), 2);
        undo->trigger();
        QCOMPARE(note->size(), 0);
        QCOMPARE(note->title(), std::string("dropped on b")); // b's step stays

        bridge.setActiveConfiguration(editing.second);
        QCOMPARE(undo->text(), QStringLiteral("Undo Add Macro"));
        undo->trigger();
        undo->trigger();
        QCOMPARE(note->title(), std::string());
        QCOMPARE(editing.b->name(), std::string("B"));

        kq::ChangeHub::instance().setEditedConfiguration(nullptr);
        note->setSize(7);
        kq::Configuration::placeholder()->setDisplayKeySize(60);
        kq::Configuration::placeholder()->setDisplayKeySize(65);
        QCOMPARE(bridge.stack(editing.first)->count(), 1);
        QCOMPARE(bridge.stack(editing.second)->count(), 2);
        QCOMPARE(bridge.stack(kq::Configuration::placeholder()->id())->count(), 0);
    }

    // The window's Edit menu holds the actions, and Ctrl+Z / Ctrl+Shift+Z reach them.
    void shortcutsInTheWindow() {
        Editing editing;
        const kq::Uuid first = editing.first;
        kq::UndoBridge bridge;
        kq::MainWindow window;
        QAction* undo = bridge.createUndoAction(&window);
        QAction* redo = bridge.createRedoAction(&window);
        window.setUndoActions(undo, redo);
        QVERIFY(undo->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
        QVERIFY(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
        QCOMPARE(window.editMenu()->actions(), (QList<QAction*>{undo, redo}));
        QVERIFY(window.menuBar()->actions().contains(window.editMenu()->menuAction()));

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bridge.setActiveConfiguration(first);
        auto note = std::make_shared<Note>();
        note->setSize(9);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(note->size(), 0);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(note->size(), 9);
    }
};

QTEST_MAIN(UndoBridgeTest)
#include "undo_bridge_test.moc"
