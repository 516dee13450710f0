// A drag over the window is decoded once, however many key cells and inspector keycaps it passes
// and however often the pointer moves: a payload of megabytes from another program costs one
// decode, not one per pointer move. The decoded payload is let go when the drag leaves the window
// or ends.

#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "../../AppFixture.h"
#include "CellFixture.h"
#include "app/ConfigurationView.h"
#include "runtime/Animations.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/KeytopDetails.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"

using namespace kq;
using namespace kq::test;

namespace {

// What the window system does during a drag: it tells the window, which hands each event to the
// widget under the pointer (enter and leave included when that widget changes).
class WindowDrag {
public:
    WindowDrag(QWidget& window, const QMimeData* data) : window_(window), data_(data) {}

    bool enter(QPoint at) {
        QDragEnterEvent event(at, Qt::CopyAction, data_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.windowHandle(), &event);
        return event.isAccepted();
    }
    bool move(QPoint at) {
        QDragMoveEvent event(at, Qt::CopyAction, data_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.windowHandle(), &event);
        return event.isAccepted();
    }
    bool drop(QPoint at) {
        QDropEvent event(at, Qt::CopyAction, data_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.windowHandle(), &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(window_.windowHandle(), &event);
    }

private:
    QWidget& window_;
    const QMimeData* data_;
};

QPoint inWindow(const QWidget& target, QPointF at) { return target.mapTo(target.window(), at.toPoint()); }

// Nested arrays filling 16 MiB, the largest payload a drop reads: seconds and hundreds of
// megabytes to decode, and no drag record in the end.
QByteArray deepPayload() {
    const qsizetype depth = 8 * 1024 * 1024;
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

class DragOnceTest : public QObject {
    Q_OBJECT
private slots:
    void aDragIsDecodedOnce() {
        Animations::Disabled still;
        AppFixture f;
        const Uuid id = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap)}).front();
        f.views = HostedViews::standard();
        f.start();
        QWidget& window = f.app->window();
        window.resize(1700, 1000);
        f.content().setInspectorPresented(true);
        f.clickRow(id);
        auto configuration = f.app->viewModel().configuration();
        const auto keys = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row4);
        auto* rows = window.findChild<AllDeviceView*>()->deviceView(Devices::main)->rowsView(Block::main);
        auto* first = qobject_cast<KeyboardKeyView*>(rows->cellOf(keys[3].get()));
        auto* second = qobject_cast<KeyboardKeyView*>(rows->cellOf(keys[4].get()));
        QVERIFY(first && second);
        QTest::mouseClick(first, Qt::LeftButton, {}, first->keytopRect().center().toPoint());
        f.settle();
        KeyTopView_ToDetail* keycap = nullptr;
        auto shownKeycap = [&window, &keycap] {
            for (auto* candidate : window.findChildren<KeyTopView_ToDetail*>())
                if (candidate->isVisible()) keycap = candidate;
            return keycap != nullptr;
        };
        QTRY_VERIFY(shownKeycap());
        const QPoint overFirst = inWindow(*first, first->keytopRect().center());
        const QPoint overSecond = inWindow(*second, second->keytopRect().center());
        const QPoint overKeycap = inWindow(*keycap, keycap->keytopRect().center());

        // A palette key: over two key cells and the inspector's keycap, then dropped there.
        {
            std::unique_ptr<QMimeData> data(makeMimeData(targetPalettePayload("X")));
            WindowDrag drag(window, data.get());
            const std::size_t before = dragDecodeCount();
            QVERIFY(drag.enter(overFirst));
            for (int i = 0; i < 10; ++i) {
                QVERIFY(drag.move(overFirst + QPoint(i % 3, 0)));
                QVERIFY(drag.move(overSecond + QPoint(0, i % 3)));
            }
            QVERIFY(drag.move(overKeycap));
            QCOMPARE(dragDecodeCount(), before + 1);
            QVERIFY(drag.drop(overKeycap));
            QCOMPARE(dragDecodeCount(), before + 1);
            f.settle();
            QVERIFY(keys[3]->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized());

            // The drop ended the drag: the same data in a new drag is read again, once, and again
            // after it left the window.
            QVERIFY(drag.enter(overSecond));
            QVERIFY(drag.move(overSecond));
            QCOMPARE(dragDecodeCount(), before + 2);
            drag.leave();
            QVERIFY(drag.enter(overSecond));
            QCOMPARE(dragDecodeCount(), before + 3);
            drag.leave();
        }

