#include "data/database/app_database.h"
#include "data/database/database_file.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Runs the writer until it is half-way through its transaction, then kills it as a power cut or a
// task manager would: no chance to roll back, the journal left as it is.
bool killMidWrite(const QString &folder, const QString &mode, QByteArray *output,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(QUELMO_CRASH_WRITER), {folder, mode});
    if (!writer.waitForStarted())
        return false;
    const bool reached = test::spinUntil(
        [&] {
            writer.waitForReadyRead(50);
            *output += writer.readAllStandardOutput() + writer.readAllStandardError();
            return output->contains("mid-write") || writer.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(120));
    writer.kill();
    writer.waitForFinished();
    return reached && output->contains("mid-write");
}

qint64 countOf(AppDatabase &database, const QString &table)
{
    // The shared clock's offset, which the pull's answer taught, is stored by a transaction of its
    // own before the pulled records: it is not part of the killed write.
    const QString sql = table == QLatin1String("sync_meta")
                            ? QStringLiteral("SELECT COUNT(*) FROM sync_meta WHERE key <> 'clock_offset'")
                            : QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table);
    return test::await(database.run([sql](sql::Connection &c) { return c.selectValue(sql).toInt64(); }));
}

} // namespace

TEST(CrashRecovery, aWriteKilledHalfWayLeavesAWholeFileWithNothingOfIt)
{
    const struct
    {
        const char *mode;
        QStringList empty;  // tables the killed write had begun to fill
        QStringList seeded; // tables written before it, by earlier transactions
    } cases[] = {
        {"pull", {QStringLiteral("amenities"), QStringLiteral("sync_meta")}, {}},
        {"reservation",
         {QStringLiteral("clients"), QStringLiteral("reservations"), QStringLiteral("payments"),
          QStringLiteral("activities")},
         {QStringLiteral("rooms"), QStringLiteral("users")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        test::TempDir dir;
        QByteArray output;
        ASSERT_TRUE(killMidWrite(dir.path(), QString::fromLatin1(c.mode), &output)) << output.toStdString();

        AppDatabase &restarted = AppDatabase::resetForTesting(dir.path());
        EXPECT_EQ(test::await(restarted.run([](sql::Connection &conn) {
                      return conn.selectValue(QStringLiteral("PRAGMA integrity_check")).toText();
                  })),
                  QStringLiteral("ok"));
        EXPECT_FALSE(restarted.takeDamagedNotice().has_value());
        for (const QString &table : c.empty)
            EXPECT_EQ(countOf(restarted, table), 0) << table.toStdString();
        for (const QString &table : c.seeded)
            EXPECT_EQ(countOf(restarted, table), 1) << table.toStdString();
    }
}

// A process killed while it holds an answer received into a temporary file (as while it decodes
// it) leaves nothing of it in the temporary folder: the answer holds guests' names and payments.
TEST(CrashRecovery, aProcessKilledWhileHoldingALargeAnswerLeavesNothingOfItOnDisk)
{
    test::TempDir dir;
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    QByteArray output;
    ASSERT_TRUE(killMidWrite(dir.path(), QStringLiteral("answer"), &output, environment)) << output.toStdString();

    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
