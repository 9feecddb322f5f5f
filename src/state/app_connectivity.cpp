#include "state/app_connectivity.h"

#include "platform/net/connectivity.h"

#include <QCoreApplication>

#include <memory>

namespace quelmo {
namespace {

const net::ConnectivitySource *s_override = nullptr;
std::unique_ptr<net::SystemConnectivity> s_system;

} // namespace

const net::ConnectivitySource &appConnectivity()
{
    if (s_override)
        return *s_override;
    if (!s_system) {
        s_system = std::make_unique<net::SystemConnectivity>();
        // Gone with the application object, before static destruction: its QObjects and the
        // QNetworkInformation connection must not outlive the event loop's owner.
        qAddPostRoutine([] { s_system.reset(); });
    }
    return *s_system;
}

ScopedConnectivityOverride::ScopedConnectivityOverride(const net::ConnectivitySource &source)
    : m_previous(s_override)
{
    s_override = &source;
}

ScopedConnectivityOverride::~ScopedConnectivityOverride()
{
    s_override = m_previous;
}

} // namespace quelmo
