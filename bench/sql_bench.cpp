// The SQL access layer beside bare prepared sqlite3 statements, on files of the same schema in
// the same run: 10,000 single-row inserts in one transaction, and 10,000 point selects, both
// inside one job (the layer's own cost: statement cache, binding, row conversion) and as 10,000
// separately awaited jobs (the cost of the trip to the worker and back). A summary of the ratios
// is printed at the end.

#include "platform/sql/builders.h"
#include "platform/sql/database.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

using quelmo::sql::Connection;

namespace {

// Row count of both tables and the number of statements each benchmark times; idAt relies on the
// ids running from 1 to s_rows.
constexpr int s_rows = 10'000;

// One schema for both files: main runs it on the bare file, and the layer runs it through
// executeOnce in the Database's setup callback.
const char *const s_schema =
    "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL NOT NULL, "
    "qty INTEGER NOT NULL)";
// Both insert paths and both fills use this text, so the bare and layer timings prepare the same
// statement.
const char *const s_insert = "INSERT INTO items (id, name, price, qty) VALUES (?, ?, ?, ?)";
const char *const s_select = "SELECT id, name, price, qty FROM items WHERE id = ?";

// Point at objects owned by main. They are set before any benchmark runs and used by all of them.
QTemporaryDir *s_dir = nullptr;
sqlite3 *s_bare = nullptr;
quelmo::sql::Database *s_layer = nullptr;

// The ids of the point selects: every row once, in a scattered order.
int idAt(int i)
{
    // 7919 has no factor 2 or 5, so multiplying by it modulo 10,000 permutes 0..9,999, and the +1
    // gives each id from 1 to 10,000 once. For example, i = 0 gives 1, i = 1 gives 7,920 and i = 2
    // gives 5,839.
    return int((qint64(i) * 7919) % s_rows) + 1;
}

QString nameOf(int i)
{
    // Text differs per row, so both paths bind a string of about 20 bytes on every insert.
    return QStringLiteral("Room %1 with a view").arg(i);
}

template<class T>
T await(QCoro::Task<T> task)
{
    // Runs the task to completion from synchronous code, so each layer call blocks and the
    // benchmark loop can time it.
    return QCoro::waitFor(std::move(task));
}

void check(int rc, const char *what)
{
    // sqlite3_step reports success as SQLITE_DONE or SQLITE_ROW rather than SQLITE_OK, so all
    // three pass. Any other code throws with the connection's last error message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(s_bare));
}

void bareExec(const char *sql)
{
    check(sqlite3_exec(s_bare, sql, nullptr, nullptr, nullptr), sql);
}

sqlite3_stmt *barePrepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times, as each fill
    // steps it 10,000 times. The caller owns the result and finalizes it.
    check(sqlite3_prepare_v3(s_bare, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), sql);
    return stmt;
}

void bareFill(sqlite3_stmt *insert)
{
    // All 10,000 inserts share one transaction, so the run pays for a single commit, as the
    // layer's transaction does.
    bareExec("BEGIN");
    for (int i = 1; i <= s_rows; ++i) {
        const QByteArray name = nameOf(i).toUtf8();
        // Row i gets id i, price 50 + i and qty i % 7, so row 10 is (10, "Room 10 with a view",
        // 60.0, 3). layerFill binds the same values.
        sqlite3_bind_int64(insert, 1, i);
        // SQLITE_STATIC makes SQLite read the bytes in place without copying them; name lives
        // until the step below has run.
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, 50.0 + i);
        sqlite3_bind_int64(insert, 4, i % 7);
        check(sqlite3_step(insert), "insert");
        // The reset returns the statement to its start, so the next row can be bound and stepped
        // on the same prepared statement.
        sqlite3_reset(insert);
    }
    bareExec("COMMIT");
}

void layerFill(Connection &c, bool builder)
{
    // The whole loop runs inside one transaction on the layer's connection, the counterpart of
    // BEGIN and COMMIT in bareFill.
    c.transaction([builder](Connection &t) {
        // The SQL text is converted once outside the loop, so that conversion is not counted per
        // row.
        const QString insert = QString::fromLatin1(s_insert);
        for (int i = 1; i <= s_rows; ++i) {
            // builder picks how each row's statement is made: the Insert builder from column names
            // and values, or the bare path's SQL text with positional parameters.
            if (builder) {
                t.execute(quelmo::sql::Insert(QStringLiteral("items"))
                              .values({{QStringLiteral("id"), i},
                                       {QStringLiteral("name"), nameOf(i)},
                                       {QStringLiteral("price"), 50.0 + i},
                                       {QStringLiteral("qty"), i % 7}}));
            } else {
                t.execute(insert, {i, nameOf(i), 50.0 + i, i % 7});
            }
        }
    });
}

