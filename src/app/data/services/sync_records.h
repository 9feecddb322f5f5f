#pragma once

// The records of the synchronisation, between the server's JSON and the local tables: the partial
// row each pulled record becomes, the storing of one pull's records on the database worker, and
// the multipart form of a push with images. Used by sync_service.cpp (and its benchmark).

#include "app/data/database/table_access.h"
#include "app/data/database/tables.h"
#include "app/data/models/activity_model.h"
#include "app/data/models/client_model.h"
#include "app/data/models/extra_model.h"
#include "app/data/models/hotel_model.h"
#include "app/data/models/json_helpers.h"
#include "app/data/models/labelled_model.h"
#include "app/data/models/payment_model.h"
#include "app/data/models/reservation_model.h"
#include "app/data/models/room_model.h"
#include "app/data/models/task_model.h"
#include "app/data/models/user_model.h"
#include "platform/net/http_request.h"
#include "platform/sql/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quelmo {

// ---- pulled records as partial rows ----
// Each sets id, synced (true), the three times and the collection's fields from the model; a
// field the model holds no value for is left absent, so it keeps the stored value of an existing
// row (a null "deletedAt" never clears a local deletion) and takes the column's default in a new
// one.
GroupsCompanion pulledGroup(const GroupModel &model);
HotelsCompanion pulledHotel(const HotelModel &model);
UsersCompanion pulledUser(const UserModel &model);
ClientsCompanion pulledClient(const ClientModel &model);
template<class Row>
typename Row::Companion pulledLabelled(const LabelledModel<Row> &model); // amenities, categories, methods
RoomTypesCompanion pulledRoomType(const RoomTypeModel &model);
RoomsCompanion pulledRoom(const RoomModel &model);
RoomAmenitiesCompanion pulledRoomAmenity(const RoomAmenityModel &model);
ExtrasCompanion pulledExtra(const ExtraModel &model);
ReservationsCompanion pulledReservation(const ReservationModel &model);
ReservationExtrasCompanion pulledReservationExtra(const ReservationExtraModel &model);
PaymentsCompanion pulledPayment(const PaymentModel &model);
ActivitiesCompanion pulledActivity(const ActivityModel &model);
TasksCompanion pulledTask(const TaskModel &model);
RoomImagesCompanion pulledRoomImage(const RoomImageModel &model);

// ---- storing one pull ----

// What storing one collection's pull did.
struct PulledRecords
{
    int received = 0;
    int stored = 0;
    int keptLocal = 0;   // records whose local row has changes not pushed yet
    int stale = 0;       // records stamped before "since": repeats of an older answer
    QStringList skipped; // "<id>: <reason>", never the record's content
    QString bookmark;    // the collection's "since" after this pull
};

// Stores the records of one pull of a collection and its bookmark under `key`; runs on the
// database worker inside the caller's transaction.
using PulledRecordsStore = std::function<PulledRecords(sql::Connection &connection, const QJsonArray &records,
                                                       const QString &since, const QString &key)>;

