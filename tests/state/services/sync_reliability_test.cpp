// Three machines of one hotel (three databases, one server): one whose clock is right, one a day
// ahead, one ten minutes behind. Each first signs in and synchronises once, which teaches it the
// server's clock; then random edits on all three, machines that go offline for a few rounds and
// push their edits later, and synchronisation runs with random faults between and during them;
// then fault-free runs. At the end every machine and the server must hold the same records, none
// lost and none duplicated, in both of the server's ways of stamping records (its own change
// stamp; records kept as pushed). "Real time" is the test's clock, which the server's clock and
// every machine's (each with its own error) follow.
//
// Bounded and seeded: QUELMO_SYNC_SEED and QUELMO_SYNC_ROUNDS choose the draw (the seed is printed,
// so a failure can be replayed); QUELMO_SYNC_TRACE prints every step.
//
// The rule that decides the final value of a record (last writer wins):
//   - a deletion is final: the record ends deleted everywhere once any machine deleted it;
//   - a server that keeps records as pushed keeps each machine's "updatedAt", which every machine
//     stamps by the clock they share (the server's): the final fields are those of the version
//     written last in real time, whichever machine wrote it, whatever its own clock says, and
//     whenever it reached the server;
//   - a server that stamps records itself orders them by arrival, which the faults shuffle: the
//     final fields are those of the last version of one of the machines that wrote the record,
//     never one that a machine had already replaced.
// Any other final value is a lost change. Duplicated: a record on any side that no machine made,
// or ids that differ between the sides.
//
// The scenarios after it (ThreeDesksTest) play the same three machines by hand, through the
// application's data access, against the server that keeps records as pushed.

#include "state/services/sync_service.h"

#include "data/dao/reservation_dao.h"
#include "state/providers/sync_provider.h"
#include "state/http.h"

#include "support/multi_desk_fixture.h"

#include <QByteArray>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>

// For the messages of failed comparisons.
inline void PrintTo(const QJsonObject &object, std::ostream *out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "[" << list.join(QStringLiteral(", ")).toStdString() << "]";
}

using namespace quelmo;
using namespace quelmo::test;
using namespace std::chrono_literals;

namespace {

// The collections the test edits: plain lists, tables with unique columns, and one sent as
// multipart with pictures.
const QStringList kEdited = {"amenities", "room-categories", "payment-methods", "extras", "clients", "users"};

// The compared field of each collection besides the deletion.
QString fieldOf(const QString &collection)
{
    if (collection == "clients" || collection == "users")
        return QStringLiteral("name");
    return QStringLiteral("label");
}

QByteArray bytesOfIndexed(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    QByteArray bytes(object.size(), '\0');
    for (auto it = object.begin(); it != object.end(); ++it)
        bytes[it.key().toInt()] = char(it.value().toInt());
    return bytes;
}

// One version of a record, as the machine that wrote it left it.
struct Version
{
    int machine;
    qint64 updatedAt;  // as that machine stamped it, in seconds
    qint64 realTime;   // the test's clock when it was written, in seconds
    QJsonObject value; // the compared fields: {field, "deleted", "bytes"}
};

struct Figures
{
    int rounds = 0, runs = 0, failedRuns = 0, inFlightRuns = 0, inFlightEdits = 0, offlinePeriods = 0,
        convergenceRuns = 0;
    std::array<int, 3> inserts{}, updates{}, deletes{}, offlineEdits{};
    std::map<std::string, int> faults;
};

class ThreeDesksTest : public MultiDeskFixture
{
protected:
    void SetUp() override
    {
        server.setStamping(stamping);
        // The server's clock follows real time, years away from the machines' (so that a machine
        // that stamped by its own clock would be plainly wrong).
        desks[1].offsetSecs = 86'400; // a day ahead
        desks[2].offsetSecs = -600;   // ten minutes behind
        MultiDeskFixture::SetUp();
        useTimeout(400ms);
    }

    void useTimeout(std::chrono::milliseconds receive)
    {
        Http::resetForTesting();
        // An answer late to begin is cut by the deadline, a silence after it began by the receive
        // time-out: both are this short.
        await(Http::init(
            {.baseUrl = server.baseUrl(), .connectTimeout = 2s, .receiveTimeout = receive, .deadline = receive}));
    }

