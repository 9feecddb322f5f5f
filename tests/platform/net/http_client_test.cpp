/*
 * Exercises the HTTP client against the loopback server from the shared fixture. URL joining and
 * HTTP-date parsing are checked as plain functions. Requests are then awaited to their end to
 * check what the server received, how answers are decoded, and how failures are sorted by
 * HttpErrorKind. The last test checks how an error interceptor takes failures one at a time. Each
 * fixture test registers its routes or faults on the server before sending. Failures are read
 * through awaitFailure, which fails the test if the request succeeds.
 */
#include "platform/net/http_client.h"

#include "net_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <coroutine>

using namespace quelmo;
using namespace quelmo::test;
using net::HttpErrorKind;

namespace {

// Splits the error's message on single spaces and takes the second piece. QStringList::value gives
// an empty string when the message has fewer than two words, so the caller's startsWith check then
// fails instead of indexing out of range.
QString secondWord(const net::HttpError &error)
{
    return QString::fromUtf8(error.what()).split(QLatin1Char(' ')).value(1);
}

} // namespace

TEST(JoinUrl, joinsAsTextReducesDoubleSlashesAndEncodesTheQuery)
{
    // One row per joinUrl expectation: base, path and query go in, and the full URL text is
    // expected out.
    struct Case
    {
        QString base;
        QString path;
        net::HttpQuery query;
        QString expected;
    };
    // The rows cover a trailing slash on the base, a leading slash on the path, and a port. In one
    // row, runs of slashes on both sides collapse to one ("api//" with "//rooms///sync" gives
    // "api/rooms/sync") while the scheme's "//" stays. In another, colons in a query value become
    // %3A. In the last, a path already carrying "?a=1" gets the query appended with "&", and the
    // space, "&", "=", "+" and a non-ASCII key are all percent-encoded.
    const Case cases[] = {
        {"http://h/api/", "auth/login", {}, "http://h/api/auth/login"},
        {"http://h/api/", "/rooms/sync", {}, "http://h/api/rooms/sync"},
        {"http://h:8080/api", "/rooms/sync", {}, "http://h:8080/api/rooms/sync"},
        {"https://h/api//", "//rooms///sync", {}, "https://h/api/rooms/sync"},
        {"http://h/api/",
         "/rooms/sync",
         {{"since", "2024-01-31T23:59:59.000Z"}},
         "http://h/api/rooms/sync?since=2024-01-31T23%3A59%3A59.000Z"},
        {"http://h/", "x?a=1", {{"b", "c d&e=f"}, {"é", "+"}}, "http://h/x?a=1&b=c%20d%26e%3Df&%C3%A9=%2B"},
    };
    // Base and path are streamed on failure so the failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(net::joinUrl(c.base, c.path, c.query), c.expected)
            << c.base.toStdString() << c.path.toStdString();
}

TEST_F(LoopbackFixture, requestsReachTheBasePathWithTheirQueryAndDefaultHeaders)
{
    addEchoRoute("GET", "probe");
    const net::HttpQuery query = {{"since", "2024-01-31T23:59:59.000Z"}, {"q", "a b&c=é"}};
    // A leading-slash path and a bare path are both sent; the server must see each under the
    // base's /api/ prefix, with the query decoded back to the same pairs.
    for (const QString path : {"/probe", "probe"}) {
        const net::HttpResponse response = await(client->get(path, query));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.data.toObject().value("path").toString(), "probe");
    }
    // Both requests are recorded under the route "probe", while fullPath keeps the /api prefix the
    // client added.
    const QList<ReceivedRequest> received = server.requestsTo("probe");
    ASSERT_EQ(received.size(), 2);
    for (const ReceivedRequest &request : received) {
        EXPECT_EQ(request.fullPath, "/api/probe");
        EXPECT_EQ(request.query, query);
        // The JSON content-type is expected even on a GET without a body, so it must come from the
        // client's default headers.
        EXPECT_EQ(request.header("accept"), "application/json");
        EXPECT_EQ(request.header("content-type"), "application/json");
    }
}

