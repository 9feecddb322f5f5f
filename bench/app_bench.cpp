// The application as a whole on a hotel's real volume: the program's own start on a database file
// filled by tools/dataset (200 rooms, 50,000 stays, 60,000 payments, 10,000 clients or
// --clients=N, 20,000 tasks; --scale=N for N times all but the clients, --history=N for N times
// the stays, payments and tasks on the same rooms), then, one after the
// other, each measured once:
//   - from the sign-in (offline, the stored password checked) to the dashboard painted;
//   - the dashboard ("/home") opened, from the sign-in's success to its page painted;
//   - each other page of the side menu and of the settings opened and painted;
//   - the client register searched to 1,111 rows ("number 1"), the whole register and the
//     reception list each scrolled end to end;
// with the resident memory after each step and its peak. A step is done when the database has
// nothing left to run and the window has been painted. It needs no display: the offscreen platform.
// The lists read page by page: the reception list is scrolled to its real end, every page read. A
// step that does not end within --step-limit=S seconds (120) is reported as such and the run stops.
// --sql-time adds under each step the time its database statements ran (from their first step to
// their end, on every connection the application opens) and how many ran.
// --database=FILE runs on a copy of a file that quelmo-dataset wrote (its --scale and --clients
// then tell nothing), so that several programs share one data set.
// --until=STEP stops after the step of that name ("sign-in to the dashboard painted", "/planning",
// ...), so that the first steps can be measured or profiled again and again without the long lists.

#include "data/database/app_database.h"
#include "data/local_storage/storage_service.h"
#include "base/log_service.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/pages/auth/login_page.h"
#include "ui/quelmo_app.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/client_provider.h"
#include "state/providers/nav_provider.h"
#include "bootstrap.h"
#include "state/app_connectivity.h"
#include "state/app_router.h"
#include "state/config.h"
#include "dataset/hotel_dataset.h"
#include "bench_dataset.h"
#include "bench_support.h"
#include "platform/net/connectivity.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/widgets/router_host.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

using namespace quelmo;

namespace {

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The resident memory now (Linux: the second figure of /proc/self/statm, in pages).
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

qint64 s_limitMs = 120'000;
QString s_until;        // the last step to run; every step when empty
bool s_stopped = false; // set once that step has run

// The time the database's statements run, summed over the statements that end, and their count:
// each statement's clock starts at its first step after a reset and stops at its end, through
// SQLite's trace hooks on every connection opened after start().
class SqlClock
{
public:
    static void start() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&SqlClock::attach)); }
    static std::pair<double, int> takeMsAndCount()
    {
        const std::lock_guard lock(s_mutex);
        const std::pair result{s_ns / 1e6, s_count};
        s_ns = 0;
        s_count = 0;
        return result;
    }

private:
    static int attach(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SqlClock::trace, nullptr);
        return SQLITE_OK;
    }
    static int trace(unsigned type, void *, void *statement, void *)
    {
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        const std::lock_guard lock(s_mutex);
        if (type == SQLITE_TRACE_STMT) {
            s_started.try_emplace(statement, now); // a trigger's statement keeps its statement's start
        } else if (const auto found = s_started.find(statement); found != s_started.end()) {
            s_ns += now - found->second;
            ++s_count;
            s_started.erase(found);
        }
        return 0;
    }

    static inline std::mutex s_mutex;
    static inline std::unordered_map<void *, qint64> s_started;
    static inline qint64 s_ns = 0;
    static inline int s_count = 0;
};
bool s_sqlTime = false;

// Until the database has nothing left to run (a job sent now comes back at once, twice running)
// and the events are handled; false when that takes longer than the step's limit.
bool settle(const QElapsedTimer &step)
{
    for (int calm = 0; calm < 2;) {
        if (step.elapsed() > s_limitMs)
            return false;
        QElapsedTimer round;
        round.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoro::waitFor(db().run([](sql::Connection &) { return 0; }));
        QCoreApplication::processEvents();
        calm = round.elapsed() < 3 ? calm + 1 : 0;
    }
    return true;
}

// Where a step's later part begins (its own line under the step's): set by the step's action when
// that moment comes, with the SQL time until then.
struct PartMark
{
    std::optional<qint64> ns;
    std::pair<double, int> sqlBefore{0.0, 0};
    QElapsedTimer *timer = nullptr;

