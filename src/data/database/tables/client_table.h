#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

namespace quelmo {

// A row of "clients": a client of the hotels of a group; `id_number` is the identity document's
// number (the data access keeps it to one live client; the file holds every desk's copy).
// The table also stores "name_key", the name's sort key (sql::nameKey), which no record carries:
// the application's connection keeps it from the name (sort_keys.h).
struct Client
{
    using Companion = ClientsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString idNumber{};
    QString name{};
    ClientType type = ClientType::individual;
    QString phone{};
    QString email{};
    FidelityStatus fidelityStatus = FidelityStatus::newClient;
    QString preferences{};
    QString groupId{};
};

struct ClientsCompanion
{
    using Record = Client;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> idNumber{};
    ColumnValue<QString> name{};
    ColumnValue<ClientType> type{};
    ColumnValue<QString> phone{};
    ColumnValue<QString> email{};
    ColumnValue<FidelityStatus> fidelityStatus{};
    ColumnValue<QString> preferences{};
    ColumnValue<QString> groupId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Client, ClientsCompanion> &tableDefinition(const Client *);

} // namespace quelmo
