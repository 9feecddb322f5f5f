#pragma once

#include "platform/async/stream.h"

#include <QObject>

#include <memory>

namespace quelmo::net {

// Whether the machine has a network connection. The answer is a hint about the local link, not a
// promise that the server can be reached.
class ConnectivitySource
{
public:
    virtual ~ConnectivitySource() = default;

    virtual bool isOnline() const = 0;
    // The current state as soon as it is listened to, then each change (never the same value
    // twice in a row).
    virtual Stream<bool> onlineChanges() const = 0;
};

// A state and the stream of its changes, shared by the sources below.
class OnlineState
{
public:
    explicit OnlineState(bool online);
    bool online() const { return m_online; }
    Stream<bool> changes() const;
    void set(bool online);

private:
    bool m_online;
    std::shared_ptr<StreamController<bool>> m_changes;
};

// Connectivity as the operating system reports it, through QNetworkInformation.
class SystemConnectivity final : public ConnectivitySource
{
public:
    SystemConnectivity();
    ~SystemConnectivity() override;
    SystemConnectivity(const SystemConnectivity &) = delete;
    SystemConnectivity &operator=(const SystemConnectivity &) = delete;

    bool isOnline() const override { return m_state.online(); }
    Stream<bool> onlineChanges() const override { return m_state.changes(); }
    // Whether a platform backend answers; without one the machine counts as online.
    bool hasBackend() const { return m_hasBackend; }

private:
    bool m_hasBackend = false;
    OnlineState m_state{true};
    QObject m_context; // last: destroyed first, which ends the connection before the state goes
};

// Connectivity set by hand (tests, and a fixed answer where there is no probe).
class ManualConnectivity final : public ConnectivitySource
{
public:
    explicit ManualConnectivity(bool online = true);

    bool isOnline() const override { return m_state.online(); }
    Stream<bool> onlineChanges() const override { return m_state.changes(); }
    void setOnline(bool online) { m_state.set(online); }

private:
    OnlineState m_state;
};

} // namespace quelmo::net