    // Each machine's first run, as after its first online sign-in: it learns the server's clock.
    void firstRuns()
    {
        for (int index = 0; index < deskCount; ++index) {
            activate(index);
            ASSERT_TRUE(runOnce()) << desks[size_t(index)].name.toStdString();
        }
    }

    qint64 realSecs() const { return clock.now().toSecsSinceEpoch(); }

    int draw(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }
    QString pick(const QStringList &list) { return list[draw(0, int(list.size()) - 1)]; }
    QString nextValue() { return QStringLiteral("v%1").arg(++valueCounter); }
    // Ids from the seeded draw, so that a seed replays the same run.
    QString newId()
    {
        return QStringLiteral("%1-%2").arg(draw(0, 0x7fffffff), 8, 16, QLatin1Char('0')).arg(++valueCounter);
    }
    QByteArray nextPicture()
    {
        QByteArray bytes(draw(1, 40), '\0');
        for (char &b : bytes)
            b = char(draw(0, 255));
        return bytes;
    }

    void trace(const QString &what, const QString &collection = {}, const QString &id = {})
    {
        if (qEnvironmentVariableIsSet("QUELMO_SYNC_TRACE"))
            std::cerr << "round " << figures.rounds << " " << desks[size_t(active)].name.toStdString()
                      << " " << what.toStdString() << " " << collection.toStdString() << " "
                      << id.toStdString() << std::endl;
    }

    // ---- the active machine's edits, written as the data access writes: unsynchronised, now ----

    static QString table(const QString &collection) { return tableOf(collection); }

    qint64 tick()
    {
        clock.advanceSecs(1);
        return currentDateTime().toSecsSinceEpoch();
    }

    void localInsert(const QString &collection)
    {
        const QString id = newId();
        const qint64 now = tick();
        const QString value = nextValue();
        QString sql;
        std::vector<sql::Value> params{sql::Value(id), sql::Value(now), sql::Value(now), sql::Value(value)};
        if (collection == "extras") {
            sql = "INSERT INTO extras (id, synced, created_at, updated_at, label, price, hotel_id) "
                  "VALUES (?, 0, ?, ?, ?, ?, 'h1')";
            params.push_back(sql::Value(double(draw(1, 900) * 100)));
        } else if (collection == "clients") {
            sql = "INSERT INTO clients (id, synced, created_at, updated_at, name, id_number, type, phone, "
                  "email, fidelity_status, preferences, group_id) "
                  "VALUES (?, 0, ?, ?, ?, ?, 'individual', '600', 'c@x', 'newClient', '', 'g1')";
            params.push_back(sql::Value(newId()));
        } else if (collection == "users") {
            sql =
                "INSERT INTO users (id, synced, created_at, updated_at, name, email, bytes, role, password, "
                "is_active, hotel_id) VALUES (?, 0, ?, ?, ?, ?, ?, 'reception', '$2a$04$x', 1, 'h1')";
            params.push_back(sql::Value(newId() + "@hotel.test"));
            params.push_back(sql::Value(nextPicture()));
        } else {
            sql = QStringLiteral(
                      "INSERT INTO %1 (id, synced, created_at, updated_at, label) VALUES (?, 0, ?, ?, ?)")
                      .arg(table(collection));
        }
        job([sql, params](sql::Connection &c) { return c.execute(sql, params); });
        noteLocal(collection, id, now);
        ++figures.inserts[size_t(active)];
    }

    QStringList liveLocalIds(const QString &collection)
    {
        const QString sql =
            QStringLiteral("SELECT id FROM %1 WHERE deleted_at IS NULL ORDER BY id").arg(table(collection));
        return job([sql](sql::Connection &c) {
            QStringList ids;
            for (const sql::Row &row : c.select(sql))
                ids.append(row[0].toText());
            return ids;
        });
    }