TEST(HttpDate, theThreeFormsAreReadAsUtcAndAnythingElseIsNone)
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    // Accepted: the comma form with a four-digit year, the same with surrounding spaces, the
    // dashed form with a weekday name and two-digit year, and the form with a space-padded day and
    // trailing year. Every one must equal the same UTC instant.
    for (const char *text : {"Sun, 06 Nov 1994 08:49:37 GMT", " Sun, 06 Nov 1994 08:49:37 GMT ",
                             "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"})
        EXPECT_EQ(net::parseHttpDate(text), expected) << text;
    // Rejected: empty text, a word, a zone other than GMT, an impossible date (31 February), a
    // lowercase month name, and an ISO 8601 timestamp.
    for (const char *text :
         {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 31 Feb 1994 08:49:37 GMT",
          "Sun, 06 nov 1994 08:49:37 GMT", "1994-11-06T08:49:37Z"})
        EXPECT_FALSE(net::parseHttpDate(text)) << text;
    // The input is a local time, yet the expected text is the UTC instant marked GMT, so
    // formatHttpDate must convert back to UTC itself.
    EXPECT_EQ(net::formatHttpDate(expected.toLocalTime()), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
}

TEST_F(LoopbackFixture, anAnswerCarriesItsHeaders)
{
    addEchoRoute("GET", "probe");
    const net::HttpResponse response = await(client->get("/probe"));
    EXPECT_TRUE(response.headers.value("date").has_value()) << "headers are found whatever their case";
    // The Date header the server sent must parse as an HTTP date.
    EXPECT_TRUE(net::parseHttpDate(*response.headers.value("Date")));
}

TEST_F(LoopbackFixture, postSendsItsJsonBodyAndTheAnswerIsDecoded)
{
    addEchoRoute("POST", "rooms/createSync");
    // A JSON array body, not an object, checks that post sends whatever JSON value it is given.
    const QJsonArray records{QJsonObject{{"id", "r1"}, {"number", "101"}}, QJsonObject{{"id", "r2"}}};
    const net::HttpResponse response = await(client->post("/rooms/createSync", records));

    EXPECT_EQ(response.data.toObject().value("method").toString(), "POST");
    const ReceivedRequest received = server.requestsTo("rooms/createSync").value(0);
    // The body is checked twice: as the server parsed it, and as the echo route returned it inside
    // its "body" string.
    EXPECT_EQ(received.json(), QJsonValue(records));
    EXPECT_EQ(QJsonDocument::fromJson(response.data.toObject().value("body").toString().toUtf8()).array(),
              records);
}

// An answer asked for undecoded keeps its body for a decoding elsewhere; a failed one is decoded
// all the same, so that its server message is read.
TEST_F(LoopbackFixture, anUndecodedAnswerKeepsItsBodyAndAFailedOneIsStillDecoded)
{
    addEchoRoute("GET", "rooms/sync");
    server.addRoute(
        "GET", "refused", LoopbackServer::Access::open,
        [](const ReceivedRequest &, const QString &) { return LoopbackAnswer::error(401, "token_expired"); });
    const net::HttpResponse response = await(client->getUndecoded("/rooms/sync"));
    // An undecoded answer leaves data undefined while body holds the raw bytes, which are parsed
    // here by hand to read the echo's method.
    EXPECT_TRUE(response.data.isUndefined());
    EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value("method").toString(), "GET");
    // A 401 on an undecoded request still has its error body decoded, so serverMessage yields the
    // code the route sent.
    EXPECT_EQ(awaitFailure(client->getUndecoded("refused")).serverMessage(), "token_expired");
}

TEST_F(LoopbackFixture, answersOutsideTheSuccessRangeFailWithTheAnswer)
{
    server.addRoute("GET", "refused", LoopbackServer::Access::open,
                    [](const ReceivedRequest &, const QString &) {
                        return LoopbackAnswer::error(422, "ROOM_NUMBER_TAKEN");
                    });
    server.addRoute("GET", "broken", LoopbackServer::Access::open,
                    [](const ReceivedRequest &, const QString &) {
                        return LoopbackAnswer{500, "<html>oops</html>", "text/html"};
                    });

    const net::HttpError refused = awaitFailure(client->get("refused"));
    // A status outside the success range fails as badResponse but keeps the whole response on the
    // error.
    EXPECT_EQ(refused.kind(), HttpErrorKind::badResponse);
    ASSERT_TRUE(refused.response());
    EXPECT_EQ(refused.response()->statusCode, 422);
    EXPECT_EQ(refused.serverMessage(), "ROOM_NUMBER_TAKEN");
    EXPECT_TRUE(secondWord(refused).startsWith('[')) << refused.what();

    const net::HttpError broken = awaitFailure(client->get("broken"));
    EXPECT_EQ(broken.kind(), HttpErrorKind::badResponse);
    ASSERT_TRUE(broken.response());
    EXPECT_EQ(broken.response()->statusCode, 500);
    EXPECT_EQ(broken.response()->body, "<html>oops</html>");
    // A non-JSON error body stays as raw bytes with data undefined, and no server message can be
    // read from it.
    EXPECT_TRUE(broken.response()->data.isUndefined());
    EXPECT_FALSE(broken.serverMessage());
}

