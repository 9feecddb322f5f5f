// The synchronisation against the loopback server, which runs on a thread of its own, beside bare
// paths in the same run:
//   - pulling 5,000 reservations, and 5,000 payments, into an empty table (SyncService::
//     syncCollection) beside a bare QNetworkAccessManager GET of the same answer, parsed with
//     QJsonDocument and upserted with one prepared sqlite3 statement in one transaction, into the
//     same file;
//   - pushing 5,000 unsynchronised reservations (SyncService::uploadBatch: read, toJson, POST,
//     mark) beside the same JSON body sent with a bare QNetworkAccessManager POST, and beside a
//     bare path that also reads the rows and marks them with sqlite3.
//   - pulling a hotel's full reservations, a 70 MB answer (202,000 reservations, from a second
//     server), and our client's download of it alone, beside the bare download of the same answer
//     with QNetworkAccessManager's readAll;
//   - a new desk's first pull of a users answer holding five 2.3 MB pictures (about 150 MB), with
//     the process's peak resident memory during the pull (peak_rss_mib), beside the bare path;
// While each pull runs, a 1 ms timer on this (the UI) thread records the longest gap between its
// ticks: the longest time the window would not have been repainted. A summary of the ratios and
// the stalls is printed at the end.

#include "data/database/app_database.h"
#include "data/local_storage/storage_service.h"
#include "state/services/sync_service.h"
#include "state/http.h"
#include "platform/sql/functions.h"
#include "platform/storage/memory_secure_store.h"

#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

using namespace quelmo;

