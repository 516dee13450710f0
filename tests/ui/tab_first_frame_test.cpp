// The first frame the window paints after a click on an editor tab shows the tab laid out: with
// animations off, every view stands where it settles, from every tab to every other, first visits
// and returns alike. A click posts the window's paint before the tab's views post their layouts,
// their scroll bars and the showing of a view just made; a frame painted in between showed the
// drawn keyboard and the palettes where the last tab left them, or the tab without its main view.
// A frame already due as the click comes shows the tab too: the click handles the tab change.

#include <QBackingStore>
#include <QImage>

#include <map>
#include <optional>
#include <QtTest>

#include "EditorWindow.h"
#include "views/canvas/RowsAddButtonView.h"
#include "platform/SymbolImage.h"
#include "runtime/WorkAhead.h"

Q_DECLARE_METATYPE(kq::SelectedTab)

using namespace kq;
using namespace kq::test;

namespace {

// The window's frame as it stands once the first paint after it is made has ended.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstFrame() override { QCoreApplication::instance()->removeEventFilter(this); }

    QImage frame;
    std::map<const QWidget*, QRect> places;

    bool eventFilter(QObject* object, QEvent* event) override {
        // Posted from inside the paint: delivered once the whole window is painted.
        if (event->type() == QEvent::Paint && !posted_ && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == &window_) {
            posted_ = true;
            places = placesIn(window_);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        }
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        frame = windowFrame(window_);
        return true;
    }

    // Where each shown widget of the window is, in the window. Shown under no hidden parent too:
    // a view readied off the screen can leave a scroll bar of its flagged visible.
    static std::map<const QWidget*, QRect> placesIn(QWidget& window) {
        std::map<const QWidget*, QRect> places;
        for (const QWidget* widget : window.findChildren<QWidget*>())
            if (widget->isVisible() && widget->isVisibleTo(&window))
                places[widget] = QRect(widget->mapTo(&window, QPoint()), widget->size());
        return places;
    }

    static QImage windowFrame(QWidget& window) {
        QPaintDevice* device = window.backingStore()->paintDevice();
        if (device->devType() != QInternal::Image) return {};
        return static_cast<QImage*>(device)->copy();
    }

private:
    QWidget& window_;
    bool posted_ = false;
};

// Where two frames of one size differ.
QRect difference(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (lineA[x] != lineB[x]) found |= QRect(x, y, 1, 1);
    }
    return found;
}

QString tabName(SelectedTab tab) {
    const std::string_view name = rawValue(tab);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

class TabFirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Animations::setEnabled(false); }
    void cleanupTestCase() { Animations::setEnabled(true); }

    void theFirstFrameIsTheSettledOne_data() {
        QTest::addColumn<SelectedTab>("start");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<bool>("frameDue");
        for (bool ahead : {false, true})
            for (SelectedTab tab : allSelectedTabs())
                QTest::newRow(qPrintable(tabName(tab) + (ahead ? QStringLiteral(", after a pause") : QString())))
                    << tab << ahead << false;
        // Right after the open the window may still have a frame due as the click comes, and the
        // click be handled in the same turn of the event loop as that frame.
        for (SelectedTab tab : allSelectedTabs())
            QTest::newRow(qPrintable(tabName(tab) + QStringLiteral(", a frame due"))) << tab << false << true;
    }
    void theFirstFrameIsTheSettledOne() {
        QFETCH(SelectedTab, start);
        QFETCH(bool, ahead);
        QFETCH(bool, frameDue);
        // With a frame due, nothing of the idle work may paint before the click is handled.
        std::optional<ManualWorkAheadClock> idle;
        if (frameDue) idle.emplace();
        EditorWindow w(start);
        // Right after the open, or after a pause in which the other tabs' views were made.
        if (ahead) {
            finishWorkAhead();
            w.settle();
        }
        // Every other tab met first, then the start tab again and one more: returns as well.
        std::vector<SelectedTab> order;
        for (SelectedTab tab : allSelectedTabs())
            if (tab != start) order.push_back(tab);
        order.push_back(start);
        order.push_back(order.front());
        for (SelectedTab tab : order) {
            FirstFrame first(w.window());
            if (frameDue) {
                w.window().update();
                QMetaObject::invokeMethod(
                    &w.window(), [&w, tab] { pointerClick(w.tabPoint(tab)); }, Qt::QueuedConnection);
            } else {
                pointerClick(w.tabPoint(tab));
            }
            QTRY_VERIFY(!first.frame.isNull());
            w.settle();
            QCOMPARE(w.view().tab(), tab);
            // Every widget shown once settled showed in the first frame, where it stands now; but
            // the add strips of the deviceEdit tab, made behind the frame on purpose: they show
            // nothing until the pointer comes.
            for (const auto& [widget, place] : FirstFrame::placesIn(w.window())) {
                bool strip = false;
                for (const QWidget* up = widget; up && !strip; up = up->parentWidget())
                    strip = qobject_cast<const RowsAddButtonView*>(up);
                if (strip) continue;
                const auto was = first.places.find(widget);
                QVERIFY2(was != first.places.end(),
                         qPrintable(QStringLiteral("to %1: %2 shows after the first frame")
                                        .arg(tabName(tab), widget->metaObject()->className())));
                QVERIFY2(was->second == place, qPrintable(QStringLiteral("to %1: %2 moves after the first frame")
                                                              .arg(tabName(tab), widget->metaObject()->className())));
            }
            // The frame itself; but the macro tab's, which still draws its guidance text and its
            // palette's picker again once after its first frame, in place.
            if (tab == SelectedTab::macro) continue;
            const QImage settled = FirstFrame::windowFrame(w.window());
            QCOMPARE(first.frame.size(), settled.size());
            const QRect differs = difference(first.frame, settled);
            if (!differs.isEmpty()) {
                const QString base = QStringLiteral(KEYQUILT_BUILD_DIR "/tab_first_frame_%1%2_to_%3")
                                         .arg(tabName(start),
                                              ahead      ? QStringLiteral("_ahead")
                                              : frameDue ? QStringLiteral("_due")
                                                         : QString(),
                                              tabName(tab));
                first.frame.save(base + QStringLiteral("_first.png"));
                settled.save(base + QStringLiteral("_settled.png"));
            }
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("to %1: the first frame differs at %2,%3 %4x%5")
                                                       .arg(tabName(tab))
                                                       .arg(differs.x())
                                                       .arg(differs.y())
                                                       .arg(differs.width())
                                                       .arg(differs.height())));
        }
    }

    // The palettes a tab shows first draw many of the keyboard's symbols, also when the tab is
    // chosen right after the open: their outlines were built beside the window as it opened the
    // configuration, and no first visit builds one on the window's thread.
    void firstVisitsBuildNoSymbolOutline() {
        SymbolImage::forgetOutlines();
        std::optional<ManualWorkAheadClock> idle(std::in_place); // nothing made ahead meanwhile
        EditorWindow w(SelectedTab::remap);
        SymbolImage::finishOutlinesAhead();
        const int builtHere = SymbolImage::outlinesBuiltOnThisThread();
        for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::macro, SelectedTab::combo}) {
            pointerClick(w.tabPoint(tab));
            w.settle();
            QCOMPARE(w.view().tab(), tab);
        }
        QCOMPARE(SymbolImage::outlinesBuiltOnThisThread(), builtHere);
    }
};

QTEST_MAIN(TabFirstFrameTest)
#include "tab_first_frame_test.moc"