        // Sixteen megabytes of nested arrays: decoded once for the whole drag, refused everywhere.
        {
            auto data = std::make_unique<QMimeData>();
            data->setData(QString::fromLatin1(mime::kDragClass), deepPayload());
            WindowDrag drag(window, data.get());
            const std::size_t before = dragDecodeCount();
            QVERIFY(!drag.enter(overFirst));
            for (int i = 0; i < 20; ++i) {
                QVERIFY(!drag.move(overFirst + QPoint(i % 3, 0)));
                QVERIFY(!drag.move(overSecond));
            }
            QVERIFY(!drag.move(overKeycap));
            QVERIFY(!drag.drop(overKeycap));
            QCOMPARE(dragDecodeCount(), before + 1);
        }
    }

    // The macro step editor likewise: a drag over its step cells and the insertion slots between
    // them is decoded once, and a drop takes what was decoded.
    void aDragOverMacroStepsIsDecodedOnce() {
        Animations::Disabled still;
        AppFixture f;
        auto configuration = richConfiguration("Steps");
        const auto& macro = configuration->macroCollection()->_collection()[1];
        auto steps = macro->toDetailCollection()->collection();
        for (int i = 0; i < 4; ++i) steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a));
        macro->toDetailCollection()->setCollection(steps);
        configuration->selections()->setTab(SelectedTab::macro);
        const Uuid id = f.seedConfigurations({configuration}).front();
        f.views = HostedViews::standard();
        f.start();
        QWidget& window = f.app->window();
        window.resize(1440, 900);
        f.clickRow(id);
        auto shownEditor = [&window] {
            auto* editor = window.findChild<SelectedMacro_ToDetail_macrosView*>();
            return editor && editor->isVisible() ? editor : nullptr;
        };
        QTRY_VERIFY(shownEditor());
        auto* editor = shownEditor();
        const auto cells = editor->cells();
        QVERIFY(cells.size() >= 4);
        auto* insert = editor->findChild<QWidget*>(QStringLiteral("insertAfterButton"));
        QVERIFY(insert);
        QList<QPoint> over;
        for (auto* cell : cells) over << inWindow(*cell, QRectF(cell->rect()).center());
        const QPoint overInsert = inWindow(*insert, QRectF(insert->rect()).center());

        std::unique_ptr<QMimeData> data(makeMimeData(targetPalettePayload("X")));
        WindowDrag drag(window, data.get());
        const std::size_t before = dragDecodeCount();
        QVERIFY(drag.enter(over.front()));
        for (int round = 0; round < 5; ++round)
            for (const QPoint& at : over) QVERIFY(drag.move(at + QPoint(round % 2, 0)));
        QVERIFY(drag.move(overInsert));
        QCOMPARE(dragDecodeCount(), before + 1);
        const std::size_t stepsBefore = macro->toDetailCollection()->collection().size();
        QVERIFY(drag.drop(overInsert));
        QCOMPARE(dragDecodeCount(), before + 1);
        f.settle();
        QCOMPARE(f.app->viewModel().configuration()->selections()->macro()->toDetailCollection()->collection().size(),
                 stepsBefore + 1);

        // A payload of megabytes: one decode for the whole drag, refused everywhere.
        auto deep = std::make_unique<QMimeData>();
        deep->setData(QString::fromLatin1(mime::kDragClass), deepPayload());
        WindowDrag heavy(window, deep.get());
        const std::size_t heavyBefore = dragDecodeCount();
        const auto shownCells = editor->cells();
        QVERIFY(!heavy.enter(inWindow(*shownCells.front(), QRectF(shownCells.front()->rect()).center())));
        for (auto* cell : shownCells) QVERIFY(!heavy.move(inWindow(*cell, QRectF(cell->rect()).center())));
        QVERIFY(!heavy.drop(inWindow(*shownCells.back(), QRectF(shownCells.back()->rect()).center())));
        QCOMPARE(dragDecodeCount(), heavyBefore + 1);
    }

    // Running out of memory while decoding refuses the drag instead of ending the program.
    void runningOutOfMemoryRefusesTheDrag() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than a cap leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer reserves more address space than a cap leaves");
#endif
#endif
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(mime::kDragClass), deepPayload());
        int channel[2];
        QCOMPARE(pipe(channel), 0);
        const pid_t child = fork();
        QVERIFY(child != -1);
        if (child == 0) {
            close(channel[0]);
            // The address space in use now (from /proc/self/statm, in pages) and 64 MB more: far
            // less than the decode needs.
            long pages = 0;
            if (FILE* statm = fopen("/proc/self/statm", "r")) {
                if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
                fclose(statm);
            }
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_AS, &cap);
            QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            move.accept();
            acceptDragIfUsed(&move, [](const DragClass&) { return true; });
            const char* said = move.isAccepted() ? "accepted" : "refused";
            (void)!write(channel[1], said, strlen(said));
            _exit(0);
        }
        close(channel[1]);
        std::string said;
        char buffer[64];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(got));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the child died");
        QCOMPARE(QString::fromStdString(said), QStringLiteral("refused"));
    }
};

QTEST_MAIN(DragOnceTest)
#include "drag_once_test.moc"
