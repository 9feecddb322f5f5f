/*
 * Checks sql::Value on three fronts. Its constructors normalize what they are given, so that bool,
 * date-time, optional and empty-bytes values compare equal to the form they are stored in. Its to*
 * readers convert between kinds or throw ValueError. And every kind survives a round trip through
 * the notes table of a real database from the SqlTest fixture.
 */
#include "platform/sql/error.h"
#include "platform/sql/value.h"
#include "sql_fixture.h"

#include <iterator>
#include <limits>

using namespace quelmo;
using quelmo::sql::Value;

namespace {

// Local time, so stored values and read-back values are compared as wall-clock times in the
// machine's zone.
QDateTime localTime(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::LocalTime);
}

// Accents, a character outside the BMP and an embedded NUL.
const char16_t s_unicode[] = u"Chambre \u00e9t\u00e9 \U0001F600 with a \0 inside";

} // namespace

TEST(SqlValue, storageRulesOnTheWayIn)
{
    struct Case
    {
        const char *what;
        Value value;
        // What the constructed value must equal, once the constructor has applied its storage
        // rule.
        Value stored;
    };
    const QDateTime time = localTime(10, 15, 30, 900);
    const Case cases[] = {
        {"true is 1", Value(true), Value(qint64(1))},
        {"false is 0", Value(false), Value(qint64(0))},
        {"date-time is whole seconds", Value(time), Value(time.toMSecsSinceEpoch() / 1000)},
        {"before 1970 truncates toward zero", Value(QDateTime::fromMSecsSinceEpoch(-1500)),
         Value(qint64(-1))},
        {"invalid date-time is null", Value(QDateTime()), Value()},
        {"empty optional is null", Value(std::optional<int>()), Value()},
        {"set optional is its value", Value(std::optional<QString>(QStringLiteral("x"))),
         Value(QStringLiteral("x"))},
        {"empty bytes stay bytes", Value(QByteArray()), Value(QByteArray(""))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value, c.stored) << c.what << ": " << c.value.debugText().toStdString();
    }
    // An empty QByteArray stays a blob and is not turned into null.
    EXPECT_EQ(Value(QByteArray()).type(), Value::Type::Blob);
}

TEST(SqlValue, readersConvertOrRefuse)
{
    // Doubles convert to integers toward zero: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(Value(2.9).toInt64(), 2);
    EXPECT_EQ(Value(-2.9).toInt64(), -2);
    EXPECT_EQ(Value(QStringLiteral("42")).toInt64(), 42);
    EXPECT_EQ(Value(qint64(3)).toDouble(), 3.0);
    EXPECT_EQ(Value(qint64(7)).toText(), QStringLiteral("7"));
    // Text gives one byte per character: 'A' and 'z' keep their codes, and U+0100 gives 0, its low
    // byte.
    EXPECT_EQ(Value(QString::fromUtf16(u"A\u0100z")).toBlob(), QByteArray("A\0z", 3));
    EXPECT_FALSE(Value(qint64(0)).toBool());
    EXPECT_TRUE(Value(qint64(1)).toBool());
    EXPECT_TRUE(Value(qint64(-5)).toBool());
    // Integer 0 reads as the epoch in local time.
    EXPECT_EQ(Value(qint64(0)).toDateTime(), QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime));

    EXPECT_THROW(Value(QStringLiteral("x")).toInt64(), sql::ValueError);
    EXPECT_THROW(Value().toInt64(), sql::ValueError);
    EXPECT_THROW(Value(qint64(1)).toBlob(), sql::ValueError);
    EXPECT_THROW(Value(QByteArray("a")).toDouble(), sql::ValueError);
    // Infinity has no integer value, so it is refused like text that is not a number.
    EXPECT_THROW(Value(std::numeric_limits<double>::infinity()).toInt64(), sql::ValueError);
}

using SqlValueRoundTrip = test::SqlTest;

TEST_F(SqlValueRoundTrip, everyKindComesBackAsStored)
{
    const QDateTime written = localTime(10, 15, 30, 900);
    const std::vector<Value> values = {
        Value(),
        Value(std::numeric_limits<qint64>::max()),
        Value(std::numeric_limits<qint64>::min()),
        Value(-0.125),
        Value(QString()),
        Value(QString::fromUtf16(s_unicode, std::size(s_unicode) - 1)),
        Value(QByteArray("\x00\xff\x10", 3)),
        Value(QByteArray()),
        Value(true),
        Value(written),
    };
    const auto back = job([values](sql::Connection &c) {
        for (const Value &value : values)
            c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (?)"), {value});
        std::vector<Value> read;
        c.forEach(QStringLiteral("SELECT body FROM notes ORDER BY id"), {},
                  [&read](const sql::Row &row) { read.push_back(row[0]); });
        return read;
    });
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back[i], values[i]) << i << ": " << back[i].debugText().toStdString();
    // A null QString comes back as text, not as null.
    EXPECT_EQ(back[4].type(), Value::Type::Text);
    EXPECT_EQ(back[7].type(), Value::Type::Blob);
    // The fraction of a second is lost: 10:15:30.900 reads back as 10:15:30 local time.
    EXPECT_EQ(back[9].toDateTime(), localTime(10, 15, 30, 0));
    EXPECT_NE(back[9].toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(back[9].toDateTime().time(), QTime(10, 15, 30));
}