    // An update or a soft deletion of a live local row; an insert when there is none.
    void localEdit(const QString &collection)
    {
        const QStringList live = liveLocalIds(collection);
        const int kind = draw(0, 9);
        if (live.isEmpty() || kind < 4) {
            localInsert(collection);
            return;
        }
        const QString id = pick(live);
        const qint64 now = tick();
        QString sql;
        sql::Value value;
        if (kind < 8) {
            const bool picture = collection == "users" && chance(0.5);
            sql = QStringLiteral("UPDATE %1 SET %2 = ?, synced = 0, updated_at = ? WHERE id = ?")
                      .arg(table(collection), picture ? QStringLiteral("bytes") : fieldOf(collection));
            value = picture ? sql::Value(nextPicture()) : sql::Value(nextValue());
            ++figures.updates[size_t(active)];
        } else {
            sql = QStringLiteral("UPDATE %1 SET deleted_at = ?, synced = 0, updated_at = ? WHERE id = ?")
                      .arg(table(collection));
            value = sql::Value(now);
            ++figures.deletes[size_t(active)];
        }
        job([sql, value, now, id](sql::Connection &c) {
            return c.execute(sql, {value, sql::Value(now), sql::Value(id)});
        });
        noteLocal(collection, id, now);
    }

    // The compared fields of the active machine's row, or nothing.
    std::optional<QJsonObject> localValue(const QString &collection, const QString &id)
    {
        const QString field = fieldOf(collection);
        const QString sql = QStringLiteral("SELECT %1, deleted_at IS NOT NULL, %2 FROM %3 WHERE id = ?")
                                .arg(field, collection == "users" ? "hex(bytes)" : "''", table(collection));
        const std::optional<sql::Row> row =
            job([sql, id](sql::Connection &c) { return c.selectOne(sql, {sql::Value(id)}); });
        if (!row)
            return std::nullopt;
        return QJsonObject{
            {field, (*row)[0].toText()}, {"deleted", (*row)[1].toBool()}, {"bytes", (*row)[2].toText()}};
    }

    void noteLocal(const QString &collection, const QString &id, qint64 updatedAt)
    {
        trace("edit", collection, id);
        versions[collection][id].append(Version{active, updatedAt, realSecs(), *localValue(collection, id)});
        if (offlineRounds[size_t(active)] > 0)
            ++figures.offlineEdits[size_t(active)];
    }

    std::optional<QJsonObject> serverValue(const QString &collection, const QString &id)
    {
        const std::optional<QJsonObject> record = server.record(collection, id);
        if (!record)
            return std::nullopt;
        const QString field = fieldOf(collection);
        const QString bytes =
            collection == "users"
                ? QString::fromLatin1(bytesOfIndexed(record->value("bytes")).toHex().toUpper())
                : "";
        return QJsonObject{{field, record->value(field).toString()},
                           {"deleted", record->value("deletedAt").isString()},
                           {"bytes", bytes}};
    }

    // ---- faults ----

    // Faults for the next run, one to two of them. A repeated answer to a push is a stale 2xx for a
    // request the server did carry out (the server stores it first), except when something else
    // makes that request fail on the server: then the stale 2xx is a false acceptance, which no
    // client that takes 2xx as acceptance can tell from a true one, and the rows it marks are
    // lost. So a repeated answer goes to a push only when nothing else can refuse it in that run:
    // no other fault on the path, the machine's token not expired and not yet refreshed (an expiry
    // outlives a run that ends before any request was refused for it), no edits in flight;
    // otherwise to the pull.
    struct Fault
    {
        int kind;
        QString path;
        LoopbackFault fault;
    };

    Fault drawFault()
    {
        const QString collection = chance(0.9) ? pick(kEdited) : pick(SyncService::collections());
        const QString path = collection + (chance(0.5) ? "/createSync" : "/sync");
        const int skip = draw(0, 1);
        const bool serve = chance(0.5);
        switch (draw(0, 4)) {
        case 0:
            return {0, path, LoopbackFault{.skip = skip, .status = chance(0.5) ? 500 : 503, .serve = serve}};
        case 1:
            return {1, path, LoopbackFault{.skip = skip, .times = 0, .drop = true, .serve = serve}};
        case 2:
            return {2, path, LoopbackFault{.skip = skip, .delay = 900ms, .serve = serve}};
        case 3:
            return {3, path, LoopbackFault{.skip = skip, .replay = true}};
        default:
            return {4, path, LoopbackFault{}};
        }
    }

    QString accessToken() { return await(StorageService::getApiToken()).value_or(QString()); }

