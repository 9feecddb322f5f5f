/*
 * Checks UserModel's conversions between the server's JSON, the local storage JSON, a database
 * User row and edited copies. fromJson reads bytes as an object keyed by index strings, while
 * toJson writes them as an array and leaves out fields that are absent or null. The storage pair,
 * toStorageJson and fromStorageJson, uses the same shape without the password, and reads bytes
 * only as a list. A value of the wrong JSON kind makes either reader throw JsonConversionError.
 * fromData copies a row column by column, and copyWith replaces only the fields it is handed.
 */
#include "data/models/user_model.h"

#include "data/database/tables/user_table.h"
#include "data/models/json_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Text that is not JSON, or whose top level is not an object, gives an empty object here, because
// QJsonDocument::fromJson returns a null document and object() of that is empty.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A user as the server sends it: a nested hotel and an unknown key, twelve picture bytes.
const char *serverUser = R"({
    "id": "u-1", "name": "Awa Diop", "role": "house_keeper", "email": "awa@hotel.test",
    "phone": "+221 77 000 00 00", "picture": "https://cdn.test/awa.png",
    "bytes": {"0": 137, "1": 80, "2": 78, "3": 71, "4": 13, "5": 10, "6": 26, "7": 10,
              "8": 0, "9": 255, "10": 1, "11": 2},
    "password": "$2a$10$abcdefghijklmnopqrstuuv8M9aA1aA1aA1aA1aA1aA1aA1aA1aA1",
    "isActive": true, "hotelId": "h-1",
    "createdAt": "2025-03-01T11:00:00Z", "updatedAt": "2025-03-02T08:30:00.250Z", "deletedAt": null,
    "hotel": {"id": "h-1", "name": "Teranga"}, "lastSeen": 12
})";

// The same twelve values as the "bytes" object of serverUser, taken in index order "0" to "11".
const QByteArray pictureBytes = QByteArray::fromHex("89504e470d0a1a0a00ff0102");

} // namespace

TEST(UserModel, readsAServerRecordAndWritesItBackWithoutNullEntries)
{
    // The nested hotel and lastSeen are not model fields, and the key list checked below shows
    // that neither of them survives the round trip.
    const UserModel user = UserModel::fromJson(parse(serverUser));
    EXPECT_EQ(user.id, "u-1");
    EXPECT_EQ(user.role, UserRole::housekeeper);
    EXPECT_EQ(user.bytes, pictureBytes);
    EXPECT_EQ(user.isActive, true);
    EXPECT_EQ(user.createdAt, QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC));
    // An explicit JSON null reads as an absent value, not as an error.
    EXPECT_EQ(user.deletedAt, std::nullopt);

    const QJsonObject json = user.toJson();
    // QJsonObject::keys() returns its keys sorted, so this list is alphabetical: twelve keys, with
    // deletedAt (null), hotel and lastSeen dropped.
    EXPECT_EQ(json.keys(), QStringList({"bytes", "createdAt", "email", "hotelId", "id", "isActive", "name",
                                        "password", "phone", "picture", "role", "updatedAt"}));
    EXPECT_EQ(json.value("role"), "house_keeper");
    EXPECT_EQ(json.value("bytes"), QJsonArray({137, 80, 78, 71, 13, 10, 26, 10, 0, 255, 1, 2}));
    // The time is written in UTC with a "Z" and always with three fraction digits, so a second
    // with no fraction gains ".000", while the 250 ms of updatedAt are kept.
    EXPECT_EQ(json.value("createdAt"), "2025-03-01T11:00:00.000Z");
    EXPECT_EQ(json.value("updatedAt"), "2025-03-02T08:30:00.250Z");
    EXPECT_EQ(json.value("isActive"), true);

    // A sparse user keeps only what it has; an unknown role reads as none.
    const UserModel sparse = UserModel::fromJson(parse(R"({"id": "u-2", "role": "chef", "phone": null})"));
    // An unknown role name reads as no role rather than failing; a role of the wrong JSON kind (a
    // number) does throw, as the case table below shows.
    EXPECT_EQ(sparse.role, std::nullopt);
    // With the role gone and phone null, only the id is left to write.
    EXPECT_EQ(sparse.toJson(), parse(R"({"id": "u-2"})"));
}

