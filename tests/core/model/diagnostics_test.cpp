#include <gtest/gtest.h>

#include "../CapturedDiagnostics.h"

using namespace kq;

using kq::test::CapturedDiagnostics;

TEST(Diagnostics, LinesAreWrittenWithoutAFlushEach) {
    CapturedDiagnostics out;
    printDiagnostic("first");
    printDiagnostic("");
    printDiagnostic("third");
    EXPECT_EQ(out.text(), "first\n\nthird\n");
    EXPECT_EQ(out.flushes(), 0);
}

TEST(Diagnostics, ABatchWritesItsLinesInOnePieceWhenTheOutermostEnds) {
    CapturedDiagnostics out;
    printDiagnostic("before");
    {
        const DiagnosticBatch outer;
        printDiagnostic("one");
        {
            const DiagnosticBatch inner;
            printDiagnostic("two");
        }
        EXPECT_EQ(out.text(), "before\n") << "an inner batch does not write";
        printDiagnostic("three");
        EXPECT_EQ(out.flushes(), 0);
    }
    EXPECT_EQ(out.text(), "before\none\ntwo\nthree\n");
    EXPECT_EQ(out.flushes(), 1);

    {
        const DiagnosticBatch empty;
    }
    EXPECT_EQ(out.flushes(), 1) << "nothing held, nothing flushed";
    printDiagnostic("after");
    EXPECT_EQ(out.text(), "before\none\ntwo\nthree\nafter\n");
}

TEST(Diagnostics, SilencedLinesAreDroppedInsideABatchToo) {
    CapturedDiagnostics out;
    {
        const DiagnosticBatch batch;
        setDiagnosticStream(nullptr);
        printDiagnostic("dropped");
        setDiagnosticStream(&out.stream());
        printDiagnostic("kept");
    }
    EXPECT_EQ(out.text(), "kept\n");
}
