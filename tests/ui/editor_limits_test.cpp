// What the editor accepts, the reader accepts: every text field bound to the model takes no more
// characters than a configuration may hold (a longer paste is cut there and the field says so),
// and every add of a combo, a macro step or a key stops at its cap (the command dims, a drop is
// refused with a message). A configuration edited to every limit opens again as it was shown.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

#include "AppFixture.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/exporting/ExportSheetView.h"
#include "export/RuleDocument.h"
#include "export/ExportError.h"
#include "model/Limits.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "platform/DragPayload.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/widgets/SwitchButton.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/combos/ComboListView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "runtime/Animations.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/HoverButtons.h"

using namespace kq;
using namespace kq::test;

namespace {

// How long Qt fades a tool tip out after QToolTip::hideText().
constexpr int kToolTipFadeMs = 300;
const QString kShortened = QStringLiteral("This text holds at most 1000 characters: the rest was left out.");

// The text of each tool tip as it shows. A tip expires after some seconds, and a loaded machine
// can take that long to settle a field holding a million characters before the test looks.
class ShownToolTips : public QObject {
public:
    ShownToolTips() { qApp->installEventFilter(this); }
    ~ShownToolTips() override { qApp->removeEventFilter(this); }
    QString last;
    // Hides the tip now, so that the next notice shows afresh (a tip still on show would only take
    // the new text).
    bool clear() {
        QToolTip::hideText();
        last.clear();
        return QTest::qWaitFor([] { return !QToolTip::isVisible(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->inherits("QTipLabel"))
            last = static_cast<QLabel*>(watched)->text();
        return false;
    }
};

QString times(const QString& piece, int count) {
    QString text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

std::shared_ptr<KeyboardKey> keyQ(const Configuration& c) {
    return c.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
}
std::shared_ptr<Macro> greeting(const Configuration& c) { return c.macroCollection()->_collection()[1]; }
std::shared_ptr<Combo> theCombo(const Configuration& c) {
    return c.comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer3)->_array().front();
}

template <class View>
View* shown(QWidget& window) {
    for (View* view : window.findChildren<View*>())
        if (view->isVisible()) return view;
    return nullptr;
}

// Opens every disclosure group of the inspector, as a user opens the one holding a field.
void openGroups(QWidget* inspector) {
    if (!inspector) return;
    for (auto* group : inspector->findChildren<DisclosureGroup*>()) group->setExpanded(true);
    AppFixture::settle();
}

// The app on its store, the window at a desktop size, the inspector shown and `id` open.
std::shared_ptr<Configuration> open(AppFixture& f, const Uuid& id) {
    f.views = HostedViews::standard();
    f.start();
    f.app->window().resize(1440, 900);
    f.content().setInspectorPresented(true);
    f.clickRow(id);
    QTest::qWait(20);
    return f.app->viewModel().configuration();
}

// A rich configuration named `name`, stored and opened in `tab` with its key Q selected.
std::shared_ptr<Configuration> openOnKeyQ(AppFixture& f, const char* name, SelectedTab tab) {
    auto seeded = richConfiguration(name);
    seeded->selections()->setTab(tab);
    seeded->selections()->setKeyboardKey(keyQ(*seeded));
    return open(f, f.seedConfigurations({seeded}).front());
}

} // namespace

class EditorLimitsTest : public QObject {
    Q_OBJECT
private slots:
    // A paste past the limit into each field is cut at the limit (counted in characters, an emoji
    // being one), the field says so, typing on adds nothing, and after a restart the configuration
    // holds what the fields showed.
    void everyTextFieldStopsAtTheLimit() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({richConfiguration("Limits")}).front();
        auto configuration = open(f, id);
        QWidget& window = f.app->window();

