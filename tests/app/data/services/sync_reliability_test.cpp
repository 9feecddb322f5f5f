// Random local and server-side edits, synchronisation runs against the loopback server with random
// faults between and during them, then fault-free runs; at the end both sides must hold the same
// records, each with the value of the last write to reach the server.
//
// Bounded and seeded: QUELMO_SYNC_SEED and QUELMO_SYNC_ROUNDS choose the draw (the seed is printed,
// so a failure can be replayed).
//
// "Lost" here, under the system's last-writer-wins rule: a local change reaches the server when a
// push carrying it succeeds, which the row's `synced` flag records; a server change made while the
// local row still had a change not pushed is overwritten by that later push. So, per record:
//   - if its latest change was local, or the local row still held a change not pushed when the
//     latest server change was made, the final value on both sides must be the latest local value;
//   - otherwise it must be the latest server value.
// Any other final value is a lost change. Duplicated: a record on either side that neither side
// created, or ids that differ between the two sides.

#include "app/data/services/sync_service.h"

#include "app/providers/sync_provider.h"
#include "core/http.h"

#include "support/sync_fixture.h"

#include <QByteArray>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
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

// The collections the test edits: plain lists, a table with unique columns, and one sent as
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

struct Tracked
{
    std::optional<QJsonObject> local;  // the latest local value
    std::optional<QJsonObject> remote; // the latest server value
    bool localWins = false;            // the final value must be `local`
};

struct Figures
{
    int rounds = 0, runs = 0, failedRuns = 0, inFlightRuns = 0, inFlightEdits = 0;
    int localInserts = 0, localUpdates = 0, localDeletes = 0, serverCreates = 0, serverEdits = 0,
        serverDeletes = 0;
    std::map<std::string, int> faults;
};

class SyncReliabilityTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        useTimeout(400ms);
    }

    void TearDown() override
    {
        container.reset();
        AppFixture::TearDown();
    }

    void useTimeout(std::chrono::milliseconds receive)
    {
        Http::resetForTesting();
        await(Http::init({.baseUrl = server.baseUrl(), .connectTimeout = 2s, .receiveTimeout = receive}));
    }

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

    // ---- the local side, written as the data access writes: unsynchronised, updated now ----

    static QString table(const QString &collection) { return tableOf(collection); }

    qint64 tick()
    {
        clock.advanceSecs(1);
        return clock.now().toSecsSinceEpoch();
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
                  "email, "
                  "fidelity_status, preferences, group_id) "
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
        noteLocal(collection, id);
        ++figures.localInserts;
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
            ++figures.localUpdates;
        } else {
            sql = QStringLiteral("UPDATE %1 SET deleted_at = ?, synced = 0, updated_at = ? WHERE id = ?")
                      .arg(table(collection));
            value = sql::Value(now);
            ++figures.localDeletes;
        }
        job([sql, value, now, id](sql::Connection &c) {
            return c.execute(sql, {value, sql::Value(now), sql::Value(id)});
        });
        noteLocal(collection, id);
    }

    // The compared fields of the local row, or nothing.
    std::optional<QJsonObject> localValue(const QString &collection, const QString &id)
    {
        const QString field = fieldOf(collection);
        const QString sql =
            QStringLiteral("SELECT %1, deleted_at IS NOT NULL, %2, synced FROM %3 WHERE id = ?")
                .arg(field, collection == "users" ? "hex(bytes)" : "''", table(collection));
        const std::optional<sql::Row> row =
            job([sql, id](sql::Connection &c) { return c.selectOne(sql, {sql::Value(id)}); });
        if (!row)
            return std::nullopt;
        return QJsonObject{
            {field, (*row)[0].toText()}, {"deleted", (*row)[1].toBool()}, {"bytes", (*row)[2].toText()}};
    }

    bool hasLocalChange(const QString &collection, const QString &id)
    {
        const QString sql = QStringLiteral("SELECT synced FROM %1 WHERE id = ?").arg(table(collection));
        const sql::Value synced =
            job([sql, id](sql::Connection &c) { return c.selectValue(sql, {sql::Value(id)}); });
        return !synced.isNull() && !synced.toBool();
    }

    void trace(const QString &what, const QString &collection, const QString &id)
    {
        if (qEnvironmentVariableIsSet("QUELMO_SYNC_TRACE"))
            std::cerr << "round " << figures.rounds << " " << what.toStdString() << " "
                      << collection.toStdString() << " " << id.toStdString() << std::endl;
    }

    void noteLocal(const QString &collection, const QString &id)
    {
        trace("local", collection, id);
        Tracked &t = tracked[collection][id];
        t.local = localValue(collection, id);
        t.localWins = true;
    }

    // ---- the server side: another machine's changes ----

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

    void serverChange(const QString &collection)
    {
        QStringList live;
        for (const QJsonValue &record : server.records(collection)) {
            if (!record.toObject().value("deletedAt").isString())
                live.append(record.toObject().value("id").toString());
        }
        const int kind = draw(0, 9);
        QString id;
        if (live.isEmpty() || kind < 4) {
            id = newId();
            QJsonObject record{
                {"id", id}, {fieldOf(collection), nextValue()}, {"createdAt", "2024-01-01T08:00:00.000Z"}};
            if (collection == "extras") {
                record.insert("price", 700);
                record.insert("hotelId", "h1");
            } else if (collection == "clients") {
                for (const auto &[key, value] : {std::pair<const char *, const char *>{"type", "company"},
                                                 {"phone", "601"},
                                                 {"email", "s@x"},
                                                 {"fidelityStatus", "gold"},
                                                 {"preferences", ""},
                                                 {"groupId", "g1"}})
                    record.insert(key, value);
                record.insert("idNumber", newId());
            } else if (collection == "users") {
                record.insert("email", newId() + "@other.test");
                record.insert("role", "manager");
                record.insert("password", "$2a$04$y");
                record.insert("isActive", true);
                record.insert("hotelId", "h1");
                QJsonArray bytes;
                for (char b : nextPicture())
                    bytes.append(int(static_cast<unsigned char>(b)));
                record.insert("bytes", bytes);
            }
            server.putRecords(collection, QJsonArray{record});
            ++figures.serverCreates;
        } else if (kind < 9) {
            id = pick(live);
            server.editRecord(collection, id, QJsonObject{{fieldOf(collection), nextValue()}});
            ++figures.serverEdits;
        } else {
            id = pick(live);
            server.editRecord(collection, id, QJsonObject{{"deletedAt", "2024-02-01T08:00:00.000Z"}});
            ++figures.serverDeletes;
        }
        serverTime = serverTime.addSecs(1);
        trace(QStringLiteral("server(local change %1)").arg(hasLocalChange(collection, id)), collection, id);
        Tracked &t = tracked[collection][id];
        t.remote = serverValue(collection, id);
        t.localWins = hasLocalChange(collection, id);
    }

    // ---- faults ----

    // Faults for the next run, one to two of them. A repeated answer to a push is a stale 2xx for a
    // request the server did carry out (the server stores it first), except when something else
    // makes that request fail on the server: then the stale 2xx is a false acceptance, which no
    // client that takes 2xx as acceptance can tell from a true one, and the rows it marks are
    // lost. So a repeated answer goes to a push only when nothing else can refuse it in that run:
    // no other fault on the path, no token expired and not yet refreshed (an expiry outlives a run
    // that ends before any request was refused for it), no edits in flight; otherwise to the pull.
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

    void addFaults(QList<Fault> faults, bool editsInFlight)
    {
        static const char *names[] = {"error status", "dropped connection", "delay past the time-out",
                                      "repeated answer", "expired token"};
        if (tokensExpired && server.refreshCount() > refreshesAtExpiry)
            tokensExpired = false;
        const bool expires = tokensExpired || std::any_of(faults.begin(), faults.end(),
                                                          [](const Fault &f) { return f.kind == 4; });
        for (Fault &f : faults) {
            const bool shared = std::count_if(faults.begin(), faults.end(),
                                              [&](const Fault &g) { return g.path == f.path; }) > 1;
            if (f.kind == 3 && f.path.endsWith("/createSync") && (expires || shared || editsInFlight))
                f.path = f.path.section(QLatin1Char('/'), 0, 0) + "/sync";
        }
        for (const Fault &f : faults) {
            trace(QStringLiteral("fault: %1").arg(QLatin1String(names[f.kind])), f.path, QString());
            ++figures.faults[names[f.kind]];
            if (f.kind == 4) {
                server.expireAccessTokens();
                tokensExpired = true;
                refreshesAtExpiry = server.refreshCount();
            } else
                server.addFault(f.path, f.fault);
        }
    }

    // ---- runs ----

    std::shared_ptr<SyncNotifier> notifier() { return container->notifier(syncProvider); }

    bool runOnce()
    {
        ++figures.runs;
        try {
            await(notifier()->trySync());
            trace("run ok", QString(), QString());
            return true;
        } catch (const std::exception &e) {
            trace(QStringLiteral("run failed: ") + QString::fromUtf8(e.what()), QString(), QString());
            ++figures.failedRuns;
            return false;
        }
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
        trace("run with edits in flight", path, QString());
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

    // ---- the final comparison ----

    QStringList localIds(const QString &collection)
    {
        const QString sql = QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table(collection));
        return job([sql](sql::Connection &c) {
            QStringList ids;
            for (const sql::Row &row : c.select(sql))
                ids.append(row[0].toText());
            return ids;
        });
    }

    QStringList serverIds(const QString &collection)
    {
        QStringList ids;
        for (const QJsonValue &record : server.records(collection))
            ids.append(record.toObject().value("id").toString());
        ids.sort();
        return ids;
    }

    std::mt19937 random;
    bool tokensExpired = false;
    int refreshesAtExpiry = 0;
    int valueCounter = 0;
    QHash<QString, QHash<QString, Tracked>> tracked;
    Figures figures;
    ScopedSyncInterval noTicks{1h};
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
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
    return ok && rounds > 0 ? rounds : 40;
}

