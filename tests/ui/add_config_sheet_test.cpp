#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "AppFixture.h"
#include "app/library/AddConfigSheetView.h"
#include "model/document/Configuration.h"
#include "platform/SegmentedControl.h"

using namespace kq;
using kq::test::AppFixture;

namespace {

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

QStringList labels(const SegmentedControl* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->label(i);
    return out;
}

void chooseSegment(SegmentedControl* picker, const QString& label) {
    for (int i = 0; i < picker->count(); ++i)
        if (picker->label(i) == label) QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
}

// The sheet with hooks that record what it hands over.
struct Recorded {
    std::vector<std::shared_ptr<Configuration>> decisions;
    int imports = 0;

    AddConfigSheetHooks hooks() {
        return {[this](std::shared_ptr<Configuration> c) { decisions.push_back(std::move(c)); },
                [this] { ++imports; }};
    }
};

std::unique_ptr<AddConfigSheetView> makeSheet(Recorded& recorded) {
    auto sheet = std::make_unique<AddConfigSheetView>(recorded.hooks());
    sheet->resize(sheet->sizeHint());
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet.get())) qWarning("sheet not exposed");
    return sheet;
}

std::string firstKey(const Rows& rows, RowIndex row) {
    const auto keys = rows.orderedKeys(row);
    return keys.empty() ? std::string() : std::string(keys.front()->fromDetail()->output().rawValue());
}

} // namespace

class AddConfigSheetTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh sheet starts with "Basic", "ANSI", "Builtin" and the function row; adding at once
    // makes the start template.
    void startValuesMakeTheStartTemplate() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        QCOMPARE(items(sheet->productPicker()),
                 (QStringList{"Basic", "MacBook Builtin Keyboard", "Totally from scratch"}));
        QCOMPARE(items(sheet->regionPicker()), (QStringList{"JIS", "ANSI", "ISO"}));
        QCOMPARE(labels(sheet->sizePicker()), (QStringList{"FullSize", "TenkeyLess", "Builtin"}));
        QCOMPARE(sheet->productPicker()->currentText(), QStringLiteral("Basic"));
        QCOMPARE(sheet->regionPicker()->currentText(), QStringLiteral("ANSI"));
        QCOMPARE(sheet->sizePicker()->label(sheet->sizePicker()->currentIndex()), QStringLiteral("Builtin"));
        QVERIFY(sheet->functionSwitch()->isChecked());
        QCOMPARE(sheet->addButton()->text(), QStringLiteral("Add Configuration"));
        QCOMPARE(sheet->importButton()->text(), QStringLiteral("Import Configuration"));
        // It opens on its first choice, not on the close button, which Tab reaches and which
        // then shows a focus ring.
        QCOMPARE(sheet->focusWidget(), sheet->productPicker());
        QToolButton* close = sheet->closeButton();
        QCOMPARE(close->size(), QSize(20, 20));
        QCOMPARE(close->focusPolicy(), Qt::TabFocus);
        const QColor ring = close->palette().color(QPalette::Highlight);
        auto nearRing = [&ring](const QColor& pixel) {
            return std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                       std::abs(pixel.blue() - ring.blue()) < 90;
        };
        QVERIFY(!nearRing(close->grab().toImage().pixelColor(10, 1)));
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        // Once active, the first choice shows that it has the focus, as after a Tab.
        QTRY_VERIFY(sheet->testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage marked = sheet->productPicker()->grab().toImage();
        sheet->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(sheet->productPicker()->grab().toImage() != marked);
        close->setFocus(Qt::TabFocusReason);
        QVERIFY(close->hasFocus());
        QVERIFY(nearRing(close->grab().toImage().pixelColor(10, 1)));

        QSignalSpy accepted(sheet.get(), &QDialog::accepted);
        sheet->addButton()->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(recorded.decisions.size(), std::size_t(1));
        QCOMPARE(recorded.imports, 0);
        const auto& made = *recorded.decisions.front();
        QCOMPARE(made.name(), std::string("Basic Config"));
        const Keymap& keymap = *made.keymap();
        QCOMPARE(keymap.keycodeRegion(), KeycodeRegion::ANSI);
        QCOMPARE(firstKey(*keymap.main()->mainRows(), RowIndex::row1), std::string("escape"));
        QCOMPARE(firstKey(*keymap.main()->mainRows(), RowIndex::row6), std::string("keyboard_fn"));
        QVERIFY(keymap.main()->mainRows()->enableArrowKeys());
        QVERIFY(!keymap.main()->isEnableSub() && !keymap.main()->isEnableTenkey());
        QVERIFY(!keymap.main()->sectionDetail()->deviceDetail()->is_builtin_keyboard());
    }

    // What is chosen decides the configuration; scratch ignores region, size and the switch.
    void choicesDecideTheConfiguration() {
        struct Case {
            QString product, region, size;
            bool includeFunction;
            std::string name, row1, row5;
            bool builtin, sub, tenkey;
        };
        const Case cases[] = {
            {"MacBook Builtin Keyboard", "JIS", "FullSize", true, "MacBook Config", "escape", "left_shift", true, true,
             true},
            {"Basic", "ISO", "TenkeyLess", false, "Basic Config", "section", "keyboard_fn", false, true, false},
            {"Totally from scratch", "JIS", "FullSize", false, "Scratch Config", "a", "", false, false, false},
        };
        for (const Case& c : cases) {
            Recorded recorded;
            auto sheet = makeSheet(recorded);
            sheet->regionPicker()->setCurrentText(c.region);
            chooseSegment(sheet->sizePicker(), c.size);
            if (sheet->functionSwitch()->isChecked() != c.includeFunction)
                QTest::mouseClick(sheet->functionSwitch(), Qt::LeftButton);
            QCOMPARE(sheet->functionSwitch()->isChecked(), c.includeFunction);
            // The product last: scratch turns off the choices it ignores.
            sheet->productPicker()->setCurrentText(c.product);
            const bool scratch = c.name == "Scratch Config";
            for (QWidget* choice : std::initializer_list<QWidget*>{sheet->regionPicker(), sheet->sizePicker(),
                                                                    sheet->functionSwitch()})
                QCOMPARE(choice->isEnabled(), !scratch);
            sheet->addButton()->click();
            QCOMPARE(recorded.decisions.size(), std::size_t(1));
            const auto& made = *recorded.decisions.front();
            QCOMPARE(made.name(), c.name);
            const DeviceRows& main = *made.keymap()->main();
            QCOMPARE(firstKey(*main.mainRows(), RowIndex::row1), c.row1);
            QCOMPARE(firstKey(*main.mainRows(), RowIndex::row5), c.row5);
            QCOMPARE(main.sectionDetail()->deviceDetail()->is_builtin_keyboard(), c.builtin);
            QCOMPARE(main.isEnableSub(), c.sub);
            QCOMPARE(main.isEnableTenkey(), c.tenkey);
            QCOMPARE(made.keymap()->keycodeRegion(), KeycodeRegion::ANSI);
        }
    }

    // "Totally from scratch" greys out what it ignores; the close button shows its focus ring.
    void screenshotOfAScratchChoice() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        sheet->productPicker()->setCurrentText(QStringLiteral("Totally from scratch"));
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->closeButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(sheet->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/add_config_sheet.png")));
    }

    void importAndCloseHandOverNothing() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        QSignalSpy accepted(sheet.get(), &QDialog::accepted);
        sheet->importButton()->click();
        QCOMPARE(recorded.imports, 1);
        QVERIFY(recorded.decisions.empty());
        QCOMPARE(accepted.count(), 1);

        Recorded closed;
        auto other = makeSheet(closed);
        QSignalSpy rejected(other.get(), &QDialog::rejected);
        other->closeButton()->click();
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(closed.imports, 0);
        QVERIFY(closed.decisions.empty());
    }

    // From the window: each press lists a new configuration without selecting it; the same
    // choices twice give two configurations of the same name.
    void addedConfigurationsAreListedNotSelected() {
        AppFixture f;
        f.views = HostedViews::standard();
        KeyquiltApp& app = f.start();
        for (int i = 0; i < 2; ++i) {
            f.content().addConfigAction()->trigger();
            auto* sheet = qobject_cast<AddConfigSheetView*>(f.content().addConfigSheet());
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->isVisible());
            sheet->addButton()->click();
            QTRY_VERIFY(!f.content().addConfigSheet());
        }
        QCOMPARE(f.rowNames(), (QStringList{"Basic Config", "Basic Config"}));
        QVERIFY(app.viewModel().isPlaceholder());
        const auto rows = app.store().list();
        QCOMPARE(rows.size(), std::size_t(2));
        QVERIFY(rows[0].id != rows[1].id);
    }

    void screenshot() {
        Recorded recorded;
        auto sheet = makeSheet(recorded);
        const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots");
        QDir().mkpath(folder);
        QVERIFY(sheet->grab().save(folder + "/add_config_sheet.png"));
    }
};

QTEST_MAIN(AddConfigSheetTest)
#include "add_config_sheet_test.moc"
