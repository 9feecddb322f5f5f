/*
 * Checks the JSON helpers: byte objects, ISO times, decimals, strictly typed text, integers and
 * booleans, null-entry removal, and the Arg marker used by copyWith arguments. Readers take an
 * object and a key, give nullopt for a null or missing value where the result is optional, and
 * throw JsonConversionError when the value has the wrong kind. parse builds each input from JSON
 * text.
 */
#include "data/models/json_helpers.h"
#include "data/models/undifined.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Invalid text or a non-object document gives an empty object, so a broken test literal shows up
// as a missing key.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Byte objects map decimal index keys to byte values.
TEST(JsonHelpers, byteObjectsAreOrderedByTheIntegerValueOfTheirKeys)
{
    // Twelve bytes: sorted as text the keys would run 0, 1, 10, 11, 2, ...
    const QJsonObject json =
        parse(R"({"image": {"0": 137, "1": 80, "2": 78, "3": 71, "4": 13, "5": 10, "6": 26,
                                                 "7": 10, "8": 0, "9": 255, "10": 1, "11": 2}})");
    // Twelve entries show the bytes follow numeric key order: in text order the values of keys 10
    // and 11 would come right after key 1.
    EXPECT_EQ(readJsonBytes(json, u"image"), QByteArray::fromHex("89504e470d0a1a0a00ff0102"));
    EXPECT_EQ(readJsonBytes(parse(R"({"image": {"0": 137, "1": 80, "2": 78}})"), u"image"),
              QByteArray::fromHex("89504e"));
    // A null value gives nullopt, while an empty object gives a present, empty byte array.
    EXPECT_EQ(readJsonBytes(parse(R"({"image": null})"), u"image"), std::nullopt);
    EXPECT_EQ(readJsonBytes(parse(R"({"image": {}})"), u"image"), QByteArray());

    // Rejected forms: an array, base64 text, a value above 255, a negative value, a fraction, a
    // non-numeric key and a numeric string.
    for (const char *bad :
         {R"({"b": [1, 2]})", R"({"b": "AQI="})", R"({"b": {"0": 256}})", R"({"b": {"0": -1}})",
          R"({"b": {"0": 1.5}})", R"({"b": {"x": 1}})", R"({"b": {"0": "1"}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readJsonBytes(parse(bad), u"b"), JsonConversionError);
    }
    // Writing produces a JSON array, not the keyed object the reader takes.
    EXPECT_EQ(bytesToJson(QByteArray::fromHex("00ff10")), QJsonArray({0, 255, 16}));
    EXPECT_EQ(bytesToJson(std::nullopt), QJsonValue(QJsonValue::Null));
}

// formatJsonTime must equal Qt's ISO text with milliseconds for UTC inputs before and after the
// epoch, at the limits of four-digit years, and for negative and five-digit years.
TEST(JsonHelpers, writtenTimesMatchQtsIsoTextAcrossCalendarEdges)
{
    const QDateTime utc[] = {
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1900, 3, 1), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(12, 30, 5, 42), Qt::UTC),
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2100, 3, 1), QTime(6, 0), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(-5, 6, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC),
    };
    for (const QDateTime &time : utc) {
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(formatJsonTime(time), time.toString(Qt::ISODateWithMs));
        const QDateTime local = time.toLocalTime();
        // A local input is converted to UTC before formatting, so its text is that of the UTC
        // equivalent.
        EXPECT_EQ(formatJsonTime(local), local.toUTC().toString(Qt::ISODateWithMs));
    }
    // Every day of four years, at an odd time of day.
    QDateTime day(QDate(2023, 1, 1), QTime(17, 3, 4, 5), Qt::UTC);
    // 4 × 366 = 1464 consecutive days exceed four years, so the run crosses a leap day and every
    // month end; ASSERT stops at the first mismatch and reports its index.
    for (int i = 0; i < 4 * 366; ++i, day = day.addDays(1))
        ASSERT_EQ(formatJsonTime(day), day.toString(Qt::ISODateWithMs)) << i;
}

TEST(JsonHelpers, timesReadAsUtcOrLocalAndWriteAsUtcWithMilliseconds)
{
    // A trailing Z gives a UTC time, written back with .000 milliseconds.
    const std::optional<QDateTime> utc = readJsonTime(parse(R"({"t": "2025-03-01T11:00:00Z"})"), u"t");
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    EXPECT_EQ(formatJsonTime(*utc), "2025-03-01T11:00:00.000Z");
    EXPECT_EQ(timeToJson(utc), QJsonValue("2025-03-01T11:00:00.000Z"));

    // The offset is applied and the result kept in UTC: 12:00:00.250 at +01:00 becomes
    // 11:00:00.250Z.
    const std::optional<QDateTime> offset =
        readJsonTime(parse(R"({"t": "2025-03-01T12:00:00.250+01:00"})"), u"t");
    EXPECT_EQ(offset->timeSpec(), Qt::UTC);
    EXPECT_EQ(formatJsonTime(*offset), "2025-03-01T11:00:00.250Z");

    // Text without a zone is read as local time, not UTC.
    const std::optional<QDateTime> local = readJsonTime(parse(R"({"t": "2025-03-01T11:00:00"})"), u"t");
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*local, QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::LocalTime));

    // A null value and a missing key both give nullopt; bad text, an out-of-range month and a
    // numeric timestamp throw.
    EXPECT_EQ(readJsonTime(parse(R"({"t": null})"), u"t"), std::nullopt);
    EXPECT_EQ(readJsonTime(parse(R"({})"), u"t"), std::nullopt);
    EXPECT_EQ(timeToJson(std::nullopt), QJsonValue(QJsonValue::Null));
    for (const char *bad :
         {R"({"t": "yesterday"})", R"({"t": "2025-13-01T00:00:00Z"})", R"({"t": 1704067200000})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readJsonTime(parse(bad), u"t"), JsonConversionError);
    }
}