namespace detail {

// The pull's window in time: the "since" asked for and the latest change time received.
class PullWindow
{
public:
    explicit PullWindow(const QString &since);
    // Notes the record's "updatedAt" for the bookmark. True when the record is stamped before
    // "since", or at exactly the stamp "since" was taken from: the server answers changes after
    // it only, so such a record repeats an older answer (a replayed or stale response).
    bool isStale(const QJsonObject &record);
    // The latest "updatedAt" received, as the server wrote it, or "since" when none was later.
    const QString &bookmark() const { return m_bookmark; }
    // Writes the bookmark under `key` when it moved.
    void storeBookmark(sql::Connection &connection, const QString &key) const;

private:
    QString m_since;
    std::optional<QDateTime> m_sinceTime;
    std::optional<QDateTime> m_latest;
    QString m_bookmark;
};

// The record's id for the log ("#<index>" when it has none), and its "updatedAt" when readable.
QString recordLabel(const QJsonObject &record, int index);
// The fields an integrity check refused, without their values.
QString integrityReason(const IntegrityReport &report);
// A refusal of this one row by the table (a constraint, a value of the wrong type): the row is
// skipped. Anything else fails the whole pull of the collection.
bool isRecordRefusal(const sql::Error &error);

template<class R, class C>
QSet<QString> unsyncedIds(sql::Connection &connection, const TableDescriptor<R, C> &table)
{
    const sql::Statement select =
        sql::Select(table.sqlName()).column(col(&R::id)).where(col(&R::synced).eq(false)).build();
    QSet<QString> ids;
    connection.forEach(select.sql, select.params,
                       [&ids](const sql::Row &row) { ids.insert(row[0].toText()); });
    return ids;
}

template<class Model, class C>
PulledRecords storePulledRecords(sql::Connection &connection, const QJsonArray &records, const QString &since,
                                 const QString &key, C (*pulledRow)(const Model &))
{
    const DescriptorOfCompanion<C> table;
    const QSet<QString> unsynced = unsyncedIds(connection, table);
    PullWindow window(since);
    PulledRecords result;
    for (const QJsonValue &value : records) {
        const int index = result.received++;
        if (!value.isObject()) {
            result.skipped.append(QStringLiteral("#%1: not an object").arg(index));
            continue;
        }
        const QJsonObject object = value.toObject();
        if (window.isStale(object)) {
            ++result.stale;
            continue;
        }
        try {
            const Model model = Model::fromJson(object);
            if (!model.id || model.id->isEmpty()) {
                result.skipped.append(recordLabel(object, index) + QStringLiteral(": no id"));
                continue;
            }
            if (unsynced.contains(*model.id)) {
                ++result.keptLocal;
                continue;
            }
            const C row = pulledRow(model);
            try {
                connection.execute(table.upsertStatement(row));
                ++result.stored;
            } catch (const InvalidDataException &) {
                result.skipped.append(recordLabel(object, index) + QStringLiteral(": ") +
                                      integrityReason(table.checkIntegrity(row, true)));
            }
        } catch (const JsonConversionError &error) {
            result.skipped.append(recordLabel(object, index) + QStringLiteral(": ") +
                                  QString::fromUtf8(error.what()));
        } catch (const sql::Error &error) {
            if (!isRecordRefusal(error))
                throw;
            result.skipped.append(recordLabel(object, index) + QStringLiteral(": ") + error.message());
        }
    }
    window.storeBookmark(connection, key);
    result.bookmark = window.bookmark();
    return result;
}

} // namespace detail

template<class Model, class C>
PulledRecordsStore pulledRecordsStore(C (*pulledRow)(const Model &))
{
    return [pulledRow](sql::Connection &connection, const QJsonArray &records, const QString &since,
                       const QString &key) {
        return detail::storePulledRecords<Model, C>(connection, records, since, key, pulledRow);
    };
}

// ---- the multipart push ----

// Where a multipart collection keeps the image its rows send as file parts.
template<class Model>
struct MultipartImages
{
    std::optional<QByteArray> (*bytes)(const Model &) = nullptr;
    QString filePrefix = {}; // "user_image_"
    QString bytesKey = {};   // the record's key that holds the same bytes ("bytes"), or empty
};

std::optional<QByteArray> hotelLogo(const HotelModel &hotel);
std::optional<QByteArray> userPicture(const UserModel &user);
std::optional<QByteArray> roomImageBytes(const RoomImageModel &image);

// One row of a multipart push: its record, and the image that goes as its file part.
struct MultipartRecord
{
    QJsonObject record;
    QString id;
    std::optional<QByteArray> image;
};

// The form: first the records as text fields, the record at position i giving data[i][key] per
// key (an object value goes on with [key], a list element that is an object or a list with
// [index], a list of plain values gives one field per element under the same name; numbers and
// booleans as text, null as the empty text); then one file part per record with image bytes,
// named with its id, file name <prefix><local time, yyyy-MM-ddTHH:mm:ss.zzz>.jpg, type image/jpeg.
// A record that sends its image as a file part leaves `bytesKey` out of its fields: the bytes go
// once, not a second time as one text field per byte.
net::MultipartForm multipartPushForm(const QList<MultipartRecord> &records, const QString &filePrefix,
                                     const QString &bytesKey, const QDateTime &now);

template<class Model>
net::MultipartForm multipartPushForm(const QList<Model> &rows, const MultipartImages<Model> &images,
                                     const QDateTime &now)
{
    QList<MultipartRecord> records;
    records.reserve(rows.size());
    for (const Model &row : rows)
        records.append({row.toJson(), row.id.value_or(QString()), images.bytes(row)});
    return multipartPushForm(records, images.filePrefix, images.bytesKey, now);
}

} // namespace quelmo