        struct Field {
            const char* what;
            std::function<void(Configuration&)> show;
            std::function<QLineEdit*()> field;
            std::function<std::string(const Configuration&)> model;
            QString piece;
        };
        ExportSheetView* sheet = nullptr;
        const std::vector<Field> fields{
            {"configuration name in the export sheet",
             [&](Configuration&) {
                 f.content().exportAction()->trigger();
                 QTRY_VERIFY(f.content().editor()->exportSheet());
                 sheet = qobject_cast<ExportSheetView*>(f.content().editor()->exportSheet());
             },
             [&]() -> QLineEdit* { return sheet ? sheet->nameField() : nullptr; },
             [](const Configuration& c) { return c.name(); }, QStringLiteral("e")},
            {"configuration name in the list",
             [&](Configuration&) {
                 if (sheet) sheet->reject();
             },
             [&]() -> QLineEdit* { return f.renameChosen(); }, [](const Configuration& c) { return c.name(); },
             QStringLiteral("名")},
            {"condition name",
             [](Configuration& c) {
                 c.selections()->setTab(SelectedTab::remap);
                 c.selections()->setCondition(SpecificCondition::condition3);
                 // A slot that is switched off takes no edits.
                 c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition3)->setIsEnabled(true);
             },
             [&]() -> QLineEdit* {
                 auto* strip = shown<SelectConditionAndLayerView>(window);
                 return strip ? strip->nameField() : nullptr;
             },
             [](const Configuration& c) {
                 return c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition3)->name();
             },
             QString::fromUtf8("\xF0\x9F\x98\x80")}, // an emoji: two UTF-16 units, one character
            {"tap legend",
             [](Configuration& c) {
                 // A target whose tap half is set, so its legend field shows.
                 c.selections()->setCondition(SpecificCondition::condition0);
                 c.selections()->setLayer(Layer::layer1);
                 c.selections()->setKeyboardKey(keyQ(c));
             },
             [&]() -> QLineEdit* {
                 auto* inspector = shown<SidebarView_Remap>(window);
                 openGroups(inspector);
                 return inspector ? inspector->tapLabelField()->lineEdit() : nullptr;
             },
             [](const Configuration& c) {
                 return keyQ(c)
                     ->toDetail(SpecificCondition::condition0, Layer::layer1)
                     ->outputAndDisplay_tap()
                     ->display();
             },
             QStringLiteral("t")},
            {"combo legend",
             [](Configuration& c) {
                 c.selections()->setTab(SelectedTab::combo);
                 c.selections()->setCondition(SpecificCondition::condition2);
                 c.selections()->setLayer(Layer::layer3);
                 c.selections()->setCombo(theCombo(c));
             },
             [&]() -> QLineEdit* {
                 auto* inspector = shown<SidebarView_Combo>(window);
                 openGroups(inspector);
                 if (!inspector) return nullptr;
                 for (auto* field : inspector->findChildren<DisplayTextFieldView*>())
                     if (field->isVisible()) return field->lineEdit();
                 return nullptr;
             },
             [](const Configuration& c) { return theCombo(c)->toDetail()->outputAndDisplay_tap()->display(); },
             QStringLiteral("c")},
            {"key legend",
             [](Configuration& c) {
                 c.selections()->setTab(SelectedTab::deviceEdit);
                 c.selections()->setKeyboardKey(keyQ(c));
             },
             [&]() -> QLineEdit* {
                 auto* inspector = shown<SidebarView_Build>(window);
                 openGroups(inspector);
                 return inspector ? inspector->labelField()->lineEdit() : nullptr;
             },
             [](const Configuration& c) { return keyQ(c)->fromDetail()->display(); }, QStringLiteral("k")},
            {"device name in the inspector", [](Configuration&) {},
             [&]() -> QLineEdit* {
                 auto* inspector = shown<SidebarView_Build>(window);
                 return inspector ? inspector->deviceNameField() : nullptr;
             },
             [](const Configuration& c) { return c.keymap()->main()->sectionDetail()->deviceDetail()->device_name(); },
             QStringLiteral("d")},
            {"device name in the device popover",
             [&](Configuration&) { window.findChild<AllDeviceView*>()->deviceView(Devices::main)->openDeviceDetail(); },
             [&]() -> QLineEdit* {
                 auto* popover = shown<DeviceDetailView>(window);
                 return popover ? popover->nameField() : nullptr;
             },
             [](const Configuration& c) { return c.keymap()->main()->sectionDetail()->deviceDetail()->device_name(); },
             QStringLiteral("p")},
            {"macro name in the inspector",
             [&](Configuration& c) {
                 if (auto* device = window.findChild<AllDeviceView*>()->deviceView(Devices::main); device->popover())
                     device->popover()->close();
                 c.selections()->setTab(SelectedTab::macro);
                 c.selections()->setMacro(greeting(c));
             },
             [&]() -> QLineEdit* {
                 auto* inspector = shown<SidebarView_Macro>(window);
                 return inspector ? inspector->nameField() : nullptr;
             },
             [](const Configuration& c) { return greeting(c)->name(); }, QStringLiteral("m")},
            {"macro name in the list",
             [&](Configuration& c) {
                 if (auto* list = shown<UserMacrosListView>(window)) list->startRename(greeting(c));
             },
             [&]() -> QLineEdit* {
                 auto* list = shown<UserMacrosListView>(window);
                 return list ? list->renameField() : nullptr;
             },
             [](const Configuration& c) { return greeting(c)->name(); }, QStringLiteral("l")},
        };
        for (const Field& row : fields) {
            row.show(*configuration);
            f.settle();
            QTRY_VERIFY2(row.field() && row.field()->isVisible(), row.what);
            QLineEdit* field = row.field();
            QVERIFY2(field->isEnabled(), row.what);
            const QString limit = times(row.piece, int(maxShownTextLength));
            QGuiApplication::clipboard()->setText(times(row.piece, 1500));
            field->activateWindow();
            field->setFocus();
            // The window's activation and the focus settle before the tool tip can show.
            QVERIFY(QTest::qWaitForWindowActive(field->window()));
            QTRY_VERIFY2(field->hasFocus(), row.what);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            f.settle();
            QVERIFY2(field->text() == limit, row.what);
            QVERIFY2(row.model(*configuration) == limit.toStdString(), row.what);
            QTRY_VERIFY2(QToolTip::text() == kShortened, row.what);
            QToolTip::hideText();
            // Typing on at the limit adds nothing either.
            field->end(false);
            QTest::keyClicks(field, QStringLiteral("zz"));
            f.settle();
            QVERIFY2(field->text() == limit, row.what);
            QVERIFY2(row.model(*configuration) == limit.toStdString(), row.what);
            QTRY_VERIFY2(QToolTip::text() == kShortened, row.what);
            QToolTip::hideText();
            // A paste in the middle of the full field takes nothing and keeps the text after the
            // caret.
            QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
            const int middle = int(row.piece.size()) * int(maxShownTextLength / 2);
            field->setCursorPosition(middle);
            QVERIFY2(!field->hasSelectedText(), row.what);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            f.settle();
            QVERIFY2(field->text() == limit, qPrintable(QString::fromUtf8(row.what) + ": " + field->text().right(20)));
            QVERIFY2(row.model(*configuration) == limit.toStdString(), row.what);
            QVERIFY2(field->cursorPosition() == middle, row.what);
            QTRY_VERIFY2(QToolTip::text() == kShortened, row.what);
            // The notice came while the last one faded out (hideText above): it is shown anew,
            // so it outlives that fade.
            QTest::qWait(2 * kToolTipFadeMs);
            QVERIFY2(QToolTip::isVisible() && QToolTip::text() == kShortened, row.what);
            QToolTip::hideText();
        }

