// A desk's file as a hotel's IT or support meets it: the stock sqlite3 program (the Debian package
// "sqlite3", on PATH) checks, vacuums, recovers, writes and dumps it, and the application opens
// what it wrote and what a dump restored, with every row.

#include "data/database/app_database.h"
#include "data/database/database_file.h"
#include "platform/local_zone.h"
#include "platform/sql/connection.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace quelmo;

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// sqlite3 <file> <arguments...>, with `input` on its standard input.
ProgramRun sqlite3(const QStringList &arguments, const QByteArray &input = {})
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return {.exitCode = -1, .out = {}, .err = QStringLiteral("no sqlite3 program on PATH")};
    QProcess process;
    process.start(program, QStringList{QStringLiteral("-bail"), QStringLiteral("-batch")} + arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            .out = QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            .err = QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

const QStringList s_tables{"groups",   "hotels",   "users",         "clients",        "room_categories",
                           "room_types", "rooms",  "reservations",  "payment_methods", "payments",
                           "takings_by_day", "stays_by_day", "stays_day_steps"};

class StockProgramTest : public ::testing::Test
{
public:
    QString folder() const { return m_dir.filePath(QStringLiteral("desk")); }
    QString file() const { return QDir(folder()).filePath(AppDatabase::fileName()); }

    std::unique_ptr<AppDatabase> open(const QString &in) const
    {
        return std::make_unique<AppDatabase>(openConnection(in), appSchemaEntities());
    }

    // A desk's file, written by the application: a hotel, a room, two guests, a stay of each,
    // payments on two days.
    void SetUp() override
    {
        auto database = open(folder());
        test::await(database->run([](sql::Connection &c) {
            for (const char *insert : {
                     "INSERT INTO groups (id, name) VALUES ('g1', 'Groupe')",
                     "INSERT INTO hotels (id, name, type, group_id) VALUES ('h1', 'Lac', 'hotel', 'g1')",
                     "INSERT INTO users (id, name, role, email, password, is_active, hotel_id) VALUES ('u1', "
                     "'Awa', 'admin', 'a@h', 'x', 1, 'h1')",
                     "INSERT INTO room_categories (id, label) VALUES ('k1', 'Standard')",
                     "INSERT INTO room_types (id, label, category_id) VALUES ('t1', 'Simple', 'k1')",
                     "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                     "hotel_id) VALUES ('r1', '101', 100, 2, 1, 'clean', 'occupied', 't1', 'h1'), ('r2', "
                     "'102', 100, 2, 1, 'clean', 'available', 't1', 'h1')",
                     "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, "
                     "preferences, group_id) VALUES ('c1', '1', 'Élodie', 'individual', '', '', 'newClient', "
                     "'', 'g1'), ('c2', '2', 'Zoé', 'individual', '', '', 'newClient', '', 'g1')",
                     "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, "
                     "payment_status, is_cancelled, client_id, room_id) VALUES ('s1', 'R1', 1700000000, "
                     "1700200000, 'checkedIn', 'partial', 0, 'c1', 'r1'), ('s2', 'R2', 1700000000, "
                     "1700200000, 'expected', 'partial', 0, 'c2', 'r2')",
                     "INSERT INTO payment_methods (id, label) VALUES ('m1', 'Cash')",
                     "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES "
                     "('p1', 500, 1700000000, 's1', 'm1'), ('p2', 250, 1700100000, 's2', 'm1')",
                 })
                c.execute(QString::fromUtf8(insert));
        }));
        m_rows = rows(*database);
    }

    // How many rows each table holds.
    static std::map<QString, qint64> rows(AppDatabase &database)
    {
        return test::await(database.run([](sql::Connection &c) {
            std::map<QString, qint64> counts;
            for (const QString &table : s_tables)
                counts[table] =
                    c.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt64();
            return counts;
        }));
    }

    // The kept takings beside the payments summed by local day as the application computes it,
    // and the clients whose names' key is not what the application gives.
    static std::pair<QStringList, QStringList> takingsAndSums(AppDatabase &database)
    {
        return test::await(database.run([](sql::Connection &c) {
            const auto list = [&c](const QString &select) {
                QStringList rows;
                c.forEach(select, {}, [&](const sql::Row &row) {
                    rows.append(QStringLiteral("%1 %2 %3 %4")
                                    .arg(row[0].toText(), row[1].debugText(), row[2].debugText(),
                                         row[3].debugText()));
                });
                return rows;
            };
            const QStringList kept =
                list(QStringLiteral("SELECT hotel_id, day, amount, payments FROM takings_by_day ORDER BY 1, 2"));
            const QStringList summed = list(QStringLiteral(
                "SELECT m.hotel_id, local_day(p.date), TOTAL(p.amount), COUNT(*) FROM payments p JOIN "
                "reservations r ON r.id = p.reservation_id JOIN rooms m ON m.id = r.room_id JOIN clients c ON "
                "c.id = r.client_id WHERE p.deleted_at IS NULL AND r.deleted_at IS NULL AND m.deleted_at IS "
                "NULL AND c.deleted_at IS NULL GROUP BY 1, 2 ORDER BY 1, 2"));
            EXPECT_EQ(kept, summed);
            return std::pair{kept, summed};
        }));
    }

    test::TempDir m_dir;
    std::map<QString, qint64> m_rows;
};

} // namespace

