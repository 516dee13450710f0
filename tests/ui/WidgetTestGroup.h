#pragma once

// Several widget test files compiled into one program (see tests/CMakeLists.txt). Included before
// each of them: their QTEST_MAIN registers the test under its file name instead of defining main(),
// and WidgetTestGroupMain.cpp runs the test named on the command line.

#include <QtTest>
#include <QtWidgets>

#include "ui/WidgetTestRegistry.h"

// For a test that makes its own applications and registers itself, as QTEST_MAIN does here.
#define KEYQUILT_WIDGET_TEST_GROUP 1

// What Qt's QTEST_MAIN does in main(), done in a function of its own.
#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                                         \
    static int kqRun##TestObject(int argc, char* argv[]) {                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        QTEST_MAIN_SETUP()                                                                                             \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    static const bool kqRegistered##TestObject = ::kq::test::registerWidgetTest(__FILE__, &kqRun##TestObject);
