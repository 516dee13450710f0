// The plumbing every hosted view stands on: the ViewContext its factory is given, the model
// watcher's subscriptions by field constant and by configuration, and notices that belong to one
// configuration, so that autosave and undo follow only the configuration that changed.

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

#include "../core/store/LibraryFixtures.h"
#include "AppFixture.h"
#include "app/ConfigurationView.h"
#include "app/support/UndoBridge.h"
#include "model/document/Configuration.h"
#include "views/widgets/SegmentedControl.h"
#include "viewstate/ModelWatcher.h"

using namespace kq;
using namespace kq::test;
using Slot = ConfigurationView::Slot;

namespace {

// A hosted pane as a real view is written: made from the context alone, it shows the name and
// the tab of the configuration being edited and follows them through the watcher's field
// subscriptions.
class NameAndTabPane : public QLabel {
public:
    NameAndTabPane(const ViewContext& context, QWidget* parent) : QLabel(parent), context_(context) {
        setObjectName(QStringLiteral("nameAndTab"));
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(40);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0xe8, 0xf0, 0xfe));
        setPalette(colours);
        setAutoFillBackground(true);
        connect(&context_.viewModel, &ViewModel::configurationChanged, this, &NameAndTabPane::follow);
        follow();
    }

    int refreshes = 0;

private:
    void follow() {
        context_.watcher.unwatch(this);
        const auto& configuration = context_.viewModel.configuration();
        context_.watcher.watch(this,
                               {{configuration.get(), Configuration::nameField},
                                {configuration->selections().get(), Selections::tabField}},
                               [this] { refresh(); });
        refresh();
    }
    void refresh() {
        ++refreshes;
        const auto& configuration = context_.viewModel.configuration();
        setText(QString::fromStdString(configuration->name()) + QStringLiteral(" · ") +
                QString::fromLatin1(rawValue(configuration->selections()->tab()).data()));
    }

    ViewContext context_;
};

// Counts calls; a test receiver.
struct Calls : QObject {
    int count = 0;
    std::vector<std::size_t> batchSizes;
};

} // namespace

class ViewPlumbingTest : public QObject {
    Q_OBJECT
private slots:
    // Subscriptions by field constant are called once per batch, only for their fields; one by
    // configuration gets that configuration's notices alone. A destroyed receiver is forgotten.
    void watcherCallsOncePerBatch() {
        ModelWatcher watcher;
        auto a = smallConfiguration("A");
        auto b = smallConfiguration("B");
        ChangeHub::instance().setEditedConfiguration(a);

        auto fields = std::make_unique<Calls>();
        watcher.watch(fields.get(),
                      {{a.get(), Configuration::nameField}, {a->selections().get(), Selections::tabField}},
                      [&] { ++fields->count; });
        auto anyField = std::make_unique<Calls>();
        watcher.watch(anyField.get(), {{a->selections().get()}}, [&] { ++anyField->count; });
        Calls ofA;
        watcher.watchConfiguration(&ofA, a.get(), [&](const ModelWatcher::Batch& batch) {
            ++ofA.count;
            ofA.batchSizes.push_back(batch.size());
            for (const Notice& notice : batch) QCOMPARE(notice.configuration, a.get());
        });

        a->setName("A1");
        a->setName("A2");
        a->selections()->setTab(SelectedTab::combo);
        a->selections()->setLayer(Layer::layer1);
        b->setName("B1");           // b's own
        QCOMPARE(fields->count, 0); // never from inside the setter
        watcher.flush();
        QCOMPARE(fields->count, 1);
        QCOMPARE(anyField->count, 1);
        QCOMPARE(ofA.count, 1);
        QCOMPARE(ofA.batchSizes, std::vector<std::size_t>{3}); // name once, tab, layer

        a->selections()->setLayer(Layer::layer2); // not a watched field
        watcher.flush();
        QCOMPARE(fields->count, 1);
        QCOMPARE(anyField->count, 2);

        b->selections()->setTab(SelectedTab::macro); // b's object, but a is edited: a's notice
        fields.reset();
        a->setName("A3");
        watcher.flush(); // the destroyed receiver is not called
        QCOMPARE(ofA.count, 3);

        // A call may end its own subscription and others.
        Calls self;
        watcher.watch(&self, {{a.get(), Configuration::nameField}}, [&] {
            ++self.count;
            watcher.unwatch(&self);
            watcher.unwatch(anyField.get());
        });
        watcher.watch(anyField.get(), {{a.get()}}, [&] { ++anyField->count; });
        a->setName("A4");
        watcher.flush();
        a->setName("A5");
        watcher.flush();
        QCOMPARE(self.count, 1);
        QCOMPARE(anyField->count, 2);
        ChangeHub::instance().setEditedConfiguration(nullptr);
    }

