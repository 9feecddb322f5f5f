/*
 * Builds the demo server's starting records and puts them on a loopback server one collection at a
 * time, each record a JSON object carrying its id and creation times. Every id is a version-5 UUID
 * derived from a path-like name such as "room/101" under one fixed namespace, so records refer to
 * each other by recomputing the same name. Static tables of room types, rooms, amenities and
 * extras drive loops that turn rows into records, and each amenity's predicate decides which rooms
 * get a link record. The administrator's record is built in one place for both first seeding and
 * re-creating a lost account.
 */
#include "demo_server/demo_data.h"

#include "support/loopback_server.h"
#include "support/record_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <array>

namespace quelmo::demo {
namespace {

// An explicit JSON null, so the key is written with a null value rather than left out.
const QJsonValue kNull(QJsonValue::Null);

// Fixed, well-formed UUIDs, so that every demo data file names the same rows the same way.
QString demoId(const QString &name)
{
    // Namespace of every demo id; changing it changes all ids, so a data file seeded earlier would
    // no longer hold a record under adminId() and a reset would add a second administrator.
    static const QUuid space(QStringLiteral("{3a0c1f52-8e47-4d6b-9b0e-5c2d7f1a9e63}"));
    // The same name always yields the same id, so "room/101" names one room in every run; ids are
    // written without braces.
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces);
}

// A record with its id and times. `withNullDeletion` writes "deletedAt": null, as every record
// does but those of hotels and users, which leave out absent values.
QJsonObject record(const QString &id, const QString &created, QJsonObject fields,
                   bool withNullDeletion = true)
{
    // The id and times are inserted after the given fields, so they replace any same keys there;
    // updatedAt starts equal to createdAt.
    fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("createdAt"), created);
    fields.insert(QStringLiteral("updatedAt"), created);
    if (withNullDeletion)
        fields.insert(QStringLiteral("deletedAt"), kNull);
    return fields;
}

// A record whose only own field is a label, used for room categories, amenities and payment
// methods.
QJsonObject labelled(const QString &id, const QString &created, const QString &label)
{
    return record(id, created, QJsonObject{{QStringLiteral("label"), label}});
}

// Shared by first seeding and by resetAdminPassword's re-creation, so a restored account gets the
// same id, e-mail and hotel; hotelId is recomputed from "hotel", the name seedDemoData also uses.
QJsonObject adminRecord(const QString &passwordHash, const QString &created)
{
    return record(adminId(), created,
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Administrateur Démo")},
                              {QStringLiteral("role"), QStringLiteral("admin")},
                              {QStringLiteral("email"), adminEmail()},
                              {QStringLiteral("phone"), QStringLiteral("+237 699 00 00 01")},
                              {QStringLiteral("password"), passwordHash},
                              {QStringLiteral("isActive"), true},
                              {QStringLiteral("hotelId"), demoId(QStringLiteral("hotel"))}},
                  false);
}

// `key` forms the type's id and is what RoomRow::type refers to; `category` must be one of the
// category keys in seedDemoData, or the type's categoryId names no record.
struct RoomTypeRow
{
    const char *key;
    const char *label;
    const char *category;
};

constexpr std::array kRoomTypes{
    RoomTypeRow{"single", "Chambre simple", "standard"},
    RoomTypeRow{"double", "Chambre double", "standard"},
    RoomTypeRow{"twin", "Chambre twin", "standard"},
    RoomTypeRow{"deluxe", "Chambre deluxe", "superior"},
    RoomTypeRow{"junior-suite", "Suite junior", "suite"},
    RoomTypeRow{"suite", "Suite présidentielle", "suite"},
};

// `type` must match a RoomTypeRow key, and `number` forms the room's id, so it must be unique.
struct RoomRow
{
    const char *number;
    int floor;
    const char *type;
    double price;
    int capacity;
};

// Price and floor here also decide each room's amenities through the predicates below.
constexpr std::array kRooms{
    RoomRow{"101", 1, "single", 25000, 1},       RoomRow{"102", 1, "single", 25000, 1},
    RoomRow{"103", 1, "single", 25000, 1},       RoomRow{"104", 1, "double", 35000, 2},
    RoomRow{"105", 1, "double", 35000, 2},       RoomRow{"106", 1, "double", 35000, 2},
    RoomRow{"201", 2, "twin", 38000, 2},         RoomRow{"202", 2, "twin", 38000, 2},
    RoomRow{"203", 2, "deluxe", 50000, 2},       RoomRow{"204", 2, "deluxe", 50000, 2},
    RoomRow{"205", 2, "junior-suite", 75000, 3}, RoomRow{"206", 2, "suite", 95000, 4},
};

