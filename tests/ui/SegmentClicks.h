#pragma once

// Picks a segment of a segmented control the way a user does: a click on its label.

#include <QString>
#include <QtTest>

#include "views/widgets/SegmentedControl.h"

namespace kq::test {

inline void clickSegment(SegmentedControl* picker, const QString& label) {
    for (int i = 0; i < picker->count(); ++i)
        if (picker->label(i) == label) QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
}

} // namespace kq::test
