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

TEST(Clock, sharedClockAddsTheLearnedOffsetToEveryStampButNotToTheLocalReading)
{
    const QDateTime fixed(QDate(2026, 3, 1), QTime(9, 30));
    ManualClock manual(fixed);
    ScopedClockOverride use(manual);
    EXPECT_FALSE(sharedClockKnown());
    setSharedClockOffset(-86'400'000); // this machine a day ahead of the server
    EXPECT_TRUE(sharedClockKnown());
    EXPECT_EQ(currentDateTime(), fixed.addDays(-1));
    EXPECT_EQ(localDateTime(), fixed);
    setSharedClockOffset(std::nullopt);
    EXPECT_FALSE(sharedClockKnown());
    EXPECT_EQ(currentDateTime(), fixed);
}

namespace {

const qint64 kLocal = QDateTime(QDate(2031, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
const QDateTime kServer(QDate(2024, 1, 5), QTime(8, 0), Qt::UTC);
const qint64 kTrue = kServer.toMSecsSinceEpoch() - kLocal; // the server's Date ran whole seconds

ServerClockSample sample(qint64 sentAfter, qint64 tookMSecs, QDateTime date)
{
    return {kLocal + sentAfter, kLocal + sentAfter + tookMSecs, std::move(date)};
}

} // namespace

TEST(Clock, learnerTakesTheMiddleOfTheFirstAnswerAndKeepsItWhileLaterAnswersAgree)
{
    ServerClockLearner learner;
    // Sent at local 0, answered 200 ms later, dated 8:00:00 by the server: the server's clock read
    // 8:00:00.000-8:00:00.999 at some moment of those 200 ms.
    const std::optional<qint64> first = learner.learn(std::nullopt, sample(0, 200, kServer));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, kTrue + 400);
    // A second later, a slower answer and one a little early in its second: no change, no jitter.
    EXPECT_EQ(learner.learn(first, sample(1000, 900, kServer.addSecs(1))), std::nullopt);
    EXPECT_EQ(learner.learn(first, sample(5000, 10, kServer.addSecs(5))), std::nullopt);
    EXPECT_EQ(learner.learn(first, sample(5000, 10, kServer.addSecs(4))), std::nullopt); // within slack
}

TEST(Clock, learnerFollowsAClockSetForwardAtOnceAndBackOnlyWhenSeveralAnswersAgree)
{
    struct Case
    {
        const char *what;
        QDateTime date;
        qint64 tookMSecs;
        bool moves;
    };
    const Case cases[] = {
        {"no date", QDateTime(), 10, false},
        {"a date before 2001", QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC), 10, false},
        {"an answer back before it went (a clock set back meanwhile)", kServer.addSecs(60), -5, false},
        {"the server a minute further ahead", kServer.addSecs(60), 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServerClockLearner learner;
        const std::optional<qint64> current = kTrue + 500;
        EXPECT_EQ(learner.learn(current, sample(0, c.tookMSecs, c.date)).has_value(), c.moves);
    }

    // An answer dated a minute back: a cache's copy, or this clock set forward. One such answer
    // leaves the offset; only the third in a row, with no agreeing one between, moves it.
    ServerClockLearner learner;
    const std::optional<qint64> current = kTrue + 500;
    const QDateTime early = kServer.addSecs(-60);
    EXPECT_EQ(learner.learn(current, sample(0, 10, early)), std::nullopt);
    EXPECT_EQ(learner.learn(current, sample(0, 10, kServer)), std::nullopt); // a fresh one between
    EXPECT_EQ(learner.learn(current, sample(0, 10, early)), std::nullopt);
    EXPECT_EQ(learner.learn(current, sample(0, 10, early)), std::nullopt);
    const std::optional<qint64> moved = learner.learn(current, sample(0, 10, early));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, kTrue - 60'000 + 495);
}
