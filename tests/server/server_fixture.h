/*
 * Gives server tests a running LoopbackServer whose clock returns the fixture's serverTime, plus
 * an HttpClient that already carries a bearer token for user u1. SetUp sets the clock before
 * start, so every stamp the server makes follows serverTime, and tests may move it forward between
 * calls. The pull, push and pushForm helpers go through the client's sync and createSync paths and
 * block on each coroutine with await. refusalOf and failureKindOf turn a thrown HttpError into a
 * plain value, so tests can compare failures without writing try blocks.
 */
#pragma once

#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include "support/async_test.h"
#include "support/loopback_server.h"
#include "support/record_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quelmo::test {

// Status and "message" of a failed request; {0, ""} when it succeeded, {-1, ""} when it failed
// without an answer.
struct Refusal
{
    int status = 0;
    QString message;
};

inline Refusal refusalOf(QCoro::Task<net::HttpResponse> task)
{
    // Only HttpError is caught; any other exception thrown by the request leaves this helper and
    // fails the test as thrown.
    try {
        await(std::move(task));
    } catch (const net::HttpError &error) {
        if (!error.response())
            return {-1, {}};
        return {error.response()->statusCode, error.serverMessage().value_or(QString())};
    }
    return {};
}

inline net::HttpErrorKind failureKindOf(QCoro::Task<net::HttpResponse> task)
{
    try {
        await(std::move(task));
    } catch (const net::HttpError &error) {
        return error.kind();
    }
    // A request that succeeds records a non-fatal gtest failure and returns other, so the caller's
    // comparison also fails while the test goes on.
    ADD_FAILURE() << "the request succeeded";
    return net::HttpErrorKind::other;
}

inline QString compactJson(const QJsonArray &list)
{
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

inline QJsonObject withoutKey(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// A started loopback server with a clock of the test's own and a client signed in to it.
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the member on each call, so a later change to serverTime takes effect
        // without setting the clock again.
        server.setClock([this] { return serverTime; });
        ASSERT_TRUE(server.start());
        client = makeClient(server.issueTokens(QStringLiteral("u1")).accessToken);
    }

    std::unique_ptr<net::HttpClient> makeClient(const QString &accessToken,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // One timeout value serves as connect time-out, receive time-out and overall deadline, so
        // a short value such as 300 ms bounds the whole request.
        net::HttpClientOptions options{
            .baseUrl = server.baseUrl(), .connectTimeout = timeout, .receiveTimeout = timeout, .deadline = timeout};
        // An empty token gives a client with no authorization header, which is what sign-in
        // requests use.
        if (!accessToken.isEmpty())
            options.defaultHeaders.set("authorization", net::bearer(accessToken));
        return std::make_unique<net::HttpClient>(options);
    }

    QCoro::Task<net::HttpResponse> pullRequest(const QString &collection, const QString &since)
    {
        return client->get(collection + QStringLiteral("/sync"), {{QStringLiteral("since"), since}});
    }

    QJsonArray pull(const QString &collection, const QString &since = QStringLiteral("1970-01-01T00:00:00Z"))
    {
        // A missing result key or a value that is not an array gives an empty array rather than an
        // error.
        return await(pullRequest(collection, since))
            .data.toObject()
            .value(QStringLiteral("result"))
            .toArray();
    }

    QJsonObject push(const QString &collection, const QJsonArray &records)
    {
        return await(client->post(collection + QStringLiteral("/createSync"), records)).data.toObject();
    }

    QJsonObject pushForm(const QString &collection, const net::MultipartForm &form)
    {
        return await(client->postMultipart(collection + QStringLiteral("/createSync"), form)).data.toObject();
    }

    // The latest "updatedAt" of pulled records: the bookmark a client keeps.
    static QString latestChange(const QJsonArray &records)
    {
        // Compares the stamps as text, which orders them by time only while they all share one
        // format and zone; for no records the result is an empty string.
        QString latest;
        for (const QJsonValue &record : records)
            latest = std::max(latest, record.toObject().value(QStringLiteral("updatedAt")).toString());
        return latest;
    }

    QDateTime serverTime = QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC);
    LoopbackServer server;
    std::unique_ptr<net::HttpClient> client;
};

} // namespace quelmo::test
