// The long lists at a hotel's volume (10,000 clients of the group, 200 rooms, 50,000
// reservations), shown in a 1366 x 768 window over a real database: the client register searched
// down to 1,000 names and scrolled end to end, and the reception's list scrolled end to end, with
// the process's peak resident memory over the start of each. Beside each, the same rows read whole
// with bare prepared sqlite3 statements on the same file.
//
// Peak resident memory is read from /proc/self/status and reset through /proc/self/clear_refs
// (Linux); elsewhere the memory counters read 0. The figure is the largest growth over any
// iteration's start: later iterations start with what the allocator kept of earlier ones.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/local_storage/storage_service.h"
#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "ui/pages/clients/clients_page.h"
#include "ui/pages/reception/reservation_list.h"
#include "state/providers/app_container.h"
#include "state/providers/client_provider.h"
#include "state/providers/hotel_provider.h"
#include "platform/sql/functions.h"
#include "platform/storage/memory_secure_store.h"
#include "bench_support.h"
#include "ratio_reporter.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quelmo;

constexpr int kClients = 10000;
constexpr int kRooms = 200;
constexpr int kReservations = 50000;
// One client in ten is a Diallo: the search finds 1,000.
const QString kSearch = QStringLiteral("Diallo");

using namespace quelmo::bench;

// The database in a fresh folder: one group and its hotel "h1", the rooms, the clients and the
// reservations, made once for every benchmark.
class Hotel
{
public:
    Hotel()
    {
        openFreshStorage(m_dir);
        await(db().transaction([](sql::Connection &c) {
            const auto [group, type] = insertBenchHotel(c);
            QStringList rooms;
            for (int i = 0; i < kRooms; ++i)
                rooms.append(insertBenchRoom(c, type, i, 1 + i / 50));
            QStringList clients;
            for (int i = 0; i < kClients; ++i)
                clients.append(
                    insert(c, ClientsCompanion{.idNumber = Value(QStringLiteral("CNI-%1").arg(i)),
                                               .name = Value((i % 10 == 0 ? QStringLiteral("Moussa Diallo %1")
                                                                          : QStringLiteral("Awa Ndiaye %1"))
                                                                 .arg(i, 5, 10, QLatin1Char('0'))),
                                               .type = Value(ClientType::individual),
                                               .phone = Value(QStringLiteral("677000000")),
                                               .email = Value(QStringLiteral("client%1@example.org").arg(i)),
                                               .fidelityStatus = Value(FidelityStatus::newClient),
                                               .preferences = Value(QStringLiteral("Chambre calme")),
                                               .groupId = Value(group)}));
            const QDateTime start(QDate(2024, 1, 1), QTime(12, 0));
            for (int i = 0; i < kReservations; ++i) {
                const QDateTime checkIn = start.addSecs(qint64(i) * 1900);
                ReservationsCompanion stay{.reference =
                                               Value(QStringLiteral("R-%1").arg(i, 6, 10, QLatin1Char('0'))),
                                           .checkIn = Value(checkIn),
                                           .checkOut = Value(checkIn.addDays(2)),
                                           .stayStatus = Value(StayStatus::checkedOut),
                                           .paymentStatus = Value(PaymentStatus::paid),
                                           .isCancelled = Value(false),
                                           .clientId = Value(clients.at(i % kClients)),
                                           .roomId = Value(rooms.at(i % kRooms))};
                stay.createdAt = Value(checkIn.addDays(-7));
                insert(c, stay);
            }
            return 0;
        }));
    }

    QString file() const { return m_dir.filePath(AppDatabase::fileName()); }

private:
    QTemporaryDir m_dir;
};

Hotel &hotel()
{
    static Hotel s_hotel;
    return s_hotel;
}

// Scrolls the view to its end, page after page, until the last row of the whole list is painted.
bool scrollToEnd(RecordTable *table)
{
    RecordsModel *model = table->model();
    QScrollBar *bar = table->view()->verticalScrollBar();
    return spinUntil(
        [&] {
            bar->setValue(bar->maximum());
            const int last = model->rowCount() - 1;
            return model->atEnd() && last >= 0 && !model->cells(last).isEmpty();
        },
        60000);
}

