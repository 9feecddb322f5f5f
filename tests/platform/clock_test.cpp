#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace quelmo;

TEST(Clock, overrideReplacesAndRestoresTheProcessClock)
{
    const QDateTime fixed(QDate(2026, 3, 1), QTime(9, 30));
    ManualClock manual(fixed);
    {
        ScopedClockOverride outer(manual);
        EXPECT_EQ(currentDateTime(), fixed);
        manual.advanceSecs(90);
        EXPECT_EQ(currentDateTime(), fixed.addSecs(90));

        ManualClock other(fixed.addYears(1));
        {
            ScopedClockOverride inner(other);
            EXPECT_EQ(currentDateTime().date().year(), 2027);
        }
        EXPECT_EQ(currentDateTime(), fixed.addSecs(90));
    }
    EXPECT_LT(qAbs(currentDateTime().secsTo(QDateTime::currentDateTime())), 5);
}