namespace {

// Rows per collection in the main server's seed, in the pull benchmarks and in the push seed.
constexpr int s_rows = 5'000;
constexpr int s_fullRows = 202'000; // about 70 MB as a pull answer

// A second connection to the client's own database file, opened in main after the first job
// creates the schema, so the bare and client paths use the same tables.
sqlite3 *s_bare = nullptr;
QString s_baseUrl;
// The full authorization header value for bare requests to the main server: "Bearer " plus its
// access token.
QByteArray s_bearer;
// The longest UI-thread stall of each benchmark, keyed like "reservations/bare". It is a std::map,
// so the summary prints the stalls sorted by name.
std::map<std::string, double> s_stallMs;

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QString iso(qint64 msecs)
{
    // Always UTC with milliseconds, the form that seconds() parses back.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonObject reservationRecord(int i, const QString &prefix)
{
    const qint64 day = 86'400'000;
    // Dates cycle every 700 records: start is the base plus (i % 700) days, check-out is two days
    // later, and created and updated are a day before. For i = 701, start is base + 1 day; 701 % 3
    // = 2 gives "expected", an odd i gives "partial", and 701 % 17 = 4, so it is not cancelled.
    const qint64 start = 1'900'000'000'000 + qint64(i % 700) * day;
    // The prefix keeps the sets apart: "res-" for the main server, "full-" for the large one and
    // "push-" for local rows, so clearPulled can keep the pushes.
    return QJsonObject{{"id", prefix + QString::number(i)},
                       {"reference", prefix + QStringLiteral("REF-%1").arg(i)},
                       {"checkIn", iso(start)},
                       {"checkOut", iso(start + 2 * day)},
                       {"stayStatus", i % 3 == 0 ? "checked_out" : "expected"},
                       {"discount", double(i % 20)},
                       {"paymentStatus", i % 2 == 0 ? "paid" : "partial"},
                       {"isCancelled", i % 17 == 0},
                       {"clientId", QStringLiteral("client-%1").arg(i % 900)},
                       {"roomId", QStringLiteral("room-%1").arg(i % 120)},
                       {"createdAt", iso(start - day)},
                       {"updatedAt", iso(start - day)},
                       {"deletedAt", QJsonValue(QJsonValue::Null)}};
}

QJsonObject paymentRecord(int i)
{
    // Payment dates are one minute apart by index, and every payment shares one createdAt.
    return QJsonObject{{"id", QStringLiteral("pay-%1").arg(i)},
                       {"amount", 15'000.0 + i},
                       {"date", iso(1'900'000'000'000 + qint64(i) * 60'000)},
                       {"reservationId", QStringLiteral("res-%1").arg(i)},
                       {"paymentMethodId", "pm-1"},
                       {"createdAt", iso(1'900'000'000'000)},
                       {"deletedAt", QJsonValue(QJsonValue::Null)}};
}

// The server peer on a thread of its own, seeded with 5,000 reservations and 5,000 payments.
class ServerThread final : public QThread
{
public:
    // Blocks the caller until run has published the URLs and tokens. They are written under
    // m_mutex before m_started turns true, so the caller reads them complete afterwards.
    void waitUntilReady()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_started; });
    }
    // Written by run under m_mutex and read by main only after waitUntilReady returns.
    QString baseUrl;
    QString accessToken;
    QString refreshToken;
    // The server holding the full data set's reservations.
    QString fullBaseUrl;
    QString fullAccessToken;
    QString fullRefreshToken;

protected:
    // Builds both data sets, starts both servers, publishes their URLs and tokens, then serves
    // requests until quit().
    void run() override
    {
        // Both servers are created on this thread, so their sockets belong to the event loop that
        // exec() starts at the end.
        test::LoopbackServer server;
        QJsonArray reservations, payments;
        for (int i = 0; i < s_rows; ++i) {
            reservations.append(reservationRecord(i, QStringLiteral("res-")));
            payments.append(paymentRecord(i));
        }
        server.putRecords(QStringLiteral("reservations"), reservations);
        server.putRecords(QStringLiteral("payments"), payments);
        test::LoopbackServer full;
        QJsonArray all;
        for (int i = 0; i < s_fullRows; ++i)
            all.append(reservationRecord(i, QStringLiteral("full-")));
        full.putRecords(QStringLiteral("reservations"), all);
        // Clears the local array once it has been handed over, so this thread's variable no longer
        // holds the 202,000 records.
        all = QJsonArray();
        if (!server.start() || !full.start())
            throw std::runtime_error("the loopback server does not start");
        // Each server issues its own tokens, and the client must present the matching pair;
        // useServer switches between the pairs.
        const auto tokens = server.issueTokens(QStringLiteral("u1"));
        const auto fullTokens = full.issueTokens(QStringLiteral("u1"));
        {
            std::lock_guard lock(m_mutex);
            baseUrl = server.baseUrl();
            accessToken = tokens.accessToken;
            refreshToken = tokens.refreshToken;
            fullBaseUrl = full.baseUrl();
            fullAccessToken = fullTokens.accessToken;
            fullRefreshToken = fullTokens.refreshToken;
            m_started = true;
        }
        // Notified after the lock is released, so the waiting thread can take the lock at once.
        m_ready.notify_all();
        // This is QThread's event loop, not the free exec function below. It keeps both servers
        // answering until main calls quit().
        exec();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_started = false;
};

void exec(const char *sql)
{
    char *error = nullptr;
    // On failure, the message SQLite allocated is copied, freed with sqlite3_free and thrown, or
    // "?" is thrown when there is no message.
    if (sqlite3_exec(s_bare, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Records the longest gap between the ticks of a 1 ms timer on this thread while it lives.
class StallMeter
{
public:
    StallMeter()
    {
        // PreciseTimer asks for millisecond accuracy, so a gap well over 1 ms means this thread
        // was busy with other work.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // restart() returns the time since the previous tick and starts the next interval.
            // Ticks arrive only while this thread's event loop runs, as inside await or finish, so
            // work done on this thread in between lengthens the gap.
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        // The timer runs as long as the meter lives. Each benchmark makes a new meter per
        // iteration, after ResumeTiming.
        m_timer.start(1);
    }
    double longestMs()
    {
        // Counts the interval still open, so a stall lasting to the end, such as the bare pull's
        // parse and inserts after its download, is not lost. Ticks at 1, 2 and 3 ms followed by 40
        // ms of blocking give 40.
        m_longest = std::max(m_longest, m_clock.elapsed());
        return double(m_longest);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void clearPulled(const char *table)
{
    // Deletes only pulled rows; ids starting "push-" are the locally seeded reservations, kept for
    // the push benchmarks. Then every bookmark goes, including the "<table>_last_sync" row that
    // pullBare writes, so each iteration starts from the same state.
    exec((std::string("DELETE FROM ") + table + " WHERE id NOT LIKE 'push-%'").c_str());
    exec("DELETE FROM sync_meta");
}

// ---- bare HTTP ----

QNetworkAccessManager &bareNetwork()
{
    // One manager for every bare request, created on this thread at first use and kept for the
    // whole run.
    static QNetworkAccessManager manager;
    return manager;
}

QNetworkRequest bareRequest(const QString &path)
{
    QNetworkRequest request(QUrl(s_baseUrl + path));
    // The headers match the client's: the bearer token, and JSON both accepted and sent.
    request.setRawHeader("authorization", s_bearer);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-type", "application/json");
    return request;
}

QByteArray finish(QNetworkReply *reply)
{
    QEventLoop loop;
    // The connection is made before the isFinished check, so a reply still running ends the loop
    // when it finishes, and a finished one needs no loop. While the loop runs, the StallMeter
    // timer keeps ticking.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // A reply without an HTTP status gives 0 here and fails, like any status outside 2xx.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The reply is deleted on a later pass of the event loop; body already holds the data.
    reply->deleteLater();
    if (status < 200 || status > 299)
        throw std::runtime_error("bare request failed: " + std::to_string(status));
    return body;
}

// ---- the pulls ----

void pullOurs(benchmark::State &state, const QString &collection, const char *table, std::string name = {})
{
    // Keeps the worst stall over all iterations, not the average.
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPulled(table);
        state.ResumeTiming();
        StallMeter meter;
        // syncCollection runs through await, so the StallMeter ticks whenever the pull yields to
        // the event loop, and a long gap shows work done on this thread.
        benchmark::DoNotOptimize(await(SyncService::syncCollection(collection)));
        stall = std::max(stall, meter.longestMs());
    }
    state.counters["ui_stall_ms"] = stall;
    // The default key is the collection plus "/ours", such as "reservations/ours". pullFullOurs
    // passes its own name because it pulls the same collection.
    s_stallMs[name.empty() ? collection.toStdString() + "/ours" : name] = stall;
}

// Times from the server's ISO text to the stored whole seconds.
qint64 seconds(const QJsonValue &value)
{
    // Milliseconds are dropped, so a stamp ending "10:00:00.999Z" is stored as the whole second.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toSecsSinceEpoch();
}

void bindText(sqlite3_stmt *statement, int index, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at bind time. Callers pass the temporary result
    // of toUtf8(), which is gone by the next statement.
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The bare pull: GET, parse, one prepared upsert per record in one transaction, then the
// bookmark; the JSON names of the enumerations mapped to their stored names.
template<class Bind>
void pullBare(benchmark::State &state, const QString &collection, const char *table, const char *upsertSql,
              Bind bind)
{
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPulled(table);
        state.ResumeTiming();
        StallMeter meter;
        // since is the epoch, with its colons percent-encoded, which asks for every record.
        QNetworkRequest request = bareRequest(collection + QStringLiteral("/sync?since=1970-01-01T00%3A00%3A00Z"));
        const QByteArray body = finish(bareNetwork().get(request));
        const QJsonArray records = QJsonDocument::fromJson(body).object().value(QStringLiteral("result")).toArray();
        sqlite3_stmt *upsert = nullptr;
        // Prepared inside the timed loop, so preparing counts as part of the bare path's cost per
        // pull.
        sqlite3_prepare_v2(s_bare, upsertSql, -1, &upsert, nullptr);
        exec("BEGIN");
        QString latest;
        // bind fills the placeholders from the record, and the upsert runs once per record inside
        // the transaction opened above.
        for (const QJsonValue &value : records) {
            const QJsonObject record = value.toObject();
            bind(upsert, record);
            if (sqlite3_step(upsert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(s_bare));
            sqlite3_reset(upsert);
            // The newest updatedAt becomes the bookmark. Comparing the text works because all
            // stamps share one UTC ISO form, whose character order is time order, and an empty
            // latest loses to any stamp.
            latest = std::max(latest, record.value(QStringLiteral("updatedAt")).toString());
        }
        sqlite3_finalize(upsert);
        sqlite3_stmt *bookmark = nullptr;
        sqlite3_prepare_v2(s_bare, "INSERT INTO sync_meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &bookmark, nullptr);
        // The key is the table name plus "_last_sync", such as "reservations_last_sync", and the
        // upsert overwrites an earlier value for the same key.
        bindText(bookmark, 1, QByteArray(table) + "_last_sync");
        bindText(bookmark, 2, latest.toUtf8());
        sqlite3_step(bookmark);
        sqlite3_finalize(bookmark);
        // The bookmark commits in the same transaction as the rows.
        exec("COMMIT");
        benchmark::DoNotOptimize(records.size());
        // All the parsing and storing above run without returning to the event loop, so the meter
        // reports them as one stall.
        stall = std::max(stall, meter.longestMs());
    }
    state.counters["ui_stall_ms"] = stall;
    s_stallMs[collection.toStdString() + "/bare"] = stall;
}

void bindCommon(sqlite3_stmt *s, const QJsonObject &r)
{
    // Placeholders 1 to 3 are id, created_at and updated_at in both upserts. The 1 for synced is a
    // literal in the SQL.
    bindText(s, 1, r.value(QStringLiteral("id")).toString().toUtf8());
    sqlite3_bind_int64(s, 2, seconds(r.value(QStringLiteral("createdAt"))));
    sqlite3_bind_int64(s, 3, seconds(r.value(QStringLiteral("updatedAt"))));
}

const char *stayName(const QString &json)
{
    // Maps the JSON's snake_case names to the stored camelCase ones, and anything unknown is
    // stored as "expected". The values are string literals, so binding them with SQLITE_STATIC
    // needs no copy.
    static const QHash<QString, const char *> names{
        {"expected", "expected"}, {"checked_in", "checkedIn"}, {"checked_out", "checkedOut"}, {"no_show", "noShow"}};
    return names.value(json, "expected");
}

void pullReservationsBare(benchmark::State &state)
{
    pullBare(state, QStringLiteral("reservations"), "reservations",
             "INSERT INTO reservations (id, synced, created_at, updated_at, reference, check_in, check_out, "
             "stay_status, discount, payment_status, is_cancelled, client_id, room_id) "
             "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET synced = 1, "
             "created_at = excluded.created_at, updated_at = excluded.updated_at, reference = excluded.reference, "
             "check_in = excluded.check_in, check_out = excluded.check_out, stay_status = excluded.stay_status, "
             "discount = excluded.discount, payment_status = excluded.payment_status, "
             "is_cancelled = excluded.is_cancelled, client_id = excluded.client_id, room_id = excluded.room_id",
             [](sqlite3_stmt *s, const QJsonObject &r) {
                 // Placeholders 4 to 12 follow the column list: reference, check_in, check_out,
                 // stay_status, discount, payment_status, is_cancelled, client_id, room_id.
                 bindCommon(s, r);
                 bindText(s, 4, r.value(QStringLiteral("reference")).toString().toUtf8());
                 sqlite3_bind_int64(s, 5, seconds(r.value(QStringLiteral("checkIn"))));
                 sqlite3_bind_int64(s, 6, seconds(r.value(QStringLiteral("checkOut"))));
                 sqlite3_bind_text(s, 7, stayName(r.value(QStringLiteral("stayStatus")).toString()), -1, SQLITE_STATIC);
                 sqlite3_bind_double(s, 8, r.value(QStringLiteral("discount")).toDouble());
                 bindText(s, 9, r.value(QStringLiteral("paymentStatus")).toString().toUtf8());
                 // The boolean is stored as 1 or 0.
                 sqlite3_bind_int(s, 10, r.value(QStringLiteral("isCancelled")).toBool() ? 1 : 0);
                 bindText(s, 11, r.value(QStringLiteral("clientId")).toString().toUtf8());
                 bindText(s, 12, r.value(QStringLiteral("roomId")).toString().toUtf8());
             });
}

void pullPaymentsBare(benchmark::State &state)
{
    pullBare(state, QStringLiteral("payments"), "payments",
             "INSERT INTO payments (id, synced, created_at, updated_at, amount, date, reservation_id, "
             "payment_method_id) VALUES (?, 1, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET synced = 1, "
             "created_at = excluded.created_at, updated_at = excluded.updated_at, amount = excluded.amount, "
             "date = excluded.date, reservation_id = excluded.reservation_id, "
             "payment_method_id = excluded.payment_method_id",
             [](sqlite3_stmt *s, const QJsonObject &r) {
                 bindCommon(s, r);
                 // Placeholders 4 to 7 are amount, date in seconds, reservation_id and
                 // payment_method_id.
                 sqlite3_bind_double(s, 4, r.value(QStringLiteral("amount")).toDouble());
                 sqlite3_bind_int64(s, 5, seconds(r.value(QStringLiteral("date"))));
                 bindText(s, 6, r.value(QStringLiteral("reservationId")).toString().toUtf8());
                 bindText(s, 7, r.value(QStringLiteral("paymentMethodId")).toString().toUtf8());
             });
}

void pullReservationsOurs(benchmark::State &state)
{
    pullOurs(state, QStringLiteral("reservations"), "reservations");
}

void pullPaymentsOurs(benchmark::State &state)
{
    pullOurs(state, QStringLiteral("payments"), "payments");
}

// The full data set's reservations, from the second server: the client is pointed at it for
// these two and back at the first one after.
QString s_fullBaseUrl;
// The bearer header for bare requests to the large server, set in main.
QByteArray s_fullBearer;
QString s_fullAccess, s_fullRefresh, s_access, s_refresh;

void useServer(const QString &baseUrl, const QString &access, const QString &refresh)
{
    // Rebuilds the client for the given server: it resets the client's state, stores that server's
    // tokens, then initialises Http with the base URL.
    Http::resetForTesting();
    await(StorageService::saveApiTokens(access, refresh));
    await(Http::init({.baseUrl = baseUrl}));
}

void pullFullOurs(benchmark::State &state)
{
    // Points the client at the large server for this benchmark and back at the main one after, so
    // later benchmarks use the main server's data and tokens.
    useServer(s_fullBaseUrl, s_fullAccess, s_fullRefresh);
    pullOurs(state, QStringLiteral("reservations"), "reservations", "reservations_70mb/ours");
    useServer(s_baseUrl, s_access, s_refresh);
}

// Our download alone: the client's GET of the same answer, received into its file, nothing
// stored; beside the bare download below it shows what the download itself costs the UI thread.
void downloadFullOurs(benchmark::State &state)
{
    useServer(s_fullBaseUrl, s_fullAccess, s_fullRefresh);
    double stall = 0;
    qint64 size = 0;
    for (auto _ : state) {
        StallMeter meter;
        const net::HttpResponse answer = await(http().getUndecoded(QStringLiteral("reservations/sync")));
        // The client may receive the answer into a file or into memory, and the size is taken from
        // whichever it used.
        size = answer.bodyFile ? answer.bodyFile->size() : answer.body.size();
        stall = std::max(stall, meter.longestMs());
    }
    // Decimal megabytes: 70,000,000 bytes give 70.0.
    state.counters["answer_mb"] = double(size) / 1e6;
    state.counters["ui_stall_ms"] = stall;
    s_stallMs["reservations_70mb/ours_download"] = stall;
    useServer(s_baseUrl, s_access, s_refresh);
}

// The bare download alone: a GET whose body QNetworkAccessManager gathers, read with readAll.
void downloadFullBare(benchmark::State &state)
{
    double stall = 0;
    qint64 size = 0;
    for (auto _ : state) {
        StallMeter meter;
        // The bare download sends only the authorization header and gathers the whole answer in
        // memory through readAll.
        QNetworkRequest request(QUrl(s_fullBaseUrl + QStringLiteral("reservations/sync")));
        request.setRawHeader("authorization", s_fullBearer);
        const QByteArray body = finish(bareNetwork().get(request));
        size = body.size();
        stall = std::max(stall, meter.longestMs());
    }
    state.counters["answer_mb"] = double(size) / 1e6;
    state.counters["ui_stall_ms"] = stall;
    s_stallMs["reservations_70mb/bare_download"] = stall;
}

// ---- a users answer holding pictures ----

// A users pull answer of five users with a 2.3 MB picture each (about 150 MB of JSON: the bytes go as
// an object keyed by index), written to a file once, and a server on a thread of its own that
// sends that file as the answer to any request, as another machine would, without holding it in
// this process's memory.
constexpr int s_pictureUsers = 5;
// Picture bytes per user, each written as an entry of the form "index":value.
constexpr qint64 s_pictureBytes = 2'300'000;

void writePicturesAnswer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the pictures answer cannot be written");
    // Writes the answer piece by piece, never holding it all in memory: the result array opens,
    // then each user's fixed fields are followed by its bytes object.
    file.write(R"({"result":[)");
    for (int u = 0; u < s_pictureUsers; ++u) {
        if (u > 0)
            file.write(",");
        file.write(QStringLiteral(R"({"id":"pic-user-%1","name":"Awa Ndiaye","role":"reception","email":"pic%1@hotel.test",)"
                                  R"("phone":"+221 77 000 00 00","picture":null,"password":"$2a$04$serverSideHashThatTheClientMustNotKeepxx",)"
                                  R"("isActive":true,"hotelId":"h1","createdAt":"2026-01-05T08:30:00.000Z",)"
                                  R"("updatedAt":"2026-02-01T10:00:00.000Z","deletedAt":null,"bytes":{)")
                       .arg(u)
                       .toUtf8());
        QByteArray part;
        for (qint64 i = 0; i < s_pictureBytes; ++i) {
            if (i > 0)
                part += ',';
            // Byte i of user u is (i * 131 + u) % 256. For u = 1 and i = 2 that is 263 % 256 = 7,
            // written as "2":7.
            part += '"' + QByteArray::number(i) + "\":" + QByteArray::number((i * 131 + u) % 256);
            // Once more than 1 MiB of text has gathered, it is written and cleared, so the buffer
            // stays near that size.
            if (part.size() > (1 << 20)) {
                file.write(part);
                part.clear();
            }
        }
        file.write(part);
        // Closes the bytes object and then the user's object.
        file.write("}}");
    }
    file.write("]}");
}

class FileAnswerServer final : public QThread
{
public:
    explicit FileAnswerServer(QString path)
        : m_path(std::move(path))
    {}
    // Blocks until run has published the listening port; 0 means the server is not listening yet.
    quint16 waitForPort()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_port != 0; });
        return m_port;
    }

protected:
    void run() override
    {
        QTcpServer server;
        // Listens on the loopback address at a port the system picks, which waitForPort hands out.
        server.listen(QHostAddress::LocalHost);
        {
            std::lock_guard lock(m_mutex);
            m_port = server.serverPort();
        }
        m_ready.notify_all();
        // Waits at most 200 ms per try, so requestInterruption from main ends the loop within
        // about that time.
        while (!isInterruptionRequested()) {
            if (!server.waitForNewConnection(200))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            // Reads up to the end of the request headers and ignores their content, because every
            // request gets the same answer.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
                request += socket->readAll();
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            // Content-Length is the file's size, and Connection: close tells the client that the
            // connection ends after this answer.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(file.size()) + "\r\nConnection: close\r\n\r\n");
            while (!file.atEnd() && socket->state() == QAbstractSocket::ConnectedState) {
                // Sends 1 MiB at a time and waits while more than 4 MiB is queued, so this
                // thread's buffer stays bounded instead of holding the whole file.
                socket->write(file.read(1 << 20));
                while (socket->bytesToWrite() > (4 << 20) && socket->waitForBytesWritten(10000)) {
                }
            }
            // Drains what is left before closing, so the client gets the whole body.
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(10000);
        }
    }

private:
    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    quint16 m_port = 0;
};

QString s_picturesBaseUrl;
QString s_picturesFile;

// The process's peak resident memory since the last reset, in MiB (Linux: VmHWM, reset through
// /proc/self/clear_refs); -1 where the system does not say. The counters give it beside what the
// process held before the pull (rss_before_mib: the servers' data sets among it) and the growth.
double statusMiB(const QByteArray &field)
{
    // Lines look like "VmHWM:   123456 kB". The number after the field name is in kB, so dividing
    // by 1024 gives 120.6 MiB. Returns -1 when the file cannot be opened or the field is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double peakRssMiB()
{
    return statusMiB("VmHWM:");
}

void resetPeakRss()
{
    // Writing 5 to clear_refs resets VmHWM to the current resident size. If the file cannot be
    // opened, the older peak stands.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A new desk's first pull of that answer: the peak resident memory of the whole pull, beside the
// bare path (QNetworkAccessManager's readAll, QJsonDocument, one prepared insert per user).
void pullPicturesOurs(benchmark::State &state)
{
    // Points Http at the pictures server; the end of this function switches it back to the main
    // server.
    Http::resetForTesting();
    await(Http::init({.baseUrl = s_picturesBaseUrl}));
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPulled("users");
        resetPeakRss();
        // Read after the reset, so before and peak start from the same point. A peak of 520 MiB
        // over 300 MiB before reports a growth of 220.
        before = statusMiB("VmRSS:");
        state.ResumeTiming();
        benchmark::DoNotOptimize(await(SyncService::syncCollection(QStringLiteral("users"))));
        // peakRssMiB returns -1 where /proc is absent, which leaves peak at 0.
        peak = std::max(peak, peakRssMiB());
    }
    state.counters["peak_rss_mib"] = peak;
    state.counters["rss_before_mib"] = before;
    state.counters["pull_growth_mib"] = peak - before;
    state.counters["answer_mb"] = double(QFileInfo(s_picturesFile).size()) / 1e6;
    useServer(s_baseUrl, s_access, s_refresh);
}

void pullPicturesBare(benchmark::State &state)
{
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPulled("users");
        resetPeakRss();
        before = statusMiB("VmRSS:");
        state.ResumeTiming();
        {
            // The body, the parsed records and each picture live in the block that starts above,
            // so they are freed at its end, before the next iteration.
            const QByteArray body = finish(bareNetwork().get(QNetworkRequest(QUrl(s_picturesBaseUrl + "users/sync"))));
            const QJsonArray records = QJsonDocument::fromJson(body).object().value(QStringLiteral("result")).toArray();
            sqlite3_stmt *insert = nullptr;
            // Binds only the fields the pictures answer varies. synced is 1, both times are 0,
            // role is reception, password is empty and is_active is 1, all as literals.
            sqlite3_prepare_v2(s_bare,
                               "INSERT INTO users (id, synced, created_at, updated_at, name, role, email, password, "
                               "is_active, hotel_id, bytes) VALUES (?, 1, 0, 0, ?, 'reception', ?, '', 1, ?, ?)",
                               -1, &insert, nullptr);
            exec("BEGIN");
            for (const QJsonValue &value : records) {
                const QJsonObject record = value.toObject();
                const QJsonObject bytes = record.value(QStringLiteral("bytes")).toObject();
                // The bytes object maps indices to values, so the picture gets one byte per key:
                // key "2" with value 7 sets picture[2] to 7.
                QByteArray picture(bytes.size(), Qt::Uninitialized);
                for (auto it = bytes.begin(); it != bytes.end(); ++it)
                    picture[it.key().toLongLong()] = char(it.value().toInt());
                bindText(insert, 1, record.value(QStringLiteral("id")).toString().toUtf8());
                bindText(insert, 2, record.value(QStringLiteral("name")).toString().toUtf8());
                bindText(insert, 3, record.value(QStringLiteral("email")).toString().toUtf8());
                bindText(insert, 4, record.value(QStringLiteral("hotelId")).toString().toUtf8());
                sqlite3_bind_blob(insert, 5, picture.constData(), int(picture.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(s_bare));
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            exec("COMMIT");
        }
        peak = std::max(peak, peakRssMiB());
    }
    state.counters["peak_rss_mib"] = peak;
    state.counters["rss_before_mib"] = before;
    state.counters["pull_growth_mib"] = peak - before;
}

// ---- the push ----

// 5,000 local reservations of this machine, not synchronised ("push-<i>").
void seedPushRows()
{
    // Called once from main, in one transaction. The rows start unsynchronised, with synced 0.
    exec("BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(s_bare,
                       "INSERT INTO reservations (id, synced, created_at, updated_at, reference, check_in, check_out, "
                       "stay_status, discount, payment_status, is_cancelled, client_id, room_id) "
                       "VALUES (?, 0, ?, ?, ?, ?, ?, 'expected', 5, 'pending', 0, 'client-1', 'room-1')",
                       -1, &insert, nullptr);
    for (int i = 0; i < s_rows; ++i) {
        // Only the ids, references and dates come from reservationRecord with the "push-" prefix.
        // Status, discount, payment status, client and room are fixed in the SQL.
        const QJsonObject r = reservationRecord(i, QStringLiteral("push-"));
        bindText(insert, 1, r.value(QStringLiteral("id")).toString().toUtf8());
        sqlite3_bind_int64(insert, 2, seconds(r.value(QStringLiteral("createdAt"))));
        sqlite3_bind_int64(insert, 3, seconds(r.value(QStringLiteral("updatedAt"))));
        bindText(insert, 4, r.value(QStringLiteral("reference")).toString().toUtf8());
        sqlite3_bind_int64(insert, 5, seconds(r.value(QStringLiteral("checkIn"))));
        sqlite3_bind_int64(insert, 6, seconds(r.value(QStringLiteral("checkOut"))));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec("COMMIT");
}

void unsyncPushRows()
{
    // Makes the same 5,000 rows unsynchronised again, so every push iteration sends all of them.
    exec("UPDATE reservations SET synced = 0 WHERE id LIKE 'push-%'");
}

QString stayJson(const char *stored)
{
    // The inverse of stayName: maps the stored camelCase names back to the server's snake_case
    // ones, and anything unknown becomes "expected".
    static const QHash<QByteArray, QString> names{
        {"expected", "expected"}, {"checkedIn", "checked_in"}, {"checkedOut", "checked_out"}, {"noShow", "no_show"}};
    return names.value(stored, QStringLiteral("expected"));
}

QString isoSeconds(sqlite3_int64 seconds)
{
    // Converts whole seconds back to UTC ISO text, so the milliseconds are always .000.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString textAt(sqlite3_stmt *s, int column)
{
    // Uses the column's byte length, so the QString is built from exactly that column's bytes.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// The bare push's body: the unsynchronised rows read with sqlite3 and written in the server form.
QByteArray bareBody()
{
    sqlite3_stmt *select = nullptr;
    // Reads every row with synced 0. Pulled rows are stored with synced 1, so after unsyncPushRows
    // these are the 5,000 push rows.
    sqlite3_prepare_v2(s_bare,
                       "SELECT id, created_at, updated_at, deleted_at, reference, check_in, check_out, stay_status, "
                       "discount, payment_status, is_cancelled, client_id, room_id FROM reservations WHERE synced = 0",
                       -1, &select, nullptr);
    QJsonArray records;
    while (sqlite3_step(select) == SQLITE_ROW) {
        records.append(QJsonObject{
            {"id", textAt(select, 0)},
            {"reference", textAt(select, 4)},
            {"checkIn", isoSeconds(sqlite3_column_int64(select, 5))},
            {"checkOut", isoSeconds(sqlite3_column_int64(select, 6))},
            {"stayStatus", stayJson(reinterpret_cast<const char *>(sqlite3_column_text(select, 7)))},
            {"discount", sqlite3_column_double(select, 8)},
            {"paymentStatus", textAt(select, 9)},
            {"isCancelled", sqlite3_column_int(select, 10) != 0},
            {"clientId", textAt(select, 11)},
            {"roomId", textAt(select, 12)},
            {"createdAt", isoSeconds(sqlite3_column_int64(select, 1))},
            {"updatedAt", isoSeconds(sqlite3_column_int64(select, 2))},
            {"deletedAt", sqlite3_column_type(select, 3) == SQLITE_NULL
                              ? QJsonValue(QJsonValue::Null)
                              : QJsonValue(isoSeconds(sqlite3_column_int64(select, 3)))}});
    }
    sqlite3_finalize(select);
    // A compact JSON array, the body that both bare pushes POST.
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

void pushSendBare(benchmark::State &state)
{
    unsyncPushRows();
    // The body is built once before timing starts, so this benchmark times the POST alone.
    const QByteArray body = bareBody();
    for (auto _ : state) {
        QNetworkRequest request = bareRequest(QStringLiteral("reservations/createSync"));
        benchmark::DoNotOptimize(finish(bareNetwork().post(request, body)));
    }
}

void pushBare(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        unsyncPushRows();
        state.ResumeTiming();
        const QByteArray body = bareBody();
        QNetworkRequest request = bareRequest(QStringLiteral("reservations/createSync"));
        finish(bareNetwork().post(request, body));
        // Marks every unsynchronised row as sent, the last of the three steps that
        // SyncService::uploadBatch is compared with.
        exec("UPDATE reservations SET synced = 1 WHERE synced = 0");
    }
}

void pushOurs(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        unsyncPushRows();
        state.ResumeTiming();
        // uploadBatch reads, encodes, posts and marks the rows itself; only the reset above is
        // untimed.
        benchmark::DoNotOptimize(await(SyncService::uploadBatch(QStringLiteral("reservations"))));
    }
}

// Prints the usual table, then the ratios of our paths to the bare ones and the UI stalls.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Keeps one time per benchmark: the plain run when it is not repeated, or the median
            // aggregate when it is. Errored runs and other aggregates are skipped.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Keyed by the registered name, such as "pull_reservations/ours", and in milliseconds,
            // the unit each benchmark sets.
            if (single || median)
                m_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void summary() const
    {
        std::printf("\nRatios to the bare paths (real time; the median with --benchmark_repetitions):\n");
        line("pull 5,000 reservations", "pull_reservations/ours", "pull_reservations/bare");
        line("pull 5,000 payments", "pull_payments/ours", "pull_payments/bare");
        line("push 5,000 reservations (read, send, mark)", "push_reservations/ours", "push_reservations/bare");
        // Compares the same client push with the bare POST alone, showing how much of the push is
        // reading and marking.
        line("push 5,000 reservations, to the send alone", "push_reservations/ours", "push_reservations/bare_send");
        line("pull 202,000 reservations (70 MB), to the download alone", "pull_reservations_70mb/ours",
             "pull_reservations_70mb/bare_download");
        line("download of that 70 MB answer", "pull_reservations_70mb/ours_download",
             "pull_reservations_70mb/bare_download");
        std::printf("Longest UI-thread stall during a pull (1 ms timer):\n");
        // Prints every benchmark that recorded a stall, sorted by name.
        for (const auto &[name, ms] : s_stallMs)
            std::printf("  %-44s %6.1f ms\n", name.c_str(), ms);
    }

private:
    void line(const char *what, const std::string &ours, const std::string &bare) const
    {
        const auto o = m_ms.find(ours);
        const auto b = m_ms.find(bare);
        // Skipped when either benchmark did not run, for example when it was filtered out, or when
        // the bare time is not positive, which avoids dividing by zero.
        if (o == m_ms.end() || b == m_ms.end() || b->second <= 0)
            return;
        // For example, 30 ms against 12 ms prints 2.50x.
        std::printf("  %-44s %9.3f ms vs %9.3f ms  = %.2fx\n", what, o->second, b->second, o->second / b->second);
    }
    std::map<std::string, double> m_ms;
};

void registerAll()
{
    auto ms = [](benchmark::internal::Benchmark *b) {
        // Fixed iteration counts make every path do the same number of pulls or pushes, and real
        // time counts the waits on the servers' threads.
        return b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    };
    // Benchmarks run in registration order: the 5,000-row pulls and pushes first, then the 70 MB
    // answer, then the pictures pull, which ends by pointing the client back at the main server.
    ms(benchmark::RegisterBenchmark("pull_reservations/bare", pullReservationsBare));
    ms(benchmark::RegisterBenchmark("pull_reservations/ours", pullReservationsOurs));
    ms(benchmark::RegisterBenchmark("pull_payments/bare", pullPaymentsBare));
    ms(benchmark::RegisterBenchmark("pull_payments/ours", pullPaymentsOurs));
    ms(benchmark::RegisterBenchmark("push_reservations/bare_send", pushSendBare));
    ms(benchmark::RegisterBenchmark("push_reservations/bare", pushBare));
    ms(benchmark::RegisterBenchmark("push_reservations/ours", pushOurs));
    auto few = [](benchmark::internal::Benchmark *b) {
        return b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    // Three iterations each for the 70 MB answer.
    few(benchmark::RegisterBenchmark("pull_reservations_70mb/bare_download", downloadFullBare));
    few(benchmark::RegisterBenchmark("pull_reservations_70mb/ours_download", downloadFullOurs));
    few(benchmark::RegisterBenchmark("pull_reservations_70mb/ours", pullFullOurs));
    auto once = [](benchmark::internal::Benchmark *b) {
        return b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    // One pass each for the pictures answer of about 150 MB.
    once(benchmark::RegisterBenchmark("pull_users_pictures/bare", pullPicturesBare));
    once(benchmark::RegisterBenchmark("pull_users_pictures/ours", pullPicturesOurs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    // Started and waited on before the URLs and tokens are read, since run sets them.
    ServerThread server;
    server.start();
    server.waitUntilReady();
    s_baseUrl = server.baseUrl;
    s_bearer = "Bearer " + server.accessToken.toUtf8();
    s_access = server.accessToken;
    s_refresh = server.refreshToken;
    s_fullBaseUrl = server.fullBaseUrl;
    s_fullAccess = server.fullAccessToken;
    s_fullRefresh = server.fullRefreshToken;
    s_fullBearer = "Bearer " + server.fullAccessToken.toUtf8();

    // The client's database goes into the temporary directory.
    AppDatabase::resetForTesting(dir.path());
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    await(StorageService::init(dir.filePath(QStringLiteral("preferences.ini"))));
    // The main server's tokens are stored before Http::init, the same order useServer follows.
    await(StorageService::saveApiTokens(server.accessToken, server.refreshToken));
    await(Http::init({.baseUrl = server.baseUrl}));
    // The schema is made by the first job.
    await(db().run([](sql::Connection &) { return 0; }));
    // READWRITE without CREATE requires the file to exist already, which the job above ensures.
    if (sqlite3_open_v2(dir.filePath(QStringLiteral("quelmo_db.sqlite")).toUtf8().constData(), &s_bare,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sql::detail::registerScalarFunctions(s_bare) != SQLITE_OK) // the clients' collation
        return 1;
    // Seeded once; the push benchmarks only flip synced back.
    seedPushRows();
    s_picturesFile = dir.filePath(QStringLiteral("users-pictures.json"));
    // Written once before the server starts; the server opens the file again for each request.
    writePicturesAnswer(s_picturesFile);
    FileAnswerServer picturesServer(s_picturesFile);
    picturesServer.start();
    s_picturesBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(picturesServer.waitForPort());

    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();

    // The bare connection closes before the client and the servers shut down.
    sqlite3_close(s_bare);
    Http::resetForTesting();
    StorageService::resetForTesting();
    // quit() ends the event loop that exec() started in ServerThread::run.
    server.quit();
    server.wait();
    // The pictures server has no event loop to quit, so requesting interruption ends its accept
    // loop within about 200 ms.
    picturesServer.requestInterruption();
    picturesServer.wait();
    benchmark::Shutdown();
    return 0;
}
