#include "state/services/sync_service.h"

#include "data/dao/activity_dao.h"
#include "data/dao/amenity_dao.h"
#include "data/dao/client_dao.h"
#include "data/dao/extra_dao.h"
#include "data/dao/group_dao.h"
#include "data/dao/hotel_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/payment_method_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_amenity_dao.h"
#include "data/dao/room_category_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/room_image_dao.h"
#include "data/dao/room_type_dao.h"
#include "data/dao/sync_dao.h"
#include "data/dao/task_dao.h"
#include "data/dao/user_dao.h"
#include "data/database/app_database.h"
#include "data/database/shared_clock_store.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/models/json_helpers.h"
#include "base/log_service.h"
#include "state/services/sync_pull_store.h"
#include "state/services/sync_records.h"
#include "state/services/unread_values.h"
#include "state/config.h"
#include "state/http.h"
#include "platform/clock.h"
#include "platform/net/answer_list_reader.h"
#include "platform/net/http_error.h"
#include "platform/sql/error.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quelmo {
namespace {

// ---- logging ----

// Writes to the log; a log that is not open (a test without one) loses the entry, never the run.
void logSafely(const QString &text)
{
    try {
        printError(text);
    } catch (...) {
    }
}

// Remembers the last failure logged under each key, so that a collection failing the same way
// at every run is logged once; a success of that collection (clear()) lets the next one through.
class FailureLog
{
public:
    void report(const QString &key, const QString &text)
    {
        const auto found = m_last.constFind(key);
        if (found != m_last.cend() && *found == text)
            return;
        m_last.insert(key, text);
        logSafely(text);
    }
    void clear(const QString &key) { m_last.remove(key); }
    void clearAll() { m_last.clear(); }

private:
    QHash<QString, QString> m_last;
};

FailureLog &failureLog()
{
    static FailureLog log;
    return log;
}

// A failure's text for the log. HTTP failures name method, path and status, never a header or a
// body; an integrity failure's own text quotes the row (a user row holds its password hash), so
// it is not used.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const InvalidDataException &) {
        return QStringLiteral("a row was refused by the table's rules");
    } catch (const sql::Error &failure) {
        return QStringLiteral("database error %1: %2").arg(failure.extendedCode()).arg(failure.message());
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Failures after which every later request of the run would fail the same way: no connection
// (refused, reset, no host, none within the connect time-out), a refusal before sending (offline,
// no token), a request cancelled under the run, or 401 once the refresh is done. An answer that
// did not arrive in time, or too large, or refused with another status, is its collection's
// alone: a server that answers one collection slowly still answers the others. So is an answer
// the temporary folder had no room for: the smaller answers of the others still fit.
bool endsTheRun(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const net::HttpError &failure) {
        switch (failure.kind()) {
        case net::HttpErrorKind::other:
            return !failure.causeIs<net::SpillError>();
        case net::HttpErrorKind::connectionTimeout:
        case net::HttpErrorKind::connectionError:
        case net::HttpErrorKind::cancelled:
            return true;
        case net::HttpErrorKind::badResponse:
            return failure.response() && failure.response()->statusCode == 401;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

// ---- the collections ----

struct Collection
{
    QString name;
    QString bookmarkKey;
    std::function<QCoro::Task<int>()> push;
    PulledRecordsStore store;
    QStringList parents; // the collections its table's REFERENCES name
    qint64 maxAnswerBytes; // the largest pull answer it can reasonably have
};

// The collections a table refers to: "REFERENCES room_types (id)" names "room-types".
QStringList referencedCollections(const TableInfo &table)
{
    static const QRegularExpression reference(QStringLiteral(R"re(REFERENCES\s+"?(\w+)"?)re"));
    QStringList parents;
    for (const ColumnInfo &column : table.columns) {
        const QRegularExpressionMatch match = reference.match(column.constraint);
        if (!match.hasMatch())
            continue;
        const QString parent = match.captured(1).replace(QLatin1Char('_'), QLatin1Char('-'));
        if (!parents.contains(parent))
            parents.append(parent);
    }
    return parents;
}

// One collection of the push: its pair of reads and marks, and for the multipart collections the
// image bytes that travel as file parts.
template<class Model>
struct PushSide
{
    QString name;
    QCoro::Task<QList<Model>> (*read)();
    QCoro::Task<QStringList> (*mark)(QList<Model>);
    MultipartImages<Model> images = {};
};

// The records of the rows in their server form (each keeping its key order; QJsonArray would sort
// the keys), with the server's values this desk could not read put back as they came.
template<class Model>
QCoro::Task<QList<net::OrderedJsonObject>> pushedRecords(const QList<Model> &rows, QString table,
                                                         std::vector<ColumnInfo> keepingUnread)
{
    QList<net::OrderedJsonObject> records;
    records.reserve(rows.size());
    QList<QString> ids;
    for (const Model &row : rows) {
        records.append(row.toOrderedJson());
        ids.append(row.id.value_or(QString()));
    }
    if (keepingUnread.empty())
        co_return records;
    auto job = [table = std::move(table), columns = std::move(keepingUnread), ids](sql::Connection &c) {
        return unreadValuesOf(c, table, columns, ids);
    };
    const QHash<QString, UnreadFields> unread = co_await db().run(std::move(job));
    for (qsizetype i = 0; i < records.size() && !unread.isEmpty(); ++i) {
        const auto found = unread.constFind(ids[i]);
        if (found != unread.cend())
            restoreUnreadValues(records[i], *found);
    }
    co_return records;
}

template<class Model>
QCoro::Task<int> pushRows(PushSide<Model> side, QString table, std::vector<ColumnInfo> keepingUnread)
{
    const QList<Model> rows = co_await side.read();
    if (rows.isEmpty())
        co_return 0;
    const QString path = QStringLiteral("/") + side.name + QStringLiteral("/createSync");
    const QList<net::OrderedJsonObject> records =
        co_await pushedRecords(rows, std::move(table), std::move(keepingUnread));
    if (side.images.bytes) {
        QList<MultipartRecord> parts;
        parts.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            parts.append({records[i], rows[i].id.value_or(QString()), side.images.bytes(rows[i])});
        const net::MultipartForm form = multipartPushForm(parts, side.images.filePrefix, currentDateTime());
        co_await http().postMultipart(path, form);
    } else {
        co_await http().request(QByteArrayLiteral("POST"), path, net::toCompactJsonList(records));
    }
    co_await side.mark(rows);
    co_return int(rows.size());
}

template<class Model, class C>
Collection collection(PushSide<Model> push, C (*pulledRow)(const Model &), QString bookmarkKey = {})
{
    const QString name = push.name;
    if (bookmarkKey.isEmpty())
        bookmarkKey =
            QString(name).replace(QLatin1Char('-'), QLatin1Char('_')) + QStringLiteral("_last_sync");
    const TableInfo &table = DescriptorOfCompanion<C>().info();
    // Pictures travel inside the records, each one many times its size: those collections get the
    // client's whole cap, the others what far more records than a hotel keeps would need.
    const qint64 maxAnswerBytes = push.images.bytes ? Config::maxAnswerBytes : Config::maxRecordsAnswerBytes;
    return {name,
            bookmarkKey,
            [push, table = table.sqlName, keepingUnread = unreadKeepingColumns(table)] {
                return pushRows(push, table, keepingUnread);
            },
            pulledRecordsStore<Model, C>(pulledRow),
            referencedCollections(table),
            maxAnswerBytes};
}

const std::vector<Collection> &registry()
{
    static const std::vector<Collection> table = [] {
        std::vector<Collection> c;
        c.push_back(collection(PushSide<GroupModel>{QStringLiteral("groups"), &GroupDao::getUnsyncedGroups,
                                                    [](QList<GroupModel> rows) {
                                                        return GroupDao::markGroupSynced(std::move(rows));
                                                    }},
                               &pulledGroup));
        c.push_back(collection(PushSide<HotelModel>{QStringLiteral("hotels"),
                                                    &HotelDao::getUnsyncedHotels,
                                                    [](QList<HotelModel> rows) {
                                                        return HotelDao::markHotelSynced(std::move(rows));
                                                    },
                                                    {&hotelLogo, QStringLiteral("hotel_logo_")}},
                               &pulledHotel));
        c.push_back(collection(PushSide<UserModel>{QStringLiteral("users"),
                                                   &UserDao::getUnsyncedUsers,
                                                   [](QList<UserModel> rows) {
                                                       return UserDao::markUserSynced(std::move(rows));
                                                   },
                                                   {&userPicture, QStringLiteral("user_image_")}},
                               &pulledUser));
        c.push_back(
            collection(PushSide<ClientModel>{QStringLiteral("clients"), &ClientDao::getUnsyncedClients,
                                             [](QList<ClientModel> rows) {
                                                 return ClientDao::markClientSynced(std::move(rows));
                                             }},
                       &pulledClient));
        c.push_back(
            collection(PushSide<AmenityModel>{QStringLiteral("amenities"), &AmenityDao::getUnsyncedAmenities,
                                              [](QList<AmenityModel> rows) {
                                                  return AmenityDao::markAmenitySynced(std::move(rows));
                                              }},
                       &pulledLabelled<Amenity>));
        c.push_back(collection(PushSide<RoomCategoryModel>{QStringLiteral("room-categories"),
                                                           &RoomCategoryDao::getUnsyncedRoomCategories,
                                                           [](QList<RoomCategoryModel> rows) {
                                                               return RoomCategoryDao::markRoomCategorySynced(
                                                                   std::move(rows));
                                                           }},
                               &pulledLabelled<RoomCategory>));
        c.push_back(collection(
            PushSide<RoomTypeModel>{
                QStringLiteral("room-types"), &RoomTypeDao::getUnsyncedRoomTypes,
                [](QList<RoomTypeModel> rows) { return RoomTypeDao::markRoomTypeSynced(std::move(rows)); }},
            &pulledRoomType));
        c.push_back(collection(PushSide<RoomModel>{QStringLiteral("rooms"), &RoomDao::getUnsyncedRooms,
                                                   [](QList<RoomModel> rows) {
                                                       return RoomDao::markRoomSynced(std::move(rows));
                                                   }},
                               &pulledRoom));
        c.push_back(collection(PushSide<RoomAmenityModel>{QStringLiteral("room-amenities"),
                                                          &RoomAmenityDao::getUnsyncedRoomAmenities,
                                                          [](QList<RoomAmenityModel> rows) {
                                                              return RoomAmenityDao::markRoomAmenitySynced(
                                                                  std::move(rows));
                                                          }},
                               &pulledRoomAmenity));
        c.push_back(collection(PushSide<ExtraModel>{QStringLiteral("extras"), &ExtraDao::getUnsyncedExtras,
                                                    [](QList<ExtraModel> rows) {
                                                        return ExtraDao::markExtraSynced(std::move(rows));
                                                    }},
                               &pulledExtra));
        c.push_back(collection(
            PushSide<PaymentMethodModel>{
                QStringLiteral("payment-methods"), &PaymentMethodDao::getUnsyncedPaymentMethods,
                [](QList<PaymentMethodModel> rows) {
                    return PaymentMethodDao::markPaymentMethodSynced(std::move(rows));
                }},
            &pulledLabelled<PaymentMethod>));
        c.push_back(collection(PushSide<ReservationModel>{QStringLiteral("reservations"),
                                                          &ReservationDao::getUnsyncedReservations,
                                                          [](QList<ReservationModel> rows) {
                                                              return ReservationDao::markReservationSynced(
                                                                  std::move(rows));
                                                          }},
                               &pulledReservation));
        c.push_back(collection(PushSide<ReservationExtraModel>{QStringLiteral("reservation-extras"),
                                                               &ReservationDao::getUnsyncedResExtra,
                                                               [](QList<ReservationExtraModel> rows) {
                                                                   return ReservationDao::markResExtraSynced(
                                                                       std::move(rows));
                                                               }},
                               &pulledReservationExtra, QStringLiteral("res_extra_last_sync")));
        c.push_back(
            collection(PushSide<PaymentModel>{QStringLiteral("payments"), &PaymentDao::getUnsyncedPayments,
                                              [](QList<PaymentModel> rows) {
                                                  return PaymentDao::markPaymentSynced(std::move(rows));
                                              }},
                       &pulledPayment));
        c.push_back(collection(
            PushSide<ActivityModel>{
                QStringLiteral("activities"), &ActivityDao::getUnsyncedActivities,
                [](QList<ActivityModel> rows) { return ActivityDao::markActivitySynced(std::move(rows)); }},
            &pulledActivity));
        c.push_back(collection(PushSide<TaskModel>{QStringLiteral("tasks"), &TaskDao::getUnsyncedTasks,
                                                   [](QList<TaskModel> rows) {
                                                       return TaskDao::markTaskSynced(std::move(rows));
                                                   }},
                               &pulledTask));
        c.push_back(collection(PushSide<RoomImageModel>{QStringLiteral("room-images"),
                                                        &RoomImageDao::getUnsyncedRoomImages,
                                                        [](QList<RoomImageModel> rows) {
                                                            return RoomImageDao::markRoomImageSynced(
                                                                std::move(rows));
                                                        },
                                                        {&roomImageBytes, QStringLiteral("room_image_")}},
                               &pulledRoomImage));
        return c;
    }();
    return table;
}

const Collection &collectionNamed(const QString &name)
{
    for (const Collection &c : registry()) {
        if (c.name == name)
            return c;
    }
    throw std::invalid_argument("not a synchronised collection: " + name.toStdString());
}

// The list under "result" of a pull answer's body, decoded here. Any thread.
QJsonArray resultOf(const QByteArray &body, const QString &collection)
{
    const QJsonValue result = QJsonDocument::fromJson(body).object().value(QStringLiteral("result"));
    if (!result.isArray())
        throw SyncAnswerError(collection);
    return result.toArray();
}

// The records of a pull answer the client received into a file, read from it a batch at a time
// (about 8 MB of records, at most 1,000), so that neither the answer nor all its records are ever
// in memory at once. Throws SyncAnswerError when the answer holds no list under "result" or is not
// JSON. Any thread; one reader per file.
class ResultBatches
{
public:
    ResultBatches(const net::AnswerFile &file, QString collection)
        : m_reader(file, QStringLiteral("result"))
        , m_collection(std::move(collection))
    {}

    std::optional<QJsonArray> next()
    {
        constexpr qsizetype batchBytes = 8 * 1024 * 1024;
        constexpr qsizetype batchRecords = 1000;
        QJsonArray batch;
        qsizetype bytes = 0;
        try {
            while (bytes < batchBytes && batch.size() < batchRecords) {
                const std::optional<QByteArray> element = m_reader.next();
                if (!element)
                    break;
                bytes += element->size();
                batch.append(decode(*element));
            }
        } catch (const net::AnswerListReader::AnswerShapeError &) {
            throw SyncAnswerError(m_collection);
        }
        if (batch.isEmpty())
            return std::nullopt;
        return batch;
    }

private:
    QJsonValue decode(const QByteArray &element) const
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(element, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            return document.object();
        if (element.startsWith('{') || element.startsWith('['))
            throw SyncAnswerError(m_collection); // not JSON: the whole answer is refused
        // A scalar in the list: kept as it is, for the store to report.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + element + ']', &error);
        if (error.error != QJsonParseError::NoError)
            throw SyncAnswerError(m_collection);
        return wrapped.array().at(0);
    }

    net::AnswerListReader m_reader;
    QString m_collection;
};

// One log entry for what a pull could not store: ids and reasons, never contents.
void logWaiting(const QString &collection, const QStringList &held, const QStringList &unkeepable)
{
    constexpr qsizetype shown = 20;
    auto list = [](const QStringList &labels) {
        QString text;
        for (qsizetype i = 0; i < labels.size() && i < shown; ++i)
            text += QStringLiteral("\n• ") + labels[i];
        if (labels.size() > shown)
            text += QStringLiteral("\n• ... and %1 more").arg(labels.size() - shown);
        return text;
    };
    if (!held.isEmpty())
        logSafely(QStringLiteral("Synchronisation: %1 record(s) of \"%2\" could not be stored; they are kept "
                                 "and tried again at each run:")
                      .arg(held.size())
                      .arg(collection) +
                  list(held));
    if (!unkeepable.isEmpty())
        logSafely(QStringLiteral("Synchronisation: %1 record(s) of \"%2\" could not be read and cannot be "
                                 "kept:")
                      .arg(unkeepable.size())
                      .arg(collection) +
                  list(unkeepable));
}

// The records without an id logged already (by collection and content), so that one the server
// lists again is not logged again.
QSet<QByteArray> &loggedUnkeepable()
{
    static QSet<QByteArray> s_logged;
    return s_logged;
}

// The collections whose last push was refused, by name.
QHash<QString, SyncService::PushRefusal> &pushRefused()
{
    static QHash<QString, SyncService::PushRefusal> s_refused;
    return s_refused;
}

// Remembers a push refused by the server (a 4xx answer other than 401), forgets an accepted one.
void notePushOutcome(const QString &collection, const std::exception_ptr &failure)
{
    if (!failure) {
        pushRefused().remove(collection);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        const int status = error.response() ? error.response()->statusCode : 0;
        if (error.kind() != net::HttpErrorKind::badResponse || status < 400 || status >= 500 || status == 401)
            return;
        const QJsonValue code = error.response()->data.toObject().value(QLatin1String("message"));
        pushRefused().insert(collection, {collection, status, code.isString() ? code.toString().left(64) : QString()});
    } catch (...) {
    }
}

QString failureText(const QString &what, const QString &collection, const std::exception_ptr &error)
{
    return QStringLiteral("Synchronisation: %1 of \"%2\" failed: %3").arg(what, collection, describe(error));
}

// After a collection's push or pull failed: a run-ending failure is logged and thrown; any other is
// logged and recorded, and the next collection goes on.
void recordFailure(const QString &what, const QString &collection, const std::exception_ptr &failure,
                   SyncOutcome &outcome)
{
    if (endsTheRun(failure)) {
        failureLog().report(what, failureText(what, collection, failure));
        std::rethrow_exception(failure);
    }
    failureLog().report(what + QLatin1Char(':') + collection, failureText(what, collection, failure));
    outcome.addFailure(collection, failure);
}

// A collection whose pull answer was cut off at its size cap: an answer that never ends (a broken
// proxy, a captive portal) would be read to the cap and written to the temporary folder at every
// run. Until a wait that doubles at each such failure (half an hour to a day) is over, its runs ask
// it with a sixteenth of the cap: an ordinary answer still comes whole, an endless one is cut early.
// Once the wait is over it is asked at full size again; an answer that comes whole ends the hold.
struct SizeHold
{
    int failures = 0;
    QDateTime fullSizeAt;
};

QHash<QString, SizeHold> &sizeHolds()
{
    static QHash<QString, SizeHold> s_holds;
    return s_holds;
}

bool cutAtTheCap(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        return error.kind() == net::HttpErrorKind::answerTooLarge;
    } catch (...) {
        return false;
    }
}

// The cap of a collection's next pull: its own and the client's, or a sixteenth of that while it is
// held for its size.
qint64 pullCap(const Collection &c, bool *reduced)
{
    const qint64 client = http().options().maxAnswerBytes;
    const qint64 cap = client > 0 ? std::min(client, c.maxAnswerBytes) : c.maxAnswerBytes;
    const auto found = sizeHolds().constFind(c.name);
    *reduced = found != sizeHolds().cend() && localDateTime() < found->fullSizeAt;
    return *reduced ? cap / 16 : cap;
}

void noteSizeOutcome(const QString &collection, const std::exception_ptr &failure, bool reduced)
{
    if (!failure) {
        sizeHolds().remove(collection);
        return;
    }
    if (!cutAtTheCap(failure) || reduced)
        return;
    constexpr qint64 firstWait = 30 * 60;
    constexpr qint64 longestWait = 24 * 60 * 60;
    SizeHold &hold = sizeHolds()[collection];
    hold.failures = std::min(hold.failures + 1, 16);
    hold.fullSizeAt = localDateTime().addSecs(std::min(longestWait, firstWait << (hold.failures - 1)));
}

// The "Date" of an answer, when it has one that can be read.
std::optional<QDateTime> serverTimeOf(const net::HttpResponse &response)
{
    const std::optional<QByteArray> date = response.headers.value("Date");
    return date ? net::parseHttpDate(*date) : std::nullopt;
}

// The shared clock's learner, which every pull answer teaches the server's time.
ServerClockLearner &serverClockLearner()
{
    static ServerClockLearner s_learner;
    return s_learner;
}

// Learns the shared clock from one answer: a changed offset applies at once and is stored with the
// data it stamps, so that it holds after a restart.
QCoro::Task<void> learnServerClock(const ServerClockSample &sample)
{
    const std::optional<qint64> current =
        sharedClockKnown() ? std::optional(sharedClockOffset()) : std::nullopt;
    const std::optional<qint64> learned = serverClockLearner().learn(current, sample);
    if (!learned)
        co_return;
    setSharedClockOffset(*learned);
    auto store = [offset = *learned](sql::Connection &c) { storeSharedClockOffset(c, offset); };
    co_await db().run(std::move(store));
}

} // namespace

// ---- SyncOutcome ----

void SyncOutcome::addFailure(QString collection, std::exception_ptr error)
{
    m_failures.append({std::move(collection), std::move(error)});
}

void SyncOutcome::merge(const SyncOutcome &other)
{
    m_failures.append(other.m_failures);
    m_heldBack.append(other.m_heldBack);
    m_waitingRecords += other.m_waitingRecords;
    m_resentRows += other.m_resentRows;
}

QStringList SyncOutcome::failedCollections() const
{
    QStringList names;
    for (const Failure &failure : m_failures)
        names.append(failure.collection);
    return names;
}

void SyncOutcome::throwIfIncomplete() const
{
    if (!m_failures.isEmpty())
        std::rethrow_exception(m_failures.front().error);
    if (m_waitingRecords > 0)
        throw SyncIncompleteError(m_waitingRecords);
}

SyncIncompleteError::SyncIncompleteError(int waitingRecords)
    : std::runtime_error(
          QStringLiteral("%1 record(s) received from the server could not be stored yet (see the "
                         "log); those with an id are tried again at each run")
              .arg(waitingRecords)
              .toStdString())
    , m_waitingRecords(waitingRecords)
{}

SyncAnswerError::SyncAnswerError(const QString &collection)
    : std::runtime_error(QStringLiteral("the server's answer for \"%1\" holds no list under \"result\"")
                             .arg(collection)
                             .toStdString())
{}

namespace {

// The stored bookmark, or the first one when there is none. One that is no time (edited by hand,
// written by another program) would fail this collection's pull at every run: it is reset to
// the first bookmark, with a log line naming its key, and the collection is pulled whole again.
QCoro::Task<QString> readableBookmark(std::optional<SyncMetaModel> stored, QString key)
{
    if (!stored || !stored->since || stored->since->isEmpty())
        co_return SyncService::firstBookmark();
    if (QDateTime::fromString(stored->since->trimmed(), Qt::ISODateWithMs).isValid())
        co_return *stored->since;
    auto reset = [key](sql::Connection &connection) {
        connection.execute(QStringLiteral("UPDATE \"sync_meta\" SET \"value\" = ? WHERE \"key\" = ?"),
                           {SyncService::firstBookmark(), key});
    };
    co_await db().run(std::move(reset));
    try {
        printError(
            QStringLiteral("The synchronisation bookmark \"%1\" could not be read and was reset").arg(key));
    } catch (...) {
    }
    co_return SyncService::firstBookmark();
}

// One collection's pull (SyncService::syncCollection), with the log of what it could not store.
QCoro::Task<PulledRecords> pullCollection(const Collection &c, qint64 maxAnswerBytes)
{
    const std::optional<SyncMetaModel> stored = co_await SyncMetaDao::getSyncMetaByKey(c.bookmarkKey);
    PullInput input{
        .collection = c.name, .bookmarkKey = c.bookmarkKey, .since = {}, .records = {}, .serverTime = {}};
    input.since = co_await readableBookmark(stored, c.bookmarkKey);

    const QString path = QStringLiteral("/") + c.name + QStringLiteral("/sync");
    const net::HttpQuery query{{QStringLiteral("since"), input.since}};
    QByteArray answer;
    ServerClockSample clockSample;
    std::shared_ptr<const net::AnswerFile> answerFile; // a large answer, received into a file
    {
        // Left undecoded: a collection's whole history parsed here would hold the window.
        clockSample.sentMSecs = localDateTime().toMSecsSinceEpoch();
        net::HttpRequest request{.method = "GET", .path = path, .query = query};
        request.decodeAnswer = false;
        request.maxAnswerBytes = maxAnswerBytes;
        net::HttpResponse response = co_await http().send(std::move(request));
        clockSample.receivedMSecs = localDateTime().toMSecsSinceEpoch();
        answer = std::move(response.body);
        answerFile = std::move(response.bodyFile);
        input.serverTime = serverTimeOf(response);
    }
    if (input.serverTime) {
        clockSample.serverDate = *input.serverTime;
        co_await learnServerClock(clockSample);
    }
    // Decoding, converting and storing run on the database worker; the answer leaves this thread
    // with the job, and is let go there too, records and file alike: freeing a large answer takes
    // time. A small answer is decoded before the transaction begins, which then only stores; a
    // large one, received into a file, is decoded and stored a batch at a time inside the
    // transaction (a bad answer found half-way rolls back what came before it).
    auto job = [store = c.store, input = std::move(input), answer = std::move(answer),
                answerFile = std::move(answerFile)](sql::Connection &connection) mutable {
        std::optional<ResultBatches> batches;
        if (answerFile) {
            batches.emplace(*answerFile, input.collection);
            input.nextBatch = [&batches] { return batches->next(); };
        } else {
            input.records = resultOf(std::exchange(answer, {}), input.collection);
        }
        PulledRecords pulled = connection.transaction([&](sql::Connection &c) { return store(c, input); });
        input.records = QJsonArray();
        input.nextBatch = {};
        batches.reset();
        answerFile.reset();
        return pulled;
    };
    PulledRecords pulled = co_await db().run(std::move(job));

    QStringList unkeepable;
    for (const PulledRecords::Unkeepable &record : std::as_const(pulled.unkeepable)) {
        const QByteArray key = c.name.toUtf8() + '\0' + record.label.section(QLatin1Char(':'), 1).toUtf8() +
                               '\0' + record.fingerprint;
        if (!loggedUnkeepable().contains(key)) {
            loggedUnkeepable().insert(key);
            unkeepable.append(record.label);
        }
    }
    logWaiting(c.name, pulled.newlyHeld, unkeepable);
    co_return pulled;
}

} // namespace

// ---- SyncService ----

const QStringList &SyncService::collections()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Collection &c : registry())
            list.append(c.name);
        return list;
    }();
    return names;
}