TEST_F(StockProgramTest, checksAndVacuumsADesksFile)
{
    const QString copy = m_dir.filePath(QStringLiteral("copy.sqlite"));
    struct Case
    {
        QStringList arguments;
        QString output;
    };
    const Case cases[] = {
        {{file(), QStringLiteral("PRAGMA integrity_check")}, QStringLiteral("ok")},
        {{file(), QStringLiteral("PRAGMA quick_check")}, QStringLiteral("ok")},
        {{file(), QStringLiteral("VACUUM")}, QString()},
        {{file(), QStringLiteral("VACUUM INTO '%1'").arg(copy)}, QString()},
        {{copy, QStringLiteral("PRAGMA integrity_check")}, QStringLiteral("ok")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramRun run = sqlite3(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, QString());
        EXPECT_EQ(run.out, c.output);
    }
    auto vacuumed = open(folder());
    EXPECT_EQ(rows(*vacuumed), m_rows);
}

// What .recover gives makes a file again with every row, which the application opens.
TEST_F(StockProgramTest, recoversADesksFile)
{
    // Some builds of the program lack the page reader .recover needs, and recover no file at all.
    const QString plain = m_dir.filePath(QStringLiteral("plain.sqlite"));
    sqlite3({plain, QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')")});
    if (sqlite3({plain, QStringLiteral(".recover")}).exitCode != 0)
        GTEST_SKIP() << "this sqlite3 program recovers no file (built without the sqlite_dbpage table)";

    const ProgramRun recover = sqlite3({file(), QStringLiteral(".recover")});
    EXPECT_EQ(recover.exitCode, 0);
    EXPECT_EQ(recover.err, QString());
    EXPECT_TRUE(recover.out.contains(QStringLiteral("Élodie")));
    const QString recovered = m_dir.filePath(QStringLiteral("recovered"));
    ASSERT_TRUE(QDir().mkpath(recovered));
    const ProgramRun restore = sqlite3({QDir(recovered).filePath(AppDatabase::fileName())}, recover.out.toUtf8());
    EXPECT_EQ(restore.err, QString());
    auto reopened = open(recovered);
    EXPECT_EQ(rows(*reopened), m_rows);
    EXPECT_FALSE(reopened->takeDamagedNotice());
}

// A payment, a guest, a name changed, and the deletion of a stay, a room and a guest, each written
// by the stock program: every statement passes, the kept takings follow, and the application then
// has every guest's key in the order of the names.
TEST_F(StockProgramTest, writesThroughPlainSqlAndTheApplicationKeepsItsSums)
{
    for (const char *statement : {
             "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES ('p3', 75, "
             "1700100000, 's1', 'm1')",
             "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, preferences, "
             "group_id) VALUES ('c3', '3', 'eddy', 'individual', '', '', 'newClient', '', 'g1')",
             "UPDATE clients SET name = 'Zélie' WHERE id = 'c1'",
             "DELETE FROM reservations WHERE id = 's2'",
             "DELETE FROM rooms WHERE id = 'r2'",
             "DELETE FROM clients WHERE id = 'c2'",
         }) {
        SCOPED_TRACE(statement);
        const ProgramRun run = sqlite3({file(), QString::fromUtf8(statement)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, QString());
    }
    auto database = open(folder());
    const auto [kept, summed] = takingsAndSums(*database);
    EXPECT_EQ(kept.size(), 2) << "the stay's payments on its two days; the deleted stay's none";
    // The nights kept per day: the one stay left, from its check-in's local date to its check-out's.
    const qint64 nights = LocalZone::localDate(1700000000).daysTo(LocalZone::localDate(1700200000));
    EXPECT_EQ(test::await(database->run([](sql::Connection &c) {
                  return c.selectValue(QStringLiteral("SELECT COALESCE(SUM(nights), 0) FROM stays_by_day WHERE hotel_id = 'h1'"))
                      .toInt64();
              })),
              nights);
    const QStringList names = test::await(database->run([](sql::Connection &c) {
        QStringList list;
        c.forEach(QStringLiteral("SELECT name FROM clients WHERE name_key IS name_key(name) ORDER BY name_key"),
                  {}, [&](const sql::Row &row) { list.append(row[0].toText()); });
        return list;
    }));
    EXPECT_EQ(names, QStringList({"eddy", "Zélie"}));
    EXPECT_FALSE(database->takeDamagedNotice());
}

// A dump restored into a new file keeps no version: the application takes it for its own and opens
// it with every row, its kept takings and its clients' keys as they were.
TEST_F(StockProgramTest, aDumpRestoredIntoANewFileOpensWithEveryRow)
{
    const ProgramRun dump = sqlite3({file(), QStringLiteral(".dump")});
    ASSERT_EQ(dump.exitCode, 0);
    const QString restoredFolder = m_dir.filePath(QStringLiteral("restored"));
    ASSERT_TRUE(QDir().mkpath(restoredFolder));
    const ProgramRun restore =
        sqlite3({QDir(restoredFolder).filePath(AppDatabase::fileName())}, dump.out.toUtf8());
    ASSERT_EQ(restore.exitCode, 0);
    EXPECT_EQ(restore.err, QString());

    auto restored = open(restoredFolder);
    EXPECT_EQ(rows(*restored), m_rows);
    EXPECT_FALSE(restored->takeDamagedNotice());
    EXPECT_EQ(test::await(restored->run([](sql::Connection &c) { return c.userVersion(); })),
              AppDatabase::schemaVersion);
    const auto [kept, summed] = takingsAndSums(*restored);
    EXPECT_EQ(kept.size(), 2);
    EXPECT_TRUE(QDir(restoredFolder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
}