    void set()
    {
        if (ns || !timer)
            return;
        ns = timer->nsecsElapsed();
        if (s_sqlTime)
            sqlBefore = SqlClock::takeMsAndCount();
    }
};

void printStep(const char *what, double ms, bool finished, std::optional<std::pair<double, int>> sql)
{
    std::printf("  %-52s %9.1f ms   resident %6.1f MiB   peak %6.1f MiB%s\n", what, ms, residentMiB(),
                peakMiB(), finished ? "" : "   (did not finish within the limit)");
    if (sql)
        std::printf("    %-50s %9.1f ms   (%d statements)\n", "of which in SQL statements", sql->first,
                    sql->second);
}

// Runs one step, then waits for it to settle and paints the window; prints the time and memory.
// With `part`, the time from the part's mark to the step's end is printed too, as step `partName`.
bool step(QMainWindow &window, const char *what, const std::function<void()> &action,
          const std::function<bool()> &done = {}, PartMark *part = nullptr, const char *partName = nullptr)
{
    QElapsedTimer timer;
    if (s_sqlTime)
        SqlClock::takeMsAndCount();
    if (part)
        part->timer = &timer;
    timer.start();
    action();
    bool finished = true;
    while (finished && done && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        finished = timer.elapsed() <= s_limitMs;
    }
    finished = finished && settle(timer);
    // Settling has delivered the window's paints as they came; a paint still asked for is done
    // now, and nothing is painted again that the screen would not paint.
    if (finished)
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    const qint64 ns = timer.nsecsElapsed();
    std::optional<std::pair<double, int>> sql;
    if (s_sqlTime)
        sql = SqlClock::takeMsAndCount();
    if (part && part->ns) {
        const auto partSql = sql;
        if (sql)
            sql = std::pair(sql->first + part->sqlBefore.first, sql->second + part->sqlBefore.second);
        printStep(what, ns / 1e6, finished, sql);
        printStep(partName, (ns - *part->ns) / 1e6, finished, partSql);
    } else {
        printStep(what, ns / 1e6, finished, sql);
    }
    if (part)
        part->timer = nullptr;
    std::fflush(stdout);
    // The run ends after the step asked for, as after a step that did not finish, but not failed; a
    // step's later part ("/home") ends it too, as that part ends with its step.
    if (finished && !s_until.isEmpty() &&
        (s_until == QLatin1String(what) || (partName && s_until == QLatin1String(partName)))) {
        std::printf("stopped after \"%s\" (--until)\n", what);
        s_stopped = true;
        return false;
    }
    return finished;
}

// Whether a widget of the given object name has been shown since the watch began: an event filter
// on the application that looks only at show events.
class ShowWatch final : public QObject
{
public:
    explicit ShowWatch(const char *objectName)
        : m_name(QString::fromLatin1(objectName))
    {
        qApp->installEventFilter(this);
    }
    bool seen() const { return m_seen; }
    void stop() { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == m_name)
            m_seen = true;
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
};

template<class T>
T *shown(QMainWindow &window, const char *objectName = nullptr)
{
    for (T *candidate : window.findChildren<T *>(objectName ? QString::fromLatin1(objectName) : QString()))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// Scrolls every visible scroll area of the page to its end, a screen at a time; a list that reads
// page by page brings its next rows once its end shows, and is scrolled on until it has them all.
// Returns how many rows the lists hold at the end; `pace`, when given, gets the time each list
// had taken when it held each of its counts of rows.
using Pace = std::vector<std::pair<int, qint64>>;
int scrollToTheEnd(QMainWindow &window, Pace *pace = nullptr)
{
    int rows = 0;
    QElapsedTimer timer;
    timer.start();
    for (QAbstractScrollArea *area : window.findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisible())
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        auto *view = qobject_cast<QAbstractItemView *>(area);
        QAbstractItemModel *model = view ? view->model() : nullptr;
        // The time at each count of rows the list reaches (the rows read ahead arrive while it scrolls).
        const auto mark = [&] {
            if (pace && model && (pace->empty() || pace->back().first != model->rowCount()))
                pace->emplace_back(model->rowCount(), timer.nsecsElapsed());
        };
        for (;;) {
            while (bar->value() < bar->maximum()) {
                bar->setValue(bar->value() + std::max(1, bar->pageStep()));
                QCoreApplication::processEvents();
                mark();
            }
            if (!model || !model->canFetchMore({}))
                break;
            // What the view asks when its end shows, asked again in case the end showed while the
            // rows before arrived.
            const int known = model->rowCount();
            model->fetchMore({});
            while (model->rowCount() == known && model->canFetchMore({})) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoro::waitFor(db().run([](sql::Connection &) { return 0; }));
            }
            mark();
        }
        if (model)
            rows += model->rowCount();
    }
    return rows;
}