TEST(JsonHelpers, decimalsAcceptNumbersAndNumericText)
{
    // Numbers and numeric text are read, with surrounding spaces trimmed and exponent form
    // accepted, as 1e3 = 1000. Non-numeric text, empty text, NaN text, a boolean, null or a
    // missing key give nullopt instead of throwing.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {R"({"price": 12.5})", 12.5},     {R"({"price": "12.5"})", 12.5},
        {R"({"price": " 12.5 "})", 12.5}, {R"({"price": 15000})", 15000},
        {R"({"price": "abc"})", {}},      {R"({"price": ""})", {}},
        {R"({"price": null})", {}},       {R"({})", {}},
        {R"({"price": "NaN"})", {}},      {R"({"price": true})", {}},
        {R"({"price": "1e3"})", 1000},
    };
    for (const auto &[json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(readJsonDecimal(parse(json), u"price"), expected);
    }
}

TEST(JsonHelpers, otherKindsMustMatchExactly)
{
    // Text, integer and boolean readers accept only their own JSON kind: the number 3 is not text,
    // the text "3" is not an integer, and 2.5 is not an integer.
    const QJsonObject json =
        parse(R"({"id": "r-1", "n": 3, "big": 9007199254740993, "f": 2.5, "b": true, "s": "3", "o": {}})");
    EXPECT_EQ(readJsonText(json, u"id"), "r-1");
    EXPECT_EQ(readJsonText(json, u"missing"), std::nullopt);
    // The required reader returns the value but throws on a missing key, where the optional reader
    // gives nullopt.
    EXPECT_EQ(readRequiredJsonText(json, u"id"), "r-1");
    EXPECT_EQ(readJsonInteger(json, u"n"), 3);
    EXPECT_EQ(readJsonInteger(json, u"missing"), std::nullopt);
    EXPECT_EQ(readJsonBool(json, u"b"), true);
    EXPECT_EQ(readJsonBool(json, u"missing"), std::nullopt);

    EXPECT_THROW(readJsonText(json, u"n"), JsonConversionError);
    EXPECT_THROW(readJsonText(json, u"o"), JsonConversionError);
    EXPECT_THROW(readRequiredJsonText(json, u"missing"), JsonConversionError);
    EXPECT_THROW(readJsonInteger(json, u"f"), JsonConversionError);
    EXPECT_THROW(readJsonInteger(json, u"s"), JsonConversionError);
    EXPECT_THROW(readJsonInteger(json, u"b"), JsonConversionError);
    EXPECT_THROW(readJsonBool(json, u"n"), JsonConversionError);
    EXPECT_THROW(readJsonBool(json, u"s"), JsonConversionError);
    try {
        readJsonText(json, u"n");
    } catch (const JsonConversionError &error) {
        // The error message quotes the offending key.
        EXPECT_NE(std::string(error.what()).find("\"n\""), std::string::npos) << error.what();
    }
}

TEST(JsonHelpers, nullEntriesAreDroppedByValueNotByKey)
{
    // Only entries whose value is null are dropped: a key named null with a text value, and a
    // zero, both stay.
    QJsonObject json{{"id", "r-1"}, {"deletedAt", QJsonValue::Null}, {"null", "kept"}, {"n", 0}};
    const QJsonObject kept = withoutNullEntries(json);
    // QJsonObject returns its keys sorted, hence id, n, null.
    EXPECT_EQ(kept.keys(), (QStringList{"id", "n", "null"}));
    EXPECT_TRUE(isNullEntry(QJsonValue::Null));
    EXPECT_FALSE(isNullEntry(QJsonValue(false)));
    // An empty optional is written as JSON null, and a set one as its value.
    EXPECT_EQ(optionalToJson(std::optional<QString>()), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(optionalToJson(std::optional<double>(2.5)), QJsonValue(2.5));
}

TEST(KeepMarker, anArgumentKeepsByDefaultAndReplacesOrClearsWhenGiven)
{
    struct Args
    {
        // Each Arg starts undefined; resolve returns the current value for an undefined Arg and
        // the given value otherwise.
        Arg<QString> name{};
        Arg<std::optional<QString>> note{};
        Arg<double> price{};
    };
    const QString name = "101";
    const std::optional<QString> note = "vue";
    const auto copy = [&](const Args &args) {
        return std::tuple{resolve(args.name, name), resolve(args.note, note), resolve(args.price, 10.0)};
    };
    EXPECT_EQ(copy({}), std::tuple(name, note, 10.0));
    EXPECT_EQ(copy({.name = undefined, .note = undefined}), std::tuple(name, note, 10.0));
    // For an optional field nullopt counts as a given value and clears it, unlike undefined.
    EXPECT_EQ(copy({.note = std::nullopt}), std::tuple(name, std::optional<QString>(), 10.0));
    // An integer 12 given for a double field resolves to 12.0.
    EXPECT_EQ(copy({.name = QStringLiteral("102"), .price = 12}), std::tuple(QString("102"), note, 12.0));
    EXPECT_TRUE(Arg<std::optional<int>>().isUndefined());
    EXPECT_FALSE(Arg<std::optional<int>>(std::nullopt).isUndefined());
    EXPECT_EQ(undefined, Undefined{});
}