TEST_F(LoopbackFixture, multipartDeliversFieldsFileNamesAndExactBytes)
{
    addEchoRoute("POST", "room-images/createSync");
    // All 256 byte values, placed after text that mimics CRLFs and a boundary line, check that
    // file bytes pass through the form unaltered and do not end a part early.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    const QByteArray tricky = "\r\n--not-a-boundary\r\n\r\n" + everyByte;
    const QString data = R"([{"id":"i1","label":"Vue sur mer, étage 2"}])";

    net::MultipartForm form;
    form.fields = {{"data", data}};
    // The second file gives no content type and a name with quotes and CRLF. The expectations
    // below want those percent-encoded in the file name and the type defaulted to
    // application/octet-stream.
    form.files = {{"i1", "i1.png", tricky, "image/png"}, {"i2", "a \"quoted\"\r\nname.jpg", "jpeg"}};
    await(client->postMultipart("/room-images/createSync", form));

    const ReceivedRequest received = server.requestsTo("room-images/createSync").value(0);
    EXPECT_TRUE(received.header("content-type")->startsWith("multipart/form-data; boundary="));
    // Fields come before files, in the order given, so the form yields three parts.
    const QList<ReceivedPart> parts = parseMultipart(received);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, "data");
    EXPECT_TRUE(parts[0].fileName.isEmpty());
    EXPECT_EQ(QString::fromUtf8(parts[0].bytes), data);
    EXPECT_EQ(parts[1].name, "i1");
    EXPECT_EQ(parts[1].fileName, "i1.png");
    EXPECT_EQ(parts[1].contentType, "image/png");
    EXPECT_EQ(parts[1].bytes, tricky);
    EXPECT_EQ(parts[2].name, "i2");
    EXPECT_EQ(parts[2].fileName, "a %22quoted%22%0D%0Aname.jpg");
    EXPECT_EQ(parts[2].contentType, "application/octet-stream");
    EXPECT_EQ(parts[2].bytes, "jpeg");
}

TEST_F(LoopbackFixture, connectAndReceiveTimeoutsAreToldApart)
{
    using namespace std::chrono_literals;
    // UnresponsiveListener fills its accept queue so that a new connection stays pending; where
    // the system refuses or completes it instead, start() returns false and the test is skipped.
    UnresponsiveListener unreachable;
    if (!unreachable.start())
        GTEST_SKIP() << "this system does not leave connections to a full listener pending";
    net::HttpClient hanging(
        {.baseUrl = unreachable.baseUrl(), .connectTimeout = 200ms, .receiveTimeout = 200ms});
    // Since nothing is ever accepted, the 200 ms connect time-out fires first, and no response
    // exists.
    const net::HttpError connect = awaitFailure(hanging.get("rooms/sync"));
    EXPECT_EQ(connect.kind(), HttpErrorKind::connectionTimeout) << connect.what();
    EXPECT_FALSE(connect.response());

    // Connected, the answer begun, then silence (the wait for the headers is the deadline's).
    addEchoRoute("GET", "slow");
    // The slow route trickles with 3 s gaps, far past the 200 ms client made below, so the failure
    // comes after connecting and is a receiveTimeout.
    server.addFault("slow", {.stream = LoopbackFault::Stream::trickle, .trickleInterval = 3s});
    const auto quick = makeClient(200ms);
    const net::HttpError receive = awaitFailure(quick->get("slow"));
    EXPECT_EQ(receive.kind(), HttpErrorKind::receiveTimeout) << receive.what();
    EXPECT_FALSE(receive.response());
    EXPECT_EQ(server.requestsTo("slow").size(), 1); // it was sent: the connection was up
}

TEST_F(LoopbackFixture, refusedAndDroppedConnectionsAreConnectionErrors)
{
    // A listener on a free port, closed at once, leaves a port that nothing listens on, so the
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    net::HttpClient nowhere({.baseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(port)});
    EXPECT_EQ(awaitFailure(nowhere.get("rooms/sync")).kind(), HttpErrorKind::connectionError);

    addEchoRoute("GET", "flaky");
    // The fault drops the connection on the flaky route, which must fail as a connection error
    // with no response.
    server.addFault("flaky", {.times = 0, .drop = true});
    const net::HttpError dropped = awaitFailure(client->get("flaky"));
    EXPECT_EQ(dropped.kind(), HttpErrorKind::connectionError) << dropped.what();
    EXPECT_FALSE(dropped.response());
}