void clearLayer()
{
    // Empties the layer's table through a job and waits for it, so the next fill starts without
    // primary-key clashes.
    await(s_layer->run([](Connection &c) { c.execute(QStringLiteral("DELETE FROM items")); }));
}

// ---- inserts ----

void insertBare(benchmark::State &state)
{
    // Prepared once outside the timing loop. Every iteration reuses it, and it is finalized after
    // the last one.
    sqlite3_stmt *insert = barePrepare(s_insert);
    for (auto _ : state) {
        // The delete is untimed, so only the 10,000 inserts are measured and every iteration
        // inserts into an empty table.
        state.PauseTiming();
        bareExec("DELETE FROM items");
        state.ResumeTiming();
        bareFill(insert);
    }
    sqlite3_finalize(insert);
}

void insertLayer(benchmark::State &state, bool builder)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearLayer();
        state.ResumeTiming();
        // One awaited job per iteration pays for the trip to the worker once, so the time is
        // almost all the layer's per-row work.
        await(s_layer->run([builder](Connection &c) { layerFill(c, builder); }));
    }
}

// ---- point selects ----

void prepareSelects()
{
    // Both tables must hold ids 1..10,000 before the select benchmarks run. The bare table is
    // emptied and refilled, and the layer's table is cleared and filled through a job.
    bareExec("DELETE FROM items");
    sqlite3_stmt *insert = barePrepare(s_insert);
    bareFill(insert);
    sqlite3_finalize(insert);
    clearLayer();
    await(s_layer->run([](Connection &c) { layerFill(c, false); }));
}

void selectBare(benchmark::State &state)
{
    sqlite3_stmt *select = barePrepare(s_select);
    double checksum = 0;
    for (auto _ : state) {
        for (int i = 0; i < s_rows; ++i) {
            // Each iteration visits every id once, in idAt's scattered order, so consecutive
            // lookups do not hit neighbouring rows.
            sqlite3_bind_int64(select, 1, idAt(i));
            check(sqlite3_step(select), "select");
            const qint64 id = sqlite3_column_int64(select, 0);
            // The text becomes a QString, as in the layer's row conversion, so both paths do the
            // same work.
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1)),
                                  sqlite3_column_bytes(select, 1));
            const double price = sqlite3_column_double(select, 2);
            const qint64 qty = sqlite3_column_int64(select, 3);
            // The checksum uses every column, so the reads cannot be optimised away. readRow
            // computes the same sum for the layer.
            checksum += double(id) + double(name.size()) + price + double(qty);
            sqlite3_reset(select);
        }
    }
    benchmark::DoNotOptimize(checksum);
    sqlite3_finalize(select);
}

double readRow(const quelmo::sql::Row &row)
{
    // Reads the columns by index in the SELECT's order: id, name, price, qty.
    return double(row[0].toInt64()) + double(row[1].toText().size()) + row[2].toDouble() +
           double(row[3].toInt64());
}

void selectLayerInJob(benchmark::State &state, bool builder)
{
    double checksum = 0;
    for (auto _ : state) {
        // All 10,000 selects run inside one job, so this measures the layer's binding and row
        // conversion with a single round trip.
        checksum += await(s_layer->run([builder](Connection &c) {
            const QString select = QString::fromLatin1(s_select);
            double sum = 0;
            for (int i = 0; i < s_rows; ++i) {
                std::optional<quelmo::sql::Row> row;
                if (builder) {
                    row =
                        c.selectOne(quelmo::sql::Select(QStringLiteral("items"))
                                        .column(quelmo::sql::Expr::column(QStringLiteral("id")))
                                        .column(quelmo::sql::Expr::column(QStringLiteral("name")))
                                        .column(quelmo::sql::Expr::column(QStringLiteral("price")))
                                        .column(quelmo::sql::Expr::column(QStringLiteral("qty")))
                                        .where(quelmo::sql::Expr::column(QStringLiteral("id")).eq(idAt(i))));
                } else {
                    row = c.selectOne(select, {idAt(i)});
                }
                // Dereferenced without a check, because prepareSelects puts a row in the table for
                // every id that idAt returns.
                sum += readRow(*row);
            }
            return sum;
        }));
    }
    benchmark::DoNotOptimize(checksum);
}

