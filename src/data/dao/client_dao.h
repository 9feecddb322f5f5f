#pragma once

// The client register, and the client that a new reservation creates inside its own transaction.
// Every write ends with its journal entry in one transaction (ActivityDao::journaled): without an
// acting user it fails as a whole and leaves nothing behind.
//
// Synchronous forms run inside a job that already holds the connection (a caller's transaction,
// such as the reservation's); the asynchronous forms run as jobs of their own on db().

#include "data/models/client_model.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"
#include "platform/sql/connection.h"

#include <QDateTime>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

// A client as the register lists it: with the time its latest stay at the hotel began.
struct RegisterClient
{
    ClientModel client;
    std::optional<QDateTime> lastStay;
};

class ClientDao final
{
public:
    ClientDao() = delete;

    // A new row from the model's fields that are set, the loyalty level always (a new id whatever
    // the model carries; not synchronised; created and updated now), then "client_created".
    // Returns the new id. Throws InvalidDataException (identity number, name, type, phone, e-mail,
    // preferences or group missing) and ClientIdNumberTakenException ("CLIENT_ID_NUMBER_TAKEN":
    // a live client holds the identity number).
    static QString insertClient(sql::Connection &connection, const ClientModel &client,
                                const std::optional<QString> &userId);
    static QCoro::Task<QString> insertClient(ClientModel client, std::optional<QString> userId);

    // Writes name, type, phone, e-mail and preferences where the model has them, the loyalty level
    // always, `synced` false and `updated_at` now, then "client_updated". The identity number
    // changes only while another live client holds the stored one (two desks registered one guest
    // each: staff settle it by changing it on one copy, or deleting one), and never to a number
    // another live client holds (ClientIdNumberTakenException). The group never changes; a deleted
    // client is updated too and stays deleted. An id that names
    // no row changes nothing (the entry is still appended). std::invalid_argument when the model
    // has no id.
    static void updateClient(sql::Connection &connection, const ClientModel &client,
                             const std::optional<QString> &userId);
    static QCoro::Task<void> updateClient(ClientModel client, std::optional<QString> userId);
    // Whether another live client holds the identity number of the client `id`: two desks
    // registered one guest each. The client's form then lets the staff change it on one copy.
    static QCoro::Task<bool> idNumberShared(QString id);

    // Soft deletion (deleted and updated now, not synchronised), then "client_deleted". Refused
    // with ClientHasReservationsException, before anything is written, while any reservation of
    // the client is not deleted (cancelled and past stays included): they and their payments
    // would otherwise drop out of every list and total that joins the client.
    static void deleteClient(sql::Connection &connection, const QString &id,
                             const std::optional<QString> &userId);
    static QCoro::Task<void> deleteClient(QString id, std::optional<QString> userId);

    // The live clients of a group, in no fixed order.
    static QCoro::Task<QList<ClientModel>> getClientsByGroupId(QString groupId);

    // The register: the live clients of the group whose name contains `search` as typed (letter
    // case ignored; every client without it), by name, as a list read page by page. Each comes
    // with the check-in of its latest stay at the hotel that has begun and was not cancelled (in
    // a live room), or none. A new first page after every write to clients, reservations or rooms.
    static Stream<Paged<RegisterClient>> watchRegister(QString groupId, QString hotelId,
                                                       std::optional<QString> search);

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<ClientModel>> getUnsyncedClients();
    static QCoro::Task<QStringList> markClientSynced(QList<ClientModel> pushed);
    static QStringList markClientSynced(sql::Connection &connection, const QList<ClientModel> &pushed);
};

} // namespace quelmo
