#include "platform/net/http_client.h"

#include "net_fixture.h"

#include "support/chunked_flood.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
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

// An 8 MB cap, this deadline for the answer's headers, and a trickle below 64 KB in 500 ms.
std::unique_ptr<net::HttpClient> limitedClient(const LoopbackServer &server,
                                               std::chrono::milliseconds deadline,
                                               qint64 spillBytes = 4 * megabyte, QString spillFolder = {})
{
    return std::make_unique<net::HttpClient>(net::HttpClientOptions{
        .baseUrl = server.baseUrl(),
        .connectTimeout = 10s,
        .receiveTimeout = 10s,
        .deadline = deadline,
        .trickleWindow = 500ms,
        .trickleMinBytes = 64 * 1024,
        .maxAnswerBytes = 8 * megabyte,
        .spillBytes = spillBytes,
        .spillFolder = std::move(spillFolder),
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
// at a time (cut off as a trickle, long before the deadline). Each fails with its own kind and cause and is
// cut off (the server sees the connection closed, so the client never reads much past the cap), and the next
// request goes as usual.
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
         60s,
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

// An answer that never ends is read no further than the request's own cap, below the client's,
// nor than the free space its folder can spare: a request that says its answer is small, or a
// folder nearly full, stops it early. The bytes the server put out show what was written.
TEST_F(LoopbackFixture, anEndlessAnswerStopsAtTheRequestsCapOrAtTheFolderSFreeSpace)
{
    TempDir spill;
    struct Case
    {
        const char *name;
        qint64 requestCap;
        qint64 free;
        HttpErrorKind kind;
    };
    const Case cases[] = {
        {"the request's cap", 2 * megabyte, 1024 * megabyte, HttpErrorKind::answerTooLarge},
        {"the folder's free space", 0, 4 * megabyte, HttpErrorKind::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        net::HttpClient limited(net::HttpClientOptions{
            .baseUrl = server.baseUrl(),
            .maxAnswerBytes = 16 * megabyte,
            .spillBytes = megabyte,
            .spillFolder = spill.path(),
            .freeSpace = [free = c.free](const QString &) { return free; },
        });
        // Paced, so that what the server wrote is what the client read, give or take a step.
        server.addFault("rooms/sync", {.stream = Stream::endless, .trickleInterval = 5ms, .paceBytes = 256 * 1024});
        const qint64 before = server.streamedBytes();
        const net::HttpError error = awaitFailure(limited.send(
            net::HttpRequest{.path = QStringLiteral("rooms/sync"), .decodeAnswer = false, .maxAnswerBytes = c.requestCap}));
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; })) << "the client hung up";
        EXPECT_LT(server.streamedBytes() - before, 6 * megabyte);
        if (c.kind == HttpErrorKind::other) {
            ASSERT_TRUE(causeIs<net::SpillError>(error)) << error.what();
            try {
                std::rethrow_exception(error.cause());
            } catch (const net::SpillError &cause) {
                EXPECT_EQ(cause.problem(), net::SpillError::Problem::full);
                EXPECT_EQ(cause.folder(), spill.path());
            }
        }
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

// The deadline is for the wait until the answer begins: an answer that keeps coming at a useful
// rate completes however long it takes, one that trickles is ended by the sliding window (its
// cause names the trickle), and a server that does not begin its answer is ended by the deadline.
TEST_F(LoopbackFixture, aSteadyAnswerOutlastsTheDeadlineWhileATrickleAndALateAnswerAreEnded)
{
    addEchoRoute("GET", "rooms/sync");
    struct Case
    {
        const char *name;
        LoopbackFault fault;
        std::optional<QString> failure; // a word of the failure's cause text; none: it completes
    };
    const Case cases[] = {
        // 3 MB at 96 KB every 50 ms: about 1.6 s, three times the deadline.
        {"steady",
         {.stream = Stream::sized,
          .streamBytes = 3 * megabyte,
          .trickleInterval = 50ms,
          .paceBytes = 96 * 1024},
         std::nullopt},
        // 40 bytes a second, without end.
        {"trickle", {.stream = Stream::trickle, .trickleInterval = 25ms}, QStringLiteral("trickle")},
        {"late", {.delay = 3s}, QStringLiteral("deadline")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto limited = limitedClient(server, 500ms);
        server.addFault("rooms/sync", c.fault);
        if (!c.failure) {
            const net::HttpResponse answer = await(limited->get("rooms/sync"));
            EXPECT_EQ(answer.body.size(), 3 * megabyte);
            EXPECT_TRUE(answer.data.toObject().value("result").isArray());
            continue;
        }
        const net::HttpError error = awaitFailure(limited->get("rooms/sync"));
        EXPECT_EQ(error.kind(), HttpErrorKind::deadlineExceeded) << error.what();
        EXPECT_TRUE(causeIs<TooSlow>(error)) << error.what();
        EXPECT_TRUE(error.causeText().contains(*c.failure)) << error.causeText().toStdString();
        EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; })) << "the client hung up";
    }
}

// The wait for an answer's headers is the deadline's alone: headers that come later than the
// receive time-out but within the deadline are read, headers followed by a silence longer than the
// receive time-out are cut by it, and no headers within the deadline fail as past it.
TEST_F(LoopbackFixture, theReceiveTimeOutWatchesSilenceOnceTheHeadersCameAndTheDeadlineTheWaitForThem)
{
    addEchoRoute("GET", "rooms/sync");
    struct Case
    {
        const char *name;
        LoopbackFault fault;
        std::optional<HttpErrorKind> kind; // none: the answer is read
    };
    const Case cases[] = {
        {"headers after three receive time-outs", {.delay = 900ms}, std::nullopt},
        {"headers, then silence", {.stream = Stream::trickle, .trickleInterval = 900ms}, HttpErrorKind::receiveTimeout},
        {"no headers within the deadline", {.delay = 3s}, HttpErrorKind::deadlineExceeded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        net::HttpClient limited(net::HttpClientOptions{
            .baseUrl = server.baseUrl(), .connectTimeout = 10s, .receiveTimeout = 300ms, .deadline = 2s,
            .trickleWindow = 0ms});
        server.addFault("rooms/sync", c.fault);
        if (!c.kind) {
            EXPECT_EQ(await(limited.get("rooms/sync")).data.toObject().value("path").toString(), "rooms/sync");
            continue;
        }
        const net::HttpError error = awaitFailure(limited.get("rooms/sync"));
        EXPECT_EQ(error.kind(), *c.kind) << error.what() << error.causeText().toStdString();
    }
}

// Past the spill size an undecoded answer comes as a file that holds the body exactly and that no
// other process can open: it has no name in the spill folder, while it is held or after; a decoded
// one is read back whole.
TEST_F(LoopbackFixture, aLargeAnswerIsReceivedIntoAFileWithoutANameInTheSpillFolder)
{
    const QJsonArray records{QJsonObject{{"id", "r1"}}, QJsonObject{{"id", "r2"}}};
    const LoopbackFault large{.stream = Stream::sized, .streamBytes = 6 * megabyte, .streamRecords = records};
    TempDir spill;
    const auto limited = limitedClient(server, 30s, megabyte, spill.path());

    server.addFault("rooms/sync", large);
    net::HttpResponse answer = await(limited->getUndecoded("rooms/sync"));
    EXPECT_TRUE(answer.body.isEmpty());
    ASSERT_TRUE(answer.bodyFile);
    EXPECT_EQ(answer.bodyFile->size(), 6 * megabyte);
    EXPECT_EQ(QDir(spill.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    const QByteArray body = answer.bodyFile->readAll();
    EXPECT_EQ(body.size(), 6 * megabyte);
    EXPECT_EQ(QJsonDocument::fromJson(body).object().value("result").toArray(), records);
    EXPECT_EQ(answer.bodyFile->mapped(), body);

    server.addFault("rooms/sync", large);
    const net::HttpResponse decoded = await(limited->get("rooms/sync"));
    EXPECT_FALSE(decoded.bodyFile);
    EXPECT_EQ(decoded.body.size(), 6 * megabyte);
    EXPECT_EQ(decoded.data.toObject().value("result").toArray(), records);
}