    // A parked view (kept hidden while its tab is away) is not called; unparked, each of its
    // subscriptions is called once with every notice it missed. Unparked by an earlier call of a
    // batch it is due in, it is called once with both; destroyed while parked, never.
    void parkedViewsCatchUpOnceWhenShown() {
        ModelWatcher watcher;
        auto a = smallConfiguration("A");
        ChangeHub::instance().setEditedConfiguration(a);
        QObject root;
        Calls outside;
        watcher.watch(&outside, {{a.get(), Configuration::nameField}}, [&] {
            ++outside.count;
            if (a->name() == "A4") watcher.unpark(&root); // a tab switch in the same batch
        });
        auto* named = new Calls;
        named->setParent(&root);
        auto* ofA = new Calls;
        auto* holder = new QObject(&root);
        ofA->setParent(holder); // deeper under the parked root
        watcher.watch(named, {{a.get(), Configuration::nameField}}, [&] { ++named->count; });
        watcher.watchConfiguration(ofA, a.get(), [&](const ModelWatcher::Batch& batch) {
            ++ofA->count;
            ofA->batchSizes.push_back(batch.size());
        });

        watcher.park(&root);
        a->setName("A1");
        watcher.flush();
        a->selections()->setLayer(Layer::layer1);
        watcher.flush();
        a->setName("A2");
        watcher.flush();
        QCOMPARE(outside.count, 2);
        QCOMPARE(named->count, 0);
        QCOMPARE(ofA->count, 0);
        watcher.unpark(&root);
        QCOMPARE(named->count, 1);
        QCOMPARE(ofA->batchSizes, std::vector<std::size_t>{2}); // the name once, the layer
        watcher.unpark(&root);
        a->selections()->setLayer(Layer::layer2);
        watcher.flush();
        QCOMPARE(named->count, 1);
        QCOMPARE(ofA->count, 2);

        watcher.park(&root);
        a->selections()->setLayer(Layer::layer3);
        watcher.flush();
        a->setName("A4"); // `outside` unparks the root before the views' turn
        watcher.flush();
        QCOMPARE(named->count, 2);
        QCOMPARE(ofA->count, 3);
        QCOMPARE(ofA->batchSizes.back(), std::size_t(2)); // the layer missed, and the name now

        watcher.park(&root);
        a->setName("A5");
        watcher.flush();
        delete holder; // with `ofA`
        watcher.unpark(&root);
        QCOMPARE(named->count, 3);
        a->setName("A6");
        watcher.flush();
        QCOMPARE(named->count, 4);
        ChangeHub::instance().setEditedConfiguration(nullptr);
    }

    // Every hosted view is made from the window's context; a pane plugged into one slot of the
    // table shows in its row and follows its fields through the watcher.
    void hostedViewsFollowTheirFieldsThroughTheContext() {
        AppFixture f;
        std::vector<const ViewContext*> contexts;
        QPointer<NameAndTabPane> pane;
        f.views.selectConditionAndLayerView = [&](const ViewContext& context, QWidget* parent) {
            contexts.push_back(&context);
            pane = new NameAndTabPane(context, parent);
            return pane.data();
        };
        f.views.sidebarRemap = [&](const ViewContext& context, QWidget* parent) {
            contexts.push_back(&context);
            return new QWidget(parent);
        };
        const auto ids = f.seed({"alpha", "beta"});
        KeyquiltApp& app = f.start();
        f.content().toggleInspectorAction()->trigger();
        f.clickRow(ids[0]);
        ConfigurationView& editor = *f.content().editor();
        QVERIFY(pane);
        QCOMPARE(editor.hostedView(Slot::selectConditionAndLayer), pane.data());
        QCOMPARE(contexts.size(), std::size_t(2));
        for (const ViewContext* context : contexts) {
            QCOMPARE(&context->viewModel, &app.viewModel());
            QCOMPARE(&context->fileDialogs, static_cast<FileDialogs*>(&f.dialogs));
            QCOMPARE(&context->keyboardMonitor(), app.viewModel().keyboardMonitor());
        }
        QCOMPARE(pane->text(), QStringLiteral("alpha · remap"));

        // A burst of writes to the watched fields refreshes once; other fields not at all.
        const int before = pane->refreshes;
        const auto configuration = app.viewModel().configuration();
        configuration->setName("alpha 2");
        configuration->setName("alpha 3");
        configuration->selections()->setTab(SelectedTab::combo);
        configuration->selections()->setLayer(Layer::layer3);
        AppFixture::settle();
        QCOMPARE(pane->refreshes, before + 1);
        QCOMPARE(pane->text(), QStringLiteral("alpha 3 · combo"));
        configuration->selections()->setLayer(Layer::layer4);
        AppFixture::settle();
        QCOMPARE(pane->refreshes, before + 1);

        // In the combo tab the pane sits above the main row, which holds the combo list and then
        // the keyboard.
        QVERIFY(pane->geometry().bottom() < editor.hostedView(Slot::comboList)->geometry().top());
        QVERIFY(editor.hostedView(Slot::comboList)->x() < editor.hostedView(Slot::allDevice)->x());
        // Its background, sampled away from the text.
        const QImage image = editor.grab().toImage();
        const QPoint corner = pane->mapTo(&editor, QPoint(3, 3));
        QCOMPARE(image.pixelColor(corner * image.devicePixelRatio()), QColor(0xe8, 0xf0, 0xfe));
        app.window().resize(1280, 760);
        QTest::qWait(300); // past the fade-in of the combo list
        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        QVERIFY(app.window().grab().save(folder + "/editor_frame_slots.png"));

        // Kept hidden while its tab is away, the pane follows nothing; back with its tab, it
        // catches up in one refresh, before it is painted.
        configuration->selections()->setTab(SelectedTab::macro);
        AppFixture::settle();
        QVERIFY(pane && pane->isHidden());
        const int hidden = pane->refreshes;
        configuration->setName("alpha 4");
        AppFixture::settle();
        configuration->setName("alpha 5");
        AppFixture::settle();
        QCOMPARE(pane->refreshes, hidden);
        configuration->selections()->setTab(SelectedTab::remap);
        AppFixture::settle();
        QCOMPARE(editor.hostedView(Slot::selectConditionAndLayer), pane.data());
        QCOMPARE(pane->refreshes, hidden + 1);
        QCOMPARE(pane->text(), QStringLiteral("alpha 5 · remap"));
    }

