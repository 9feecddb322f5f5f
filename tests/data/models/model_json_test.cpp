/*
 * Checks that each data model reads a server record and writes it back in the server form. The
 * first test feeds each record through a model's fromJson and toJson by way of roundTrip, compares
 * the result with the expected text, and then converts the written object again to show that form
 * is stable. The second test checks that byte fields sent as objects keyed by index strings are
 * read in the numeric order of those keys. The third test lists records holding a value of the
 * wrong JSON kind, and each of these must make the conversion throw JsonConversionError.
 */
#include "data/models/activity_model.h"
#include "data/models/client_model.h"
#include "data/models/extra_model.h"
#include "data/models/hotel_model.h"
#include "data/models/json_helpers.h"
#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Uses EXPECT rather than ASSERT, so malformed text is reported with the text attached and the
// test goes on. In that case QJsonDocument::object() returns an empty object.
QJsonObject parse(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Reads the record into M and writes it straight back, so a case sees only what the model keeps:
// dropped keys, numbers parsed from text and times normalised to UTC. Any exception from fromJson
// passes through to the caller, which the third test relies on.
template<class M>
QJsonObject roundTrip(const QJsonObject &json)
{
    return M::fromJson(json).toJson();
}

using Conversion = QJsonObject (*)(const QJsonObject &);

// The server records below carry keys the models do not know ("ignored"), times with an offset
// and numbers as text; what comes back is the server form the models write.
const char *const noTimes = R"("createdAt": null, "updatedAt": null, "deletedAt": null)";

// One named case: the conversion to run, the server text, and the text the model is expected to
// write.
struct RoundTrip
{
    const char *name;
    Conversion convert;
    // Stored as QByteArray, not as a pointer, because most records are built at run time by the
    // full and withNoTimes helpers and would otherwise point into destroyed temporaries.
    QByteArray record;
    QByteArray expected;
};

// For example, withNoTimes(R"("id": "a-1")") gives {"id": "a-1", "createdAt": null, "updatedAt":
// null, "deletedAt": null}. Expected forms use it where the record had no times, because most
// models write the three time keys as null when they are absent.
QByteArray withNoTimes(const char *fields)
{
    return QByteArray("{") + fields + ", " + noTimes + "}";
}

} // namespace

