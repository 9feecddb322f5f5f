/*
 * Tests the push half of synchronisation. Rows written through the data access objects stay
 * unsynchronised until SyncService pushes them to the fixture's loopback server. Each test then
 * reads what that server received and how many rows are still unsynced. SyncPushTest builds on
 * SyncFixture, seeds the inventory before each test, and adds helpers that build a client and a
 * desk reservation. The tests cover the order of collections sent to createSync, the key order of
 * JSON and multipart bodies, and pictures sent both as file parts and as byte fields. They also
 * cover what refusals, dropped connections and edits made during a push leave behind for the next
 * push.
 */
#include "state/services/sync_service.h"

#include "data/dao/client_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/room_image_dao.h"
#include "data/dao/user_dao.h"
#include "data/models/json_helpers.h"
#include "platform/net/http_error.h"

#include "support/sync_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace quelmo;
using namespace quelmo::test;

namespace {

// Gathers the "id" text of each record in list order. A record whose id is missing or not a string
// adds an empty string, so the list always has one entry per record.
QStringList idsOf(const QJsonArray &records)
{
    QStringList ids;
    for (const QJsonValue &record : records)
        ids.append(record.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// Gives the multipart part names in parsed order, so a test can ask whether a field was sent at
// all.
QStringList partNames(const QList<ReceivedPart> &parts)
{
    QStringList names;
    for (const ReceivedPart &part : parts)
        names.append(part.name);
    return names;
}

class SyncPushTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        // The fixture's own SetUp runs before the seeding, so seedInventory works on a fixture
        // that is already set up.
        SyncFixture::SetUp();
        seedInventory();
    }

    ClientModel newClient(const QString &idNumber) const
    {
        return {.idNumber = idNumber,
                .name = QStringLiteral("Client ") + idNumber,
                .type = ClientType::individual,
                .phone = QStringLiteral("+237 600"),
                .email = idNumber + QStringLiteral("@mail.test"),
                .fidelityStatus = FidelityStatus::newClient,
                .preferences = QStringLiteral("calme"),
                .groupId = groupId};
    }

    // A client inserted through its data access (unsynchronised, with its journal entry).
    QString insertClient(const QString &idNumber)
    {
        return await(ClientDao::insertClient(newClient(idNumber), userId));
    }

    // A reservation made at the desk: a new client, two nights in room1, one booked extra.
    ReservationModel deskReservation() const
    {
        // Check-in at localNoon(12) and check-out at localNoon(14) make the two nights. The client
        // is embedded as a full model rather than referenced by clientId, so inserting the
        // reservation also creates the client that the push test finds in "clients".
        return {.checkIn = localNoon(12),
                .checkOut = localNoon(14),
                .stayStatus = StayStatus::expected,
                .paymentStatus = PaymentStatus::pending,
                .roomId = roomId,
                .client = newClient(QStringLiteral("CNI-1")),
                .extras = QList<ExtraModel>{ExtraModel{.id = extraId}}};
    }
};

TEST_F(SyncPushTest, aNewReservationGoesUpInCollectionOrderAndIsThenSynchronised)
{
    const ReservationModel reservation = deskReservation();
    const PaymentModel payment{.amount = 10000.0, .paymentMethodId = methodId};
    const ReservationModel stored = await(ReservationDao::insertReservation(reservation, userId, payment));
    // Guards the test against passing on an empty push: the insertion must have left unsynced
    // rows.
    ASSERT_GT(unsyncedEverywhere(), 0);

    const SyncOutcome outcome = push();
    EXPECT_TRUE(outcome.isComplete());
    // Parents go before the rows that name them: clients, then reservations, then their extras and
    // payments, with the journal last.
    EXPECT_EQ(requestedCollections(QStringLiteral("createSync")),
              QStringList({"clients", "reservations", "reservation-extras", "payments", "activities"}));

    const QJsonArray reservations = pushedList(QStringLiteral("reservations"));
    ASSERT_EQ(reservations.size(), 1);
    const QJsonObject sent = reservations[0].toObject();
    EXPECT_EQ(sent.value("id").toString(), stored.id);
    EXPECT_EQ(sent.value("reference").toString(), stored.reference);
    EXPECT_EQ(sent.value("stayStatus").toString(), "expected");
    EXPECT_EQ(sent.value("roomId").toString(), roomId);
    EXPECT_EQ(sent.value("checkIn").toString(), formatJsonTime(localNoon(12)));
    // The reservation's clientId must be the id of the client row created alongside it, which ties
    // the embedded client to its stored row.
    EXPECT_EQ(sent.value("clientId").toString(), pushedList("clients")[0].toObject().value("id").toString());
    EXPECT_EQ(pushedList("clients")[0].toObject().value("idNumber").toString(), "CNI-1");
    EXPECT_EQ(pushedList("reservation-extras")[0].toObject().value("extraId").toString(), extraId);
    EXPECT_EQ(pushedList("payments")[0].toObject().value("amount").toDouble(), 10000.0);
    QStringList labels;
    for (const QJsonValue &entry : pushedList("activities"))
        labels.append(entry.toObject().value("label").toString());
    // Sorted because the test fixes which journal entries go up, not their order.
    labels.sort();
    EXPECT_EQ(labels, QStringList({"client_created", "payment_created", "reservation_created"}));

    // A complete push marks every sent row synced, and the server now holds the reservation under
    // its local id.
    EXPECT_EQ(unsyncedEverywhere(), 0);
    EXPECT_TRUE(server.record("reservations", *stored.id));

    // Nothing left to send: no request at all.
    server.clearRequests();
    EXPECT_TRUE(push().isComplete());
    // With nothing unsynced, no collection is posted, not even with an empty list.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The keys of the first record of a pushed JSON list, in the order they stand in the body's text
// (QJsonDocument would sort them). The records here hold no nested objects and no ':' in texts.
static QStringList keysAsSent(const QByteArray &body)
{
    // Only the first record is scanned: the body is cut at the first '}', which works because the
    // records hold no nested objects. For [{"id":"r1","reference":"X"},…] the result is ["id",
    // "reference"].
    const qsizetype end = body.indexOf('}');
    QStringList keys;
    // A key is a run of letters in quotes, preceded by '{' or ',' and followed by ':'. The pattern
    // is static, so it is compiled once for all calls.
    static const QRegularExpression key(QStringLiteral("[{,]\"([A-Za-z]+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(body.left(end))); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

TEST_F(SyncPushTest, recordsGoUpWithTheirKeysInTheServersOrderAsJsonAndAsFormFields)
{
    const PaymentModel payment{.amount = 10000.0, .paymentMethodId = methodId};
    await(ReservationDao::insertReservation(deskReservation(), userId, payment));
    await(UserDao::insertUser(UserModel{.name = QStringLiteral("Bineta"),
                                        .role = UserRole::reception,
                                        .email = QStringLiteral("bineta@hotel.test"),
                                        .password = QStringLiteral("$2a$04$bineta"),
                                        .isActive = true,
                                        .hotelId = hotelId},
                              userId));
    EXPECT_TRUE(push().isComplete());

    const QList<ReceivedRequest> reservations = server.requestsTo(QStringLiteral("reservations/createSync"));
    ASSERT_EQ(reservations.size(), 1);
    // The reservation's JSON keys follow the server's field order, with the timestamps last.
    EXPECT_EQ(keysAsSent(reservations[0].body),
              QStringList({"id", "reference", "checkIn", "checkOut", "stayStatus", "discount", "paymentStatus",
                           "isCancelled", "clientId", "roomId", "departedAt", "createdAt", "updatedAt",
                           "deletedAt"}));
    const QList<ReceivedRequest> payments = server.requestsTo(QStringLiteral("payments/createSync"));
    ASSERT_EQ(payments.size(), 1);
    const QStringList paymentKeys = keysAsSent(payments[0].body);
    ASSERT_FALSE(paymentKeys.isEmpty());
    EXPECT_EQ(paymentKeys.front(), "id");
    // For payments only the edges are pinned: id first, then the three timestamps at the end.
    EXPECT_EQ(paymentKeys.mid(paymentKeys.size() - 3), QStringList({"createdAt", "updatedAt", "deletedAt"}));

    const QList<ReceivedRequest> users = server.requestsTo(QStringLiteral("users/createSync"));
    ASSERT_EQ(users.size(), 1);
    QStringList fields;
    for (const ReceivedPart &part : parseMultipart(users[0])) {
        // Keeps only record 0's text fields. mid(8) drops the eight characters of "data[0][" and
        // chopped(1) drops the closing bracket, so "data[0][email]" gives "email".
        if (part.fileName.isEmpty() && part.name.startsWith(QStringLiteral("data[0][")))
            fields.append(part.name.mid(8).chopped(1));
    }
    // No phone and no picture: their null entries are left out, the others keep their order.
    EXPECT_EQ(fields, QStringList({"id", "name", "role", "email", "password", "isActive", "hotelId", "createdAt",
                                   "updatedAt"}));
}

TEST_F(SyncPushTest, aSoftDeletedRowGoesUpWithItsDeletionTime)
{
    await(RoomDao::deleteRoom(roomId, userId));
    push();
    const QJsonArray rooms = pushedList(QStringLiteral("rooms"));
    ASSERT_EQ(idsOf(rooms), QStringList({roomId}));
    // The deletion time goes up as the row holds it, in the JSON time format, and the server keeps
    // it as a non-null deletedAt.
    EXPECT_EQ(rooms[0].toObject().value("deletedAt").toString(), formatJsonTime(localNoon()));
    EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 0);
    EXPECT_FALSE(server.record("rooms", roomId)->value("deletedAt").isNull());
}

TEST_F(SyncPushTest, usersGoAsFlattenedFieldsWithOneFilePartPerPictureAndItsByteFields)
{
    // The length argument keeps the embedded NUL and the bytes after it. Built from the literal
    // alone, the array would stop at the NUL.
    const QByteArray picture("\x89PNG\r\n\x00\xff", 8);
    await(UserDao::insertUser(UserModel{.name = QStringLiteral("Bineta"),
                                        .role = UserRole::reception,
                                        .email = QStringLiteral("bineta@hotel.test"),
                                        .bytes = picture,
                                        .password = QStringLiteral("$2a$04$bineta"),
                                        .isActive = true,
                                        .hotelId = hotelId},
                              userId));
    await(UserDao::insertUser(UserModel{.name = QStringLiteral("Cheikh"),
                                        .role = UserRole::housewife,
                                        .email = QStringLiteral("cheikh@hotel.test"),
                                        .password = QStringLiteral("$2a$04$cheikh"),
                                        .isActive = false,
                                        .hotelId = hotelId},
                              userId));
    // Read back only to learn which of the two users holds the picture. The test takes the push to
    // list users in this same order.
    const QList<UserModel> users = await(UserDao::getUnsyncedUsers());
    ASSERT_EQ(users.size(), 2);

    EXPECT_TRUE(push().isComplete());
    const QList<ReceivedRequest> requests = server.requestsTo(QStringLiteral("users/createSync"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].header("content-type")->startsWith("multipart/form-data"));
    const QList<ReceivedPart> parts = parseMultipart(requests[0]);

    // Text fields first, record i as data[i][key]; the files after them.
    const int withPicture = users[0].bytes ? 0 : 1;
    const QString pictured = *users[withPicture].id;
    const QString prefix = QStringLiteral("data[%1]").arg(withPicture);
    const QString other = QStringLiteral("data[%1]").arg(1 - withPicture);
    QHash<QString, QString> fields;
    for (const ReceivedPart &part : parts) {
        if (part.fileName.isEmpty())
            fields.insert(part.name, QString::fromUtf8(part.bytes));
    }
    EXPECT_EQ(fields.value(prefix + "[id]"), pictured);
    EXPECT_EQ(fields.value(prefix + "[email]"), "bineta@hotel.test");
    EXPECT_EQ(fields.value(prefix + "[role]"), "reception");
    EXPECT_EQ(fields.value(prefix + "[isActive]"), "true");
    EXPECT_EQ(fields.value(other + "[isActive]"), "false");
    EXPECT_EQ(fields.value(other + "[role]"), "housewife");
    EXPECT_TRUE(fields.contains(prefix + "[createdAt]"));
    // The picture goes both ways: one text field per byte, in order, and the file part.
    QByteArray fieldBytes;
    for (const ReceivedPart &part : parts) {
        if (part.name == prefix + "[bytes]")
            fieldBytes.append(char(part.bytes.toInt()));
    }
    EXPECT_EQ(fieldBytes, picture);
    EXPECT_FALSE(partNames(parts).contains(other + "[bytes]")) << "no picture, no byte field";

    ASSERT_FALSE(parts.isEmpty());
    // Taken as the last part; the checks below confirm it is the only file part and that
    // everything before it is text.
    const ReceivedPart &file = parts.back();
    EXPECT_EQ(file.name, pictured);
    EXPECT_EQ(file.fileName, "user_image_2031-03-10T12:00:00.000.jpg");
    EXPECT_EQ(file.contentType, "image/jpeg");
    EXPECT_EQ(file.bytes, picture);
    EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                            [](const ReceivedPart &p) { return !p.fileName.isEmpty(); }),
              1);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        EXPECT_TRUE(parts[i].fileName.isEmpty()) << "a file part before the text fields";

    // The server holds both users, the picture from the file part.
    EXPECT_EQ(server.record("users", pictured)->value("bytes").toObject().size(), picture.size());
    EXPECT_EQ(unsyncedCount(QStringLiteral("users")), 0);
}

TEST_F(SyncPushTest, hotelLogosAndRoomPicturesGoAsNamedJpegFilesAndAsByteFields)
{
    const QByteArray logo("logo-bytes");
    const QByteArray photo("photo-bytes");
    job([&](sql::Connection &c) {
        // Clearing synced is what makes the hotel row go up at all; the logo goes in the same
        // update.
        update(c, HotelsCompanion{.synced = Value(false), .bytes = Value(logo)}, col(&Hotel::id).eq(hotelId));
        return 0;
    });
    await(
        RoomImageDao::insertImages(QList<RoomImageModel>{RoomImageModel{.image = photo, .roomId = roomId}}));

    EXPECT_TRUE(push().isComplete());
    struct Case
    {
        QString collection;
        QString fileNamePrefix;
        QString bytesKey;
        QByteArray bytes;
    };
    for (const Case &c :
         {Case{"hotels", "hotel_logo_", "bytes", logo}, Case{"room-images", "room_image_", "", photo}}) {
        SCOPED_TRACE(c.collection.toStdString());
        const QList<ReceivedRequest> requests = server.requestsTo(c.collection + "/createSync");
        ASSERT_EQ(requests.size(), 1);
        const QList<ReceivedPart> parts = parseMultipart(requests[0]);
        ASSERT_FALSE(parts.isEmpty());
        EXPECT_EQ(parts.back().fileName, c.fileNamePrefix + "2031-03-10T12:00:00.000.jpg");
        EXPECT_EQ(parts.back().bytes, c.bytes);
        QString recordId;
        QByteArray fieldBytes;
        for (const ReceivedPart &part : parts) {
            if (part.name == "data[0][id]")
                recordId = QString::fromUtf8(part.bytes);
            // An empty bytesKey skips the byte-field collection, so for room images fieldBytes
            // stays empty and is compared with an empty QByteArray.
            if (!c.bytesKey.isEmpty() && part.name == "data[0][" + c.bytesKey + "]")
                fieldBytes.append(char(part.bytes.toInt()));
        }
        // The bytes also go as the record's own field, where its JSON holds them (a room image's
        // record holds none).
        EXPECT_EQ(fieldBytes, c.bytesKey.isEmpty() ? QByteArray() : c.bytes);
        EXPECT_FALSE(recordId.isEmpty());
        EXPECT_EQ(parts.back().name, recordId) << "the file part is named with the record's id";
    }
}

TEST_F(SyncPushTest, aCollectionThatFailsStaysUnsynchronisedWhileTheLaterOnesGo)
{
    // Rows in types (before), rooms (failing) and extras (after).
    job([](sql::Connection &c) { return c.execute(QStringLiteral("UPDATE rooms SET synced = 0")); });
    struct Case
    {
        const char *name;
        LoopbackFault fault;
        bool laterCollectionsGo;
    };
    // Refusals with 500 and 422 both fail only the rooms collection, and the push goes on. A
    // dropped connection makes push() throw, and the collections after rooms are never requested.
    const Case cases[] = {
        {"refused with 500", LoopbackFault::refusal(500, "BOOM"), true},
        {"refused with 422", LoopbackFault::refusal(422, "INVALID"), true},
        {"connection dropped", LoopbackFault{.times = 0, .drop = true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Room types and extras are marked unsynced again in each case because the previous case
        // may have sent them. Rooms need no reset, since each case's fault leaves them unsynced.
        job([](sql::Connection &conn) {
            conn.execute(QStringLiteral("UPDATE room_types SET synced = 0"));
            conn.execute(QStringLiteral("UPDATE extras SET synced = 0"));
            return 0;
        });
        server.clearRequests();
        // Without this, the previous case's fault would still apply on top of this case's fault.
        server.clearFaults();
        server.addFault(QStringLiteral("rooms/createSync"), c.fault);

        std::exception_ptr thrown;
        SyncOutcome outcome;
        // A dropped connection makes push() throw. Catching it lets the case's checks run and
        // records whether it threw.
        try {
            outcome = push();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Room types come before rooms, so they are synced in every case, even the one that stops
        // at rooms.
        EXPECT_EQ(unsyncedCount(QStringLiteral("room-types")), 0);
        EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 1);
        if (c.laterCollectionsGo) {
            EXPECT_FALSE(thrown);
            EXPECT_EQ(outcome.failedCollections(), QStringList({"rooms"}));
            EXPECT_EQ(requestedCollections("createSync"), QStringList({"room-types", "rooms", "extras"}));
            EXPECT_EQ(unsyncedCount(QStringLiteral("extras")), 0);
            // A push that reaches every collection still reports the refused one:
            // throwIfIncomplete raises net::HttpError.
            EXPECT_THROW(outcome.throwIfIncomplete(), net::HttpError);
        } else {
            // The server cannot be reached: the push stops there.
            EXPECT_TRUE(thrown);
            EXPECT_FALSE(requestedCollections("createSync").contains("extras"));
            EXPECT_EQ(unsyncedCount(QStringLiteral("extras")), 1);
        }
    }
    // Once the server takes them, they go.
    server.clearFaults();
    // With the faults gone, the rows left from every case go up and nothing stays unsynchronised.
    EXPECT_TRUE(push().isComplete());
    EXPECT_EQ(unsyncedEverywhere(), 0);
}

TEST_F(SyncPushTest, aRefusedCollectionHoldsBackTheCollectionsThatReferToItWhileTheOthersGo)
{
    const ReservationModel reservation = deskReservation();
    await(ReservationDao::insertReservation(reservation, userId,
                                            PaymentModel{.amount = 5000.0, .paymentMethodId = methodId}));
    // Only the clients push is refused; everything else the server answers normally.
    server.addFault(QStringLiteral("clients/createSync"), LoopbackFault::refusal(500, "BOOM"));

    const SyncOutcome outcome = push();
    // Reservations name the client; booked extras and payments name the reservation.
    EXPECT_EQ(outcome.failedCollections(), QStringList({"clients"}));
    EXPECT_EQ(outcome.heldBackCollections(), QStringList({"reservations", "reservation-extras", "payments"}));
    // Held-back collections are not requested at all. Activities name none of the refused rows, so
    // they still go.
    EXPECT_EQ(requestedCollections(QStringLiteral("createSync")), QStringList({"clients", "activities"}));
    EXPECT_GT(unsyncedCount(QStringLiteral("reservations")), 0);
    EXPECT_GT(unsyncedCount(QStringLiteral("payments")), 0);
    EXPECT_EQ(unsyncedCount(QStringLiteral("activities")), 0);
    EXPECT_THROW(outcome.throwIfIncomplete(), net::HttpError);

    // The next run sends them, parents first.
    server.clearRequests();
    EXPECT_TRUE(push().isComplete());
    // The retry sends the held-back parents before their children. Activities went up in the first
    // run, so they are not sent again.
    EXPECT_EQ(requestedCollections(QStringLiteral("createSync")),
              QStringList({"clients", "reservations", "reservation-extras", "payments"}));
    EXPECT_EQ(unsyncedEverywhere(), 0);
}

TEST_F(SyncPushTest, aRowEditedWhileItsPushIsInFlightGoesAgainWithTheEdit)
{
    const QString id = insertClient(QStringLiteral("CNI-7"));
    // The 300 ms delay holds the clients answer long enough for the test to edit the row the push
    // has already read.
    server.addFault(QStringLiteral("clients/createSync"),
                    LoopbackFault{.delay = std::chrono::milliseconds(300)});
    // The push runs on while the test edits the row it has read and sent.
    QCoro::Task<SyncOutcome> running = SyncService::pushChanges();
    ASSERT_TRUE(
        spinUntil([&] { return !server.requestsTo(QStringLiteral("clients/createSync")).isEmpty(); }));
    ClientModel edited = newClient(QStringLiteral("CNI-7"));
    edited.id = id;
    edited.name = QStringLiteral("Nom corrigé");
    await(ClientDao::updateClient(edited, userId));
    EXPECT_TRUE(await(std::move(running)).isComplete());

    // The push must not mark the edited row synced: only the version it sent was accepted.
    EXPECT_EQ(unsyncedCount(QStringLiteral("clients")), 1) << "the edit was recorded as pushed";
    server.clearRequests();
    push();
    // The next push sends that client once, now carrying the edited name, and the server keeps the
    // edited name.
    ASSERT_EQ(pushedList(QStringLiteral("clients")).size(), 1);
    EXPECT_EQ(pushedList(QStringLiteral("clients"))[0].toObject().value("name").toString(), "Nom corrigé");
    EXPECT_EQ(server.record("clients", id)->value("name").toString(), "Nom corrigé");
    EXPECT_EQ(unsyncedCount(QStringLiteral("clients")), 0);
}

} // namespace