// Amenity key, label, and which rooms have it.
struct AmenityRow
{
    const char *key;
    const char *label;
    // Called once per room while seeding; true adds a link record joining that room to this
    // amenity.
    bool (*inRoom)(const RoomRow &room);
};

bool everyRoom(const RoomRow &)
{
    return true;
}

// Rooms priced from 50,000 up: the deluxe rooms and both suites.
bool upmarket(const RoomRow &room)
{
    return room.price >= 50000;
}

bool upstairs(const RoomRow &room)
{
    return room.floor == 2;
}

// From 75,000 up, which leaves rooms 205 and 206 only.
bool suite(const RoomRow &room)
{
    return room.price >= 75000;
}

// Worked through the rooms: 101 (floor 1, 25,000) gets Wi-Fi, air conditioning and television; 203
// (floor 2, 50,000) adds minibar, safe and balcony; only 205 and 206 also get the bathtub.
constexpr std::array kAmenities{
    AmenityRow{"wifi", "Wi-Fi", everyRoom},      AmenityRow{"air", "Climatisation", everyRoom},
    AmenityRow{"tv", "Télévision", everyRoom},   AmenityRow{"minibar", "Minibar", upmarket},
    AmenityRow{"safe", "Coffre-fort", upmarket}, AmenityRow{"balcony", "Balcon", upstairs},
    AmenityRow{"bathtub", "Baignoire", suite},
};

struct PricedRow
{
    const char *key;
    const char *label;
    double price;
};

constexpr std::array kExtras{
    PricedRow{"breakfast", "Petit-déjeuner", 5000},      PricedRow{"dinner", "Dîner", 12000},
    PricedRow{"shuttle", "Navette aéroport", 15000},     PricedRow{"laundry", "Blanchisserie", 3000},
    PricedRow{"extra-bed", "Lit supplémentaire", 10000},
};

// Labels hold accented letters, so the bytes are decoded as UTF-8 explicitly.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString adminEmail()
{
    return QStringLiteral("admin@quelmo.demo");
}

QString adminId()
{
    return demoId(QStringLiteral("user/admin"));
}

QString drawPassword()
{
    // Look-alike characters such as I, l, O, 0 and 1 are left out so the printed password can be
    // copied by eye.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    // Each of the 16 draws picks an index from 0 to the alphabet's size minus one from Qt's system
    // generator.
    for (int i = 0; i < 16; ++i)
        password.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    return password;
}