    void addFaults(QList<Fault> faults, bool editsInFlight)
    {
        static const char *names[] = {"error status", "dropped connection", "delay past the time-out",
                                      "repeated answer", "expired token"};
        std::optional<QString> &expired = expiredToken[size_t(active)];
        if (expired && *expired != accessToken())
            expired.reset(); // refreshed since
        const bool expires = expired || std::any_of(faults.begin(), faults.end(),
                                                           [](const Fault &f) { return f.kind == 4; });
        for (Fault &f : faults) {
            const bool shared = std::count_if(faults.begin(), faults.end(),
                                              [&](const Fault &g) { return g.path == f.path; }) > 1;
            if (f.kind == 3 && f.path.endsWith("/createSync") && (expires || shared || editsInFlight))
                f.path = f.path.section(QLatin1Char('/'), 0, 0) + "/sync";
        }
        for (const Fault &f : faults) {
            trace(QStringLiteral("fault: %1").arg(QLatin1String(names[f.kind])), f.path);
            ++figures.faults[names[f.kind]];
            if (f.kind == 4) {
                // Every token the server issued: the other machines' expire too.
                server.expireAccessTokens();
                for (size_t i = 0; i < desks.size(); ++i)
                    expiredToken[i] = int(i) == active ? accessToken() : desks[i].tokens.accessToken;
            } else {
                server.addFault(f.path, f.fault);
            }
        }
    }

    // ---- runs ----

    bool runOnce()
    {
        ++figures.runs;
        if (const std::optional<std::string> failure = runActive()) {
            trace(QStringLiteral("run failed: ") + QString::fromStdString(*failure));
            ++figures.failedRuns;
            return false;
        }
        trace("run ok");
        return true;
    }

    // A run during which local rows of one collection change: its push or its pull answers late.
    void runWithEditsInFlight()
    {
        const QString collection = pick(kEdited);
        const bool duringPush = unsyncedCount(collection) > 0 && chance(0.7);
        const QString path = collection + (duringPush ? "/createSync" : "/sync");
        server.addFault(path, LoopbackFault{.delay = 150ms});
        const qsizetype before = server.requestsTo(path).size();
        ++figures.runs;
        ++figures.inFlightRuns;
        clock.advanceSecs(2);
        trace("run with edits in flight", path);
        QCoro::Task<void> running = notifier()->trySync();
        if (spinUntil([&] { return server.requestsTo(path).size() > before || !notifier()->isSyncing(); })) {
            for (int i = draw(1, 3); i > 0; --i) {
                localEdit(collection);
                ++figures.inFlightEdits;
            }
        }
        try {
            await(std::move(running));
        } catch (...) {
            ++figures.failedRuns;
        }
    }

    // One round of one machine: edits, then (unless it is offline) a run with random faults.
    void round(int index)
    {
        activate(index);
        int &offline = offlineRounds[size_t(index)];
        for (int i = draw(0, 3); i > 0; --i)
            localEdit(pick(kEdited));
        if (offline > 0) {
            --offline;
            trace("offline");
            return;
        }
        if (chance(0.12)) {
            // Offline for the next rounds: its edits wait and go up later.
            offline = draw(1, 4);
            ++figures.offlinePeriods;
        }
        QList<Fault> faults;
        for (int i = chance(0.6) ? draw(1, 2) : 0; i > 0; --i)
            faults.append(drawFault());
        const bool inFlight = chance(0.25);
        addFaults(faults, inFlight);
        if (inFlight)
            runWithEditsInFlight();
        else
            runOnce();
        server.clearFaults();
    }

    // ---- the final comparison ----

    qsizetype pushCount() const
    {
        const QList<ReceivedRequest> all = server.requests();
        return std::count_if(all.begin(), all.end(),
                             [](const ReceivedRequest &r) { return r.path.endsWith("/createSync"); });
    }

    // The fields a version leaves, without the deletion (which the rule treats apart).
    static QJsonObject fieldsOf(QJsonObject value)
    {
        value.remove("deleted");
        return value;
    }