// What a page of 50 rows took to scroll in over the first `span` rows of a list and over its
// last: "a page of 50 <what> at the list's start and at its end   X ms   Y ms".
void printStartAndEnd(const char *what, const Pace &pace, int span = 1000)
{
    if (pace.size() < 2 || pace.back().first < 2 * span)
        return;
    const auto at = [&pace](int rows) {
        return *std::find_if(pace.cbegin(), pace.cend(),
                             [rows](const auto &mark) { return mark.first >= rows; });
    };
    const auto perPage = [](const std::pair<int, qint64> &from, const std::pair<int, qint64> &to) {
        return to.first > from.first ? (to.second - from.second) / 1e6 * 50 / (to.first - from.first) : 0.0;
    };
    const std::pair<int, qint64> begin = pace.front(), end = pace.back();
    std::printf("  %-52s %9.1f ms %9.1f ms\n",
                (QByteArray("a page of 50 ") + what + " at the start, at the end").constData(),
                perPage(begin, at(begin.first + span)), perPage(at(end.first - span), end));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const dataset::Options options = bench::takeDatasetOptions(argc, argv);
    s_limitMs = qint64(std::max(1, bench::takeIntOption(argc, argv, "--step-limit=", 120))) * 1000;
    const QString shared = bench::takeTextOption(argc, argv, "--database=");
    s_until = bench::takeTextOption(argc, argv, "--until=");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sql-time") == 0) {
            s_sqlTime = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }

    // A machine of its own: configuration, preferences, data and log in a fresh folder, no network.
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString env = dir.filePath(QStringLiteral(".env"));
    {
        QFile file(env);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("BASE_URL=http://127.0.0.1:9/api/\n");
    }
    qputenv(Config::fileOverrideVariable, env.toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmo"));
    QApplication::setOrganizationName(QStringLiteral("Quelmo"));
    LogService::setDocumentsFolderOverride(dir.filePath(QStringLiteral("Documents")));
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    net::ManualConnectivity offline(false);
    ScopedConnectivityOverride noNetwork(offline);

    const QString folder = dir.filePath(QStringLiteral("app"));
    QDir().mkpath(folder);
    QElapsedTimer generating;
    generating.start();
    // Only its counts are printed: its ids go before the application starts, out of its memory.
    {
        const dataset::Dataset set =
            bench::dataSetAt(QDir(folder).filePath(AppDatabase::fileName()), shared, options);
        if (!shared.isEmpty())
            std::printf("data set: %lld rooms, %lld stays, %d payments, %d journal entries, %lld clients, "
                        "copied in %.1f s\n",
                        qlonglong(set.roomIds.size()), qlonglong(set.reservationIds.size()), set.payments,
                        set.journal, qlonglong(set.clientIds.size()), generating.elapsed() / 1000.0);
        else
            std::printf(
                "data set: %d rooms, %lld stays, %d payments, %d journal entries, %d clients, %d tasks, "
                "written in %.1f s\n",
                options.rooms, qlonglong(set.reservationIds.size()), set.payments, set.journal,
                options.clients, options.tasks, generating.elapsed() / 1000.0);
    }
    AppDatabase::resetForTesting(folder);
    if (s_sqlTime)
        SqlClock::start();
    const double before = residentMiB();

    AppContainerScope scope;
    QMainWindow window;
    window.show();
    QCoro::waitFor(startApplication(window, scope.container()));
    QCoreApplication::processEvents();
    std::printf("started: resident %.1f MiB (%.1f MiB before)\n", residentMiB(), before);

    auto *login = shown<LoginPage>(window);
    if (!login) {
        std::fprintf(stderr, "no sign-in screen\n");
        return 1;
    }
    login->emailInput()->setText(options.adminEmail);
    login->passwordInput()->setText(options.adminPassword);
    // The dashboard opens once the user is signed in (its page is built then, and kept for later
    // visits): "/home" is that opening, from the moment the sign-in succeeds to the page painted.
    PartMark signedIn;
    const Subscription signingIn =
        appContainer().listen(authUserProvider, [&signedIn](const auto &, const auto &next) {
            if (const auto *user = next.valueOrNull(); user && user->has_value())
                signedIn.set();
        });
    // The dashboard is there once its page shows; watched from the shows themselves, so that
    // waiting does not search the window's widgets again and again.
    ShowWatch dashboardShown("dashboardPage");
    bool ok = step(
        window, "sign-in to the dashboard painted", [login] { login->signInButton()->click(); },
        [&dashboardShown] { return dashboardShown.seen(); }, &signedIn, "/home");
    dashboardShown.stop();

    const char *const pages[] = {"/planning",     "/reception",         "/clients",
                                 "/house_keeper", "/cash_and_treasury", "/general_ledger"};
    for (const char *page : pages) {
        if (!ok)
            break;
        const QString path = QString::fromLatin1(page);
        ok = step(window, page, [&] { appContainer().set(navPathProvider, std::optional<QString>(path)); });
    }
    const char *const settings[] = {"/hotel_info", "/inventory", "/team_members", "/audit_and_logs",
                                    "/my_profile"};
    for (const char *page : settings) {
        if (!ok)
            break;
        const QString path = QString::fromLatin1(page);
        ok = step(window, page, [&] {
            appContainer().set(navPathProvider, std::optional<QString>(QStringLiteral("/settings")));
            appContainer().set(settingsNavPathProvider, std::optional<QString>(path));
        });
    }
    if (ok) {
        ok = step(window, "/clients searched to 1,111 rows", [] {
            appContainer().set(navPathProvider, std::optional<QString>(QStringLiteral("/clients")));
            appContainer().set(filterClientProvider, std::optional<QString>(QStringLiteral("number 1")));
        });
    }
    // The register's search cleared, as the search box does, and the whole register scrolled: the
    // second of the two long lists.
    if (ok) {
        appContainer().set(filterClientProvider, std::optional<QString>(QString()));
        QElapsedTimer cleared;
        cleared.start();
        settle(cleared);
        int rows = 0;
        QElapsedTimer scrolled;
        scrolled.start();
        Pace pace;
        const qint64 cpu0 = bench::threadCpuNs();
        ok = step(window, "/clients register scrolled end to end",
                  [&window, &rows, &pace] { rows = scrollToTheEnd(window, &pace); });
        const double ms = scrolled.nsecsElapsed() / 1e6;
        std::printf("  %-52s %9d rows\n", "clients in the register", rows);
        std::printf("  %-52s %9.1f ms   (%d rows)\n", "a page of 50 clients scrolled in and painted",
                    rows > 0 ? ms * 50 / rows : 0.0, rows);
        std::printf("  %-52s %9.1f ms\n", "  of which the GUI thread ran",
                    rows > 0 ? (bench::threadCpuNs() - cpu0) / 1e6 * 50 / rows : 0.0);
        printStartAndEnd("clients", pace);
    }
    if (ok) {
        appContainer().set(navPathProvider, std::optional<QString>(QStringLiteral("/reception")));
        QElapsedTimer opened;
        opened.start();
        settle(opened);
        int rows = 0;
        QElapsedTimer scrolled;
        scrolled.start();
        Pace pace;
        const qint64 cpu0 = bench::threadCpuNs();
        ok = step(window, "/reception list scrolled end to end",
                  [&window, &rows, &pace] { rows = scrollToTheEnd(window, &pace); });
        const double ms = scrolled.nsecsElapsed() / 1e6;
        std::printf("  %-52s %9.1f ms   (%d rows)\n", "a page of 50 rows scrolled in and painted",
                    rows > 0 ? ms * 50 / rows : 0.0, rows);
        std::printf("  %-52s %9.1f ms\n", "  of which the GUI thread ran",
                    rows > 0 ? (bench::threadCpuNs() - cpu0) / 1e6 * 50 / rows : 0.0);
        printStartAndEnd("rows", pace);
    }
    std::printf("peak resident memory: %.1f MiB\n", peakMiB());
    return ok || s_stopped ? 0 : 2;
}
