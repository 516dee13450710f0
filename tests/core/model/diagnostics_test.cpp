/*
 * Checks when diagnostic lines reach the stream and in what form. Outside a batch a line is
 * written at once and not flushed; inside one, lines are held until the outermost batch ends, then
 * written together with a single flush. Batches are scope objects, so the braces in these tests
 * decide when text appears.
 */
#include <gtest/gtest.h>

#include "../CapturedDiagnostics.h"

using namespace kq;

using kq::test::CapturedDiagnostics;

TEST(Diagnostics, LinesAreWrittenWithoutAFlushEach) {
    CapturedDiagnostics out;
    printDiagnostic("first");
    // An empty line still writes its line break.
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

    { const DiagnosticBatch empty; }
    EXPECT_EQ(out.flushes(), 1) << "nothing held, nothing flushed";
    printDiagnostic("after");
    EXPECT_EQ(out.text(), "before\none\ntwo\nthree\nafter\n");
}

TEST(Diagnostics, SilencedLinesAreDroppedInsideABatchToo) {
    CapturedDiagnostics out;
    {
        const DiagnosticBatch batch;
        // Silence applies at the moment of printing: the line is lost although the stream is back
        // before the batch ends.
        setDiagnosticStream(nullptr);
        printDiagnostic("dropped");
        setDiagnosticStream(&out.stream());
        printDiagnostic("kept");
    }
    EXPECT_EQ(out.text(), "kept\n");
}

TEST(Diagnostics, ABatchWritesARepeatedLineOnceWithItsCount) {
    CapturedDiagnostics out;
    {
        const DiagnosticBatch batch;
        // The remainder is zero at 0, 700 and 1400, hence three times. Lines come out in the order
        // of their first appearance.
        for (int i = 0; i < 2100; ++i) {
            printDiagnostic("タップホールド両方カスタマイズされていない");
            if (i == 0) printDiagnostic("now layer1");
            if (i % 700 == 0) printDiagnostic("return nil");
        }
        printDiagnostic("last");
    }
    EXPECT_EQ(out.text(),
              "タップホールド両方カスタマイズされていない (2100 times)\nnow layer1\nreturn nil (3 times)\nlast\n");
    EXPECT_EQ(out.flushes(), 1);

    // What a worker hands over is counted the same way, and nothing is left held after it.
    {
        const DiagnosticBatch batch;
        printDiagnostic("elementIndex: 5");
        printDiagnostic("elementIndex: 5");
        // Taking the held text empties the batch, so the next equal line starts a new count.
        EXPECT_EQ(DiagnosticBatch::takeHeld(), "elementIndex: 5 (2 times)\n");
        printDiagnostic("elementIndex: 5");
    }
    EXPECT_EQ(out.text(),
              "タップホールド両方カスタマイズされていない (2100 times)\nnow layer1\nreturn nil (3 times)\nlast\n"
              "elementIndex: 5\n");
}