TEST_F(SyncReliabilityTest, randomEditsAndFaultsEndWithBothSidesHoldingTheLastWrites)
{
    const unsigned seed = seedFromEnvironment();
    const int rounds = roundsFromEnvironment();
    random.seed(seed);
    std::cout << "sync reliability: seed " << seed << ", " << rounds << " rounds" << std::endl;
    RecordProperty("seed", int(seed));

    for (int round = 0; round < rounds; ++round) {
        ++figures.rounds;
        for (int i = draw(0, 4); i > 0; --i)
            localEdit(pick(kEdited));
        for (int i = draw(0, 2); i > 0; --i)
            serverChange(pick(kEdited));
        QList<Fault> faults;
        for (int i = chance(0.7) ? draw(1, 2) : 0; i > 0; --i)
            faults.append(drawFault());
        const bool inFlight = chance(0.3);
        addFaults(faults, inFlight);
        if (inFlight)
            runWithEditsInFlight();
        else
            runOnce();
        server.clearFaults();
    }

    // Fault-free runs, with the usual time-out.
    useTimeout(10s);
    bool converged = false;
    for (int attempt = 0; attempt < 3 && !converged; ++attempt)
        converged = runOnce() && unsyncedEverywhere() == 0;
    ASSERT_TRUE(converged) << "seed " << seed;
    EXPECT_EQ(container->read(syncProvider), SyncStatus::success);

    int compared = 0;
    for (const QString &collection : kEdited) {
        SCOPED_TRACE(collection.toStdString());
        QStringList expectedIds = tracked.value(collection).keys();
        expectedIds.sort();
        const QStringList local = localIds(collection);
        ASSERT_EQ(local, serverIds(collection)) << "seed " << seed;
        EXPECT_EQ(local, expectedIds) << "a record neither side made, or one lost; seed " << seed;
        for (const QString &id : expectedIds) {
            const Tracked &t = tracked.value(collection).value(id);
            const std::optional<QJsonObject> finalLocal = localValue(collection, id);
            const std::optional<QJsonObject> finalServer = serverValue(collection, id);
            ASSERT_TRUE(finalLocal && finalServer) << id.toStdString() << " seed " << seed;
            const QJsonObject &localFields = *finalLocal;
            EXPECT_EQ(localFields, *finalServer) << id.toStdString() << " seed " << seed;
            const std::optional<QJsonObject> &expected = t.localWins ? t.local : t.remote;
            ASSERT_TRUE(expected);
            EXPECT_EQ(localFields, *expected)
                << id.toStdString() << (t.localWins ? " (local change)" : " (server change)") << " seed "
                << seed;
            ++compared;
        }
    }

    std::cout << "sync reliability: seed " << seed << ": " << figures.rounds << " rounds, " << figures.runs
              << " runs (" << figures.failedRuns << " failed, " << figures.inFlightRuns << " with "
              << figures.inFlightEdits << " edits in flight); local " << figures.localInserts << " inserts, "
              << figures.localUpdates << " updates, " << figures.localDeletes << " deletions; server "
              << figures.serverCreates << " new, " << figures.serverEdits << " edits, "
              << figures.serverDeletes << " deletions; faults:";
    for (const auto &[name, count] : figures.faults)
        std::cout << " " << name << " " << count << ";";
    std::cout << " " << compared << " records compared" << std::endl;
}

} // namespace