    RecordStore::Stamping stamping = RecordStore::Stamping::asPushed;
    std::mt19937 random;
    int valueCounter = 0;
    // Per machine: the rounds it stays offline, and its access token when the server expired it.
    std::array<int, 3> offlineRounds{};
    std::array<std::optional<QString>, 3> expiredToken;
    QHash<QString, QHash<QString, QList<Version>>> versions;
    Figures figures;
};

class SyncReliabilityTest : public ThreeDesksTest, public ::testing::WithParamInterface<RecordStore::Stamping>
{
protected:
    void SetUp() override
    {
        stamping = GetParam();
        ThreeDesksTest::SetUp();
    }
};

unsigned seedFromEnvironment()
{
    bool ok = false;
    const unsigned seed = qEnvironmentVariable("QUELMO_SYNC_SEED").toUInt(&ok);
    return ok ? seed : 20310310u;
}

int roundsFromEnvironment()
{
    bool ok = false;
    const int rounds = qEnvironmentVariable("QUELMO_SYNC_ROUNDS").toInt(&ok);
    return ok && rounds > 0 ? rounds : 30;
}

TEST_P(SyncReliabilityTest, threeMachinesWithFaultsOfflineEditsAndWrongClocksEndHoldingTheSameRecords)
{
    const bool asPushed = GetParam() == RecordStore::Stamping::asPushed;
    const unsigned seed = seedFromEnvironment();
    const int rounds = roundsFromEnvironment();
    random.seed(seed);
    std::cout << "sync reliability (" << (asPushed ? "records kept as pushed" : "server's own stamps")
              << "): seed " << seed << ", " << rounds << " rounds" << std::endl;
    RecordProperty("seed", int(seed));

    firstRuns();
    std::array<int, 3> order{0, 1, 2};
    for (int r = 0; r < rounds; ++r) {
        ++figures.rounds;
        std::shuffle(order.begin(), order.end(), random);
        for (int index : order)
            round(index);
    }

    // Fault-free runs, with the usual time-out, every machine online, until a round of both
    // changes nothing: no row left to send and no request that sent one.
    useTimeout(10s);
    bool converged = false;
    for (int attempt = 0; attempt < 6 && !converged; ++attempt) {
        const qsizetype pushesBefore = pushCount();
        bool allOk = true;
        for (int index : {0, 1, 2}) {
            activate(index);
            offlineRounds[size_t(index)] = 0;
            ++figures.convergenceRuns;
            allOk = runOnce() && allOk;
        }
        const qsizetype pushesAfter = pushCount();
        int unsynced = 0;
        for (int index : {0, 1, 2}) {
            activate(index);
            unsynced += unsyncedEverywhere();
        }
        converged = allOk && unsynced == 0 && pushesAfter == pushesBefore;
    }
    ASSERT_TRUE(converged) << "seed " << seed;
    for (int index : {0, 1, 2})
        EXPECT_EQ(status(index), SyncStatus::success) << index;

    expectEveryTableEqual("seed " + std::to_string(seed));
    int compared = 0;
    for (const QString &collection : kEdited) {
        SCOPED_TRACE(collection.toStdString());
        QStringList expectedIds = versions.value(collection).keys();
        expectedIds.sort();
        std::array<QStringList, 3> ids;
        for (int index : {0, 1, 2}) {
            activate(index);
            ids[size_t(index)] = localIds(collection);
        }
        ASSERT_EQ(ids[0], ids[1]) << "seed " << seed;
        ASSERT_EQ(ids[0], ids[2]) << "seed " << seed;
        ASSERT_EQ(ids[0], serverIds(collection)) << "seed " << seed;
        EXPECT_EQ(ids[0], expectedIds) << "a record no machine made, or one lost; seed " << seed;
        for (const QString &id : expectedIds) {
            const QList<Version> &written = versions.value(collection).value(id);
            std::array<std::optional<QJsonObject>, 3> finals;
            for (int index : {0, 1, 2}) {
                activate(index);
                finals[size_t(index)] = localValue(collection, id);
            }
            const std::optional<QJsonObject> onServer = serverValue(collection, id);
            ASSERT_TRUE(finals[0] && finals[1] && finals[2] && onServer) << id.toStdString() << " seed " << seed;
            EXPECT_EQ(*finals[0], *finals[1]) << id.toStdString() << " seed " << seed;
            EXPECT_EQ(*finals[0], *finals[2]) << id.toStdString() << " seed " << seed;
            EXPECT_EQ(*finals[0], *onServer) << id.toStdString() << " seed " << seed;

            const bool deleted = std::any_of(written.begin(), written.end(), [](const Version &v) {
                return v.value.value("deleted").toBool();
            });
            EXPECT_EQ(finals[0]->value("deleted").toBool(), deleted) << id.toStdString() << " seed " << seed;
            if (asPushed) {
                const Version &last =
                    *std::max_element(written.begin(), written.end(), [](const Version &a, const Version &b) {
                        return a.realTime < b.realTime;
                    });
                EXPECT_EQ(fieldsOf(*finals[0]), fieldsOf(last.value))
                    << id.toStdString() << " (written last by "
                    << desks[size_t(last.machine)].name.toStdString() << ") seed " << seed;
            } else {
                QList<QJsonObject> lastOfEach;
                for (int index : {0, 1, 2}) {
                    for (auto v = written.rbegin(); v != written.rend(); ++v) {
                        if (v->machine == index) {
                            lastOfEach.append(fieldsOf(v->value));
                            break;
                        }
                    }
                }
                EXPECT_TRUE(lastOfEach.contains(fieldsOf(*finals[0])))
                    << id.toStdString() << ": "
                    << QJsonDocument(*finals[0]).toJson(QJsonDocument::Compact).toStdString()
                    << " is no machine's last version; seed " << seed;
            }
            ++compared;
        }
    }

    std::cout << "sync reliability: seed " << seed << ": " << figures.rounds << " rounds, " << figures.runs
              << " runs (" << figures.failedRuns << " failed, " << figures.inFlightRuns << " with "
              << figures.inFlightEdits << " edits in flight, " << figures.convergenceRuns << " to converge); "
              << figures.offlinePeriods << " offline periods;";
    for (size_t i = 0; i < desks.size(); ++i)
        std::cout << " " << desks[i].name.toStdString() << ": " << figures.inserts[i] << " inserts, "
                  << figures.updates[i] << " updates, " << figures.deletes[i] << " deletions ("
                  << figures.offlineEdits[i] << " while offline);";
    std::cout << " faults:";
    for (const auto &[name, count] : figures.faults)
        std::cout << " " << name << " " << count << ";";
    std::cout << " " << compared << " records compared" << std::endl;
}

// ---- the three desks by hand, through the application's data access ----

class ThreeDesksScenarioTest : public ThreeDesksTest
{
protected:
    void SetUp() override
    {
        ThreeDesksTest::SetUp();
        useTimeout(10s);
        // The inventory and a client, made at the first desk: its first run sends them up, and the
        // others' first runs bring them down.
        activate(0);
        seedInventory();
        insertSyncedClient(clientId, QStringLiteral("ID-1"));
        unsyncAll();
        firstRuns();
    }

