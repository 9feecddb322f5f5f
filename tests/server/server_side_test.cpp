/*
 * Drives the LoopbackServer directly to check the behaviour that client tests depend on. Faults
 * keyed by path fail, drop, delay or replay answers, and may still let the request reach the
 * store. Server-side edits restamp records, stored users sign in against their bcrypt hash, and a
 * data file keeps records and tokens from one server instance to the next. Most tests use
 * ServerFixture, so the clock is the fixture's serverTime and a client signed in as u1 is ready.
 * The data-file test builds its own two servers in turn over one file.
 */
#include "server/server_fixture.h"

#include "platform/crypto/bcrypt.h"
#include "support/temp_dir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

// A minimal record that the server accepts in the clients collection; tests vary only the id and
// the name.
QJsonObject clientRecord(const QString &id, const QString &name = QStringLiteral("Awa"))
{
    return QJsonObject{{"id", id}, {"name", name}, {"type", "individual"}, {"fidelityStatus", "new_client"}};
}

TEST_F(ServerFixture, anErrorStatusHitsOnlyTheNthRequestOfItsPath)
{
    // skip = 1 lets the first matching request through, so the fault hits the second one; the
    // third is answered normally, as the last check shows.
    server.addFault("clients/sync",
                    LoopbackFault{.skip = 1, .status = 503, .body = QJsonObject{{"message", "BUSY"}}});
    EXPECT_EQ(refusalOf(pullRequest("clients", "1970-01-01T00:00:00Z")).status, 0);
    EXPECT_EQ(refusalOf(client->get("rooms/sync")).status, 0); // another path does not count
    const Refusal second = refusalOf(pullRequest("clients", "1970-01-01T00:00:00Z"));
    EXPECT_EQ(second.status, 503);
    EXPECT_EQ(second.message, "BUSY");
    EXPECT_EQ(refusalOf(pullRequest("clients", "1970-01-01T00:00:00Z")).status, 0);
}

TEST_F(ServerFixture, aServedFaultStoresThePushThatTheClientSawFail)
{
    // The 300 ms timeout makes the 5 s delay case end quickly in a deadline failure.
    const auto patient = makeClient(server.issueTokens("u1").accessToken, 300ms);
    struct Case
    {
        const char *what;
        LoopbackFault fault;
        net::HttpErrorKind seen;
        bool stored;
    };
    // The client repeats a POST once when the connection closes before any answer, so a dropped
    // connection is made to last (times = 0) and the fault is cleared afterwards.
    const std::vector<Case> cases{
        {"error status", {.status = 500, .serve = true}, net::HttpErrorKind::badResponse, true},
        {"error status, not served", {.status = 500}, net::HttpErrorKind::badResponse, false},
        {"dropped", {.times = 0, .drop = true, .serve = true}, net::HttpErrorKind::connectionError, true},
        {"dropped, not served", {.times = 0, .drop = true}, net::HttpErrorKind::connectionError, false},
        {"late past the deadline", {.delay = 5s, .serve = true}, net::HttpErrorKind::deadlineExceeded, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh id per case, so what one case stored cannot be taken for another case's record.
        const QString id = QStringLiteral("c%1").arg(++n);
        server.addFault("clients/createSync", c.fault);
        EXPECT_EQ(failureKindOf(patient->post("clients/createSync", QJsonArray{clientRecord(id)})), c.seen);
        // Cleared before the store is read, so a lasting fault cannot reach later cases; whether
        // the record was stored despite the failure the client saw depends on serve.
        server.clearFaults();
        EXPECT_EQ(server.record("clients", id).has_value(), c.stored);
    }
}

TEST_F(ServerFixture, aReplayedAnswerRepeatsThePreviousAnswerOfThePathWhileTheRequestStillTakesEffect)
{
    server.putRecords("clients", QJsonArray{clientRecord("c1")});
    EXPECT_EQ(pull("clients").size(), 1);
    server.putRecords("clients", QJsonArray{clientRecord("c2")});
    // The replay sends the earlier answer of clients/sync, which held only c1, although c2 is now
    // stored; the fault acts once, so the following pull sees both records.
    server.addFault("clients/sync", LoopbackFault{.replay = true});
    EXPECT_EQ(pull("clients").size(), 1); // the stale answer
    EXPECT_EQ(pull("clients").size(), 2);

    EXPECT_EQ(push("clients", QJsonArray{clientRecord("c3")}).value("received").toInt(), 1);
    server.addFault("clients/createSync", LoopbackFault{.replay = true});
    // The replayed answer is the earlier push's count of 1, yet both records are written, as the
    // check on c5 shows.
    EXPECT_EQ(push("clients", QJsonArray{clientRecord("c4"), clientRecord("c5")}).value("received").toInt(),
              1);
    EXPECT_TRUE(server.record("clients", "c5"));
}

TEST_F(ServerFixture, serverSideEditsMergeStampAndShowInTheNextPull)
{
    server.putRecords("clients", QJsonArray{clientRecord("c1")});
    const QString bookmark = latestChange(pull("clients"));
    // Moving the clock 5 s puts the edit's stamp after the bookmark, so a pull since the bookmark
    // returns just the edited record.
    serverTime = serverTime.addSecs(5);

    EXPECT_TRUE(server.editRecord("clients", "c1", QJsonObject{{"phone", "+237 3"}}));
    // Editing a field to the value it already holds returns false.
    EXPECT_FALSE(server.editRecord("clients", "c1", QJsonObject{{"phone", "+237 3"}}));
    const QJsonArray changed = pull("clients", bookmark);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].toObject().value("phone").toString(), "+237 3");
    EXPECT_EQ(changed[0].toObject().value("name").toString(), "Awa");
    // The stamp is the fixture time after the 5 s step, written with milliseconds and a Z suffix:
    // 11:00 plus 5 s gives 11:00:05.000Z.
    EXPECT_EQ(changed[0].toObject().value("updatedAt").toString(), "2025-03-01T11:00:05.000Z");

    // Misuse of the test server throws std::invalid_argument: an unknown record id, the bookings
    // collection, or a record without an id.
    EXPECT_THROW(server.editRecord("clients", "nobody", QJsonObject{{"name", "x"}}), std::invalid_argument);
    EXPECT_THROW(server.putRecords("bookings", QJsonArray{clientRecord("b1")}), std::invalid_argument);
    EXPECT_THROW(server.putRecords("clients", QJsonArray{QJsonObject{{"name", "no id"}}}),
                 std::invalid_argument);
}

