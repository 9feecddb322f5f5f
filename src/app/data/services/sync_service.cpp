#include "app/data/services/sync_service.h"

#include "app/data/dao/activity_dao.h"
#include "app/data/dao/amenity_dao.h"
#include "app/data/dao/client_dao.h"
#include "app/data/dao/extra_dao.h"
#include "app/data/dao/group_dao.h"
#include "app/data/dao/hotel_dao.h"
#include "app/data/dao/payment_dao.h"
#include "app/data/dao/payment_method_dao.h"
#include "app/data/dao/reservation_dao.h"
#include "app/data/dao/room_amenity_dao.h"
#include "app/data/dao/room_category_dao.h"
#include "app/data/dao/room_dao.h"
#include "app/data/dao/room_image_dao.h"
#include "app/data/dao/room_type_dao.h"
#include "app/data/dao/sync_dao.h"
#include "app/data/dao/task_dao.h"
#include "app/data/dao/user_dao.h"
#include "app/data/database/app_database.h"
#include "app/data/database/table_access.h"
#include "app/data/database/tables.h"
#include "app/data/models/json_helpers.h"
#include "app/data/services/log_service.h"
#include "app/data/services/sync_records.h"
#include "core/http.h"
#include "platform/clock.h"
#include "platform/net/http_error.h"
#include "platform/sql/error.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <functional>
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
    void clearAll()
    {
        m_last.clear();
        m_skipped.clear();
    }
    // The records skipped by the previous pull of a collection (see logSkipped()).
    QSet<size_t> &skippedBefore(const QString &collection) { return m_skipped[collection]; }

private:
    QHash<QString, QString> m_last;
    QHash<QString, QSet<size_t>> m_skipped;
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

// Failures after which every later request of the run would fail the same way: no connection, no
// answer in time, a refusal before sending (offline, no token), or 401 once the refresh is done.
// An answer over the size cap is its collection's alone.
bool endsTheRun(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const net::HttpError &failure) {
        if (failure.kind() == net::HttpErrorKind::answerTooLarge)
            return false;
        if (failure.kind() != net::HttpErrorKind::badResponse)
            return true;
        return failure.response() && failure.response()->statusCode == 401;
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
};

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