TEST(ModelJson, serverRecordsReadAndWriteBackInTheServerForm)
{
    // The offset form is read as an instant. For example, 12:00+01:00 is 11:00 UTC.
    const QByteArray timesIn =
        R"("createdAt": "2025-03-01T12:00:00+01:00", "updatedAt": "2025-03-02T08:30:00.250Z", "deletedAt": null)";
    // The same two instants written back in UTC with milliseconds. 12:00+01:00 becomes
    // 11:00:00.000Z, and the existing .250 fraction is kept.
    const QByteArray timesOut =
        R"("createdAt": "2025-03-01T11:00:00.000Z", "updatedAt": "2025-03-02T08:30:00.250Z", "deletedAt": null)";
    // Both lambdas append the time keys after the given fields. full builds the server record and
    // fullOut builds the expected written form.
    const auto full = [&](const char *fields) { return QByteArray("{") + fields + ", " + timesIn + "}"; };
    const auto fullOut = [&](const char *fields) { return QByteArray("{") + fields + ", " + timesOut + "}"; };

    // Nested objects such as roomType, client, payments and user are dropped on write, and numbers
    // sent as text (price "15000.5", discount "10") come back as numbers. Text that is not a
    // number becomes null for prices and amounts but 0 for discount. An unknown enum text falls
    // back to a default, for example hkStatus "Dirty" gives "clean" and hotel type "castle" gives
    // "hotel". Room images and hotels leave out null keys, and a numeric image id 12 is written as
    // the text "12".
    const RoundTrip cases[] = {
        {"room", &roundTrip<RoomModel>,
         full(R"("id": "r-1", "number": "101", "price": "15000.5", "capacity": 2, "floor": 1,
                  "hkStatus": "to_inspect", "occStatus": "occupied", "typeId": "t-1", "hotelId": "h-1",
                  "amenityIds": ["a-1", "a-2"], "roomType": {"id": "t-1"}, "ignored": true)"),
         fullOut(R"("id": "r-1", "number": "101", "price": 15000.5, "capacity": 2, "floor": 1,
                     "hkStatus": "to_inspect", "occStatus": "occupied", "typeId": "t-1", "hotelId": "h-1")")},
        {"room with fallbacks", &roundTrip<RoomModel>,
         withNoTimes(R"("hkStatus": "Dirty", "occStatus": "blocked", "price": "abc", "floor": null)"),
         withNoTimes(R"("id": null, "number": null, "price": null, "capacity": null, "floor": null,
                         "hkStatus": "clean", "occStatus": "available", "typeId": null, "hotelId": null)")},
        {"room type", &roundTrip<RoomTypeModel>,
         full(R"("id": "t-1", "label": "Suite", "categoryId": "c-1", "category": {"id": "c-1"})"),
         fullOut(R"("id": "t-1", "label": "Suite", "categoryId": "c-1")")},
        {"room category", &roundTrip<RoomCategoryModel>,
         full(R"("id": "c-1", "label": "Premium", "ignored": 1)"),
         fullOut(R"("id": "c-1", "label": "Premium")")},
        {"amenity", &roundTrip<AmenityModel>, withNoTimes(R"("id": "a-1")"),
         withNoTimes(R"("id": "a-1", "label": null)")},
        {"payment method", &roundTrip<PaymentMethodModel>, full(R"("id": "pm-1", "label": "Wave")"),
         fullOut(R"("id": "pm-1", "label": "Wave")")},
        {"room amenity", &roundTrip<RoomAmenityModel>,
         full(R"("id": "ra-1", "amenityId": "a-1", "roomId": "r-1")"),
         fullOut(R"("id": "ra-1", "amenityId": "a-1", "roomId": "r-1")")},
        {"room image without null entries or bytes", &roundTrip<RoomImageModel>,
         full(R"("id": 12, "roomId": "r-1", "link": "https://cdn.test/r-1.png", "image": {"0": 137, "1": 80},
                  "room": {"id": "r-1", "hkStatus": "clean", "occStatus": "available"})"),
         R"({"id": "12", "roomId": "r-1", "link": "https://cdn.test/r-1.png",
              "createdAt": "2025-03-01T11:00:00.000Z", "updatedAt": "2025-03-02T08:30:00.250Z"})"},
        {"room image with a room id only", &roundTrip<RoomImageModel>, R"({"roomId": "r-1", "id": null})",
         R"({"roomId": "r-1"})"},
        {"reservation", &roundTrip<ReservationModel>,
         full(R"("id": "res-1", "reference": "25-FFAV-7", "checkIn": "2025-03-01T14:00:00Z",
                  "checkOut": "2025-03-04T11:00:00.000Z", "stayStatus": "checked_in", "discount": "10",
                  "paymentStatus": "partial", "isCancelled": true, "clientId": "c-1", "roomId": "r-1",
                  "departedAt": "2025-03-03T09:30:00Z", "client": {"id": "c-1"}, "payments": [])"),
         fullOut(R"("id": "res-1", "reference": "25-FFAV-7", "checkIn": "2025-03-01T14:00:00.000Z",
                     "checkOut": "2025-03-04T11:00:00.000Z", "stayStatus": "checked_in", "discount": 10,
                     "paymentStatus": "partial", "isCancelled": true, "clientId": "c-1", "roomId": "r-1",
                     "departedAt": "2025-03-03T09:30:00.000Z")")},
        {"reservation with fallbacks", &roundTrip<ReservationModel>,
         R"({"stayStatus": "Checked_In", "paymentStatus": "owing", "isCancelled": null, "discount": "ten"})",
         withNoTimes(R"("id": null, "reference": null, "checkIn": null, "checkOut": null,
                         "stayStatus": "expected", "discount": 0, "paymentStatus": "pending",
                         "isCancelled": false, "clientId": null, "roomId": null, "departedAt": null)")},
        {"booked extra", &roundTrip<ReservationExtraModel>,
         full(
             R"("id": "re-1", "reservationId": "res-1", "extraId": "e-1", "date": "2025-03-02T09:00:00+00:00")"),
         fullOut(
             R"("id": "re-1", "reservationId": "res-1", "extraId": "e-1", "date": "2025-03-02T09:00:00.000Z")")},
        {"payment", &roundTrip<PaymentModel>,
         full(R"("id": "p-1", "amount": "2500.75", "date": "2025-03-02T10:00:00Z", "reservationId": "res-1",
                  "paymentMethodId": "pm-1", "paymentMethod": {"id": "pm-1"})"),
         fullOut(
             R"("id": "p-1", "amount": 2500.75, "date": "2025-03-02T10:00:00.000Z", "reservationId": "res-1",
                     "paymentMethodId": "pm-1")")},
        {"payment without amount", &roundTrip<PaymentModel>, R"({"amount": "n/a"})",
         withNoTimes(R"("id": null, "amount": null, "date": null, "reservationId": null,
                                                 "paymentMethodId": null)")},
        {"extra", &roundTrip<ExtraModel>,
         full(R"("id": "e-1", "label": "Breakfast", "price": 5000, "hotelId": "h-1")"),
         fullOut(R"("id": "e-1", "label": "Breakfast", "price": 5000, "hotelId": "h-1")")},
        {"client", &roundTrip<ClientModel>,
         full(R"("id": "c-1", "idNumber": "SN-123", "name": "Sotrac SA", "type": "company", "phone": "+221",
                  "email": "sotrac@test", "fidelityStatus": "platinum", "preferences": "quiet", "groupId": "g-1")"),
         fullOut(
             R"("id": "c-1", "idNumber": "SN-123", "name": "Sotrac SA", "type": "company", "phone": "+221",
                     "email": "sotrac@test", "fidelityStatus": "platinum", "preferences": "quiet",
                     "groupId": "g-1")")},
        {"client with fallbacks", &roundTrip<ClientModel>,
         R"({"type": "Company", "fidelityStatus": "diamond"})",
         withNoTimes(R"("id": null, "idNumber": null, "name": null, "type": "individual", "phone": null,
                         "email": null, "fidelityStatus": "new_client", "preferences": null, "groupId": null)")},
        {"group", &roundTrip<GroupModel>,
         full(
             R"("id": "g-1", "name": "Teranga", "logo": null, "address": "Dakar", "website": "https://t.test")"),
         fullOut(R"("id": "g-1", "name": "Teranga", "logo": null, "address": "Dakar",
                     "website": "https://t.test")")},
        {"activity", &roundTrip<ActivityModel>,
         full(R"("id": "act-1", "label": "reservation_created", "date": "2025-03-01T12:00:00+01:00",
                  "userId": "u-1", "user": {"id": "u-1"})"),
         fullOut(R"("id": "act-1", "label": "reservation_created", "description": null,
                     "date": "2025-03-01T11:00:00.000Z", "userId": "u-1")")},
        {"hotel without null entries", &roundTrip<HotelModel>,
         full(R"("id": "h-1", "name": "Teranga", "logo": "l.png", "type": "inn", "website": null,
                  "bytes": {"0": 1, "1": 2, "2": 3, "3": 4, "4": 5, "5": 6, "6": 7, "7": 8, "8": 9, "9": 10,
                            "10": 11, "11": 12}, "groupId": "g-1")"),
         R"({"id": "h-1", "name": "Teranga", "logo": "l.png", "type": "inn",
              "bytes": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], "groupId": "g-1",
              "createdAt": "2025-03-01T11:00:00.000Z", "updatedAt": "2025-03-02T08:30:00.250Z"})"},
        {"hotel type fallbacks", &roundTrip<HotelModel>, R"({"type": "castle"})", R"({"type": "hotel"})"},
        {"hotel without type", &roundTrip<HotelModel>, R"({"type": null})", R"({})"},
        {"task", &roundTrip<TaskModel>,
         full(R"("id": "tk-1", "reference": "TSK-25FAV7", "label": "Clean 101", "description": "Sheets",
                  "status": "doing", "priority": "urgent", "dueDate": "2025-03-02T12:00:00Z", "roomId": "r-1",
                  "assigneeId": "u-2", "assignerId": "u-1", "room": {"id": "r-1"})"),
         fullOut(R"("id": "tk-1", "reference": "TSK-25FAV7", "label": "Clean 101", "description": "Sheets",
                     "status": "doing", "priority": "urgent", "dueDate": "2025-03-02T12:00:00.000Z",
                     "roomId": "r-1", "assigneeId": "u-2", "assignerId": "u-1")")},
        {"task with fallbacks", &roundTrip<TaskModel>, R"({"priority": "URGENT"})",
         withNoTimes(R"("id": null, "reference": null, "label": null, "description": null, "status": "todo",
                         "priority": "low", "dueDate": null, "roomId": null, "assigneeId": null,
                         "assignerId": null)")},
    };
    for (const RoundTrip &c : cases) {
        // Labels any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        // A conversion that throws here fails the whole test, not just this case.
        const QJsonObject written = c.convert(parse(c.record.constData()));
        const QJsonObject expected = parse(c.expected.constData());
        // On a mismatch, prints the written object as compact JSON so it can be compared with the
        // expected text.
        EXPECT_EQ(written, expected) << QJsonDocument(written).toJson(QJsonDocument::Compact).toStdString();
        // What a model writes, it reads back to the same form (but for bytes, which the server
        // sends as objects and receives as lists).
        if (!written.contains("bytes")) {
            // This is skipped for bytes because the third test shows that a list under "bytes"
            // throws when read.
            EXPECT_EQ(c.convert(written), written);
        }
    }
}

TEST(ModelJson, byteFieldsReadInTheOrderOfTheirKeysNumbers)
{
    // QJsonObject keeps its keys in text order, where "10" and "11" sort before "2". The expected
    // value therefore shows the model orders the bytes by the number each key holds, not by its
    // text.
    const QJsonObject image =
        parse(R"({"image": {"0": 137, "1": 80, "2": 78, "3": 71, "4": 13, "5": 10, "6": 26,
                                                  "7": 10, "8": 0, "9": 255, "10": 1, "11": 2}})");
    // The value under key n becomes byte n, so twelve keys give twelve bytes.
    EXPECT_EQ(RoomImageModel::fromJson(image).image, QByteArray::fromHex("89504e470d0a1a0a00ff0102"));
    // Keys given out of order ("1", "0", "2") still come out in the order 0, 1, 2.
    EXPECT_EQ(HotelModel::fromJson(parse(R"({"bytes": {"1": 80, "0": 137, "2": 78}})")).bytes,
              QByteArray::fromHex("89504e"));
    // hkStatus and occStatus are included because, as the third test shows, RoomModel throws
    // without them. The amenity ids are read in list order.
    EXPECT_EQ(RoomModel::fromJson(parse(R"({"hkStatus": "clean", "occStatus": "occupied",
                                           "amenityIds": ["a-1", "a-2"]})"))
                  .amenityIds,
              QStringList({"a-1", "a-2"}));
}

TEST(ModelJson, valuesOfTheWrongKindAreConversionErrors)
{
    struct Case
    {
        Conversion convert;
        const char *record;
    };
    // Enums behave differently depending on what is wrong. A required enum that is missing or null
    // throws (hkStatus, occStatus, paymentStatus, client type and fidelityStatus), while unknown
    // text only falls back to a default in the first test. A hotel type of null is accepted, but a
    // hotel type of 1 throws. A number where text is expected, a non-integer capacity, an
    // impossible date, a list where bytes expect an object, and a string where room expects an
    // object all throw.
    const Case cases[] = {
        {&roundTrip<RoomModel>, R"({"occStatus": "available"})"}, // no hkStatus
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": null})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": 3, "occStatus": "available"})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": "available", "capacity": 2.5})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": "available", "floor": "2"})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": "available", "number": 101})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": "available", "amenityIds": "a-1"})"},
        {&roundTrip<RoomModel>, R"({"hkStatus": "clean", "occStatus": "available", "amenityIds": [1]})"},
        {&roundTrip<RoomTypeModel>, R"({"categoryId": 4})"},
        {&roundTrip<AmenityModel>, R"({"label": ["Wi-Fi"]})"},
        {&roundTrip<RoomAmenityModel>, R"({"roomId": 7})"},
        {&roundTrip<RoomImageModel>, R"({"image": [137, 80]})"},
        {&roundTrip<RoomImageModel>, R"({"room": "r-1"})"},
        {&roundTrip<RoomImageModel>, R"({"link": 5})"},
        {&roundTrip<ReservationModel>, R"({"stayStatus": "expected"})"}, // no paymentStatus
        {&roundTrip<ReservationModel>, R"({"stayStatus": null, "paymentStatus": "paid"})"},
        {&roundTrip<ReservationModel>,
         R"({"stayStatus": "expected", "paymentStatus": "paid", "isCancelled": "no"})"},
        {&roundTrip<ReservationModel>,
         R"({"stayStatus": "expected", "paymentStatus": "paid", "checkIn": "soon"})"},
        {&roundTrip<ReservationModel>,
         R"({"stayStatus": "expected", "paymentStatus": "paid", "reference": 12})"},
        {&roundTrip<ReservationExtraModel>, R"({"date": 1740826800})"},
        {&roundTrip<PaymentModel>, R"({"reservationId": 5})"},
        {&roundTrip<ExtraModel>, R"({"hotelId": true})"},
        {&roundTrip<ClientModel>, R"({"fidelityStatus": "gold"})"}, // no type
        {&roundTrip<ClientModel>, R"({"type": "individual", "fidelityStatus": null})"},
        {&roundTrip<ClientModel>, R"({"type": "individual", "fidelityStatus": "gold", "phone": 77})"},
        {&roundTrip<GroupModel>, R"({"logo": {}})"},
        {&roundTrip<ActivityModel>, R"({"userId": 1})"},
        {&roundTrip<ActivityModel>, R"({"date": "2025-13-45T00:00:00Z"})"},
        {&roundTrip<HotelModel>, R"({"type": 1})"},
        {&roundTrip<HotelModel>, R"({"bytes": [1, 2]})"},
        {&roundTrip<HotelModel>, R"({"currency": 952})"},
        {&roundTrip<TaskModel>, R"({"status": 1})"},
        {&roundTrip<TaskModel>, R"({"assigneeId": []})"},
    };
    for (const Case &c : cases) {
        // Labels any failure with the record text, since cases have no names.
        SCOPED_TRACE(c.record);
        // The exception rises from fromJson inside roundTrip and is never caught by the model.
        EXPECT_THROW(c.convert(parse(c.record)), JsonConversionError);
    }
}