void seedDemoData(test::LoopbackServer &server, const QString &adminPasswordHash, const QDateTime &now)
{
    // Every seeded record shares this one timestamp for createdAt and updatedAt.
    const QString created = test::isoTime(now.toMSecsSinceEpoch());
    const QString groupId = demoId(QStringLiteral("group"));
    const QString hotelId = demoId(QStringLiteral("hotel"));

    // Collections go in an order where each record comes after those it names by id: group, hotel,
    // administrator, categories, types, amenities, rooms and their links, then extras and payment
    // methods.
    server.putRecords(
        QStringLiteral("groups"),
        QJsonArray{record(groupId, created,
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("Groupe Quelmo Démo")},
                                      {QStringLiteral("logo"), kNull},
                                      {QStringLiteral("address"), QStringLiteral("Yaoundé, Cameroun")},
                                      {QStringLiteral("website"), QStringLiteral("https://quelmo.demo")}})});
    // Hotel records leave out deletedAt, hence the false.
    server.putRecords(
        QStringLiteral("hotels"),
        QJsonArray{record(
            hotelId, created,
            QJsonObject{{QStringLiteral("name"), QStringLiteral("Hôtel Les Flamboyants")},
                        {QStringLiteral("type"), QStringLiteral("hotel")},
                        {QStringLiteral("description"),
                         QStringLiteral("Hôtel de démonstration : douze chambres sur deux étages, au calme, "
                                        "à deux pas du centre-ville.")},
                        {QStringLiteral("address"), QStringLiteral("Avenue Kennedy")},
                        {QStringLiteral("city"), QStringLiteral("Yaoundé")},
                        {QStringLiteral("email"), QStringLiteral("reception@quelmo.demo")},
                        {QStringLiteral("phone"), QStringLiteral("+237 222 00 00 00")},
                        {QStringLiteral("website"), QStringLiteral("https://flamboyants.quelmo.demo")},
                        {QStringLiteral("currency"), QStringLiteral("XAF")},
                        {QStringLiteral("groupId"), groupId}},
            false)});
    server.putRecords(QStringLiteral("users"), QJsonArray{adminRecord(adminPasswordHash, created)});

    const std::array categories{std::pair{"standard", "Standard"}, std::pair{"superior", "Supérieure"},
                                std::pair{"suite", "Suite"}};
    QJsonArray categoryRecords;
    for (const auto &[key, label] : categories)
        categoryRecords.append(
            labelled(demoId(QStringLiteral("category/") + text(key)), created, text(label)));
    server.putRecords(QStringLiteral("room-categories"), categoryRecords);

    QJsonArray typeRecords;
    // categoryId is rebuilt with the same "category/" prefix used above, so the two names must
    // stay in step.
    for (const RoomTypeRow &type : kRoomTypes)
        typeRecords.append(record(demoId(QStringLiteral("type/") + text(type.key)), created,
                                  QJsonObject{{QStringLiteral("label"), text(type.label)},
                                              {QStringLiteral("categoryId"),
                                               demoId(QStringLiteral("category/") + text(type.category))}}));
    server.putRecords(QStringLiteral("room-types"), typeRecords);

    QJsonArray amenityRecords;
    for (const AmenityRow &amenity : kAmenities)
        amenityRecords.append(
            labelled(demoId(QStringLiteral("amenity/") + text(amenity.key)), created, text(amenity.label)));
    server.putRecords(QStringLiteral("amenities"), amenityRecords);

    QJsonArray roomRecords;
    QJsonArray linkRecords;
    // Every room starts clean and available; its typeId is rebuilt from the row's type key.
    for (const RoomRow &room : kRooms) {
        const QString roomId = demoId(QStringLiteral("room/") + text(room.number));
        roomRecords.append(
            record(roomId, created,
                   QJsonObject{{QStringLiteral("number"), text(room.number)},
                               {QStringLiteral("price"), room.price},
                               {QStringLiteral("capacity"), room.capacity},
                               {QStringLiteral("floor"), room.floor},
                               {QStringLiteral("hkStatus"), QStringLiteral("clean")},
                               {QStringLiteral("occStatus"), QStringLiteral("available")},
                               {QStringLiteral("typeId"), demoId(QStringLiteral("type/") + text(room.type))},
                               {QStringLiteral("hotelId"), hotelId}}));
        for (const AmenityRow &amenity : kAmenities) {
            if (!amenity.inRoom(room))
                continue;
            const QString amenityId = demoId(QStringLiteral("amenity/") + text(amenity.key));
            // The link id joins room number and amenity key, as in "room-amenity/203/minibar", so
            // each pair has one stable id.
            linkRecords.append(record(
                demoId(QStringLiteral("room-amenity/%1/%2").arg(text(room.number), text(amenity.key))),
                created,
                QJsonObject{{QStringLiteral("amenityId"), amenityId}, {QStringLiteral("roomId"), roomId}}));
        }
    }
    // Rooms are put before their amenity links, which name both a room and an amenity.
    server.putRecords(QStringLiteral("rooms"), roomRecords);
    server.putRecords(QStringLiteral("room-amenities"), linkRecords);

    QJsonArray extraRecords;
    for (const PricedRow &extra : kExtras)
        extraRecords.append(record(demoId(QStringLiteral("extra/") + text(extra.key)), created,
                                   QJsonObject{{QStringLiteral("label"), text(extra.label)},
                                               {QStringLiteral("price"), extra.price},
                                               {QStringLiteral("hotelId"), hotelId}}));
    server.putRecords(QStringLiteral("extras"), extraRecords);

    const std::array methods{std::pair{"cash", "Espèces"}, std::pair{"card", "Carte bancaire"},
                             std::pair{"mobile-money", "Mobile Money"}};
    QJsonArray methodRecords;
    for (const auto &[key, label] : methods)
        methodRecords.append(
            labelled(demoId(QStringLiteral("payment-method/") + text(key)), created, text(label)));
    server.putRecords(QStringLiteral("payment-methods"), methodRecords);
}

void resetAdminPassword(test::LoopbackServer &server, const QString &adminPasswordHash, const QDateTime &now)
{
    const QString users = QStringLiteral("users");
    // A missing administrator record is re-created whole rather than edited, with now as its
    // creation time.
    if (!server.record(users, adminId())) {
        server.putRecords(users,
                          QJsonArray{adminRecord(adminPasswordHash, test::isoTime(now.toMSecsSinceEpoch()))});
        return;
    }
    // Only these fields are sent: the new hash, the active flag, and a null deletion, which brings
    // back an account marked deleted.
    server.editRecord(users, adminId(),
                      QJsonObject{{QStringLiteral("password"), adminPasswordHash},
                                  {QStringLiteral("isActive"), true},
                                  {QStringLiteral("deletedAt"), kNull}});
}

} // namespace quelmo::demo