    // Runs at every desk until none has anything left to send: every desk holds every change.
    void runEverywhere()
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (int desk : {0, 1, 2})
                runAt(desk);
        }
    }

    // A stay booked at the desk, `fromSecs` seconds on by that desk's reckoning of now, for two nights.
    QString bookAt(int desk, qint64 fromSecs)
    {
        activate(desk);
        const QDateTime checkIn = currentDateTime().addSecs(fromSecs);
        const ReservationModel stored = await(ReservationDao::insertReservation(
            ReservationModel{.checkIn = checkIn,
                             .checkOut = checkIn.addDays(2),
                             .stayStatus = StayStatus::expected,
                             .paymentStatus = PaymentStatus::pending,
                             .clientId = clientId,
                             .roomId = roomId},
            userId));
        clock.advanceSecs(1);
        return stored.id.value_or(QString());
    }

    void setDiscountAt(int desk, const QString &id, double discount)
    {
        activate(desk);
        std::optional<ReservationModel> reservation = await(ReservationDao::getReservationById(id));
        ASSERT_TRUE(reservation);
        reservation->discount = discount;
        await(ReservationDao::updateReservation(*reservation, userId));
    }

    std::optional<ReservationModel> reservationAt(int desk, const QString &id)
    {
        activate(desk);
        return await(ReservationDao::getReservationById(id));
    }

    // The discount of the reservation at every desk and then on the server.
    std::array<double, 4> discounts(const QString &id)
    {
        std::array<double, 4> seen{-1, -1, -1, -1};
        for (int desk : {0, 1, 2}) {
            if (const std::optional<ReservationModel> r = reservationAt(desk, id))
                seen[size_t(desk)] = r->discount;
        }
        if (const std::optional<QJsonObject> r = server.record(QStringLiteral("reservations"), id))
            seen[3] = r->value("discount").toDouble(-1);
        return seen;
    }

    const QString clientId = QStringLiteral("c1");
};

