// The activity journal's rows (who, what in words, when) made from entries, beside copying the
// same texts bare. The list reads a page at a time and paints only the rows it shows, making each
// as it paints it: this is the cost per row, ten thousand times.

#include "ui/pages/journal/audit_and_logs_page.h"
#include "base/l10n/app_localizations.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace quelmo;

constexpr int kEntries = 10000;

QList<ActivityModel> entries()
{
    static const QStringList codes{QStringLiteral("reservation_created"), QStringLiteral("payment_created"),
                                   QStringLiteral("room_updated"), QStringLiteral("custom_code")};
    QList<ActivityModel> list;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < kEntries; ++i) {
        ActivityModel entry;
        entry.label = codes.at(i % codes.size());
        entry.date = start.addSecs(i * 600);
        UserModel user;
        user.name = QStringLiteral("Awa Ndiaye");
        user.role = UserRole::reception;
        entry.user = user;
        list.append(entry);
    }
    return list;
}

void journalRows(benchmark::State &state)
{
    const QList<ActivityModel> list = entries();
    const AppLocalizations &loc = lookupAppLocalizations(QStringLiteral("fr"));
    for (auto _ : state) {
        QList<JournalRow> rows;
        rows.reserve(list.size());
        for (const ActivityModel &entry : list)
            rows.append(JournalRow::of(entry, loc));
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(journalRows)->Unit(benchmark::kMillisecond);

// The floor: the same texts copied as stored, with a fixed date format and no translation.
void bareRows(benchmark::State &state)
{
    const QList<ActivityModel> list = entries();
    for (auto _ : state) {
        QList<JournalRow> rows;
        rows.reserve(list.size());
        for (const ActivityModel &entry : list)
            rows.append({.userName = *entry.user->name,
                         .userRole = QStringLiteral("Réception"),
                         .action = *entry.label,
                         .date = entry.date->toString(QStringLiteral("dd/MM/yyyy HH:mm"))});
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(bareRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runWithRatios(argc, argv, {{"10 000 journal rows", "journalRows", "bareRows"}});
    return 0;
}
