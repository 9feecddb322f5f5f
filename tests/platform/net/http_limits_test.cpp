#include "platform/net/http_client.h"

#include "net_fixture.h"

#include "support/chunked_flood.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using namespace quelmo::test;
using namespace std::chrono_literals;
using net::HttpErrorKind;
using Stream = LoopbackFault::Stream;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// The causes the client is told to give the two failures.
struct TooLarge : std::runtime_error
{
    TooLarge()
        : std::runtime_error("too large")
    {}
};
struct TooSlow : std::runtime_error
{
    TooSlow()
        : std::runtime_error("too slow")
    {}
};

std::unique_ptr<net::HttpClient> limitedClient(const LoopbackServer &server,
                                               std::chrono::milliseconds deadline)
{
    return std::make_unique<net::HttpClient>(net::HttpClientOptions{
        .baseUrl = server.baseUrl(),
        .connectTimeout = 10s,
        .receiveTimeout = 10s,
        .deadline = deadline,
        .maxAnswerBytes = 8 * megabyte,
        .answerTooLargeError = [] { return std::make_exception_ptr(TooLarge()); },
        .deadlineError = [] { return std::make_exception_ptr(TooSlow()); },
    });
}

} // namespace

// A server that floods the connection with a chunked answer of large chunks: the client stops
// reading at the cap and hangs up, so neither it nor the server gets far past it (a client that
// left the buffering to the network layer read on, unbounded).
TEST(HttpLimits, aFloodingChunkedAnswerIsCutOffAtTheCap)
{
    constexpr qint64 limit = 256 * megabyte;
    ChunkedFlood flood(limit, QByteArray(R"({"id":"flood","name":"xxxxxxxxxxxxxxxx"},)").repeated(16 * 1024));
    net::HttpClient client(net::HttpClientOptions{
        .baseUrl = flood.url(),
        .connectTimeout = 10s,
        .receiveTimeout = 10s,
        .deadline = 60s,
        .maxAnswerBytes = 8 * megabyte,
        .answerTooLargeError = [] { return std::make_exception_ptr(TooLarge()); },
        .deadlineError = [] { return std::make_exception_ptr(TooSlow()); },
    });
    const net::HttpError error = awaitFailure(client.get(QStringLiteral("groups/sync")));
    EXPECT_EQ(error.kind(), HttpErrorKind::answerTooLarge) << error.what();
    EXPECT_TRUE(causeIs<TooLarge>(error)) << error.what();
    EXPECT_LT(flood.finish(), 64 * megabyte);
}

// A hostile server: an answer that never ends, one announced at 50 MB, one that trickles a byte
// at a time. Each fails with its own kind and cause and is cut off (the server sees the connection
// closed, so the client never reads much past the cap), and the next request goes as usual.
TEST_F(LoopbackFixture, answersPastTheSizeCapOrTheDeadlineAreCutOffAndTheNextRequestGoes)
{
    addEchoRoute("GET", "rooms/sync");
    struct Case
    {
        const char *name;
        LoopbackFault fault;
        std::chrono::milliseconds deadline;
        HttpErrorKind kind;
    };
    const Case cases[] = {
        {"endless", {.stream = Stream::endless}, 0ms, HttpErrorKind::answerTooLarge},
        {"50 MB",
         {.stream = Stream::sized, .streamBytes = 50 * megabyte},
         0ms,
         HttpErrorKind::answerTooLarge},
        {"trickle",
         {.stream = Stream::trickle, .trickleInterval = 50ms},
         3s,
         HttpErrorKind::deadlineExceeded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto limited = limitedClient(server, c.deadline);
        server.addFault("rooms/sync", c.fault);
        const net::HttpError error = awaitFailure(limited->get("rooms/sync"));
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        EXPECT_FALSE(error.response());
        if (c.kind == HttpErrorKind::answerTooLarge)
            EXPECT_TRUE(causeIs<TooLarge>(error)) << error.what();
        else
            EXPECT_TRUE(causeIs<TooSlow>(error)) << error.what();
        EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; })) << "the client hung up";

        const net::HttpResponse next = await(limited->get("rooms/sync"));
        EXPECT_EQ(next.data.toObject().value("path").toString(), "rooms/sync");
    }
}

// Under the cap and within the deadline, a large answer is read whole.
TEST_F(LoopbackFixture, anAnswerUnderTheCapIsReadWhole)
{
    const auto limited = limitedClient(server, 30s);
    server.addFault("rooms/sync", {.stream = Stream::sized, .streamBytes = 6 * megabyte});
    const net::HttpResponse answer = await(limited->get("rooms/sync"));
    EXPECT_EQ(answer.body.size(), 6 * megabyte);
    EXPECT_TRUE(answer.data.toObject().value("result").isArray());
}
