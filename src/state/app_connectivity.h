#pragma once

namespace quelmo {

namespace net {
class ConnectivitySource;
}

// The connectivity source of the whole application: the operating system's (QNetworkInformation,
// made on first use, which needs the QCoreApplication), unless a test installed another. The HTTP
// client reads it before every request and the connectivity providers follow it. UI thread only.
const net::ConnectivitySource &appConnectivity();

// Installs another source for as long as it lives (tests: a net::ManualConnectivity). Overrides
// nest; the source must outlive the override.
class ScopedConnectivityOverride
{
public:
    explicit ScopedConnectivityOverride(const net::ConnectivitySource &source);
    ~ScopedConnectivityOverride();
    ScopedConnectivityOverride(const ScopedConnectivityOverride &) = delete;
    ScopedConnectivityOverride &operator=(const ScopedConnectivityOverride &) = delete;

private:
    const net::ConnectivitySource *m_previous;
};

} // namespace quelmo
