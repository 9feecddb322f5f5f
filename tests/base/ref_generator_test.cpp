/*
 * Checks the reference generators against a clock set by hand. A table gives each kind's
 * generator, the prefix expected at a fixed instant, its length and where its time characters sit,
 * and every test walks that table. ScopedClockOverride makes the generators read the ManualClock
 * for the test's scope, so a reference depends only on the set time plus one random last
 * character.
 */
#include "base/ref_generator.h"

#include "platform/clock.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

using namespace quelmo;

namespace {

// 2026-06-15 12:34:56.789 UTC; its lowest base-31 digits, worked out by hand, are F F A V.
constexpr qint64 instant = 1781526896789;

// One generator under test with the shape its references must have; the fields let every test
// treat both kinds alike.
struct Kind
{
    const char *name;
    std::function<QString()> generate;
    QString expectedPrefix; // everything but the random character, at `instant`
    int length;
    int timeStart; // where the time characters begin
    int timeLength;
};

// Both rows describe the same instant. The reservation time field starts at 3 and is 4 long,
// giving FFAV, while the task field starts at 6 and is 3 long, giving only FAV.
const Kind kinds[] = {
    {"reservation", &ReservationRefGenerator::generate, QStringLiteral("26-FFAV-"), 9, 3, 4},
    {"task", &TaskRefGenerator::generate, QStringLiteral("TSK-26FAV"), 10, 6, 3},
};

} // namespace

TEST(RefGenerator, referenceIsYearTimeDigitsAndOneRandomCharacter)
{
    // The instant is handed to the clock as local time, while the expected prefix is the one
    // worked out from the UTC instant.
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toLocalTime());
    ScopedClockOverride override(clock);
    for (const Kind &kind : kinds) {
        const QString reference = kind.generate();
        ASSERT_EQ(reference.size(), kind.length) << kind.name;
        // chopped(1) drops the random last character, so the comparison covers only the part fixed
        // by the time.
        EXPECT_EQ(reference.chopped(1), kind.expectedPrefix) << kind.name;
        EXPECT_TRUE(referenceAlphabet.contains(reference.back())) << kind.name;
    }
}

TEST(RefGenerator, sameMillisecondDiffersAtMostInTheRandomCharacter)
{
    // The clock never moves between the two calls, so the two references may differ only in their
    // last character.
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    ScopedClockOverride override(clock);
    for (const Kind &kind : kinds) {
        const QString first = kind.generate();
        const QString second = kind.generate();
        EXPECT_EQ(first.chopped(1), second.chopped(1)) << kind.name;
    }
}

TEST(RefGenerator, timeAndRandomCharactersComeOnlyFromTheAlphabet)
{
    ASSERT_EQ(referenceAlphabet.size(), 31);
    // Matches the characters that must never appear among the time or random characters.
    static const QRegularExpression forbidden(QStringLiteral("[01ILO]"));
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    ScopedClockOverride override(clock);
    for (const Kind &kind : kinds) {
        QSet<QChar> randomCharacters;
        // 2,000 draws miss one of 31 characters with a probability of about 1e-28.
        for (int i = 0; i < 2000; ++i) {
            // A fixed step between draws makes the time characters vary, so their alphabet is
            // checked over many values, not one.
            clock.advanceMSecs(7919);
            const QString reference = kind.generate();
            // Only the time field and the last character are checked, since fixed prefix letters
            // such as those of the task kind lie outside the alphabet rules.
            const QString drawn = reference.mid(kind.timeStart, kind.timeLength) + reference.back();
            for (QChar c : drawn)
                ASSERT_TRUE(referenceAlphabet.contains(c)) << kind.name << ": " << reference.toStdString();
            ASSERT_FALSE(forbidden.match(drawn).hasMatch()) << reference.toStdString();
            randomCharacters.insert(reference.back());
        }
        // All 31 characters must turn up as the random character, which shows the draw covers the
        // whole alphabet.
        EXPECT_EQ(randomCharacters.size(), 31) << kind.name;
    }
}

// Time digits are not padded: 5 needs one base-31 digit and 31 needs two, each after the year
// digits 70.
TEST(RefGenerator, smallEpochValuesGiveFewerTimeCharacters)
{
    const struct
    {
        qint64 msecs;
        QString reservationPrefix;
    } cases[] = {
        {5, QStringLiteral("70-7-")},   // one digit: value 5 is '7'
        {31, QStringLiteral("70-32-")}, // 31 is "10" in base 31
    };
    for (const auto &c : cases) {
        ManualClock clock(QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC));
        ScopedClockOverride override(clock);
        EXPECT_EQ(ReservationRefGenerator::generate().chopped(1), c.reservationPrefix);
    }
}
