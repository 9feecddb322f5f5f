// The inventory's room cards (RoomDao::watchCards), apart from the room writes and lists.

#include "data/dao/room_dao.h"

#include "data/dao/dao_support.h"
#include "data/dao/paged_reads.h"
#include "data/database/tables/amenity_table.h"
#include "data/database/tables/room_table.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace quelmo {
namespace {

// Sets `amenities` of every room of the page (an empty list when it has none): the live amenities
// of its live links, in the order the links were made; one statement for the page, the room ids
// bound as one JSON array.
void attachAmenities(sql::Connection &c, QList<RoomModel> &rooms)
{
    if (rooms.isEmpty())
        return;
    QJsonArray ids;
    QHash<QString, qsizetype> indexOf;
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const QString id = rooms[i].id.value_or(QString());
        ids.append(id);
        indexOf.insert(id, i);
        rooms[i].amenities.emplace();
    }
    const AmenitiesTable amenities;
    const RoomAmenitiesTable links;
    JoinedSelect select(links);
    select
        .join(amenities,
              col(&Amenity::id).eq(col(&RoomAmenity::amenityId)) && col(&Amenity::deletedAt).isNull())
        .where(
            col(&RoomAmenity::deletedAt).isNull() &&
            col(&RoomAmenity::roomId)
                .in({sql::Expr::raw(QStringLiteral("SELECT \"value\" FROM json_each(?)"),
                                    {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))})}))
        .orderBy(dao::rowidOf(links));
    for (const JoinedRow &row : select.read(c)) {
        const auto at = indexOf.constFind(row.read(links).roomId);
        if (at != indexOf.cend())
            rooms[*at].amenities->append(AmenityModel::fromData(row.read(amenities)));
    }
}

} // namespace

Stream<Paged<RoomModel>> RoomDao::watchCards(QString hotelId, std::optional<QString> categoryId)
{
    const RoomsTable rooms;
    const RoomTypesTable types;
    JoinedSelect select(rooms);
    select.join(types, col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .where(col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull() &&
               (categoryId ? col(&RoomType::categoryId).eq(*categoryId) : sql::Expr()));
    const QStringList tables =
        select.tables() + QStringList{RoomAmenitiesTable().sqlName(), AmenitiesTable().sqlName()};
    // In number order (9 before 10, "A2" before "A12"), the rowid last so that every key differs.
    std::vector<sql::Expr> keys = dao::roomNumberOrder();
    keys.push_back(dao::rowidOf(rooms));
    auto pages = dao::modelPages<RoomModel>(
        dao::ListQuery(std::move(select), std::move(keys), sql::Order::Ascending),
        [](const JoinedRow &row) {
            return RoomModel::fromData(row.read(RoomsTable()), row.read(RoomTypesTable()), std::nullopt);
        },
        &attachAmenities);
    return dao::watchPaged<RoomModel>(tables, std::move(pages));
}

} // namespace quelmo
