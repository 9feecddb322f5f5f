/*
 * Decides what happens when the local SQLite file cannot be used. withDamageHandling gives a lazy
 * connection two hooks: one leaves a ".check" mark when a statement finds the file damaged, and
 * the other moves the file and its companions to a dated name, counts the unsent rows left in it
 * and stores a DamagedDatabaseNotice in the shared report. At opening, checkDatabaseFile runs
 * quick_check while the mark exists, then refuses files whose tables are not the application's or
 * that can only be read. openLocalDatabase forces the first opening and turns an sql::Error into a
 * LocalFileError naming the folder or file at fault, while damagedDatabaseMessage words the notice
 * for the user.
 */
#include "data/database/database_file.h"

#include "data/database/app_database.h"
#include "base/l10n/app_localizations.h"
#include "platform/files/private_files.h"
#include "platform/sql/error.h"
#include "base/local_file_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace quelmo {
namespace {

// The files that belong with a database file: its write-ahead log and index, a rollback journal,
// and then the file itself. They go where it goes, the file last: a log or journal left behind
// would be played into the next file of that name.
const QStringList s_companions{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"),
                               QString()};

// The application's tables; without `derived`, only those every file of a version holds.
QSet<QString> tableNames(const std::vector<SchemaEntity> &entities, bool derived)
{
    QSet<QString> names;
    for (const SchemaEntity &entity : entities) {
        // With derived false, tables marked derived are left out. With true, every table of the
        // schema counts, which the foreign-table test needs.
        if (entity.kind == SchemaEntity::Kind::Table && (derived || !entity.derived))
            names.insert(entity.name);
    }
    return names;
}

QString listed(QSet<QString> names)
{
    // A QSet keeps no order, so the names are sorted for a stable message.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

// "quelmo_db.damaged-20250131-142501.sqlite" beside the file; a number is added when it is taken.
QString keptName(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString stem = QStringLiteral("%1/%2.damaged-%3")
                             .arg(info.absolutePath(), info.completeBaseName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // completeBaseName keeps everything before the last dot, and the suffix goes back after the
    // stamp: "a.b.sqlite" becomes "a.b.damaged-<stamp>.sqlite". A file without a suffix gets none.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = stem + suffix;
    // A name is taken if the file or a log of that name exists. Two set-asides within one second
    // share a stamp, so retries go "<stem>-2.sqlite", then "-3", and so on.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + QStringLiteral("-wal"));
         ++n)
        candidate = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
    return candidate;
}

// Counts the unsent rows of every synchronised table of the kept file, reading only.
void countUnsentRows(const QString &keptFile, const std::vector<SchemaEntity> &entities,
                     DamagedDatabaseNotice &notice)
{
    std::unique_ptr<sql::Connection> kept;
    try {
        // The file is opened read-only, with no busy wait and no damage hook, so counting neither
        // changes nor marks the kept file. If it will not open, unsentRows stays unset.
        kept = sql::Connection::open(
            keptFile, {.busyTimeout = std::chrono::milliseconds(0), .readOnly = true, .onDamaged = {}});
    } catch (const sql::Error &) {
        return;
    }
    bool every = true;
    for (const SchemaEntity &entity : entities) {
        // Only tables whose CREATE text names a quoted "synced" column are counted.
        if (entity.kind != SchemaEntity::Kind::Table || !entity.createStatement.contains(u"\"synced\""))
            continue;
        try {
            const qint64 count =
                kept->selectValue(
                        QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE synced = 0").arg(entity.name))
                    .toInt64();
            // value_or(0) lets the first successful count start the total, so unsentRows stays
            // unset only when no table could be read.
            notice.unsentRows = notice.unsentRows.value_or(0) + count;
        } catch (const std::exception &) {
            // A table that cannot be read leaves the others counted, and the total becomes a lower
            // bound.
            every = false;
        }
    }
    // The count is exact only when every synchronised table was read and at least one count
    // exists. Otherwise the message says "at least".
    notice.everyTableCounted = every && notice.unsentRows.has_value();
}

DamagedDatabaseNotice setAside(const QString &filePath, const sql::Error &cause,
                               const std::vector<SchemaEntity> &entities)
{
    const QString kept = keptName(filePath);
    QStringList moved;
    // A missing companion is skipped. Each moved one is recorded so that a later failure can
    // rename exactly those back.
    for (const QString &companion : s_companions) {
        const QString from = filePath + companion;
        if (!QFileInfo::exists(from))
            continue;
        QFile file(from);
        if (!file.rename(kept + companion)) {
            // All stays as it was, untouched: the opening fails and says so.
            for (const QString &back : std::as_const(moved))
                QFile::rename(kept + back, filePath + back);
            // The error keeps the corrupt code and carries both the original cause and the failed
            // rename's own error text.
            throw sql::Error(sql::code::corrupt,
                             QStringLiteral("%1 is damaged (%2) and cannot be moved aside to %3: %4")
                                 .arg(filePath, cause.message(), kept + companion, file.errorString()));
        }
        moved.append(companion);
    }
    // Only the kept main file has its access narrowed here.
    files::restrictToOwner(kept);
    // The mark belongs to the damaged file. Removing it spares the new file at the same path a
    // full check at its next opening.
    QFile::remove(damageMarkPath(filePath));
    DamagedDatabaseNotice notice{
        .keptAs = kept, .cause = cause.message(), .unsentRows = {}, .everyTableCounted = false};
    // Counting happens after the move, from the kept name, so the new file at the original path
    // plays no part.
    countUnsentRows(kept, entities, notice);
    return notice;
}

} // namespace

QString damagedDatabaseMessage(const AppLocalizations &loc, const DamagedDatabaseNotice &notice)
{
    QString lost;
    // There are three cases: nothing could be counted (unset), every table was counted (an exact
    // number), or some tables failed (a lower bound).
    if (!notice.unsentRows) {
        lost = loc.pick(u"Les modifications pas encore envoyées au serveur n'ont pas pu y être lues : elles "
                        u"sont perdues.",
                        u"The changes not yet sent to the server could not be read from it: they are lost.");
    } else if (notice.everyTableCounted) {
        lost = loc.pick(u"Modifications pas encore envoyées au serveur, perdues avec lui : %1.",
                        u"Changes not yet sent to the server, lost with it: %1.")
                   .arg(*notice.unsentRows);
    } else {
        lost = loc.pick(u"Modifications pas encore envoyées au serveur, perdues avec lui : au moins %1 (une "
                        u"partie "
                        u"du fichier n'a pas pu être lue).",
                        u"Changes not yet sent to the server, lost with it: at least %1 (part of the file "
                        u"could not "
                        u"be read).")
                   .arg(*notice.unsentRows);
    }
    // pick chooses the French or the English text. %1 is the kept path and %2 the sentence about
    // lost changes.
    return loc
        .pick(u"La base de données locale était endommagée. Elle a été mise de côté sous le nom :\n%1\n\n"
              u"Une nouvelle base a été créée ; votre prochaine connexion en ligne et la synchronisation la "
              u"rempliront à nouveau depuis le serveur.\n\n%2",
              u"The local database was damaged. It has been kept aside as:\n%1\n\nA new one was created; "
              u"your next online sign-in and synchronisation will fill it again from the server.\n\n%2")
        .arg(notice.keptAs, lost);
}

QString damageMarkPath(const QString &databaseFile)
{
    // The mark sits beside the database under its name plus ".check": "x.sqlite" gives
    // "x.sqlite.check".
    return databaseFile + QStringLiteral(".check");
}

void checkDatabaseFile(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    const QString mark = damageMarkPath(connection.filePath());
    // The mark is a file, so damage found in one run is checked at the next opening, even if the
    // application stopped in between.
    if (QFileInfo::exists(mark)) {
        // Reads every page: only after a statement found the file damaged.
        const QString verdict = connection.selectValue(QStringLiteral("PRAGMA quick_check")).toText();
        // selectValue takes the first row, which is "ok" only when the check passes. Otherwise at
        // most 300 characters of the findings go into the error.
        if (verdict != QLatin1String("ok"))
            throw sql::Error(sql::code::corrupt,
                             QStringLiteral("the integrity check found: %1").arg(verdict.left(300)));
        // The mark is removed only after a passing check, so a failed check runs again at the next
        // opening.
        QFile::remove(mark);
    }

    QSet<QString> present;
    connection.forEach(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
                       [&present](const sql::Row &row) {
                           const QString name = row[0].toText();
                           // SQLite's own tables, such as sqlite_sequence, are not the
                           // application's and are ignored.
                           if (!name.startsWith(QLatin1String("sqlite_")))
                               present.insert(name);
                       });
    const QSet<QString> ours = tableNames(entities, false);
    // The pragma's table form: the schema's creation reads and writes the version itself.
    const qint64 version =
        connection.selectValue(QStringLiteral("SELECT user_version FROM pragma_user_version")).toInt64();
    // At version 0, the tables {clients, rooms} pass if both belong to the schema, derived or not.
    // One unknown table such as "notes" refuses the file as notADb.
    if (version == 0) {
        // No version: a new file, or the application's tables restored from a dump (which keeps
        // no version), derived ones among them; the creation then adds what they lack.
        if (const QSet<QString> foreign = present - tableNames(entities, true); !foreign.isEmpty())
            throw sql::Error(sql::code::notADb,
                             QStringLiteral("the file holds tables that are not the application's: %1")
                                 .arg(listed(foreign)));
    } else if (const QSet<QString> missing = ours - present; !missing.isEmpty()) {
        // A file with a version must hold every non-derived table, while derived tables are not
        // required.
        throw sql::Error(sql::code::notADb,
                         QStringLiteral("the file (version %1) lacks the application's tables: %2")
                             .arg(version)
                             .arg(listed(missing)));
    }
    // This is tested last, after the content checks have passed.
    if (connection.isReadOnly())
        throw sql::Error(sql::code::readOnly,
                         QStringLiteral("%1 can only be read").arg(connection.filePath()));
}

sql::LazyConnection withDamageHandling(sql::LazyConnection connection,
                                       const std::vector<SchemaEntity> &entities,
                                       std::shared_ptr<DamagedDatabaseReport> report)
{
    // Hooks the caller already set are kept, and only missing ones get these defaults.
    if (!connection.setAside) {
        // The entities are copied and the report shared, so the hook stays valid after this call
        // returns. The notice is stored under the report's mutex.
        connection.setAside = [entities, report](const QString &filePath, const sql::Error &cause) {
            // If setAside throws, no notice is stored and the error leaves the hook.
            DamagedDatabaseNotice notice = setAside(filePath, cause, entities);
            std::lock_guard lock(report->mutex);
            report->notice = std::move(notice);
        };
    }
    if (!connection.options.onDamaged) {
        connection.options.onDamaged = [](const QString &filePath) {
            QFile mark(damageMarkPath(filePath));
            // A mark that cannot be opened is skipped. checkDatabaseFile tests only that the mark
            // exists, and its text is informative.
            if (mark.open(QIODevice::WriteOnly))
                mark.write("A statement found this database damaged: the next start checks it whole.\n");
        };
    }
    return connection;
}

QCoro::Task<void> openLocalDatabase()
{
    using Item = LocalFileError::Item;
    using Problem = LocalFileError::Problem;
    AppDatabase &database = db();
    try {
        // The empty job only makes the database open its connection, so opening errors are raised
        // here.
        auto nothing = [](sql::Connection &) {};
        co_await database.run(std::move(nothing));
    } catch (const sql::Error &error) {
        const QString file = database.filePath();
        const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
        const QString cause = QString::fromUtf8(error.what());
        // With no file path there is no place for the data, reported as a data folder that cannot
        // be created.
        if (file.isEmpty())
            throw LocalFileError(Item::dataFolder, Problem::cannotCreate, QString(), cause);
        // A folder problem found here is reported in place of the file's own fault.
        if (const auto problem = files::preparePrivateFolder(folder)) {
            throw LocalFileError(Item::dataFolder,
                                 problem->kind == files::FolderProblem::Kind::cannotCreate
                                     ? Problem::cannotCreate
                                     : Problem::notWritable,
                                 folder, problem->cause);
        }
        Problem problem = Problem::cannotOpen;
        Item item = Item::databaseFile;
        QString atFault = file;
        // Each file fault maps to a problem. cannotOpen and none keep the default cannotOpen on
        // the database file.
        switch (error.fileFault()) {
        case sql::FileFault::busy:
            problem = Problem::busy;
            break;
        case sql::FileFault::readOnly:
            problem = Problem::readOnly;
            // The file that cannot be written may be the log, its index or the journal beside it:
            // that one is named, since the database file itself may be writable.
            if (const auto unwritable = files::firstUnwritableFile(sql::databaseFiles(file));
                unwritable && *unwritable != file) {
                item = Item::databaseWorkingFile;
                atFault = *unwritable;
            }
            break;
        case sql::FileFault::full:
            problem = Problem::full;
            break;
        case sql::FileFault::damaged:
            problem = Problem::damaged;
            break;
        case sql::FileFault::cannotOpen:
        case sql::FileFault::none:
            break;
        }
        // The original error text travels as the cause, whichever item and problem were chosen.
        throw LocalFileError(item, problem, atFault, cause);
    }
}

} // namespace quelmo