    // An edit of the configuration on show makes only it due for saving and is recorded only in
    // its history; a rename of another one from the list makes only that one due, in its own
    // history.
    void writesBelongToTheirConfiguration() {
        AppFixture f;
        const auto ids = f.seed({"alpha", "beta"});
        f.holdAutosave(); // what waits to be saved is looked at
        KeyquiltApp& app = f.start();
        f.clickRow(ids[1]);
        f.clickRow(ids[0]); // both decoded now
        QVERIFY(app.autosave().flushAll());
        QVERIFY(!app.autosave().hasPendingSaves());
        const int alphaSteps = app.undo().stack(ids[0])->count();
        const int betaSteps = app.undo().stack(ids[1])->count();

        // A tab switch in the editor of alpha: kept, but no step of its history.
        ConfigurationView& editor = *f.content().editor();
        SegmentedControl* picker = editor.tabPicker();
        for (int i = 0; i < picker->count(); ++i)
            if (picker->tag(i) == int(SelectedTab::macro))
                QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
        QCOMPARE(app.viewModel().configuration()->selections()->tab(), SelectedTab::macro);
        QVERIFY(app.autosave().isViewDirty(ids[0]));
        QVERIFY(!app.autosave().isDirty(ids[0])); // what the user looks at, not an edit
        QVERIFY(!app.autosave().isViewDirty(ids[1]));
        QCOMPARE(app.undo().stack(ids[0])->count(), alphaSteps);
        QCOMPARE(app.undo().stack(ids[1])->count(), betaSteps);
        QVERIFY(app.autosave().flushAll());
        // An edit there: a step of its history only.
        {
            ActionScope scope("Key Size");
            app.viewModel().configuration()->setDisplayKeySize(40);
        }
        QVERIFY(app.autosave().isDirty(ids[0]));
        QVERIFY(!app.autosave().isDirty(ids[1]));
        QCOMPARE(app.undo().stack(ids[0])->count(), alphaSteps + 1);
        QCOMPARE(app.undo().stack(ids[1])->count(), betaSteps);
        QVERIFY(app.autosave().flushAll());

        // Renaming beta's row while alpha is on show.
        QVERIFY(f.model().setData(f.model().indexOf(ids[1]), QStringLiteral("gamma"), Qt::EditRole));
        QVERIFY(app.autosave().isDirty(ids[1]));
        QVERIFY(!app.autosave().isDirty(ids[0]));
        QCOMPARE(app.undo().stack(ids[0])->count(), alphaSteps + 1);
        QCOMPARE(app.undo().stack(ids[1])->count(), betaSteps + 1);
        QVERIFY(app.autosave().flushAll());
        QCOMPARE(ConfigurationLibrary::decode(*app.store().loadCoding(ids[1]), ids[1])->name(), std::string("gamma"));
    }
};

QTEST_MAIN(ViewPlumbingTest)
#include "view_plumbing_test.moc"