TEST_F(ServerFixture, storedUsersSignInByTheirHashButNotWhenDeletedOrInactive)
{
    // A low bcrypt cost keeps hashing fast in tests; sign-in passwords are compared against this
    // stored hash.
    const QString hash = crypto::bcryptHash("secret", 4);
    const auto user = [&](const QString &id, const QString &email) {
        return QJsonObject{
            {"id", id}, {"email", email}, {"role", "admin"}, {"password", hash}, {"isActive", true}};
    };
    QJsonObject deleted = user("u2", "gone@x.test");
    deleted.insert("deletedAt", "2025-02-01T00:00:00.000Z");
    QJsonObject inactive = user("u3", "idle@x.test");
    inactive.insert("isActive", false);
    server.putRecords("users", QJsonArray{user("u1", "ada@x.test"), deleted, inactive});

    // The sign-in goes out without a token, as a client has none before it signs in.
    const auto anonymous = makeClient({});
    const auto signIn = [&](const QString &email, const QString &password) {
        return anonymous->post("auth/login", QJsonObject{{"email", email}, {"password", password}});
    };
    const QJsonObject answer = await(signIn("ada@x.test", "secret")).data.toObject();
    EXPECT_EQ(answer.value("user").toObject().value("id").toString(), "u1");
    // The sign-in answer leaves out the password, while the users pull below returns it.
    EXPECT_FALSE(answer.value("user").toObject().contains("password"));
    const auto signedIn = makeClient(answer.value("accessToken").toString());
    EXPECT_EQ(await(signedIn->get("users/sync"))
                  .data.toObject()
                  .value("result")
                  .toArray()[0]
                  .toObject()
                  .value("password"),
              QJsonValue(hash)); // the offline sign-in needs the hash locally

    // A wrong password, a deleted user, an inactive user and an unknown email all get the same 401
    // and message, so the answer does not tell which check refused.
    for (const auto &[email, password] :
         {std::pair("ada@x.test", "wrong"), std::pair("gone@x.test", "secret"),
          std::pair("idle@x.test", "secret"), std::pair("nobody@x.test", "secret")}) {
        SCOPED_TRACE(email);
        const Refusal refusal = refusalOf(signIn(email, password));
        EXPECT_EQ(refusal.status, 401);
        EXPECT_EQ(refusal.message, "INVALID_EMAIL_OR_PASSWORD");
    }
}

TEST(ServerDataFile, recordsTokensAndStampsOutliveTheServer)
{
    TempDir dir;
    const QString file = dir.filePath("server/records.sqlite");
    QDateTime now(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC);
    LoopbackServer::TokenPair tokens;
    {
        // The first server is never started; it only writes records and issued tokens to the file,
        // and it is destroyed at the end of the block before the second server opens the same
        // file.
        LoopbackServer first;
        first.useDataFile(file);
        first.setClock([&] { return now; });
        first.putRecords("rooms", QJsonArray{QJsonObject{{"id", "r1"}, {"number", "101"}}});
        tokens = first.issueTokens("u1");
    }
    LoopbackServer second;
    second.useDataFile(file);
    // The second clock runs 60 s behind the stamp already given to r1, yet r2 must still get a
    // later stamp, as the last check shows.
    now = now.addSecs(-60); // a clock behind the stamps already made
    second.setClock([&] { return now; });
    ASSERT_TRUE(second.start());
    EXPECT_FALSE(second.hasNoRecords());

    // Without a fixture the test makes its own client and sends the token with each request as a
    // header.
    net::HttpClient client({.baseUrl = second.baseUrl(), .connectTimeout = 10s, .receiveTimeout = 10s});
    const net::HttpResponse pulled = await(
        client.get("rooms/sync", {}, net::HttpHeaders{{"authorization", net::bearer(tokens.accessToken)}}));
    EXPECT_EQ(pulled.data.toObject().value("result").toArray().size(), 1);
    // The refresh token issued by the first server is accepted by the second, so issued tokens are
    // kept in the file along with the records.
    const net::HttpResponse refreshed = await(client.get(
        "auth/refresh", {}, net::HttpHeaders{{"authorization", net::bearer(tokens.refreshToken)}}));
    EXPECT_TRUE(refreshed.data.toObject().value("accessToken").isString());
    EXPECT_EQ(refusalOf(client.get("auth/refresh", {},
                                   net::HttpHeaders{{"authorization", net::bearer(tokens.refreshToken)}}))
                  .status,
              401); // a refresh token serves once

    second.putRecords("rooms", QJsonArray{QJsonObject{{"id", "r2"}, {"number", "102"}}});
    EXPECT_GT(second.record("rooms", "r2")->value("updatedAt").toString(),
              second.record("rooms", "r1")->value("updatedAt").toString());
}

} // namespace
} // namespace quelmo::test
