// A list of records whose read fails, on each page that lists them: the page shows the error in
// place of the rows it had (never an empty list, never a crash), a page opened while the failure
// lasts is made without throwing and shows it too, and the rows come back at the next read that
// succeeds.

#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "ui/pages/front_desk/reception_page.h"
#include "ui/common/stats_card.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "state/providers/nav_provider.h"

#include <algorithm>
#include <optional>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

class FailingLists : public test::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        const QDateTime now = clock.now();
        const QString groupId = group;
        const QString clientId = job([groupId](sql::Connection &c) {
            return insert(c, ClientsCompanion{.idNumber = Value(u"CNI-1"_s),
                                              .name = Value(u"Awa Ndiaye"_s),
                                              .type = Value(ClientType::individual),
                                              .phone = Value(u"677000000"_s),
                                              .email = Value(u"awa@example.org"_s),
                                              .fidelityStatus = Value(FidelityStatus::newClient),
                                              .preferences = Value(QString()),
                                              .groupId = Value(groupId)});
        });
        const QString roomId = room101;
        const QString userId = manager;
        job([=](sql::Connection &c) {
            const QString stay =
                insert(c, ReservationsCompanion{.reference = Value(u"26-AB12-3"_s),
                                                .checkIn = Value(now.addSecs(3 * 3600)),
                                                .checkOut = Value(now.addDays(2)),
                                                .stayStatus = Value(StayStatus::expected),
                                                .paymentStatus = Value(PaymentStatus::partial),
                                                .isCancelled = Value(false),
                                                .clientId = Value(clientId),
                                                .roomId = Value(roomId)});
            const QString method = insert(c, PaymentMethodsCompanion{.label = Value(u"Cash"_s)});
            insert(c, PaymentsCompanion{.amount = Value(10000.0),
                                        .date = Value(now),
                                        .reservationId = Value(stay),
                                        .paymentMethodId = Value(method)});
            return insert(c, ActivitiesCompanion{.label = Value(u"reservation_created"_s),
                                                 .date = Value(now),
                                                 .userId = Value(userId)});
        });
        task(u"Change the towels"_s, u"Room 101"_s, TaskPriority::urgent, 1);
    }

    // The lists the page shows now.
    QList<RecordTable *> shownLists() const
    {
        QList<RecordTable *> shown;
        for (RecordTable *table : window->findChildren<RecordTable *>())
            if (table->isVisible())
                shown.append(table);
        return shown;
    }

    // Every list shown has rows, or every one shows an error.
    bool allHaveRows() const
    {
        const QList<RecordTable *> lists = shownLists();
        return !lists.isEmpty() && std::all_of(lists.begin(), lists.end(), [](const RecordTable *t) {
            return t->model()->state() == RecordsModel::State::rows && t->model()->rowCount() > 0 &&
                   t->errorText().isEmpty();
        });
    }
    bool allFailed() const
    {
        const QList<RecordTable *> lists = shownLists();
        return !lists.isEmpty() && std::all_of(lists.begin(), lists.end(), [](const RecordTable *t) {
            return !t->errorText().isEmpty() && !t->view()->isVisible();
        });
    }

    // The page at `path` made anew (a new router and window), with the reception's tile chosen
    // when one is given.
    void open(const QString &path, const char *pageClass, std::optional<ReceptionPage::Tile> tile)
    {
        host.reset();
        window.reset();
        test::drainEvents();
        resetAppRouterForTesting();
        // The settings' shell opens at the page it last showed.
        appContainer().set(settingsNavPathProvider, std::optional<QString>(path));
        start(path);
        ASSERT_NE(host->currentPage(), nullptr);
        ASSERT_STREQ(host->currentPage()->metaObject()->className(), pageClass);
        if (tile) {
            QTest::mouseClick(page<ReceptionPage>()->tile(*tile), Qt::LeftButton);
            test::drainEvents();
        }
    }

    // From now on the table cannot be read: it is put aside and an empty table of the same name
    // without its columns takes its place; the row stored in it makes the open lists read again.
    static void breakReads(const QString &table)
    {
        job([table](sql::Connection &c) {
            c.executeOnce(u"ALTER TABLE \"%1\" RENAME TO \"%1_unreadable\""_s.arg(table));
            c.executeOnce(u"CREATE TABLE \"%1\" (id TEXT)"_s.arg(table));
            return c.executeOnce(u"INSERT INTO \"%1\" (id) VALUES ('x')"_s.arg(table));
        });
    }
    static void repairReads(const QString &table)
    {
        job([table](sql::Connection &c) {
            c.executeOnce(u"DROP TABLE \"%1\""_s.arg(table));
            c.executeOnce(u"ALTER TABLE \"%1_unreadable\" RENAME TO \"%1\""_s.arg(table));
            return c.executeOnce(u"UPDATE \"%1\" SET id = id"_s.arg(table));
        });
    }
};

TEST_F(FailingLists, eachListShowsTheFailureInPlaceOfItsRowsAndRecovers)
{
    struct Case
    {
        const char *path;
        const char *page;
        std::optional<ReceptionPage::Tile> tile;
        const char *table; // the table whose reads fail
    };
    const Case cases[] = {
        {"/reception", "quelmo::ReceptionPage", ReceptionPage::reservations, "reservations"},
        {"/reception", "quelmo::ReceptionPage", ReceptionPage::tasks, "tasks"},
        {"/reception", "quelmo::ReceptionPage", ReceptionPage::availableRooms, "rooms"},
        {"/home", "quelmo::DashboardPage", std::nullopt, "reservations"},
        {"/clients", "quelmo::ClientsPage", std::nullopt, "clients"},
        {"/cash_and_treasury", "quelmo::CashAndTreasuryPage", std::nullopt, "payments"},
        {"/general_ledger", "quelmo::GeneralLedgerPage", std::nullopt, "payments"},
        {"/audit_and_logs", "quelmo::AuditAndLogsPage", std::nullopt, "activities"},
        {"/inventory", "quelmo::InventoryPage", std::nullopt, "rooms"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE((path + u' ' + table).toStdString());
        ASSERT_NO_FATAL_FAILURE(open(path, c.page, c.tile));
        ASSERT_TRUE(test::spinUntil([&] { return allHaveRows(); }));

        breakReads(table);
        EXPECT_TRUE(test::spinUntil([&] { return allFailed(); }));
        // The same page made while the reads fail.
        ASSERT_NO_FATAL_FAILURE(open(path, c.page, c.tile));
        EXPECT_TRUE(test::spinUntil([&] { return allFailed(); }));

        repairReads(table);
        EXPECT_TRUE(test::spinUntil([&] { return allHaveRows(); }));
    }
}

} // namespace