TEST(UserModel, storageFormHasNoPasswordAndKeepsBytesAsAList)
{
    const UserModel user = UserModel::fromJson(parse(serverUser));
    const QJsonObject stored = user.toStorageJson();
    EXPECT_FALSE(stored.contains("password"));
    // Exactly one key fewer, so the password is the only field the storage form drops.
    EXPECT_EQ(stored.size(), user.toJson().size() - 1);

    const UserModel back = UserModel::fromStorageJson(stored);
    EXPECT_EQ(back.password, std::nullopt);
    EXPECT_EQ(back.bytes, pictureBytes);
    // Storage form to model and back gives the same object, bytes list included.
    EXPECT_EQ(back.toStorageJson(), stored);
    // A password that somehow is in the stored text is read.
    EXPECT_EQ(UserModel::fromStorageJson(parse(R"({"password": "h"})")).password, "h");
}

TEST(UserModel, wrongKindsOfValueAreConversionErrors)
{
    struct Case
    {
        const char *json;
        bool storageForm;
    };
    // The bytes shape depends on the reader: fromJson refuses a list and fromStorageJson refuses
    // an index-keyed object. It also refuses 256 and 1.5, which are not byte values. Dates must be
    // text that parses, so an epoch number and "yesterday" both fail.
    for (const Case &c : {Case{R"({"bytes": [1, 2, 3]})", false}, Case{R"({"bytes": {"0": 1}})", true},
                          Case{R"({"bytes": [1, 256]})", true}, Case{R"({"bytes": [1.5]})", true},
                          Case{R"({"name": 5})", false}, Case{R"({"role": 1})", false},
                          Case{R"({"isActive": "true"})", false}, Case{R"({"createdAt": 1740826800})", false},
                          Case{R"({"updatedAt": "yesterday"})", true}, Case{R"({"hotelId": {}})", true}}) {
        SCOPED_TRACE(c.json);
        EXPECT_THROW(c.storageForm ? UserModel::fromStorageJson(parse(c.json))
                                   : UserModel::fromJson(parse(c.json)),
                     JsonConversionError);
    }
}

TEST(UserModel, fromDataCopiesEveryColumnAndCopyWithKeepsOrClears)
{
    // No time spec is given, so this is local time and its UTC text depends on the machine's zone.
    const QDateTime created(QDate(2025, 1, 2), QTime(9, 0));
    const User row{.id = "u-1",
                   .synced = true,
                   .createdAt = created,
                   .updatedAt = created.addDays(1),
                   .name = "Awa",
                   .phone = std::nullopt,
                   .role = UserRole::reception,
                   .email = "awa@hotel.test",
                   .picture = "p.png",
                   .bytes = QByteArray("\x01\x02", 2),
                   .password = "$2a$10$hash",
                   .isActive = true,
                   .hotelId = "h-1"};
    const UserModel user = UserModel::fromData(row);
    QJsonObject expected =
        parse(R"({"id": "u-1", "name": "Awa", "role": "reception", "email": "awa@hotel.test",
        "picture": "p.png", "bytes": [1, 2], "password": "$2a$10$hash", "isActive": true, "hotelId": "h-1"})");
    // The expected times come from formatJsonTime rather than literals, since a local time's UTC
    // spelling differs from zone to zone.
    expected.insert("createdAt", formatJsonTime(created));
    expected.insert("updatedAt", formatJsonTime(created.addDays(1)));
    // The row's nullopt phone is left out and its synced column has no JSON key, so neither
    // appears.
    EXPECT_EQ(user.toJson(), expected);

    EXPECT_EQ(user.copyWith().toJson(), user.toJson());
    // Only the named fields change, and naming bytes with std::nullopt clears it rather than
    // keeping the old value.
    const UserModel changed = user.copyWith({.name = QStringLiteral("Awa D."), .bytes = std::nullopt});
    EXPECT_EQ(changed.name, "Awa D.");
    EXPECT_EQ(changed.bytes, std::nullopt);
    EXPECT_EQ(changed.email, user.email);
    EXPECT_EQ(changed.role, user.role);
    EXPECT_EQ(changed.createdAt, user.createdAt);
}
