// The combo inspector, driven through the view model's selection: the initial view, the hold
// column and label section, the switched groups' rules, the key list with keys that are gone,
// reordering, the simultaneous options, and the custom JSON switch.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "../../../core/export/DocumentFixture.h"
#include "../../FakeServices.h"
#include "export/JSONExporter.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "runtime/Animations.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

// Drives the combo inspector through the selection and its own controls, then compares the widgets
// with the combo behind them. A fresh document and view model are made before each test and
// dropped after it, while one watcher serves them all. Model changes reach the inspector when that
// watcher is flushed, so tests change, flush and then look; edits made in the inspector are in the
// combo at once. Two helpers serve the checks: one writes pictures to the build folder, the other
// tells whether a widget is hidden by itself or through a parent.
void save(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/inspectors"));
    // Lets pending layout and paint events run before the widget is grabbed.
    QTest::qWait(30);
    // QVERIFY returns from this helper alone: a failed save marks the test as failed, but the
    // caller carries on.
    QVERIFY(widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/inspectors/%1.png").arg(name)));
}

// Walks from the widget up to `root`, which is not tested itself. It asks for `isHidden` and not
// `isVisible`, so the answer does not depend on the window being on screen.
bool shown(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

} // namespace

class ComboInspectorTest : public QObject {
    Q_OBJECT

    FakeFileDialogs dialogs;
    // Shared by all tests of the class, unlike the view model and the document below, which are
    // replaced for each one.
    ModelWatcher watcher;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<Desk> desk;

    // Dereferences the view model, so it may be called only between `init` and `cleanup`.
    // Inspectors built from it are locals of a test and are gone before `cleanup` runs.
    ViewContext context() { return ViewContext{*viewModel, watcher, dialogs}; }
    Selections& selections() { return *desk->config->selections(); }
    // Flushes at once, so an open inspector already shows the combo when this returns.
    void select(const std::shared_ptr<Combo>& combo) {
        selections().setCombo(combo);
        watcher.flush();
    }

private slots:
    // Qt Test runs this before each test function. The document comes first because the view model
    // is given its configuration, and the combo tab must be chosen for the combo selection to
    // count.
    void init() {
        Animations::setEnabled(false);
        desk = std::make_unique<Desk>();
        viewModel = std::make_unique<ViewModel>();
        viewModel->setConfiguration(desk->config);
        selections().setTab(SelectedTab::combo);
        watcher.flush();
    }
    void cleanup() {
        // Monitoring is stopped while the view model that holds the monitor still exists; the view
        // model then goes before the document it was given.
        viewModel->keyboardMonitor()->stopMonitoring();
        viewModel.reset();
        desk.reset();
        Animations::setEnabled(true);
    }

    void initialViewWithoutCombo() {
        SidebarView_Combo inspector(context());
        inspector.show();
        QVERIFY(!inspector.showsCombo());
        // `isVisible` needs a shown window, hence the `show` above.
        QVERIFY(inspector.initialView()->isVisible());
        auto combo = desk->combo({desk->a, desk->s}, Layer::layer0, 1);
        select(combo);
        QVERIFY(inspector.showsCombo());
        // Deleting the selected combo from its list brings the initial view back.
        desk->config->currentComboArrayBinding().set({});
        // The inspector learns of the emptied list through this flush; nothing clears the
        // selection by hand.
        watcher.flush();
        QVERIFY(!inspector.showsCombo());
    }

    // A click on the Tap Hold switch opens the group in one case: it was closed and the switch
    // goes on. Closed and on gives open, open and off gives closed, open and on gives closed too.
    void holdColumnAndHeaderRules() {
        auto combo = desk->combo({desk->a, desk->s}, Layer::layer0, 1);
        select(combo);
        SidebarView_Combo inspector(context());
        inspector.show();
        auto* tapHold = inspector.tapHoldGroup();
        // The hold column may be hidden through a parent, so the whole chain up to the inspector
        // is checked.
        QVERIFY(!shown(inspector.holdColumn(), &inspector));
        QVERIFY(inspector.labelHoldSection()->isHidden());
        QVERIFY(!tapHold->isExpanded());

        // On while closed: opens, and the hold column and label section appear.
        tapHold->headerSwitch()->click();
        watcher.flush();
        QVERIFY(combo->toDetail()->isTapHoldEnabled());
        QVERIFY(tapHold->isExpanded());
        QVERIFY(shown(inspector.holdColumn(), &inspector));
        QVERIFY(!inspector.labelHoldSection()->isHidden());
        // Off always closes.
        tapHold->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!tapHold->isExpanded());
        QVERIFY(!shown(inspector.holdColumn(), &inspector));
        // Opened by its indicator, then switched on: it closes.
        tapHold->disclosureButton()->click();
        // The indicator changes the view and not the model, so no flush is needed before this
        // check.
        QVERIFY(tapHold->isExpanded());
        // The switch is off here after the second click above, so this one turns it on while the
        // group is open.
        tapHold->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!tapHold->isExpanded());

        // Multi Tap Hold follows its switch.
        inspector.multiActionGroup()->headerSwitch()->click();
        watcher.flush();
        // This group has the plainer rule: on opens it, off closes it.
        QVERIFY(inspector.multiActionGroup()->isExpanded());
        inspector.multiActionGroup()->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!inspector.multiActionGroup()->isExpanded());
    }

    void keyListWithMissingKeysAndReorder() {
        // keypad lies in the ten-key block, which is switched off: not found.
        auto combo = desk->combo({desk->a, desk->keypad, desk->s, desk->keypad}, Layer::layer0, 1);
        select(combo);
        SidebarView_Combo inspector(context());
        inspector.show();
        // Keys that can't be found keep their rows, and the one listed twice has two.
        QCOMPARE(inspector.keyList()->count(), 4);
        QCOMPARE(inspector.keyRowText(0), QStringLiteral("A"));
        QCOMPARE(inspector.keyRowText(1), SidebarView_Combo::kNotFound);
        QCOMPARE(SidebarView_Combo::kNotFound, QString::fromUtf8("not found 🎈"));
        // Item widgets exist for the rows of missing keys, where they carry the Remove button; a
        // found key is a plain item.
        QWidget* row = inspector.keyList()->itemWidget(inspector.keyList()->item(1));
        QVERIFY(row);
        auto* remove = row->findChild<QPushButton*>();
        QCOMPARE(remove->text(), QStringLiteral("Remove"));
        QVERIFY(!inspector.keyList()->itemWidget(inspector.keyList()->item(0))); // found keys: no action
        remove->click();
        watcher.flush();
        // Removing goes by id, not by row: `keypad` stood at rows 1 and 3, and one click takes out
        // both, so four ids become two.
        const std::vector<CustomUUID> left{CustomUUID{desk->a->id()}, CustomUUID{desk->s->id()}};
        QCOMPARE(combo->simultaneouses(), left);
        QCOMPARE(inspector.keyList()->count(), 2);
        // A key deleted from the keyboard turns into "not found" at once.
        desk->config->deleteKey(desk->s);
        watcher.flush();
        // The combo still holds the id of the deleted key, so the row stays and just its lookup
        // fails.
        QCOMPARE(inspector.keyRowText(1), SidebarView_Combo::kNotFound);

        // First of three dragged below the last: second, third, first.
        combo->setSimultaneouses({CustomUUID{desk->a->id()}, CustomUUID{desk->f->id()}, CustomUUID{desk->d->id()}});
        watcher.flush();
        // The target is a gap in the list as it was before the move, so 3 means behind the last of
        // three rows: a, f, d becomes f, d, a.
        inspector.moveKeys({0}, 3);
        const std::vector<CustomUUID> moved{CustomUUID{desk->f->id()}, CustomUUID{desk->d->id()},
                                            CustomUUID{desk->a->id()}};
        QCOMPARE(combo->simultaneouses(), moved);
        watcher.flush();
        QCOMPARE(inspector.keyRowText(2), QStringLiteral("A"));
        // The list's own drag reports the move the same way.
        inspector.keyList()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3);
        // The model's `moveRow` counts its target in the same way: f, d, a becomes d, a, f. The
        // combo is read without a flush, as the list writes to it directly.
        QCOMPARE(combo->simultaneouses().back(), CustomUUID{desk->f->id()});
    }

    // Keys that join the combo while the inspector is open each get a row the view lays out; a
    // symbol key shows its symbol, not the symbol's name.
    void keyListFollowsKeysAddedWhileOpen() {
        // Starts without keys, so that each row in this test comes from an insertion into a list
        // already on screen.
        auto combo = desk->combo({}, Layer::layer0, 1);
        select(combo);
        SidebarView_Combo inspector(context());
        inspector.resize(220, 900);
        inspector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inspector));
        // The rows get a size only when the window is exposed and their group is open; otherwise
        // the height check below would fail for the wrong reason.
        inspector.keysGroup()->setExpanded(true);
        QListWidget* list = inspector.keyList();
        std::vector<CustomUUID> keys;
        for (const auto& key : {desk->a, desk->s, desk->tab, desk->d}) {
            keys.push_back(CustomUUID{key->id()});
            combo->setSimultaneouses(keys);
            watcher.flush();
            // Lets the list view do the item layout it has put off before the rectangles are read.
            QCoreApplication::processEvents();
            QCOMPARE(list->count(), int(keys.size()));
            QCOMPARE(list->model()->rowCount(), int(keys.size()));
            // All rows are checked again after each addition, so an older row that loses its place
            // is noticed too.
            for (int row = 0; row < list->count(); ++row)
                QVERIFY2(list->visualItemRect(list->item(row)).height() > 0, "a row the view never laid out");
        }
        // Makes sure that the key really is a symbol key; without that the next checks would prove
        // nothing.
        QVERIFY(desk->tab->fromDetail()->isSFSymbol());
        QListWidgetItem* tab = list->item(2);
        QVERIFY(tab->text().isEmpty());
        QVERIFY(!tab->icon().isNull());
        // The row has an icon and no text, so a screen reader depends on the spoken name in this
        // role.
        QCOMPARE(tab->data(Qt::AccessibleTextRole).toString(),
                 QString::fromStdString(desk->tab->fromDetail()->spokenName()));
        QCOMPARE(list->item(3)->text(), QStringLiteral("D"));
        save(inspector, QStringLiteral("combo_key_list"));

        // A renamed key changes its own row; the other rows stay the items they were, and a
        // symbol row that turns into text shows text alone.
        // (A mark on each item tells a kept row from a new one at the same address.)
        constexpr int kMark = Qt::UserRole + 77;
        for (int row = 0; row < 4; ++row) list->item(row)->setData(kMark, row);
        desk->s->fromDetail()->setDisplay("Ess");
        desk->tab->fromDetail()->setIsSFSymbol(false);
        desk->tab->fromDetail()->setDisplay("Tab");
        // Three edits to two keys arrive in one flush, and the list must update the rows in place.
        watcher.flush();
        // A row that had been rebuilt would have lost its mark, and with it the list's selection
        // and scroll state could be lost.
        for (int row = 0; row < 4; ++row) QCOMPARE(list->item(row)->data(kMark), QVariant(row));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Ess"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("Tab"));
        QVERIFY(list->item(2)->icon().isNull());
        QCOMPARE(list->item(0)->text(), QStringLiteral("A"));
        // The last key leaves: its row goes, the others stay.
        keys.pop_back();
        combo->setSimultaneouses(keys);
        watcher.flush();
        QCOMPARE(list->count(), 3);
        // Removing the last id must not rebuild the rows before it: row 2 still has its mark.
        QCOMPARE(list->item(2)->data(kMark), QVariant(2));
    }

    void simultaneousOptions() {
        auto combo = desk->combo({desk->a, desk->s}, Layer::layer0, 1);
        select(combo);
        SidebarView_Combo inspector(context());
        inspector.show();
        QVERIFY(inspector.thresholdText()->isHidden());
        QVERIFY(inspector.thresholdSlider()->isHidden());
        inspector.thresholdSwitch()->click();
        watcher.flush();
        QVERIFY(combo->isThresholdEnabled());
        QVERIFY(!inspector.thresholdSlider()->isHidden());
        // A combo whose threshold was not set by the user shows the default, 50.
        QCOMPARE(inspector.thresholdText()->text(), QStringLiteral("50ms"));
        QCOMPARE(inspector.thresholdSlider()->minimum(), 10.0);
        QCOMPARE(inspector.thresholdSlider()->maximum(), 500.0);
        QCOMPARE(inspector.thresholdSlider()->step(), 10.0);
        // The inner slider counts steps, not milliseconds: position 2 is 10 + 2 * 10 = 30.
        inspector.thresholdSlider()->slider()->setValue(2);
        QCOMPARE(combo->comboThreshold(), 30.0);
        // A stored value no slider makes is shown and kept.
        combo->setComboThreshold(1e20);
        watcher.flush();
        QCOMPARE(inspector.thresholdText()->text(), QStringLiteral("1e+20ms"));
        // The slider ends at 500, so moving it to show this value must not write its own limit
        // back into the combo.
        QCOMPARE(combo->comboThreshold(), 1e20);

        inspector.uninterruptSwitch()->click();
        QVERIFY(combo->detect_key_down_uninterruptedly());
        inspector.upWhenAllKeysUpSwitch()->click();
        QVERIFY(combo->key_up_when_all_keys_up());

        struct Pick {
            int index;
            OrderType type;
        };
        for (QComboBox* picker : {inspector.downOrderPicker(), inspector.upOrderPicker()}) {
            QCOMPARE(picker->count(), 3);
            QCOMPARE(picker->itemText(0), QStringLiteral("Strict"));
            QCOMPARE(picker->itemText(1), QStringLiteral("Strict_inverse"));
            QCOMPARE(picker->itemText(2), QStringLiteral("Insensitive"));
            // Insensitive is the default, so the picks below begin with another entry and each one
            // changes the stored order.
            QCOMPARE(picker->currentIndex(), 2);
            for (const Pick& pick :
                 {Pick{0, OrderType::strict}, Pick{1, OrderType::strict_inverse}, Pick{2, OrderType::insensitive}}) {
                picker->setCurrentIndex(pick.index);
                // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice by the
                // user, so the test emits it itself.
                emit picker->activated(pick.index);
                const OrderType stored =
                    picker == inspector.downOrderPicker() ? combo->key_down_order() : combo->key_up_order();
                QCOMPARE(stored, pick.type);
            }
        }
    }

    // One combo for each outcome: `plain` has no customization, `mapped` can be exported, and
    // `stray` is customized but contains a key whose block is switched off.
    void customJSONOutcomes() {
        auto plain = desk->combo({desk->a, desk->s}, Layer::layer0, 1);
        auto mapped = desk->combo({desk->d, desk->f}, Layer::layer0, 2);
        mapped->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "X", false));
        auto stray = desk->combo({desk->a, desk->keypad}, Layer::layer0, 3);
        stray->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "X", false));

        select(plain);
        SidebarView_Combo inspector(context());
        inspector.show();
        auto* group = inspector.customJSONGroup();
        QVERIFY(!inspector.jsonEditor()->isEnabled());

        // Nothing customised: the message; the switch stays on and the editor is enabled.
        group->headerSwitch()->click();
        watcher.flush();
        QVERIFY(group->isExpanded());
        QVERIFY(plain->toDetail()->isUserCustomJSONEnabled());
        QCOMPARE(inspector.jsonEditor()->toPlainText(), QStringLiteral("there is no Valid Customization"));
        QVERIFY(inspector.jsonEditor()->isEnabled());
        // Off: closed, text kept, editor disabled.
        group->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!group->isExpanded());
        // Switching off keeps the text in the model, so it is not lost with the closed group.
        QCOMPARE(plain->toDetail()->userJSONEContent(), std::string("there is no Valid Customization"));
        QVERIFY(!inspector.jsonEditor()->isEnabled());

        // A customised combo: the generated rule.
        select(mapped);
        // The same group widget now stands for the newly selected combo, whose switch is still
        // off, so this click turns it on.
        group->headerSwitch()->click();
        watcher.flush();
        QVERIFY(inspector.jsonEditor()->toPlainText().contains(QStringLiteral("\"simultaneous\"")));

        // A key that no enabled block holds: the error message.
        select(stray);
        group->headerSwitch()->click();
        watcher.flush();
        // The export error is stored as the text itself, prefix and reason joined, and the switch
        // stays on despite the failure.
        QCOMPARE(stray->toDetail()->userJSONEContent(), std::string(kPreviewErrorPrefix) + "invalidIDinKeymap");
        QVERIFY(stray->toDetail()->isUserCustomJSONEnabled());
    }

    // Selecting another combo opens or closes the group by its switch and never rewrites its text.
    void selectingAnotherComboKeepsItsJSON() {
        auto off = desk->combo({desk->a, desk->s}, Layer::layer0, 1);
        auto on = desk->combo({desk->d, desk->f}, Layer::layer0, 2);
        on->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "X", false));
        // Set before the combo is first selected, so the inspector meets a switch that is already
        // on with text it did not generate.
        on->toDetail()->setIsUserCustomJSONEnabled(true);
        on->toDetail()->setUserJSONEContent("[{\"hand\": \"written\"}]");
        select(off);
        SidebarView_Combo inspector(context());
        inspector.show();
        QVERIFY(!inspector.customJSONGroup()->isExpanded());
        // Here the switch changes because the selection did. Only a click may generate JSON;
        // treating this change like one would overwrite the handwritten rule.
        select(on);
        QVERIFY(inspector.customJSONGroup()->isExpanded());
        QCOMPARE(on->toDetail()->userJSONEContent(), std::string("[{\"hand\": \"written\"}]"));
        QCOMPARE(inspector.jsonEditor()->toPlainText(), QStringLiteral("[{\"hand\": \"written\"}]"));
        select(off);
        QVERIFY(!inspector.customJSONGroup()->isExpanded());
        // Leaving the combo must not write either, for instance by sending the editor's new
        // content to the old one.
        QCOMPARE(on->toDetail()->userJSONEContent(), std::string("[{\"hand\": \"written\"}]"));
    }

    // Puts a missing key, a non-Latin label, the hold column and the threshold slider into one
    // picture. Apart from the picture being saved, nothing is checked.
    void picture() {
        auto combo = desk->combo({desk->a, desk->keypad, desk->s}, Layer::layer0, 1);
        combo->toDetail()->applyTap(CustomizeKey_to(TK(TK::LetterKeys::x), "漢", false));
        combo->toDetail()->setIsTapHoldEnabled(true);
        combo->setIsThresholdEnabled(true);
        select(combo);
        SidebarView_Combo inspector(context());
        inspector.resize(280, 720);
        inspector.show();
        inspector.keysGroup()->setExpanded(true);
        inspector.optionsGroup()->setExpanded(true);
        // Brings the view up to date with the model before the picture is taken.
        watcher.flush();
        save(inspector, QStringLiteral("combo_inspector"));
    }
};

QTEST_MAIN(ComboInspectorTest)
#include "combo_sidebar_test.moc"