template<class Model>
QCoro::Task<int> pushRows(PushSide<Model> side)
{
    const QList<Model> rows = co_await side.read();
    if (rows.isEmpty())
        co_return 0;
    const QString path = QStringLiteral("/") + side.name + QStringLiteral("/createSync");
    if (side.images.bytes) {
        const net::MultipartForm form = multipartPushForm(rows, side.images, currentDateTime());
        co_await http().postMultipart(path, form);
    } else {
        QJsonArray records;
        for (const Model &row : rows)
            records.append(row.toJson());
        const QJsonValue body(records);
        co_await http().post(path, body);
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
    return {name, bookmarkKey, [push] { return pushRows(push); }, pulledRecordsStore<Model, C>(pulledRow)};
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
        c.push_back(collection(
            PushSide<HotelModel>{
                QStringLiteral("hotels"),
                &HotelDao::getUnsyncedHotels,
                [](QList<HotelModel> rows) { return HotelDao::markHotelSynced(std::move(rows)); },
                {&hotelLogo, QStringLiteral("hotel_logo_"), QStringLiteral("bytes")}},
            &pulledHotel));
        c.push_back(collection(
            PushSide<UserModel>{
                QStringLiteral("users"),
                &UserDao::getUnsyncedUsers,
                [](QList<UserModel> rows) { return UserDao::markUserSynced(std::move(rows)); },
                {&userPicture, QStringLiteral("user_image_"), QStringLiteral("bytes")}},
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
        c.push_back(
            collection(PushSide<RoomImageModel>{QStringLiteral("room-images"),
                                                &RoomImageDao::getUnsyncedRoomImages,
                                                [](QList<RoomImageModel> rows) {
                                                    return RoomImageDao::markRoomImageSynced(std::move(rows));
                                                },
                                                {&roomImageBytes, QStringLiteral("room_image_"), QString()}},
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

// The list under "result" of a pull answer.
QJsonArray resultOf(const net::HttpResponse &response, const QString &collection)
{
    const QJsonValue result = response.data.toObject().value(QStringLiteral("result"));
    if (!result.isArray())
        throw SyncAnswerError(collection);
    return result.toArray();
}

// One log entry for the records of a pull that were skipped: ids and short reasons, never
// contents. A record the server sends again at every run, unchanged, is written once: only the
// skips that the previous pull of the collection did not have go in (one that is stored, or not
// sent, in between is written again the next time it is skipped). What is kept of the previous
// pull is a hash per skip, so a server answering thousands of bad records costs little memory.
void logSkipped(const QString &collection, const QStringList &skipped)
{
    constexpr qsizetype shown = 20;
    constexpr qsizetype longest = 240;
    QSet<size_t> &before = failureLog().skippedBefore(collection);
    QSet<size_t> now;
    QStringList fresh;
    for (const QString &skip : skipped) {
        const size_t hash = qHash(skip);
        now.insert(hash);
        if (!before.contains(hash))
            fresh.append(skip.size() > longest ? skip.left(longest) + QStringLiteral("\u2026") : skip);
    }
    before = std::move(now);
    if (fresh.isEmpty())
        return;
    QString text =
        QStringLiteral("Synchronisation: %1 record(s) of \"%2\" could not be stored and were skipped:")
            .arg(fresh.size())
            .arg(collection);
    for (qsizetype i = 0; i < fresh.size() && i < shown; ++i)
        text += QStringLiteral("\n• ") + fresh[i];
    if (fresh.size() > shown)
        text += QStringLiteral("\n• ... and %1 more").arg(fresh.size() - shown);
    if (const qsizetype again = skipped.size() - fresh.size(); again > 0)
        text += QStringLiteral("\n(and %1 skipped again, as logged before)").arg(again);
    logSafely(text);
}

QString failureText(const QString &what, const QString &collection, const std::exception_ptr &error)
{
    return QStringLiteral("Synchronisation: %1 of \"%2\" failed: %3").arg(what, collection, describe(error));
}

// Runs `step` for every collection in order: a run-ending failure is logged and thrown, any other
// is logged and recorded, and the next collection goes on.
template<class Step>
QCoro::Task<SyncOutcome> forEachCollection(QString what, Step step)
{
    SyncOutcome outcome;
    for (const Collection &c : registry()) {
        const QString key = what + QLatin1Char(':') + c.name;
        std::exception_ptr failure;
        try {
            const int skipped = co_await step(c.name);
            outcome.addSkippedRecords(skipped);
            failureLog().clear(key);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        if (endsTheRun(failure)) {
            failureLog().report(what, failureText(what, c.name, failure));
            std::rethrow_exception(failure);
        }
        failureLog().report(key, failureText(what, c.name, failure));
        outcome.addFailure(c.name, failure);
    }
    failureLog().clear(what);
    co_return outcome;
}

QCoro::Task<int> pushOne(QString collection)
{
    co_await SyncService::uploadBatch(collection);
    co_return 0;
}

QCoro::Task<int> pullOne(QString collection)
{
    co_return co_await SyncService::syncCollection(collection);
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
    m_skippedRecords += other.m_skippedRecords;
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
    if (m_skippedRecords > 0)
        throw SyncIncompleteError(m_skippedRecords);
}

SyncIncompleteError::SyncIncompleteError(int skippedRecords)
    : std::runtime_error(
          QStringLiteral("%1 record(s) received from the server could not be stored (see the log)")
              .arg(skippedRecords)
              .toStdString())
    , m_skippedRecords(skippedRecords)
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
    const std::optional<SyncMetaModel> stored = co_await SyncMetaDao::getSyncMetaByKey(c.bookmarkKey);
    const QString since = co_await readableBookmark(stored, c.bookmarkKey);

    const QString path = QStringLiteral("/") + c.name + QStringLiteral("/sync");
    const net::HttpQuery query{{QStringLiteral("since"), since}};
    QJsonArray records;
    {
        const net::HttpResponse response = co_await http().get(path, query);
        records = resultOf(response, c.name);
    }
    // Converting and storing run on the database worker; the records leave this thread with the
    // job (the answer above is gone, so nothing here reads them meanwhile).
    auto job = [store = c.store, records = std::move(records), since, key = c.bookmarkKey](
                   sql::Connection &connection) { return store(connection, records, since, key); };
    const PulledRecords pulled = co_await db().transaction(std::move(job));
    logSkipped(c.name, pulled.skipped);
    co_return int(pulled.skipped.size());
}

QCoro::Task<SyncOutcome> SyncService::pushChanges()
{
    co_return co_await forEachCollection(QStringLiteral("push"), &pushOne);
}

QCoro::Task<SyncOutcome> SyncService::pullChanges()
{
    co_return co_await forEachCollection(QStringLiteral("pull"), &pullOne);
}

void SyncService::resetForTesting()
{
    failureLog().clearAll();
}

} // namespace quelmo