// The desk a day ahead wrote a reservation last: the edits made after it at the other desks stand,
// and reach every desk.
TEST_F(ThreeDesksScenarioTest, aReservationTheFastDeskWroteLastTakesTheLaterEditsOfTheOtherDesks)
{
    const QString id = bookAt(1, 10 * 86'400);
    runEverywhere();
    setDiscountAt(1, id, 30); // the fast desk
    runAt(1);
    clock.advanceSecs(60);
    runAt(0);
    setDiscountAt(0, id, 35); // the desk whose clock is right, a minute later
    runAt(0);
    runAt(1);
    EXPECT_EQ(reservationAt(1, id)->discount, 35) << "the fast desk's own stamp kept its older edit";
    clock.advanceSecs(60);
    runAt(2);
    setDiscountAt(2, id, 40); // the slow desk, a minute later still
    runAt(2);
    runEverywhere();
    const std::array<double, 4> expected{40, 40, 40, 40};
    EXPECT_EQ(discounts(id), expected) << "desks A, B, C, then the server";
    expectEveryTableEqual("after the edits");
}

// Two desks edit one reservation seconds apart, and their pushes reach the server in either order:
// the edit made later in real time wins on every desk, whichever desk's clock is ahead.
TEST_F(ThreeDesksScenarioTest, theSameReservationEditedAtTwoDesksSecondsApartKeepsTheLaterEditEverywhere)
{
    struct Case
    {
        int first, second; // the desks, in the order of their edits
        bool laterPushesFirst;
    };
    const Case cases[] = {
        {1, 2, true}, {1, 2, false}, // the fast desk first, then the slow one
        {0, 2, true},                // the right desk first, then the slow one
        {2, 1, false},               // the slow desk first, then the fast one
        {1, 0, true},                // the fast desk first, then the right one
    };
    int weeks = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(desks[size_t(c.first)].name.toStdString() + " then " +
                     desks[size_t(c.second)].name.toStdString() +
                     (c.laterPushesFirst ? ", the later edit pushed first" : ", in order"));
        const QString id = bookAt(0, ++weeks * 7 * 86'400); // one stay after the other in the room
        runEverywhere();
        setDiscountAt(c.first, id, 30);
        clock.advanceSecs(3);
        setDiscountAt(c.second, id, 40);
        if (c.laterPushesFirst) {
            runAt(c.second);
            runAt(c.first);
        } else {
            runAt(c.first);
            runAt(c.second);
        }
        runEverywhere();
        const std::array<double, 4> expected{40, 40, 40, 40};
        EXPECT_EQ(discounts(id), expected) << "desks A, B, C, then the server";
    }
    expectEveryTableEqual("after the edits");
}

// The automatic check-in decides by the shared clock: the desk a day ahead does not check in
// tomorrow's guests, and no desk shows their room occupied.
TEST_F(ThreeDesksScenarioTest, theFastDeskDoesNotCheckInTomorrowsGuests)
{
    const QString id = bookAt(0, 20 * 3600);
    runEverywhere();
    for (int desk : {0, 1, 2}) {
        SCOPED_TRACE(desks[size_t(desk)].name.toStdString());
        const std::optional<ReservationModel> r = reservationAt(desk, id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->stayStatus, StayStatus::expected);
        const std::optional<sql::Row> room = job([this](sql::Connection &c) {
            return c.selectOne(QStringLiteral("SELECT occ_status FROM rooms WHERE id = ?"), {roomId});
        });
        ASSERT_TRUE(room);
        EXPECT_EQ((*room)[0].toText(), QStringLiteral("available"));
    }
}

INSTANTIATE_TEST_SUITE_P(ServerStamping, SyncReliabilityTest,
                         ::testing::Values(RecordStore::Stamping::server, RecordStore::Stamping::asPushed),
                         [](const ::testing::TestParamInfo<RecordStore::Stamping> &info) {
                             return info.param == RecordStore::Stamping::asPushed ? "recordsKeptAsPushed"
                                                                                  : "serversOwnStamps";
                         });

} // namespace