QString SyncService::bookmarkKey(const QString &collection)
{
    return collectionNamed(collection).bookmarkKey;
}

QCoro::Task<int> SyncService::uploadBatch(QString collection)
{
    const Collection &c = collectionNamed(collection);
    co_return co_await c.push();
}

QCoro::Task<int> SyncService::syncCollection(QString collection)
{
    const Collection &c = collectionNamed(collection);
    const PulledRecords pulled = co_await pullCollection(c, c.maxAnswerBytes);
    co_return pulled.held + int(pulled.unkeepable.size());
}

QCoro::Task<SyncOutcome> SyncService::pushChanges()
{
    const QString what = QStringLiteral("push");
    SyncOutcome outcome;
    QStringList notPushed; // failed, or held back behind a collection that failed, in this run
    for (const Collection &c : registry()) {
        const QString key = what + QLatin1Char(':') + c.name;
        QStringList blockedBy;
        for (const QString &parent : c.parents) {
            if (notPushed.contains(parent))
                blockedBy.append(parent);
        }
        if (!blockedBy.isEmpty()) {
            // Its rows may name rows that have not reached the server: they wait for the next run.
            notPushed.append(c.name);
            outcome.addHeldBack(c.name);
            failureLog().report(key,
                                QStringLiteral("Synchronisation: push of \"%1\" held back: \"%2\" did not "
                                               "reach the server in this run")
                                    .arg(c.name, blockedBy.join(QStringLiteral("\", \""))));
            continue;
        }
        std::exception_ptr failure;
        try {
            co_await c.push();
            failureLog().clear(key);
        } catch (...) {
            failure = std::current_exception();
        }
        notePushOutcome(c.name, failure);
        if (failure) {
            notPushed.append(c.name);
            recordFailure(what, c.name, failure, outcome);
        }
    }
    failureLog().clear(what);
    co_return outcome;
}

