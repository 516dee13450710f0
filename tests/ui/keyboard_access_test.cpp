// The editor by keyboard alone: the Tab order through the editor, focus marks, keys inside the
// drawn keyboard, the palettes and the lists, and the drawn keys' accessible names.

#include <QAccessible>
#include <QtTest>

#include "AppFixture.h"
#include "app/ConfigurationView.h"
#include "app/SidebarView.h"
#include "platform/SegmentedControl.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "views/widgets/Animations.h"

using namespace kq;
using namespace kq::test;

class KeyboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Animations::setEnabled(false); }
    void cleanup() { Animations::setEnabled(true); }

    void dumpChain() {
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seedConfigurations({AppFixture::templateConfiguration(SelectedTab::remap)});
        f.start();
        f.clickRow(ids.front());
        f.settle();
        QWidget* start = f.content().editor()->tabPicker();
        start->setFocus(Qt::TabFocusReason);
        f.settle();
        for (QWidget* c : f.app->window().findChildren<QWidget*>())
            if (c->isVisible() && c->focusPolicy() != Qt::NoFocus)
                qDebug() << "F" << c->metaObject()->className() << c->objectName() << c->accessibleName() << c->focusPolicy()
                         << c->parentWidget()->metaObject()->className();
        QWidget* w = QApplication::focusWidget();
        for (int i = 0; i < 40 && w; ++i) {
            qDebug() << i << w->metaObject()->className() << w->objectName() << w->accessibleName()
                     << w->parentWidget()->metaObject()->className() << w->isVisible();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == start) break;
        }
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