        // Quit and start again: the configuration holds what the fields showed (where two fields
        // show the same text, what the later one was given).
        f.app.reset();
        auto reopened = open(f, id);
        QVERIFY(reopened);
        QVERIFY(!f.content().alert()); // nothing was shortened as it was read
        const std::vector<std::pair<std::size_t, QString>> shownLast{
            {1, QStringLiteral("名")}, {2, QString::fromUtf8("\xF0\x9F\x98\x80")},
            {3, QStringLiteral("t")},  {4, QStringLiteral("c")},
            {5, QStringLiteral("k")},  {7, QStringLiteral("p")},
            {9, QStringLiteral("l")}};
        for (const auto& [row, piece] : shownLast)
            QVERIFY2(QString::fromStdString(fields[row].model(*reopened)) == times(piece, int(maxShownTextLength)),
                     fields[row].what);
    }

    // Combos, macro steps and keys one below their caps: the add goes through once, then the
    // command dims and says why, a drop that would add is refused with that message, and a
    // restart opens what the window showed. A row over the caps (the model's own setters allow
    // it) opens too.
    void addsStopAtTheCaps() {
        Animations::Disabled still;
        AppFixture f;
        auto seeded = richConfiguration("Caps");
        {
            Configuration& c = *seeded;
            ComboArray::Combos combos;
            for (std::size_t i = c.comboCount(); i + 1 < maxConfigurationCombos; ++i)
                combos.push_back(std::make_shared<Combo>(std::make_shared<ToDetail>()));
            c.comboCollection()->comboArray(SpecificCondition::condition8, Layer::layer8)->setArray(combos);
            // In the macro that is not shown, so the editor draws a few steps.
            const auto& other = c.macroCollection()->_collection()[0];
            ToDetail_macroCollection::Steps steps;
            for (std::size_t i = c.macroStepCount(); i + 1 < maxConfigurationMacroSteps; ++i)
                steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a));
            other->toDetailCollection()->setCollection(steps);
            auto& rows = *c.keymap()->other()->tenkeyRows();
            Rows::Keys keys = rows.orderedKeys(RowIndex::row5);
            for (std::size_t i = c.keyCount(); i + 1 < maxConfigurationKeys; ++i)
                keys.push_back(std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false,
                                                             KeycodeRegion::ANSI));
            rows.setOrderedKeys(RowIndex::row5, keys);
        }
        const Uuid id = f.seedConfigurations({seeded}).front();
        auto configuration = open(f, id);
        QWidget& window = f.app->window();
        Selections& selections = *configuration->selections();
        const QString comboLimit = QStringLiteral("A configuration holds at most 10000 combos.");
        const QString stepLimit = QStringLiteral("A configuration holds at most 10000 macro steps.");
        const QString keyLimit = QStringLiteral("A configuration holds at most 3000 keys.");

        // Combos.
        selections.setTab(SelectedTab::combo);
        f.settle();
        auto* combos = shown<ComboListView>(window);
        QVERIFY(combos);
        QAbstractButton* add = combos->addButton();
        QVERIFY(add->isEnabled());
        pointerClick(screenPoint(add));
        f.settle();
        QCOMPARE(configuration->comboCount(), maxConfigurationCombos);
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->toolTip(), comboLimit);
        pointerClick(screenPoint(add));
        f.settle();
        QCOMPARE(configuration->comboCount(), maxConfigurationCombos);
        QVERIFY(!pointerDrop(screenPoint(combos->footer()),
                             makeMimeData(DragClass{.customizeKey = std::make_shared<CustomizeKey_to>(
                                                        ToKeycode::LetterKeys::x, "X", false)})));
        QCOMPARE(configuration->comboCount(), maxConfigurationCombos);
        QTRY_COMPARE(QToolTip::text(), comboLimit);
        QToolTip::hideText();

        // Macro steps: the editor's append button, then a drop between two steps.
        selections.setTab(SelectedTab::macro);
        selections.setMacro(greeting(*configuration));
        f.settle();
        QTRY_VERIFY(shown<SelectedMacro_ToDetail_macrosView>(window));
        auto* editor = shown<SelectedMacro_ToDetail_macrosView>(window);
        auto* append = editor->findChild<HoverSymbolButton*>(QStringLiteral("appendButton"));
        QVERIFY(append && append->isEnabled());
        append->click();
        f.settle();
        QCOMPARE(configuration->macroStepCount(), maxConfigurationMacroSteps);
        append = editor->findChild<HoverSymbolButton*>(QStringLiteral("appendButton"));
        QVERIFY(append && !append->isEnabled());
        QCOMPARE(append->toolTip(), stepLimit);
        auto* insert = editor->findChild<HoverSymbolButton*>(QStringLiteral("insertAfterButton"));
        QVERIFY(insert && !insert->isEnabled());
        QVERIFY(!pointerDrop(screenPoint(insert->parentWidget(), insert->geometry()),
                             makeMimeData(DragClass{.customizeKey = std::make_shared<CustomizeKey_to>(
                                                        ToKeycode::LetterKeys::x, "X", false)})));
        QCOMPARE(configuration->macroStepCount(), maxConfigurationMacroSteps);
        QTRY_COMPARE(QToolTip::text(), stepLimit);
        QToolTip::hideText();

        // Keys: an add strip of the drawn keyboard, then the strips' menu.
        selections.setTab(SelectedTab::deviceEdit);
        f.settle();
        // The strips come once the window has painted the tab.
        auto stripsOfMain = [&window] {
            return window.findChild<AllDeviceView*>()->deviceView(Devices::main)->addButtons(Block::main);
        };
        QTRY_VERIFY(stripsOfMain() && stripsOfMain()->isVisible());
        auto* strips = stripsOfMain();
        HoverSymbolButton* strip = strips->button(0);
        QVERIFY(strip->isEnabled());
        strip->click();
        f.settle();
        QCOMPARE(configuration->keyCount(), maxConfigurationKeys);
        strips = window.findChild<AllDeviceView*>()->deviceView(Devices::main)->addButtons(Block::main);
        for (std::size_t i = 0; i < strips->strips().size(); ++i) {
            QVERIFY(!strips->button(i)->isEnabled());
            QCOMPARE(strips->button(i)->toolTip(), keyLimit);
        }
        std::size_t withMenu = 0;
        while (withMenu < strips->strips().size() && strips->strips()[withMenu].kind == AddStrip::Kind::emptyRow)
            ++withMenu;
        std::unique_ptr<QMenu> menu(strips->buildMenu(strips->strips()[withMenu], nullptr));
        for (QAction* action : menu->actions()) {
            const bool adds =
                action->text() == QString::fromUtf8(kAddFiveKeysItem.data(), kAddFiveKeysItem.size()) ||
                action->text() == QString::fromUtf8(kAddKeyToNextRowItem.data(), kAddKeyToNextRowItem.size());
            QCOMPARE(action->isEnabled(), !adds);
        }

        // A restart opens what the window showed; so does a row over the caps.
        f.app.reset();
        configuration = open(f, id);
        QCOMPARE(configuration->comboCount(), maxConfigurationCombos);
        QCOMPARE(configuration->macroStepCount(), maxConfigurationMacroSteps);
        QCOMPARE(configuration->keyCount(), maxConfigurationKeys);
        {
            ActionScope action("Over");
            auto list = configuration->comboCollection()->comboArray(SpecificCondition::condition8, Layer::layer8);
            auto all = list->array();
            all.push_back(std::make_shared<Combo>(std::make_shared<ToDetail>()));
            list->setArray(all);
        }
        f.settle();
        f.app.reset();
        configuration = open(f, id);
        QCOMPARE(configuration->comboCount(), maxConfigurationCombos + 1);
        configuration->selections()->setTab(SelectedTab::combo);
        f.settle();
        QVERIFY(!shown<ComboListView>(f.app->window())->addButton()->isEnabled());
    }

    // The fields added to the limits: a condition's value and the custom JSON boxes keep to the
    // lengths the reader keeps to, and the device identifiers take whole numbers only. Each is
    // tried by typing past its limit, a paste, a drop and the model's setter.
    void newFieldsKeepToTheirLimits() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({richConfiguration("Fields")}).front();
        auto configuration = open(f, id);
        QWidget& window = f.app->window();
        const QString numberNotice = kIdentifierNotice;

        enum class Kind { text, number, json };
        struct Field {
            const char* what;
            Kind kind;
            std::function<void(Configuration&)> show;
            std::function<QWidget*()> field;
            std::function<std::string(const Configuration&)> model;
            std::function<void(Configuration&, std::string)> set;
            int which = 0; // the identifier of a number field
        };
        auto condition = [](const Configuration& c) {
            return c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition3);
        };
        auto inspectorGroup = [&](int identifier) -> QWidget* {
            auto* inspector = shown<SidebarView_Build>(window);
            openGroups(inspector);
            return inspector ? inspector->identifierGroup(identifier)->field() : nullptr;
        };
        auto popoverGroup = [&](int identifier) -> QWidget* {
            auto* popover = shown<DeviceDetailView>(window);
            if (!popover) return nullptr;
            popover->identifierGroup(identifier)->setExpanded(true);
            return popover->identifierGroup(identifier)->field();
        };
        const auto identifier = [](int which) {
            return std::pair<std::function<std::string(const Configuration&)>,
                             std::function<void(Configuration&, std::string)>>{
                [which](const Configuration& c) {
                    const auto& d = *c.keymap()->main()->sectionDetail()->deviceDetail();
                    return which == 0 ? d.vendor_id() : which == 1 ? d.product_id() : d.location_id();
                },
                [which](Configuration& c, std::string text) {
                    auto& d = *c.keymap()->main()->sectionDetail()->deviceDetail();
                    if (which == 0) d.setVendor_id(std::move(text));
                    else if (which == 1) d.setProduct_id(std::move(text));
                    else d.setLocation_id(std::move(text));
                }};
        };
        std::vector<Field> fields{
            {"condition value", Kind::text,
             [&](Configuration& c) {
                 c.selections()->setTab(SelectedTab::remap);
                 c.selections()->setCondition(SpecificCondition::condition3);
                 condition(c)->setIsEnabled(true);
             },
             [&]() -> QWidget* {
                 auto* strip = shown<SelectConditionAndLayerView>(window);
                 return strip ? strip->valueField() : nullptr;
             },
             [&](const Configuration& c) { return condition(c)->value(); },
             [&](Configuration& c, std::string text) { condition(c)->setValue(std::move(text)); }},
            {"remap custom JSON", Kind::json,
             [](Configuration& c) {
                 c.selections()->setCondition(SpecificCondition::condition0);
                 c.selections()->setLayer(Layer::layer1);
                 c.selections()->setKeyboardKey(keyQ(c));
                 keyQ(c)->toDetail(SpecificCondition::condition0, Layer::layer1)->setIsUserCustomJSONEnabled(true);
             },
             [&]() -> QWidget* {
                 auto* inspector = shown<SidebarView_Remap>(window);
                 return inspector ? inspector->jsonEditor() : nullptr;
             },
             [](const Configuration& c) {
                 return keyQ(c)->toDetail(SpecificCondition::condition0, Layer::layer1)->userJSONEContent();
             },
             [](Configuration& c, std::string text) {
                 keyQ(c)->toDetail(SpecificCondition::condition0, Layer::layer1)->setUserJSONEContent(std::move(text));
             }},
            {"combo custom JSON", Kind::json,
             [](Configuration& c) {
                 c.selections()->setTab(SelectedTab::combo);
                 c.selections()->setCondition(SpecificCondition::condition2);
                 c.selections()->setLayer(Layer::layer3);
                 c.selections()->setCombo(theCombo(c));
                 theCombo(c)->toDetail()->setIsUserCustomJSONEnabled(true);
             },
             [&]() -> QWidget* {
                 auto* inspector = shown<SidebarView_Combo>(window);
                 return inspector ? inspector->jsonEditor() : nullptr;
             },
             [](const Configuration& c) { return theCombo(c)->toDetail()->userJSONEContent(); },
             [](Configuration& c, std::string text) { theCombo(c)->toDetail()->setUserJSONEContent(std::move(text)); }},
        };
        const char* names[] = {"Vendor ID", "Product ID", "Location ID"};
        for (int which = 0; which < 3; ++which) {
            const auto [get, set] = identifier(which);
            fields.push_back({names[which], Kind::number,
                              [](Configuration& c) {
                                  c.selections()->setTab(SelectedTab::deviceEdit);
                                  c.selections()->setKeyboardKey(keyQ(c));
                              },
                              [&, which] { return inspectorGroup(which); }, get, set, which});
        }
        for (int which = 0; which < 3; ++which) {
            const auto [get, set] = identifier(which);
            fields.push_back({names[which], Kind::number,
                              [&](Configuration&) {
                                  window.findChild<AllDeviceView*>()->deviceView(Devices::main)->openDeviceDetail();
                              },
                              [&, which] { return popoverGroup(which); }, get, set, which});
        }

        auto text = [](QWidget* field) {
            if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
            return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
        };
        auto focus = [](QWidget* field) {
            field->activateWindow();
            field->setFocus();
            // The window's activation and the focus settle before the tool tip can show.
            QVERIFY(QTest::qWaitForWindowActive(field->window()));
            QTRY_VERIFY(field->hasFocus());
        };
        ShownToolTips tips;
        QVERIFY(tips.clear());
        auto expectNotice = [&](const QString& notice, const char* what) {
            QTRY_VERIFY2(tips.last == notice, qPrintable(QStringLiteral("%1: %2").arg(what, tips.last)));
            QVERIFY(tips.clear());
        };
        auto selectAll = [](QWidget* field) {
            if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
            else qobject_cast<QPlainTextEdit*>(field)->selectAll();
        };
        auto toEnd = [](QWidget* field) {
            if (auto* line = qobject_cast<QLineEdit*>(field)) return line->end(false);
            qobject_cast<QPlainTextEdit*>(field)->moveCursor(QTextCursor::End);
        };
        // Pastes `pasted` over all that `field` holds, as Ctrl+V does.
        auto paste = [&](QWidget* field, const QString& pasted) {
            QGuiApplication::clipboard()->setText(pasted);
            selectAll(field);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            f.settle();
        };
        auto drop = [&](QWidget* field, const QString& dropped) {
            auto* mime = new QMimeData;
            mime->setText(dropped);
            QWidget* target =
                qobject_cast<QPlainTextEdit*>(field) ? qobject_cast<QPlainTextEdit*>(field)->viewport() : field;
            pointerDrop(screenPoint(target), mime);
            f.settle();
        };
        // `characters` characters of JSON as a person writes it, in lines of 100.
        auto jsonLines = [](qsizetype characters) {
            const QString rule =
                QStringLiteral("{\"type\":\"basic\",\"from\":{\"key_code\":\"a\"},\"to\":[{\"key_code\":\"b\"}]},");
            const QString line = rule + QString(99 - rule.size(), QLatin1Char(' ')) + QLatin1Char('\n');
            QString json;
            json.reserve(characters);
            while (json.size() + line.size() <= characters) json += line;
            return json + QString(characters - json.size(), QLatin1Char(' '));
        };
        const auto limit = int(maxShownTextLength);
        const auto jsonLimit = qsizetype(maxUserJSONLength);

        for (const Field& row : fields) {
            row.show(*configuration);
            f.settle();
            QTRY_VERIFY2(row.field() && row.field()->isVisible(), row.what);
            QWidget* field = row.field();
            f.settle();
            QVERIFY2(field->isEnabled(), row.what);
            switch (row.kind) {
            case Kind::text: {
                // A paste past the limit is cut there; typing on adds nothing; so is a drop.
                focus(field);
                paste(field, times(QStringLiteral("v"), 1500));
                QVERIFY2(row.model(*configuration) == std::string(maxShownTextLength, 'v'), row.what);
                expectNotice(kShortened, row.what);
                toEnd(field);
                QTest::keyClicks(field, QStringLiteral("zz"));
                f.settle();
                QVERIFY2(row.model(*configuration) == std::string(maxShownTextLength, 'v'), row.what);
                expectNotice(kShortened, row.what);
                selectAll(field);
                QTest::keyClick(field, Qt::Key_Delete);
                drop(field, times(QStringLiteral("d"), 1500));
                QVERIFY2(text(field) == times(QStringLiteral("d"), limit), row.what);
                QVERIFY2(row.model(*configuration) == std::string(maxShownTextLength, 'd'), row.what);
                expectNotice(kShortened, row.what);
                // The setter keeps to the limit too.
                row.set(*configuration, std::string(1500, 's'));
                f.settle();
                QVERIFY2(row.model(*configuration) == std::string(maxShownTextLength, 's'), row.what);
                QVERIFY2(text(field) == times(QStringLiteral("s"), limit), row.what);
                break;
            }
            case Kind::number: {
                // Typed, pasted or dropped, the field keeps what came as it came: a text that is no
                // identifier is marked wrong, with why, and the model holds it as shown (the export
                // names it); a number is held in decimal, which the field shows once left.
                auto* group = [field]() -> IdentifierGroup* {
                    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget())
                        if (auto* found = qobject_cast<IdentifierGroup*>(up)) return found;
                    return nullptr;
                }();
                QVERIFY2(group, row.what);
                focus(field);
                selectAll(field);
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, QStringLiteral("14g52"));
                f.settle();
                QVERIFY2(text(field) == QStringLiteral("14g52") && row.model(*configuration) == "14g52", row.what);
                QVERIFY2(group->isMarkedWrong() && group->problem() == numberNotice, row.what);
                paste(field, QStringLiteral("vendor 1452"));
                QVERIFY2(text(field) == QStringLiteral("vendor 1452") && row.model(*configuration) == "vendor 1452",
                         row.what);
                QVERIFY2(group->isMarkedWrong(), row.what);
                paste(field, QStringLiteral(" 834 "));
                QVERIFY2(row.model(*configuration) == "834" && !group->isMarkedWrong(), row.what);
                drop(field, QStringLiteral("x"));
                QVERIFY2(text(field).contains(QLatin1Char('x')), row.what);
                QVERIFY2(row.model(*configuration) == text(field).trimmed().toStdString(), row.what);
                QVERIFY2(group->isMarkedWrong(), row.what);
                paste(field, QStringLiteral("0x342"));
                QVERIFY2(row.model(*configuration) == "834" && !group->isMarkedWrong(), row.what);
                // The setter keeps to the length of a text, and the field shows what it holds, marked
                // when it is no number; the key name earlier versions stored for none shows as not set.
                row.set(*configuration, std::string(1500, '7'));
                f.settle();
                QVERIFY2(row.model(*configuration) == std::string(maxShownTextLength, '7'), row.what);
                QVERIFY2(text(field) == times(QStringLiteral("7"), limit) && group->isMarkedWrong(), row.what);
                row.set(*configuration, identifierKeyName(DeviceIdentifier(row.which)).toStdString());
                f.settle();
                QVERIFY2(text(field).isEmpty() && !group->isMarkedWrong(), row.what);
                row.set(*configuration, "1133");
                f.settle();
                QVERIFY2(text(field) == QStringLiteral("1133") && !group->isMarkedWrong(), row.what);
                break;
            }
            case Kind::json: {
                auto* box = qobject_cast<QPlainTextEdit*>(field);
                // The setter keeps JSON whole: a text longer than the box holds is not loaded into
                // it, and what is typed there replaces it.
                const std::string longer(maxUserJSONLength + 1, '[');
                row.set(*configuration, longer);
                f.settle();
                QVERIFY2(row.model(*configuration) == longer, row.what);
                QVERIFY2(box->toPlainText().isEmpty(), row.what);
                QVERIFY2(
                    box->placeholderText().contains(QStringLiteral("more than the 1000000 characters this box holds")),
                    row.what);
                focus(box);
                QTest::keyClicks(box, QStringLiteral("[]"));
                f.settle();
                QVERIFY2(row.model(*configuration) == "[]", row.what);
                // A paste past the limit is left out whole; one at the limit is taken.
                paste(box, jsonLines(jsonLimit + 1));
                QVERIFY2(row.model(*configuration) == "[]" && box->toPlainText() == QStringLiteral("[]"), row.what);
                expectNotice(QString::fromStdString(userJSONTooLongNotice(maxUserJSONLength + 1)), row.what);
                const QString atLimit = jsonLines(jsonLimit);
                paste(box, atLimit);
                QVERIFY2(row.model(*configuration) == atLimit.toStdString(), row.what);
                // Typing past it adds nothing; neither does a drop.
                box->moveCursor(QTextCursor::End);
                QTest::keyClicks(box, QStringLiteral("z"));
                QTest::keyClick(box, Qt::Key_Return);
                f.settle();
                QVERIFY2(row.model(*configuration) == atLimit.toStdString(), row.what);
                expectNotice(QString::fromStdString(userJSONTooLongNotice(maxUserJSONLength + 1)), row.what);
                drop(box, QStringLiteral("{}"));
                QVERIFY2(row.model(*configuration) == atLimit.toStdString(), row.what);
                expectNotice(QString::fromStdString(userJSONTooLongNotice(maxUserJSONLength + 2)), row.what);
                row.set(*configuration, "none");
                f.settle();
                break;
            }
            }
        }
    }

    // The inspector's identifier labels show whole in the smallest and a usual window, as the
    // export names them ("product_id"), not cut short.
    void identifierLabelsShowWhole() {
        Animations::Disabled still;
        AppFixture f;
        openOnKeyQ(f, "Labels", SelectedTab::deviceEdit);
        for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
            f.app->window().resize(size);
            f.settle();
            auto* inspector = shown<SidebarView_Build>(f.app->window());
            QVERIFY(inspector);
            openGroups(inspector);
            for (int which = 0; which < 3; ++which) {
                SwitchButton* label = inspector->identifierGroup(which)->headerSwitch();
                QVERIFY(label->isVisible());
                QVERIFY2(!label->isElided(), qPrintable(QStringLiteral("%1 at %2 wide: %3 of %4")
                                                            .arg(label->text())
                                                            .arg(size.width())
                                                            .arg(label->width())
                                                            .arg(label->sizeHint().width())));
            }
        }
        f.app->window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/identifier_labels.png"));
    }

    // What an identifier field says about -1, twenty nines, 0x or 05ac wraps inside the inspector:
    // the inspector keeps its width, every control in it stays whole and in sight, and the message
    // has the lines it needs, at the smallest window and at a desktop one.
    void identifierMessagesWrapInTheInspector() {
        Animations::Disabled still;
        AppFixture f;
        auto configuration = openOnKeyQ(f, "Wrapped", SelectedTab::deviceEdit);
        auto& device = *configuration->keymap()->main()->sectionDetail()->deviceDetail();
        for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
            f.app->window().resize(size);
            f.settle();
            auto* inspector = shown<SidebarView_Build>(f.app->window());
            QVERIFY(inspector);
            openGroups(inspector);
            const int width = inspector->width();
            for (const char* stored : {"-1", "99999999999999999999", "0x", "05ac"}) {
                const QString what = QStringLiteral("%1 at %2 wide").arg(QLatin1String(stored)).arg(size.width());
                {
                    ActionScope step("Vendor ID");
                    device.setIs_vendor_id_Enabled(true);
                    device.setVendor_id(stored);
                }
                f.settle();
                openGroups(inspector);
                IdentifierGroup* group = inspector->identifierGroup(0);
                QVERIFY2(group->isMarkedWrong(), qPrintable(what));
                // A scroll bar may take its room; nothing may make the inspector wider.
                QVERIFY2(inspector->width() <= width,
                         qPrintable(what + QStringLiteral(": %1 wide, was %2").arg(inspector->width()).arg(width)));
                const QLabel* line = group->problemLabel();
                QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                         qPrintable(what + QStringLiteral(": %1 high for %2")
                                               .arg(line->height())
                                               .arg(line->heightForWidth(line->width()))));
                // Nothing in the inspector reaches past its right edge.
                for (const QWidget* child : inspector->findChildren<QWidget*>()) {
                    if (!child->isVisibleTo(inspector) || child->width() <= 0) continue;
                    const int right = child->mapTo(inspector, QPoint(child->width(), 0)).x();
                    QVERIFY2(right <= inspector->width(),
                             qPrintable(what + QStringLiteral(": %1 \"%2\" ends at %3 of %4")
                                                   .arg(QLatin1String(child->metaObject()->className()),
                                                        child->accessibleName())
                                                   .arg(right)
                                                   .arg(inspector->width())));
                }
                for (int which = 0; which < 3; ++which)
                    QVERIFY2(!inspector->identifierGroup(which)->headerSwitch()->isElided(), qPrintable(what));
            }
            f.app->window().grab().save(
                QStringLiteral(KEYQUILT_BUILD_DIR "/identifier_message_%1.png").arg(size.width()));
            {
                ActionScope step("Vendor ID");
                device.setVendor_id("");
                device.setIs_vendor_id_Enabled(false);
            }
            f.settle();
        }
    }

    // What typing gives in an identifier field, and what the export then does with it: a whole
    // number in decimal, or in hexadecimal after 0x, up to the largest an identifier can be, is held
    // in decimal and shown so once the typing is done; any other text stays as typed, marked wrong
    // with why, until it is mended, and the export names it instead of writing a part of it.
    void identifierFieldsTakeWholeNumbers() {
        Animations::Disabled still;
        AppFixture f;
        auto configuration = openOnKeyQ(f, "Numbers", SelectedTab::deviceEdit);
        auto* inspector = shown<SidebarView_Build>(f.app->window());
        QVERIFY(inspector);
        openGroups(inspector);
        IdentifierGroup* group = inspector->identifierGroup(0);
        QLineEdit* field = group->field();
        QVERIFY(field->isVisible() && field->isEnabled());
        auto& device = *configuration->keymap()->main()->sectionDetail()->deviceDetail();
        const auto vendor = [&] { return device.vendor_id(); };
        // A new configuration's identifiers are not set: empty, not their key names.
        QCOMPARE(field->text(), QString());
        QCOMPARE(vendor(), std::string());
        {
            const QSignalBlocker quiet(group->headerSwitch());
            device.setIs_vendor_id_Enabled(true);
        }
        const QString hex05ac = QStringLiteral("Hexadecimal is written after 0x, as in 0x05ac.");
        const struct {
            const char* typed;
            const char* value;   // the model's value, and the field's once done
            QString problem;     // said under the field; empty for none
            const char* written; // the exported vendor_id, or the end of the export's message
        } cases[] = {
            {"1452", "1452", {}, "1452"},
            {"0x5ac", "1452", {}, "1452"},
            {"0X05AC", "1452", {}, "1452"},
            {"05", "5", {}, "5"},
            {" 12", "12", {}, "12"},
            {"18446744073709551615", "18446744073709551615", {}, "18446744073709551615"},
            {"0xffffffffffffffff", "18446744073709551615", {}, "18446744073709551615"},
            {"0x", "0x", kIdentifierNotice, " is not a whole number"},
            {"05ac", "05ac", hex05ac,
             " is hexadecimal without 0x in front. Write it as \u201C0x05ac\u201D, or in decimal."},
            {"-7", "-7", kIdentifierNotice, " is not a whole number"},
            {"1 2", "1 2", kIdentifierNotice, " is not a whole number"},
            {"abc-12.5x", "abc-12.5x", kIdentifierNotice, " is not a whole number"},
            {"\xEF\xBC\x91\xEF\xBC\x92", "\xEF\xBC\x91\xEF\xBC\x92", kIdentifierNotice, " is not a whole number"},
            {"99999999999999999999", "99999999999999999999", kIdentifierNotice, " is not a whole number"},
            {"0xFFFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFFF", kIdentifierNotice, " is not a whole number"},
            {"", "", {}, " is switched on but not set."},
        };
        field->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(field->window()));
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            for (const QChar character : typed) {
                // As a keyboard sends a character that has no key of its own.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
                QApplication::sendEvent(field, &press);
            }
            f.settle();
            QVERIFY2(field->text() == typed, c.typed); // nothing typed is refused or dropped
            QCOMPARE(vendor(), std::string(c.value));
            QTest::keyClick(field, Qt::Key_Return);
            field->clearFocus();
            f.settle();
            QCOMPARE(field->text(), QString::fromUtf8(c.value));
            QCOMPARE(vendor(), std::string(c.value));
            QCOMPARE(group->problem(), c.problem);
            QCOMPARE(group->isMarkedWrong(), !c.problem.isEmpty());
            // It stays marked until it is mended, also when the inspector shows it again.
            inspector->refresh();
            QCOMPARE(field->text(), QString::fromUtf8(c.value));
            QCOMPARE(group->isMarkedWrong(), !c.problem.isEmpty());
            const std::string written(c.written);
            try {
                const auto document = nlohmann::json::parse(keymapAndCombo_allApp(*configuration));
                QVERIFY2(written[0] != ' ', c.typed);
                QVERIFY2(document.dump().find("\"vendor_id\":" + written) != std::string::npos, c.typed);
            } catch (const ExportError& error) {
                QVERIFY2(written[0] == ' ', c.typed);
                const std::string message = error.message();
                QVERIFY2(message.find("Its vendor_id") != std::string::npos, message.c_str());
                QVERIFY2(message.find(written) != std::string::npos, message.c_str());
                if (!typed.isEmpty())
                    QVERIFY2(message.find("\u201C" + std::string(c.value) + "\u201D") != std::string::npos,
                             message.c_str());
            }
        }
    }
};

QTEST_MAIN(EditorLimitsTest)
#include "editor_limits_test.moc"
