/*
 * Lists the clients of the current group from ClientDao, kept when their folded name contains a
 * text and sorted by name. clientsProvider is a notifier that takes its text from
 * filterClientProvider and can insert, update and delete clients; filteredClientsProvider is a
 * family keyed by the text. Both watch currentGroupIdProvider and call rebuildAfterWrites for
 * "clients", and with no group they give an empty list without a query. After each write the
 * notifier invalidates itself so that it reads the clients again.
 */
#include "state/providers/client_provider.h"

#include "data/dao/client_dao.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"
#include "platform/sql/functions.h"

#include <algorithm>

namespace quelmo {
namespace {

// The clients whose name contains the text, accents and case ignored (an empty text keeps them all),
// in the order of their names.
QList<ClientModel> namesContaining(QList<ClientModel> clients, const QString &text)
{
    if (!text.isEmpty()) {
        // The search text is folded once, not once for each client.
        const QString folded = sql::foldedText(text);
        clients.removeIf([&](const ClientModel &client) {
            // A client with no name folds as empty text, so it is kept only when the search is
            // empty.
            return !sql::foldedText(client.name.value_or(QString())).contains(folded);
        });
    }
    // stable_sort keeps the DAO's order among equal names.
    std::stable_sort(clients.begin(), clients.end(), [](const ClientModel &a, const ClientModel &b) {
        return sql::compareNames(a.name.value_or(QString()), b.name.value_or(QString())) < 0;
    });
    return clients;
}

} // namespace

const state::NotifierProvider<ClientNotifier> clientsProvider(state::AutoDispose);
const state::StateProvider<std::optional<QString>> filterClientProvider(std::nullopt, state::AutoDispose);
const state::StateProvider<bool> savingClientProvider(false, state::AutoDispose);

const state::FutureProviderFamily<QList<ClientModel>, QString> filteredClientsProvider(
    [](state::Ref &ref, const QString &text) -> QCoro::Task<QList<ClientModel>> {
        rebuildAfterWrites(ref, {QStringLiteral("clients")});
        const std::optional<QString> groupId = ref.watch(currentGroupIdProvider);
        // No group: an empty list, with no query sent.
        if (!groupId)
            co_return QList<ClientModel>();
        QList<ClientModel> clients = co_await ClientDao::getClientsByGroupId(*groupId);
        co_return namesContaining(std::move(clients), text);
    },
    state::AutoDispose);

QCoro::Task<QList<ClientModel>> ClientNotifier::build(state::Ref &ref)
{
    rebuildAfterWrites(ref, {QStringLiteral("clients")});
    const std::optional<QString> groupId = ref.watch(currentGroupIdProvider);
    // The search is watched before the group check, so a change of search rebuilds the notifier
    // even while there is no group.
    const std::optional<QString> search = ref.watch(filterClientProvider);
    if (!groupId)
        co_return QList<ClientModel>();
    QList<ClientModel> clients = co_await ClientDao::getClientsByGroupId(*groupId);
    co_return namesContaining(std::move(clients), search.value_or(QString()));
}

QCoro::Task<void> ClientNotifier::insertClient(ClientModel client)
{
    // The user id is read, not watched, so a change of user does not rebuild; it may be nullopt
    // and is passed on as it is.
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), savingClientProvider);
    co_await ClientDao::insertClient(std::move(client), userId);
    // Runs only after the DAO write succeeds; if the write throws, the list is not rebuilt.
    ref().invalidateSelf();
}

QCoro::Task<void> ClientNotifier::updateClient(ClientModel client)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), savingClientProvider);
    co_await ClientDao::updateClient(std::move(client), userId);
    ref().invalidateSelf();
}

QCoro::Task<void> ClientNotifier::deleteClient(QString clientId)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    // Unlike insert and update, deleting raises no savingClientProvider flag.
    co_await ClientDao::deleteClient(std::move(clientId), userId);
    ref().invalidateSelf();
}

} // namespace quelmo
