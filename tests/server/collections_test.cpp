/*
 * Tests the server's sync collections through the fixture's server, client and clock. A pull
 * returns the records changed strictly after a "since" stamp, in change order. The stamps come
 * from the server clock, which keeps moving forward even when the clock stands still or goes back.
 * A push replaces records by id, counts only real changes, and refuses a whole unreadable batch.
 * In multipart forms, bytes arrive as file parts or flattened fields, and pulls return them as
 * objects keyed by index. A sample for each collection, built with the client's own models, must
 * read back to the same model. The helpers build room records, gather ids, look up records and
 * rebuild bytes from index-keyed objects.
 */
#include "server/client_models.h"
#include "server/server_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quelmo::test {
namespace {

// Shared null value for the "deletedAt" of records that are not deleted.
const QJsonValue kNull(QJsonValue::Null);

// A complete room record with fixed values. Only the id, the number and the price vary between
// calls.
QJsonObject room(const QString &id, const QString &number, double price = 25000)
{
    return QJsonObject{{"id", id},
                       {"number", number},
                       {"price", price},
                       {"capacity", 2},
                       {"floor", 1},
                       {"hkStatus", "clean"},
                       {"occStatus", "available"},
                       {"typeId", "t1"},
                       {"hotelId", "h1"},
                       {"createdAt", "2025-01-01T08:00:00.000Z"},
                       {"updatedAt", "2025-01-02T08:00:00.000Z"},
                       {"deletedAt", kNull}};
}

QStringList idsOf(const QJsonArray &records)
{
    // Keeps the server's order, so tests can check the order of changes.
    QStringList ids;
    for (const QJsonValue &record : records)
        ids.append(record.toObject().value("id").toString());
    return ids;
}

QJsonObject findById(const QJsonArray &records, const QString &id)
{
    for (const QJsonValue &record : records)
        if (record.toObject().value("id").toString() == id)
            return record.toObject();
    // An empty object when no record has the id, so a later contains() on it is false.
    return {};
}

// The bytes of an index-keyed byte object, in the order of the keys' numbers.
QByteArray bytesOfObject(const QJsonObject &object)
{
    // Keys are decimal strings. Sorting them as text would put "10" before "2", so each key is
    // turned into a number and the pairs are sorted by it.
    std::vector<std::pair<int, int>> items;
    for (auto it = object.begin(); it != object.end(); ++it)
        items.emplace_back(it.key().toInt(), it.value().toInt());
    std::sort(items.begin(), items.end());
    QByteArray bytes;
    for (const auto &[index, byte] : items)
        bytes.append(char(byte));
    return bytes;
}

QByteArray everyByteValue()
{
    // All 256 values in order, with byte i equal to i. A zero or a high byte that gets lost or
    // changed then shows up.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

TEST_F(ServerFixture, pullAnswersWhatChangedStrictlyAfterSinceInChangeOrderStampedByTheServer)
{
    // Rooms a, b and c are stamped one second apart. Then a is edited one second after c, which
    // gives it the newest stamp and moves it to the end.
    server.putRecords("rooms", QJsonArray{room("a", "101")});
    serverTime = serverTime.addSecs(1);
    server.putRecords("rooms", QJsonArray{room("b", "102")});
    serverTime = serverTime.addSecs(1);
    server.putRecords("rooms", QJsonArray{room("c", "103")});
    serverTime = serverTime.addSecs(1);
    EXPECT_TRUE(server.editRecord("rooms", "a", QJsonObject{{"hkStatus", "dirty"}}));

    const QJsonArray all = pull("rooms");
    EXPECT_EQ(idsOf(all), QStringList({"b", "c", "a"}));
    EXPECT_EQ(all[0].toObject().value("updatedAt").toString(), "2025-03-01T11:00:01.000Z");
    EXPECT_EQ(all[2].toObject().value("updatedAt").toString(), "2025-03-01T11:00:03.000Z");
    EXPECT_EQ(all[2].toObject().value("hkStatus").toString(), "dirty");
    // The edit keeps the stored creation time, and only the server's stamp changes.
    EXPECT_EQ(all[2].toObject().value("createdAt").toString(), "2025-01-01T08:00:00.000Z");
    // Using b's own stamp as "since" leaves b out, because only changes strictly after it count.
    EXPECT_EQ(idsOf(pull("rooms", all[0].toObject().value("updatedAt").toString())), QStringList({"c", "a"}));
    EXPECT_TRUE(pull("rooms", latestChange(all)).isEmpty());
    EXPECT_TRUE(pull("clients").isEmpty());
    // No "since": everything.
    EXPECT_EQ(await(client->get("rooms/sync")).data.toObject().value("result").toArray().size(), 3);

    // A clock that stands still, then one that goes back an hour: every stamp is still new.
    server.putRecords("rooms", QJsonArray{room("d", "104"), room("e", "105")});
    // d and e are stamped on a clock that has not moved since a's edit, and f on one set back an
    // hour. Each still gets the next millisecond after the last stamp: one, two and three
    // milliseconds past a's.
    serverTime = serverTime.addSecs(-3600);
    server.putRecords("rooms", QJsonArray{room("f", "106")});
    const QJsonArray later = pull("rooms", latestChange(all));
    ASSERT_EQ(idsOf(later), QStringList({"d", "e", "f"}));
    EXPECT_EQ(later[0].toObject().value("updatedAt").toString(), "2025-03-01T11:00:03.001Z");
    EXPECT_EQ(later[2].toObject().value("updatedAt").toString(), "2025-03-01T11:00:03.003Z");
    EXPECT_EQ(idsOf(pull("rooms", later[0].toObject().value("updatedAt").toString())),
              QStringList({"e", "f"}));
}

TEST_F(ServerFixture, collectionPathsRefuseABadSinceAnUnknownCollectionAndMissingOrExpiredTokens)
{
    // Turns a refused request into its status and message pair, so each case fits in one
    // comparison.
    const auto refusal = [](QCoro::Task<net::HttpResponse> task) {
        const Refusal r = refusalOf(std::move(task));
        return std::pair(r.status, r.message);
    };
    // A "since" that is not a stamp is refused with 400, not treated as having no "since".
    EXPECT_EQ(refusal(pullRequest("rooms", "yesterday")), std::pair(400, QString("INVALID_SINCE")));
    EXPECT_EQ(refusal(client->get("bookings/sync")), std::pair(404, QString("NOT_FOUND")));

    // A client with no token, which both pull and push refuse.
    const auto anonymous = makeClient({});
    EXPECT_EQ(refusal(anonymous->get("rooms/sync")), std::pair(401, QString("UNAUTHORIZED_ACCESS")));
    EXPECT_EQ(refusal(anonymous->post("users/createSync", QJsonArray{})),
              std::pair(401, QString("UNAUTHORIZED_ACCESS")));
    // Expired tokens get a different message from a missing one, so the client can tell when to
    // refresh.
    server.expireAccessTokens();
    EXPECT_EQ(refusal(client->get("rooms/sync")), std::pair(401, QString("token_expired")));
    EXPECT_EQ(refusal(client->post("users/createSync", QJsonArray{})),
              std::pair(401, QString("token_expired")));
}

TEST_F(ServerFixture, pushReplacesRecordsByIdAndARepeatedPushChangesNothing)
{
    // "received" counts the records read from the request, and "changed" counts those that ended
    // up stored differently.
    const QJsonObject answer = push("rooms", QJsonArray{room("r1", "101"), room("r2", "102")});
    EXPECT_EQ(answer.value("received").toInt(), 2);
    EXPECT_EQ(answer.value("changed").toInt(), 2);
    const QJsonArray first = pull("rooms");
    ASSERT_EQ(idsOf(first), QStringList({"r1", "r2"}));
    // The server's stamp replaces the client's "updatedAt"; the rest is kept as pushed.
    EXPECT_EQ(withoutKey(first[0].toObject(), "updatedAt"), withoutKey(room("r1", "101"), "updatedAt"));
    EXPECT_EQ(first[0].toObject().value("updatedAt").toString(), "2025-03-01T11:00:00.000Z");
    // The latest stamp so far, used below to see whether a later push registered a change.
    const QString bookmark = latestChange(first);

    // The clock moves by a minute, so any record stamped again would carry a visibly newer stamp.
    serverTime = serverTime.addSecs(60);
    EXPECT_EQ(push("rooms", QJsonArray{room("r1", "101"), room("r2", "102")}).value("changed").toInt(), 0);
    EXPECT_TRUE(pull("rooms", bookmark).isEmpty());
    EXPECT_EQ(server.record("rooms", "r1")->value("updatedAt").toString(), "2025-03-01T11:00:00.000Z");

    // Only a real change counts; another "updatedAt" from the client alone is none.
    QJsonObject retimed = room("r2", "102");
    // Only "updatedAt" differs from the stored r2. Because the server sets that key itself, this
    // is not a change.
    retimed.insert("updatedAt", "2025-02-02T09:00:00.000Z");
    // r1's price goes from 25000 to 30000, which is the only real change, so the count is 1.
    EXPECT_EQ(push("rooms", QJsonArray{room("r1", "101", 30000), retimed}).value("changed").toInt(), 1);
    const QJsonArray changed = pull("rooms", bookmark);
    ASSERT_EQ(idsOf(changed), QStringList({"r1"}));
    EXPECT_EQ(changed[0].toObject().value("price").toDouble(), 30000);

    // Replaced, not merged: a key the client no longer sends is gone, so a pull cannot bring back
    // a value that the client has cleared.
    push("users", QJsonArray{QJsonObject{{"id", "u1"}, {"name", "Ada"}, {"phone", "+237 1"}}});
    // The second push leaves out "phone", and the stored record loses it instead of keeping the
    // old value.
    push("users", QJsonArray{QJsonObject{{"id", "u1"}, {"name", "Ada"}}});
    EXPECT_FALSE(server.record("users", "u1")->contains("phone"));
}

TEST_F(ServerFixture, aPushThatCannotBeReadIsRefusedWholeAndStoresNothing)
{
    // One malformed request body for one collection, labelled for the trace.
    struct Case
    {
        const char *what;
        QString collection;
        QByteArray body;
    };
    // Covers a broken body, the wrong top-level shape, a bad record after a good one, a non-text
    // id, a non-object item, and byte lists that are text or out of the 0 to 255 range.
    const std::vector<Case> cases{
        {"not JSON", "rooms", "[{\"id\": "},
        {"an object, not a list", "rooms", R"({"id": "r1"})"},
        {"a record without id after a good one", "rooms", R"([{"id": "r1"}, {"number": "102"}])"},
        {"a number as id", "rooms", R"([{"id": 12}])"},
        {"a list item that is no object", "rooms", R"([{"id": "r1"}, 3])"},
        {"bytes as text", "users", R"([{"id": "u1", "bytes": "abc"}])"},
        {"a byte out of range", "hotels", R"([{"id": "h1", "bytes": [1, 300]}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Refusal refusal = refusalOf(client->request("POST", c.collection + "/createSync", c.body));
        EXPECT_EQ(refusal.status, 400);
        EXPECT_EQ(refusal.message, "INVALID_RECORDS");
        // Nothing is stored, even in the cases where the first record was valid, so a refusal
        // never leaves part of a batch behind.
        EXPECT_TRUE(server.records(c.collection).isEmpty());
    }
}

TEST_F(ServerFixture, multipartDataFieldAndFilePartsStoreTheBytesThatPullsSendAsIndexKeyedObjects)
{
    const QByteArray bytes = everyByteValue();
    // Only collections that accept multipart forms are tried, and each has its own key for the
    // bytes.
    for (const SyncCollection &collection : syncCollectionTable()) {
        if (!collection.multipart)
            continue;
        SCOPED_TRACE(collection.name.toStdString());
        // x1 gets a file part and x2 gets none, so the test sees both shapes.
        const QJsonArray records{QJsonObject{{"id", "x1"}, {"createdAt", "2025-01-01T08:00:00.000Z"}},
                                 QJsonObject{{"id", "x2"}}};
        const net::MultipartForm form{
            .fields = {{"data", compactJson(records)}},
            .files = {{"x1", "image_2025-03-01T12:00:00.000.jpg", bytes, "image/jpeg"}},
        };
        // Both records are stored, including x2, which has no file.
        EXPECT_EQ(pushForm(collection.name, form).value("changed").toInt(), 2);

        const QJsonArray pulled = pull(collection.name);
        const QJsonObject x1 = findById(pulled, "x1").value(collection.bytesKey).toObject();
        // One key per byte. The key "10" holds 10 because byte i of the input is i.
        ASSERT_EQ(x1.size(), 256);
        EXPECT_EQ(x1.value("10").toInt(), 10);
        EXPECT_EQ(x1.value("255").toInt(), 255);
        EXPECT_EQ(bytesOfObject(x1), bytes);
        // A record with no file part comes back with no bytes key at all.
        EXPECT_FALSE(findById(pulled, "x2").contains(collection.bytesKey));

        // A file part that names no record of the request refuses the whole form.
        const net::MultipartForm orphan{
            .fields = {{"data", compactJson(QJsonArray{QJsonObject{{"id", "x3"}}})}},
            .files = {{"nobody", "a.jpg", "ab", "image/jpeg"}}};
        // The file part names "nobody", which is no record in the data, so the form is refused and
        // x3 from the same form is not stored.
        const Refusal refusal = refusalOf(client->postMultipart(collection.name + "/createSync", orphan));
        EXPECT_EQ(refusal.status, 400);
        EXPECT_FALSE(server.record(collection.name, "x3"));
    }
    const net::MultipartForm fileForRooms{.fields = {{"data", compactJson(QJsonArray{room("r1", "101")})}},
                                          .files = {{"r1", "a.jpg", "ab", "image/jpeg"}}};
    // Rooms take no file part, so even one named after a record of the request is refused.
    EXPECT_EQ(refusalOf(client->postMultipart("rooms/createSync", fileForRooms)).status, 400);
}

TEST_F(ServerFixture, flattenedMultipartFieldsAreReadBackIntoRecordsTheClientReads)
{
    // Fields are flattened as data[index][key]. Repeated "bytes" fields build a list of byte
    // values in the order sent.
    const net::MultipartForm form{
        .fields = {{"data[0][id]", "u1"},
                   {"data[0][name]", "Ada"},
                   {"data[0][role]", "house_keeper"},
                   {"data[0][phone]", ""},
                   {"data[0][isActive]", "true"},
                   {"data[0][bytes]", "1"},
                   {"data[0][bytes]", "2"},
                   {"data[0][bytes]", "3"},
                   {"data[0][createdAt]", "2025-01-01T08:00:00.000Z"},
                   {"data[1][id]", "u2"},
                   {"data[1][isActive]", "false"},
                   {"data[1][bytes]", "7"}},
        .files = {{"u2", "user_image_2025-03-01T12:00:00.000.jpg", QByteArray("\x00\xff", 2), "image/jpeg"}},
    };
    EXPECT_EQ(pushForm("users", form).value("received").toInt(), 2);

    const QJsonArray pulled = pull("users");
    const QJsonObject u1 = findById(pulled, "u1");
    EXPECT_EQ(u1.value("name").toString(), "Ada");
    // The text "true" becomes a JSON boolean.
    EXPECT_EQ(u1.value("isActive"), QJsonValue(true));
    // An empty field value is stored as null.
    EXPECT_TRUE(u1.value("phone").isNull());
    EXPECT_EQ(bytesOfObject(u1.value("bytes").toObject()), QByteArray("\x01\x02\x03"));
    const QJsonObject u2 = findById(pulled, "u2");
    EXPECT_EQ(u2.value("isActive"), QJsonValue(false));
    // The file part wins over the flattened list.
    EXPECT_EQ(bytesOfObject(u2.value("bytes").toObject()), QByteArray("\x00\xff", 2));

    // The client's own model reads the record. The role text maps to the housekeeper enum, and the
    // null phone gives no phone.
    const UserModel user = UserModel::fromJson(u1);
    EXPECT_EQ(user.role, UserRole::housekeeper);
    EXPECT_EQ(user.bytes, QByteArray("\x01\x02\x03"));
    EXPECT_FALSE(user.phone);
}

// One record per collection that the demo data leaves empty, and those with bytes, as the client
// writes them; `bytes` travels as a file part.
struct Sample
{
    QString collection;
    QJsonObject record;
    // When set, these bytes are sent as a file part named after the record's id.
    std::optional<QByteArray> bytes;
};

std::vector<Sample> clientSamples()
{
    // Fixed UTC times, so that the models' JSON can be compared exactly after the round trip.
    const QDateTime created(QDate(2025, 2, 1), QTime(9, 30), Qt::UTC);
    const QDateTime updated = created.addDays(1);
    const QDateTime day(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // The length is passed so that the array keeps exactly these 19 bytes, whatever they contain.
    const QByteArray logo("\x89PNG\r\n\x1a\n-logo-bytes", 19);
    return {
        {"clients",
         ClientModel{.id = "c1",
                     .idNumber = "CNI-123",
                     .name = "Awa",
                     .type = ClientType::company,
                     .phone = "+237 1",
                     .email = "awa@x.test",
                     .fidelityStatus = FidelityStatus::gold,
                     .preferences = "calme",
                     .groupId = "g1",
                     .createdAt = created,
                     .updatedAt = updated}
             .toJson(),
         std::nullopt},
        {"reservations",
         ReservationModel{.id = "res1",
                          .reference = "25-AB3C-4",
                          .checkIn = day,
                          .checkOut = day.addDays(2),
                          .stayStatus = StayStatus::checkedIn,
                          .discount = 12.5,
                          .paymentStatus = PaymentStatus::partial,
                          .isCancelled = true,
                          .clientId = "c1",
                          .roomId = "r1",
                          .createdAt = created,
                          .updatedAt = updated,
                          .deletedAt = updated}
             .toJson(),
         std::nullopt},
        {"reservation-extras",
         ReservationExtraModel{.id = "re1",
                               .reservationId = "res1",
                               .extraId = "e1",
                               .date = day,
                               .createdAt = created,
                               .updatedAt = updated}
             .toJson(),
         std::nullopt},
        {"payments",
         PaymentModel{.id = "p1",
                      .amount = 35000.5,
                      .date = day,
                      .reservationId = "res1",
                      .paymentMethodId = "m1",
                      .createdAt = created,
                      .updatedAt = updated}
             .toJson(),
         std::nullopt},
        {"activities",
         ActivityModel{.id = "a1",
                       .label = "reservation_created",
                       .description = "25-AB3C-4",
                       .date = day,
                       .userId = "u1",
                       .createdAt = created,
                       .updatedAt = updated}
             .toJson(),
         std::nullopt},
        {"tasks",
         TaskModel{.id = "t1",
                   .reference = "TSK-25ABC4",
                   .label = "Lampe",
                   .description = "Changer l'ampoule",
                   .status = TaskStatus::doing,
                   .priority = TaskPriority::urgent,
                   .dueDate = day,
                   .roomId = "r1",
                   .assigneeId = "u2",
                   .assignerId = "u1",
                   .createdAt = created,
                   .updatedAt = updated}
             .toJson(),
         std::nullopt},
        {"room-images",
         RoomImageModel{.id = "i1",
                        .link = "https://x.test/i1.jpg",
                        .image = logo,
                        .roomId = "r1",
                        .createdAt = created,
                        .updatedAt = updated}
             .toJson(),
         logo},
        {"users",
         UserModel{.id = "u1",
                   .name = "Ada",
                   .phone = "+237 2",
                   .role = UserRole::housekeeper,
                   .email = "ada@x.test",
                   .picture = "https://x.test/u1.jpg",
                   .bytes = logo,
                   .password = "$2a$04$hash",
                   .isActive = true,
                   .hotelId = "h1",
                   .createdAt = created,
                   .updatedAt = updated}
             .toJson(),
         logo},
        {"hotels",
         HotelModel{.id = "h1",
                    .name = "Teranga",
                    .logo = "https://x.test/logo.png",
                    .bytes = logo,
                    .type = HotelType::residence,
                    .currency = "XAF",
                    .groupId = "g1",
                    .createdAt = created,
                    .updatedAt = updated}
             .toJson(),
         logo},
    };
}

TEST_F(ServerFixture, everyRecordTheClientPushesComesBackAsTheSameModel)
{
    for (const Sample &sample : clientSamples()) {
        SCOPED_TRACE(sample.collection.toStdString());
        const SyncCollection *collection = findCollection(sample.collection);
        ASSERT_TRUE(collection);
        // Multipart collections receive the record as the "data" field, plus a file part when the
        // sample has bytes. The others receive a plain JSON list.
        if (collection->multipart) {
            net::MultipartForm form{.fields = {{"data", compactJson(QJsonArray{sample.record})}},
                                    .files = {}};
            if (sample.bytes)
                form.files.append(
                    {sample.record.value("id").toString(), "image.jpg", *sample.bytes, "image/jpeg"});
            pushForm(sample.collection, form);
        } else {
            push(sample.collection, QJsonArray{sample.record});
        }
        const QJsonArray pulled = pull(sample.collection);
        // Each sample uses a different collection, and the fixture starts empty, so each pull
        // holds just the sample.
        ASSERT_EQ(pulled.size(), 1);
        // Reads the pulled record with the client's model and writes it back, which throws if the
        // client cannot read it.
        const QJsonObject read = clientModelReaders().value(sample.collection)(pulled[0].toObject());
        // "updatedAt" is left out because the server stamps it again on push.
        EXPECT_EQ(withoutKey(read, "updatedAt"), withoutKey(sample.record, "updatedAt"));
        if (sample.collection == "room-images") {
            // A room image's bytes travel as a file part, so the model must get back exactly the
            // bytes sent.
            EXPECT_EQ(RoomImageModel::fromJson(pulled[0].toObject()).image, sample.bytes);
        }
    }
}

} // namespace
} // namespace quelmo::test
