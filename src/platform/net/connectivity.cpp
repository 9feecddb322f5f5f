#include "platform/net/connectivity.h"

#include <QNetworkInformation>

namespace quelmo::net {
namespace {

bool isOnline(QNetworkInformation::Reachability reachability)
{
    // Only a definite "disconnected" counts as offline; an unknown state is given the benefit of
    // the doubt, as the backend is only a hint.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

QNetworkInformation *loadBackend()
{
    if (QNetworkInformation *information = QNetworkInformation::instance())
        return information;
    // The default backend needs the system bus; a backend that watches the routing table does not.
    if (QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return QNetworkInformation::instance();
    return nullptr;
}

} // namespace

OnlineState::OnlineState(bool online)
    : m_online(online)
    , m_changes(StreamController<bool>::create())
{
    m_changes->add(online); // kept as the latest event, so every new listener gets it at once
}

Stream<bool> OnlineState::changes() const
{
    return m_changes->stream();
}

void OnlineState::set(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    m_changes->add(online);
}

SystemConnectivity::SystemConnectivity()
{
    QNetworkInformation *information = loadBackend();
    // Without a backend nothing can tell that the machine is offline: it counts as online, and a
    // request that cannot reach the server fails with its own connection error.
    m_hasBackend = information != nullptr;
    if (!information)
        return;
    m_state.set(net::isOnline(information->reachability()));
    QObject::connect(
        information, &QNetworkInformation::reachabilityChanged, &m_context,
        [this](QNetworkInformation::Reachability reachability) { m_state.set(net::isOnline(reachability)); });
}

SystemConnectivity::~SystemConnectivity() = default;

ManualConnectivity::ManualConnectivity(bool online)
    : m_state(online)
{}

} // namespace quelmo::net