TEST_F(LoopbackFixture, destroyingTheClientCancelsRequestsInFlight)
{
    using namespace std::chrono_literals;
    addEchoRoute("GET", "slow");
    // The 3 s delay keeps the request in flight while the client is destroyed.
    server.addFault("slow", {.delay = 3s});
    auto pending = client->get("slow");
    // Waits until the server has recorded the request, so the reset lands mid-request rather than
    // before sending.
    spinUntil([&] { return server.requestsTo("slow").size() == 1; });
    client.reset();
    // The task outlives its client and still completes, failing as cancelled.
    EXPECT_EQ(awaitFailure(std::move(pending)).kind(), HttpErrorKind::cancelled);
}

TEST_F(LoopbackFixture, theErrorQueueHandlesOneFailureAtATimeAndItsOwnRequestsSkipIt)
{
    addEchoRoute("GET", "ok");
    server.addRoute(
        "GET", "missing", LoopbackServer::Access::open,
        [](const ReceivedRequest &, const QString &) { return LoopbackAnswer::error(404, "NOT_FOUND"); });
    std::coroutine_handle<> held; // the first handling, parked until the test lets it go
    // An awaitable that always suspends and stores its handle in held, so the test decides when
    // the interceptor's coroutine resumes, through held.resume().
    struct Park
    {
        std::coroutine_handle<> &held;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { held = handle; }
        void await_resume() const noexcept {}
    };
    // running counts interceptor calls in progress and mostAtOnce records its peak; a peak of 1
    // shows the failures were handled one after another.
    int running = 0;
    int mostAtOnce = 0;
    QStringList handled;
    // The interceptor gets each failed request and a direct sender. Going by the expectations
    // below: returning nullopt passes the failure on, returning a response replaces it, and
    // throwing fails the request as kind other with that exception as its cause.
    client->setErrorInterceptor(
        [&](net::HttpError, net::HttpRequest request,
            net::HttpSender &direct) -> QCoro::Task<std::optional<net::HttpResponse>> {
            ++running;
            mostAtOnce = std::max(mostAtOnce, running);
            handled.append(request.path);
            if (handled.size() == 1) {
                Park park{held}; // holds the queue until the test lets go
                co_await park;
            }
            // A request from inside the handler whose failure comes straight back, then one that goes.
            std::optional<net::HttpResponse> answer;
            try {
                // This 404 through direct comes straight back as a throw instead of joining the
                // queue behind the held failure, so handled grows only with the three outer
                // requests.
                co_await direct.get("missing");
            } catch (const net::HttpError &) {
            }
            answer = co_await direct.get("ok");
            --running;
            // request.path includes its query. "missing" is passed on and "missing?fail" throws.
            // "missing?x=1" matches neither, so it gets the "ok" answer in place of its 404.
            if (request.path == "missing")
                co_return std::nullopt; // passed on unchanged
            if (request.path == "missing?fail")
                throw std::runtime_error("handling failed");
            co_return answer;
        });

    auto first = client->get("missing");
    // The first failure reaches the interceptor and parks there.
    ASSERT_TRUE(spinUntil([&] { return handled.size() == 1; }));
    auto second = client->get("missing?fail");
    auto third = client->get("missing?x=1");
    // All three requests reach the route "missing" whatever their query, so a count of 3 means the
    // later two have failed and are waiting.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("missing").size() == 3; }));
    // Runs pending events so that any handling able to start has started before the count is
    // checked.
    drainEvents();
    EXPECT_EQ(handled.size(), 1); // the others wait behind the one being handled
    // Releasing the first handling lets the queue run the other two in turn.
    held.resume();

    EXPECT_EQ(awaitFailure(std::move(first)).response()->statusCode, 404);
    const net::HttpError failedHandling = awaitFailure(std::move(second));
    // The exception the handler threw becomes the failure's cause, with kind other.
    EXPECT_EQ(failedHandling.kind(), HttpErrorKind::other);
    EXPECT_TRUE(failedHandling.cause());
    EXPECT_EQ(await(std::move(third)).data.toObject().value("path").toString(), "ok");
    EXPECT_EQ(handled.size(), 3);
    EXPECT_EQ(mostAtOnce, 1);
}
