/*
 * Stores the hotel's clients. Every create, update and delete runs inside ActivityDao::journaled,
 * so its checks, its write and its journal entry share one transaction and fail together. Two
 * rules are checked in that same transaction before the write: no two live clients may hold one
 * identity number, and a client with a live reservation is never deleted. Each asynchronous form
 * wraps its synchronous form in db().transaction, so the journaled transaction inside it becomes a
 * savepoint. The register is a paged, watched list ordered by name, where each client carries its
 * latest stay already begun in the hotel.
 */
#include "data/dao/client_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/paged_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/clock.h"
#include "base/custom_exception.h"

namespace quelmo {
namespace {

// Any live reservation counts, cancelled ones included; LIMIT 1 stops at the first one found.
bool hasReservations(sql::Connection &connection, const QString &clientId)
{
    const ReservationsTable reservations;
    return readRecord(
               connection, reservations,
               reservations.select()
                   .where(col(&Reservation::clientId).eq(clientId) && col(&Reservation::deletedAt).isNull())
                   .limit(1))
        .has_value();
}

// Whether a live client other than `except` holds the identity number.
bool idNumberTaken(sql::Connection &connection, const QString &idNumber,
                   const std::optional<QString> &except = std::nullopt)
{
    return dao::liveValueTaken(connection, ClientsTable().sqlName(), QStringLiteral("id_number"), idNumber,
                               except);
}

// The stored identity number of the client, or nothing when no row has the id.
std::optional<QString> idNumberOf(sql::Connection &connection, const QString &id)
{
    // The row is read whether or not it is deleted. A stored NULL also gives nothing, the same as
    // a missing row, so sharesIdNumber is then false.
    const sql::Value number = connection.selectValue(
        QStringLiteral("SELECT \"id_number\" FROM \"clients\" WHERE \"id\" = ?"), {id});
    return number.isNull() ? std::nullopt : std::optional(number.toText());
}

// Whether another live client holds the stored identity number of the client.
bool sharesIdNumber(sql::Connection &connection, const QString &id)
{
    // The client's own id is the exception, so the client never counts as sharing its number with
    // itself.
    const std::optional<QString> number = idNumberOf(connection, id);
    return number && idNumberTaken(connection, *number, id);
}

} // namespace

QString ClientDao::insertClient(sql::Connection &connection, const ClientModel &client,
                                const std::optional<QString> &userId)
{
    // Built before the transaction opens. A null identity number is left absent, so a client
    // without one never meets the uniqueness check below.
    const ClientsCompanion row{.idNumber = absentIfNull(client.idNumber),
                               .name = absentIfNull(client.name),
                               .type = absentIfNull(client.type),
                               .phone = absentIfNull(client.phone),
                               .email = absentIfNull(client.email),
                               .fidelityStatus = Value(client.fidelityStatus),
                               .preferences = absentIfNull(client.preferences),
                               .groupId = absentIfNull(client.groupId)};
    // The check and the insert run in the same transaction, so no other live client can take the
    // number between them. Returns what insert gives back, the new client's id.
    return ActivityDao::journaled(connection, ActivityCode::clientCreated, userId, [&](sql::Connection &c) {
        if (client.idNumber && idNumberTaken(c, *client.idNumber))
            throw ClientIdNumberTakenException();
        return insert(c, row);
    });
}

QCoro::Task<QString> ClientDao::insertClient(ClientModel client, std::optional<QString> userId)
{
    auto job = [client = std::move(client), userId = std::move(userId)](sql::Connection &connection) {
        return insertClient(connection, client, userId);
    };
    return db().transaction(std::move(job));
}

void ClientDao::updateClient(sql::Connection &connection, const ClientModel &client,
                             const std::optional<QString> &userId)
{
    // Bound by reference into client.id, which lives for the whole call.
    const QString &id = dao::requireId(client.id, "updateClient");
    // The row holds neither idNumber nor groupId. An update never moves a client to another group,
    // and it changes the number only through the branch below.
    ClientsCompanion row = dao::changed(ClientsCompanion{.name = absentIfNull(client.name),
                                                         .type = absentIfNull(client.type),
                                                         .phone = absentIfNull(client.phone),
                                                         .email = absentIfNull(client.email),
                                                         .fidelityStatus = Value(client.fidelityStatus),
                                                         .preferences = absentIfNull(client.preferences)},
                                        currentDateTime());
    ActivityDao::journaled(connection, ActivityCode::clientUpdated, userId, [&](sql::Connection &c) {
        // The identity number changes only while another live client holds the stored one (the
        // same guest registered at two desks), never to a number another live client holds.
        if (client.idNumber && sharesIdNumber(c, id) && idNumberOf(c, id) != *client.idNumber) {
            if (idNumberTaken(c, *client.idNumber, id))
                throw ClientIdNumberTakenException();
            row.idNumber = Value(*client.idNumber);
        }
        update(c, row, col(&Client::id).eq(id));
    });
}

QCoro::Task<void> ClientDao::updateClient(ClientModel client, std::optional<QString> userId)
{
    auto job = [client = std::move(client), userId = std::move(userId)](sql::Connection &connection) {
        updateClient(connection, client, userId);
    };
    return db().transaction(std::move(job));
}

// Answers beforehand whether updateClient would take a new identity number for this client. It
// runs as a plain job, so the answer can change before the update runs.
QCoro::Task<bool> ClientDao::idNumberShared(QString id)
{
    auto job = [id = std::move(id)](sql::Connection &c) { return sharesIdNumber(c, id); };
    return db().run(std::move(job));
}

void ClientDao::deleteClient(sql::Connection &connection, const QString &id,
                             const std::optional<QString> &userId)
{
    // The deletion is an update that marks the row, not an SQL DELETE; the time is taken once,
    // before the transaction.
    const auto row = dao::softDeleted<ClientsCompanion>(currentDateTime());
    ActivityDao::journaled(connection, ActivityCode::clientDeleted, userId, [&](sql::Connection &c) {
        // Checked inside the transaction, so no reservation can be added between check and write.
        if (hasReservations(c, id))
            throw ClientHasReservationsException();
        update(c, row, col(&Client::id).eq(id));
    });
}

QCoro::Task<void> ClientDao::deleteClient(QString id, std::optional<QString> userId)
{
    auto job = [id = std::move(id), userId = std::move(userId)](sql::Connection &connection) {
        deleteClient(connection, id, userId);
    };
    return db().transaction(std::move(job));
}

// Only live clients of the group, in no order set here.
QCoro::Task<QList<ClientModel>> ClientDao::getClientsByGroupId(QString groupId)
{
    return dao::readLive<ClientModel>(db().clients(), col(&Client::groupId).eq(groupId));
}

Stream<Paged<RegisterClient>> ClientDao::watchRegister(QString groupId, QString hotelId,
                                                       std::optional<QString> search)
{
    const ClientsTable clients;
    const QString lastStay = QStringLiteral("last_stay");
    JoinedSelect query(clients);
    // Read only for the rows of a page: the stays of one client, through its index. Time comes
    // from the application's clock, so that a stay counts from the moment it begins.
    const ReservationsTable reservations;
    const RoomsTable rooms;
    // A correlated subquery: Reservation::clientId is matched against the outer row's Client::id.
    // Check-in is compared in seconds against the SQL clock function divided by 1000. Example: for
    // a stay checking in at 10:00 when it is 09:00, the subquery gives the client's earlier stay,
    // or NULL when there is none.
    const sql::Statement latest =
        sql::Select(reservations.sqlName())
            .column(sql::aggregate(sql::Aggregate::Max, col(&Reservation::checkIn)))
            .join(rooms.sqlName(),
                  col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull())
            .where(col(&Reservation::clientId).eq(col(&Client::id)) &&
                   col(&Reservation::deletedAt).isNull() && col(&Reservation::isCancelled).eq(false) &&
                   col(&Reservation::checkIn)
                       .le(sql::Expr::raw(QStringLiteral("current_time_millis() / 1000"))) &&
                   col(&Room::hotelId).eq(hotelId))
            .build();
    // The parentheses make the statement a scalar subquery, and its parameters travel with it. The
    // "last_stay" alias is the name read back from each row below.
    query.column(sql::Expr::raw(QLatin1Char('(') + latest.sql + QLatin1Char(')'), latest.params), lastStay)
        .where(col(&Client::groupId).eq(groupId) && col(&Client::deletedAt).isNull() &&
               dao::containsText(col(&Client::name), search.value_or(QString())));
    // A write to any of the three tables starts a new first page, because the last stay depends on
    // reservations and rooms as well as on clients.
    const QStringList tables{clients.sqlName(), reservations.sqlName(), rooms.sqlName()};
    auto pages = dao::modelPages<RegisterClient>(
        dao::ListQuery(std::move(query),
                       // The names' stored sort key: the register's index seeks its next page.
                       {clients.column(QStringLiteral("name_key")).expr(), dao::rowidOf(clients)},
                       sql::Order::Ascending),
        [lastStay](const JoinedRow &row) {
            // NULL when the client has no begun, live, uncancelled stay in a live room of this
            // hotel.
            const sql::Value &begun = row.raw().value(lastStay);
            return RegisterClient{.client = ClientModel::fromData(row.read(ClientsTable())),
                                  .lastStay =
                                      begun.isNull() ? std::nullopt : std::optional(begun.toDateTime())};
        });
    return dao::watchPaged<RegisterClient>(tables, std::move(pages));
}

// The synchronisation's read-and-mark pair, on the same shared helpers as the other tables.
QCoro::Task<QList<ClientModel>> ClientDao::getUnsyncedClients()
{
    return readUnsynced<ClientModel>(db().clients());
}

QCoro::Task<QStringList> ClientDao::markClientSynced(QList<ClientModel> pushed)
{
    return markSyncedIfUnchanged(db().clients(), std::move(pushed));
}

QStringList ClientDao::markClientSynced(sql::Connection &connection, const QList<ClientModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().clients(), pushed);
}

} // namespace quelmo
