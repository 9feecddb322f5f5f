#pragma once

#include "data/models/client_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The client register of the current hotel's group, narrowed by filterClientProvider's search
// text (a part of the name, accents and case ignored), in the order of the names; read again
// after every write to the clients (a pull included), by the operations below, by a new search
// text and by another hotel. Empty without a hotel.
class ClientNotifier final : public state::AsyncNotifier<QList<ClientModel>>
{
public:
    QCoro::Task<QList<ClientModel>> build(state::Ref &ref) override;

    // Each raises savingClientProvider while it runs (lowered on every path), writes the client
    // with its journal entry and rebuilds this list. insertClient fails with
    // ClientIdNumberTakenException ("CLIENT_ID_NUMBER_TAKEN") when any client row, deleted ones
    // included, holds the identity number; InvalidDataException when a required field is missing.
    QCoro::Task<void> insertClient(ClientModel client);
    QCoro::Task<void> updateClient(ClientModel client);
    // Soft deletion with "client_deleted", then rebuilds this list. No saving flag. Refused with
    // ClientHasReservationsException while the client has reservations.
    QCoro::Task<void> deleteClient(QString clientId);
};
// AsyncValue<QList<ClientModel>>; auto-disposing.
extern const state::NotifierProvider<ClientNotifier> clientsProvider;

// The client register's search text (nothing at first); auto-disposing.
extern const state::StateProvider<std::optional<QString>> filterClientProvider;

// The clients of the current hotel's group whose name contains the text, accents and case ignored
// ("elo" finds "Élodie"), in the order of their names: the reservation form's customer
// suggestions. Its own search: the register's search text (filterClientProvider) plays no part.
// Auto-disposing.
extern const state::FutureProviderFamily<QList<ClientModel>, QString> filteredClientsProvider;

// True while insertClient or updateClient runs; auto-disposing.
extern const state::StateProvider<bool> savingClientProvider;

} // namespace quelmo
