#pragma once

#include "platform/net/http_client.h"
#include "support/async_test.h"
#include "support/loopback_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quelmo::test {

// Runs a request to its end and returns its failure; fails the test when it succeeds or throws
// anything but an HttpError.
inline net::HttpError awaitFailure(QCoro::Task<net::HttpResponse> task)
{
    try {
        await(std::move(task));
    } catch (const net::HttpError &error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return net::HttpError(net::HttpErrorKind::other, {}, {}, std::nullopt, nullptr, {});
}

// Whether the failure's cause (the error that stopped the request before an answer) is an E.
template<class E>
bool causeIs(const net::HttpError &error)
{
    try {
        if (error.cause())
            std::rethrow_exception(error.cause());
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

// A loopback server under "/api/" and a client pointed at it, with short time-outs.
class LoopbackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        client = makeClient();
    }

    std::unique_ptr<net::HttpClient> makeClient(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return std::make_unique<net::HttpClient>(net::HttpClientOptions{
            .baseUrl = server.baseUrl(),
            .connectTimeout = timeout,
            .receiveTimeout = timeout,
        });
    }

    // An open route that answers {"path", "method", "body"} for what it received.
    void addEchoRoute(const QByteArray &method, const QString &path,
                      LoopbackServer::Access access = LoopbackServer::Access::open)
    {
        server.addRoute(method, path, access, [](const ReceivedRequest &request, const QString &userId) {
            return LoopbackAnswer::json(QJsonObject{{"path", request.path},
                                                    {"method", QString::fromLatin1(request.method)},
                                                    {"body", QString::fromUtf8(request.body)},
                                                    {"user", userId}});
        });
    }

    LoopbackServer server;
    std::unique_ptr<net::HttpClient> client;
};

// A listener whose accept queue is full, so a new connection is never completed (the system
// drops the connection attempt): the shape of a server that cannot be reached in time.
class UnresponsiveListener
{
public:
    // False when this system completes or refuses such connections instead.
    bool start()
    {
        m_server.setListenBacklogSize(0);
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return false;
        m_server.pauseAccepting();
        for (int i = 0; i < 3; ++i) {
            m_fillers.push_back(std::make_unique<QTcpSocket>());
            m_fillers.back()->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        }
        spinUntil([&] { return m_fillers.front()->state() == QAbstractSocket::ConnectedState; },
                  std::chrono::seconds(2));
        drainEvents();
        return m_fillers.back()->state() == QAbstractSocket::ConnectingState;
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

} // namespace quelmo::test