QCoro::Task<double> separateJobs()
{
    double sum = 0;
    for (int i = 0; i < s_rows; ++i) {
        // Each select is its own job and captures its id by value. Awaiting the jobs one after
        // another makes 10,000 round trips to the worker and back.
        auto job = [id = idAt(i)](Connection &c) { return readRow(*c.selectOne(QString::fromLatin1(s_select), {id})); };
        sum += co_await s_layer->run(std::move(job));
    }
    co_return sum;
}

void selectLayerJobs(benchmark::State &state)
{
    double checksum = 0;
    for (auto _ : state)
        checksum += await(separateJobs());
    benchmark::DoNotOptimize(checksum);
}

// Prints the usual table, then the ratios of the layer's paths to the bare ones.
class SummaryReporter final : public quelmo::bench::RatioReporter
{
public:
    void summary() const
    {
        std::printf(
            "\nRatios to the bare sqlite3 path (real time, median of the repetitions, 10,000 statements "
            "each):\n");
        printRatio("inserts, one transaction, execute(sql, params)", "insert/layer", "insert/bare");
        printRatio("inserts, one transaction, Insert builder", "insert/layer_builder", "insert/bare");
        printRatio("point selects in one job, selectOne(sql, params)", "select/layer_in_job", "select/bare");
        printRatio("point selects in one job, Select builder", "select/layer_in_job_builder", "select/bare");
        printRatio("point selects as 10,000 awaited jobs", "select/layer_separate_jobs", "select/bare");
        // time() yields null when that benchmark did not run, and the line is then skipped. The
        // figure spreads the run's milliseconds over 10,000 jobs: 500 ms gives 500 * 1000 / 10,000
        // = 50.0 us.
        if (const double *jobs = time("select/layer_separate_jobs"))
            std::printf("  one awaited job (round trip + select): %.1f us\n", *jobs * 1000.0 / s_rows);
    }
};

void registerAll()
{
    // Every benchmark is reported in milliseconds of wall-clock time, because the layer's work
    // runs on its worker and this thread's CPU time would miss it.
    auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("insert/bare", insertBare));
    ms(benchmark::RegisterBenchmark("insert/layer", [](benchmark::State &s) { insertLayer(s, false); }));
    ms(benchmark::RegisterBenchmark("insert/layer_builder",
                                    [](benchmark::State &s) { insertLayer(s, true); }));
    ms(benchmark::RegisterBenchmark("select/bare", selectBare));
    ms(benchmark::RegisterBenchmark("select/layer_in_job",
                                    [](benchmark::State &s) { selectLayerInJob(s, false); }));
    ms(benchmark::RegisterBenchmark("select/layer_in_job_builder",
                                    [](benchmark::State &s) { selectLayerInJob(s, true); }));
    ms(benchmark::RegisterBenchmark("select/layer_separate_jobs", selectLayerJobs));
}

} // namespace

int main(int argc, char **argv)
{
    // Created before any awaited task, because waitFor runs a Qt event loop, which needs the
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    // dir outlives every benchmark, and both database files go when it is destroyed at the end of
    // main.
    s_dir = &dir;
    // NOMUTEX: the bare connection is used from this thread only.
    if (sqlite3_open_v2(dir.filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &s_bare,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return 1;
    bareExec(s_schema);
    const QString layerPath = dir.filePath(QStringLiteral("layer.sqlite"));
    // The connection is opened lazily at the path the lambda returns, and the second callback
    // creates the table on it through executeOnce.
    auto layer = std::make_unique<quelmo::sql::Database>(
        quelmo::sql::LazyConnection{.filePath = [layerPath] { return layerPath; }, .trace = {}},
        [](Connection &c) { c.executeOnce(QString::fromLatin1(s_schema)); });
    s_layer = layer.get();
    // Both files hold the same rows before the selects run; the inserts leave them so.
    prepareSelects();

    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();

    // The layer is destroyed before the bare connection closes and before dir removes the files.
    layer.reset();
    sqlite3_close(s_bare);
    benchmark::Shutdown();
    return 0;
}