QCoro::Task<SyncOutcome> SyncService::pullChanges()
{
    const QString what = QStringLiteral("pull");
    SyncOutcome outcome;
    for (const Collection &c : registry()) {
        bool reduced = false;
        const qint64 cap = pullCap(c, &reduced);
        std::exception_ptr failure;
        try {
            const PulledRecords pulled = co_await pullCollection(c, cap);
            outcome.addWaitingRecords(int(pulled.unkeepable.size()));
            outcome.addResentRows(pulled.resent + pulled.settled);
            failureLog().clear(what + QLatin1Char(':') + c.name);
        } catch (...) {
            failure = std::current_exception();
        }
        noteSizeOutcome(c.name, failure, reduced);
        if (failure)
            recordFailure(what, c.name, failure, outcome);
    }
    failureLog().clear(what);
    // Every collection's held records, those of a collection whose pull failed now included.
    outcome.addWaitingRecords(int(co_await SyncMetaDao::heldRecordCount()));
    co_return outcome;
}

QList<SyncService::PushRefusal> SyncService::pushRefusals()
{
    QList<PushRefusal> refusals;
    for (const Collection &c : registry()) {
        const auto found = pushRefused().constFind(c.name);
        if (found != pushRefused().cend())
            refusals.append(*found);
    }
    return refusals;
}

void SyncService::resetForTesting()
{
    pushRefused().clear();
    failureLog().clearAll();
    loggedUnkeepable().clear();
    sizeHolds().clear();
    serverClockLearner() = ServerClockLearner();
}

} // namespace quelmo