// The page in a 1366 x 768 window, shown, its list scrolled end to end: the time, the peak
// resident memory over the start and the rows the list ends with.
template<class Make>
void scrolledList(benchmark::State &state, Make make)
{
    hotel();
    double peakOver = 0;
    double rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const AppContainerScope scope;
        appContainer().set(hotelIdProvider, std::optional<QString>(QStringLiteral("h1")));
        QCoreApplication::processEvents();
        const double before = residentMiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        {
            QWidget window;
            window.resize(1366, 768);
            auto *layout = new QVBoxLayout(&window);
            RecordTable *table = make(layout);
            window.show();
            if (!spinUntil([table] { return table->model()->state() == RecordsModel::State::rows; }) ||
                !scrollToEnd(table))
                state.SkipWithError("the list did not reach its end");
            rows = table->model()->rowCount();
            // The largest growth of any iteration: the first one's, before the allocator holds
            // on to what earlier iterations freed.
            peakOver = std::max(peakOver, residentMiB("VmHWM") - before);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = rows;
    state.counters["peak_over_start_MiB"] = peakOver;
}

void clientRegisterSearched(benchmark::State &state)
{
    scrolledList(state, [](QVBoxLayout *layout) {
        appContainer().set(filterClientProvider, std::optional<QString>(kSearch));
        auto *page = new ClientsPage;
        layout->addWidget(page);
        return page->list()->table();
    });
}
BENCHMARK(clientRegisterSearched)->Unit(benchmark::kMillisecond)->Iterations(3);

void receptionListScrolled(benchmark::State &state)
{
    const ReservationFilterProvider filter(ReservationFilter{}, state::AutoDispose);
    scrolledList(state, [&filter](QVBoxLayout *layout) {
        auto *list = new ReservationList(true, filter);
        layout->addWidget(list);
        return list->table();
    });
}
BENCHMARK(receptionListScrolled)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the bare paths: the same rows read whole through one prepared statement ----

struct BareRow
{
    std::vector<std::string> texts;
};

// Every row of `sql` (bound to `text` parameters) with each column as text, from a connection of
// its own on the same file; the peak resident memory over its start.
void bareRead(benchmark::State &state, const char *sql, const std::vector<std::string> &parameters)
{
    const QByteArray path = hotel().file().toUtf8();
    sqlite3 *connection = nullptr;
    if (sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sql::detail::registerScalarFunctions(connection) != SQLITE_OK) { // the clients' collation
        state.SkipWithError("the file did not open");
        return;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(connection));
        sqlite3_close(connection);
        return;
    }
    double rows = 0;
    double peakOver = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentMiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        std::vector<BareRow> read;
        sqlite3_reset(statement);
        for (size_t i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), parameters[i].c_str(), -1, SQLITE_STATIC);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            BareRow row;
            row.texts.reserve(size_t(columns));
            for (int column = 0; column < columns; ++column) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                row.texts.emplace_back(text ? text : "");
            }
            read.push_back(std::move(row));
        }
        rows = double(read.size());
        peakOver = std::max(peakOver, residentMiB("VmHWM") - before);
        benchmark::DoNotOptimize(read.data());
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    state.counters["rows"] = rows;
    state.counters["peak_over_start_MiB"] = peakOver;
}

void bareClientSearch(benchmark::State &state)
{
    bareRead(
        state,
        "SELECT c.id, c.name, c.type, c.phone, c.email, c.fidelity_status, c.preferences, "
        "(SELECT MAX(r.check_in) FROM reservations r JOIN rooms m ON m.id = r.room_id "
        "WHERE r.client_id = c.id AND m.hotel_id = 'h1' AND r.is_cancelled = 0 AND r.deleted_at IS NULL) "
        "FROM clients c WHERE c.deleted_at IS NULL AND c.name LIKE ?1 "
        "ORDER BY c.name COLLATE NOCASE",
        {(QLatin1Char('%') + kSearch + QLatin1Char('%')).toStdString()});
}
BENCHMARK(bareClientSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void bareReceptionList(benchmark::State &state)
{
    bareRead(state,
             "SELECT r.id, r.reference, r.check_in, r.check_out, r.stay_status, r.payment_status, "
             "m.number, t.label, c.name, c.phone FROM reservations r "
             "JOIN rooms m ON m.id = r.room_id AND m.deleted_at IS NULL "
             "JOIN room_types t ON t.id = m.type_id JOIN clients c ON c.id = r.client_id "
             "WHERE m.hotel_id = 'h1' AND r.deleted_at IS NULL ORDER BY r.created_at DESC",
             {});
}
BENCHMARK(bareReceptionList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runWithRatios(argc, argv,
                         {{"the client register searched to 1,000 names, end to end", "clientRegisterSearched",
                           "bareClientSearch"},
                          {"the reception list of 50,000 reservations, end to end", "receptionListScrolled",
                           "bareReceptionList"}});
    return 0;
}
