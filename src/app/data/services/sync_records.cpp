/*
 * Converts the server's sync records to local rows and decides what a pull does to each one. The
 * pulled* functions turn models into companion rows marked as synced. planPull merges an answer's
 * records with records held back earlier, keyed by id. decidePull compares each pulled row with
 * the local one, and applyToRow writes the adjustments it chose. count tallies the effects,
 * settleHeld holds or releases refused records, and storeBookmark moves the collection's bookmark.
 * multipartPushForm flattens records into bracketed form fields and attaches their image bytes as
 * files.
 */
#include "app/data/services/sync_records.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cmath>

namespace quelmo {
namespace {

// The five columns every synchronised table begins with.
template<class C, class M>
C commonSlots(const M &model)
{
    // Every pulled row is marked synced, since it mirrors the server. A missing id becomes empty
    // text rather than an absent slot.
    C row;
    row.id = Value(model.id.value_or(QString()));
    row.synced = Value(true);
    row.createdAt = absentIfNull(model.createdAt);
    row.updatedAt = absentIfNull(model.updatedAt);
    row.deletedAt = absentIfNull(model.deletedAt);
    return row;
}

std::optional<QDateTime> changeTime(const QJsonValue &value)
{
    // Non-string values and unparsable texts both count as no time. Surrounding spaces are
    // trimmed, and milliseconds are accepted.
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// A number as the text a form field carries: whole numbers without a fraction.
QString numberText(double number)
{
    // A finite whole number inside the bound prints as an integer, so 3.0 gives "3". Any other
    // number, such as 2.5, uses the shortest text that reads back as the same double.
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Objects nest as name[key], and arrays of objects or arrays nest as name[i]. Plain array elements
// repeat the same name, one field each. Example: {"a":[1,{"b":true}]} under data[0] gives
// data[0][a]=1 and data[0][a][1][b]=true.
void flatten(const QString &name, const QJsonValue &value, QList<net::MultipartField> &fields)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            flatten(name + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value(), fields);
        return;
    }
    case QJsonValue::Array: {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonValue element = list.at(i);
            if (element.isObject() || element.isArray())
                flatten(name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), element, fields);
            else
                flatten(name, element, fields);
        }
        return;
    }
    case QJsonValue::Bool:
        fields.append({name, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")});
        return;
    case QJsonValue::Double:
        fields.append({name, numberText(value.toDouble())});
        return;
    case QJsonValue::String:
        fields.append({name, value.toString()});
        return;
    case QJsonValue::Null:
    // Null and undefined still send the field, with empty text.
    case QJsonValue::Undefined:
        fields.append({name, QString()});
        return;
    }
}

} // namespace

GroupsCompanion pulledGroup(const GroupModel &model)
{
    auto row = commonSlots<GroupsCompanion>(model);
    row.name = absentIfNull(model.name);
    row.logo = absentIfNull(model.logo);
    row.address = absentIfNull(model.address);
    row.website = absentIfNull(model.website);
    return row;
}

HotelsCompanion pulledHotel(const HotelModel &model)
{
    auto row = commonSlots<HotelsCompanion>(model);
    row.name = absentIfNull(model.name);
    row.logo = absentIfNull(model.logo);
    row.bytes = absentIfNull(model.bytes);
    row.type = absentIfNull(model.type);
    row.description = absentIfNull(model.description);
    row.address = absentIfNull(model.address);
    row.city = absentIfNull(model.city);
    row.email = absentIfNull(model.email);
    row.phone = absentIfNull(model.phone);
    row.website = absentIfNull(model.website);
    row.currency = absentIfNull(model.currency);
    row.groupId = absentIfNull(model.groupId);
    return row;
}

UsersCompanion pulledUser(const UserModel &model)
{
    auto row = commonSlots<UsersCompanion>(model);
    row.name = absentIfNull(model.name);
    row.phone = absentIfNull(model.phone);
    row.role = absentIfNull(model.role);
    row.email = absentIfNull(model.email);
    row.picture = absentIfNull(model.picture);
    row.bytes = absentIfNull(model.bytes);
    row.password = absentIfNull(model.password);
    row.isActive = absentIfNull(model.isActive);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

ClientsCompanion pulledClient(const ClientModel &model)
{
    auto row = commonSlots<ClientsCompanion>(model);
    row.idNumber = absentIfNull(model.idNumber);
    row.name = absentIfNull(model.name);
    row.type = absentIfNull(model.type);
    row.phone = absentIfNull(model.phone);
    row.email = absentIfNull(model.email);
    // fidelityStatus is written with Value, so it is always present, unlike the optional fields
    // around it.
    row.fidelityStatus = Value(model.fidelityStatus);
    row.preferences = absentIfNull(model.preferences);
    row.groupId = absentIfNull(model.groupId);
    return row;
}

// Shared by the models that carry only a label besides the common columns.
template<class Row>
typename Row::Companion pulledLabelled(const LabelledModel<Row> &model)
{
    auto row = commonSlots<typename Row::Companion>(model);
    row.label = absentIfNull(model.label);
    return row;
}
// Explicit instantiations let other files call the template for these three rows without seeing
// its body.
template AmenitiesCompanion pulledLabelled<Amenity>(const AmenityModel &);
template RoomCategoriesCompanion pulledLabelled<RoomCategory>(const RoomCategoryModel &);
template PaymentMethodsCompanion pulledLabelled<PaymentMethod>(const PaymentMethodModel &);

RoomTypesCompanion pulledRoomType(const RoomTypeModel &model)
{
    auto row = commonSlots<RoomTypesCompanion>(model);
    row.label = absentIfNull(model.label);
    row.categoryId = absentIfNull(model.categoryId);
    return row;
}

RoomsCompanion pulledRoom(const RoomModel &model)
{
    auto row = commonSlots<RoomsCompanion>(model);
    row.number = absentIfNull(model.number);
    row.price = absentIfNull(model.price);
    row.capacity = absentIfNull(model.capacity);
    row.floor = absentIfNull(model.floor);
    row.hkStatus = absentIfNull(model.hkStatus);
    // occStatus is always written, like fidelityStatus for clients.
    row.occStatus = Value(model.occStatus);
    row.typeId = absentIfNull(model.typeId);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

RoomAmenitiesCompanion pulledRoomAmenity(const RoomAmenityModel &model)
{
    auto row = commonSlots<RoomAmenitiesCompanion>(model);
    row.amenityId = absentIfNull(model.amenityId);
    row.roomId = absentIfNull(model.roomId);
    return row;
}

ExtrasCompanion pulledExtra(const ExtraModel &model)
{
    auto row = commonSlots<ExtrasCompanion>(model);
    row.label = absentIfNull(model.label);
    row.price = absentIfNull(model.price);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

ReservationsCompanion pulledReservation(const ReservationModel &model)
{
    auto row = commonSlots<ReservationsCompanion>(model);
    row.reference = absentIfNull(model.reference);
    row.checkIn = absentIfNull(model.checkIn);
    row.checkOut = absentIfNull(model.checkOut);
    row.stayStatus = absentIfNull(model.stayStatus);
    // discount and isCancelled are always written; the other reservation fields are left out when
    // empty.
    row.discount = Value(model.discount);
    row.paymentStatus = absentIfNull(model.paymentStatus);
    row.isCancelled = Value(model.isCancelled);
    row.clientId = absentIfNull(model.clientId);
    row.roomId = absentIfNull(model.roomId);
    return row;
}

ReservationExtrasCompanion pulledReservationExtra(const ReservationExtraModel &model)
{
    auto row = commonSlots<ReservationExtrasCompanion>(model);
    row.date = absentIfNull(model.date);
    row.extraId = absentIfNull(model.extraId);
    row.reservationId = absentIfNull(model.reservationId);
    return row;
}

PaymentsCompanion pulledPayment(const PaymentModel &model)
{
    auto row = commonSlots<PaymentsCompanion>(model);
    row.amount = absentIfNull(model.amount);
    row.date = absentIfNull(model.date);
    row.reservationId = absentIfNull(model.reservationId);
    row.paymentMethodId = absentIfNull(model.paymentMethodId);
    return row;
}

ActivitiesCompanion pulledActivity(const ActivityModel &model)
{
    auto row = commonSlots<ActivitiesCompanion>(model);
    row.label = absentIfNull(model.label);
    row.description = absentIfNull(model.description);
    row.date = absentIfNull(model.date);
    row.userId = absentIfNull(model.userId);
    return row;
}

TasksCompanion pulledTask(const TaskModel &model)
{
    auto row = commonSlots<TasksCompanion>(model);
    row.reference = absentIfNull(model.reference);
    row.label = absentIfNull(model.label);
    row.description = absentIfNull(model.description);
    row.status = absentIfNull(model.status);
    row.priority = absentIfNull(model.priority);
    row.dueDate = absentIfNull(model.dueDate);
    row.roomId = absentIfNull(model.roomId);
    row.assignerId = absentIfNull(model.assignerId);
    row.assigneeId = absentIfNull(model.assigneeId);
    return row;
}

RoomImagesCompanion pulledRoomImage(const RoomImageModel &model)
{
    auto row = commonSlots<RoomImagesCompanion>(model);
    row.link = absentIfNull(model.link);
    row.image = absentIfNull(model.image);
    row.roomId = absentIfNull(model.roomId);
    return row;
}

// Steps the bookmark back from the server time by pullOverlap, so the next pull overlaps the last
// one by that span. Records changed near the server's time are therefore fetched again.
QString bookmarkAfter(const QDateTime &serverTime)
{
    return formatJsonTime(serverTime.addSecs(-std::chrono::seconds(pullOverlap).count()));
}

namespace detail {
namespace {

const QString s_updatedAt = QStringLiteral("updated_at");
const QString s_deletedAt = QStringLiteral("deleted_at");

// The value of a column in a column map, or null when the map has none.
const sql::Value *valueOf(const sql::ColumnValues &values, const QString &column)
{
    // Linear search; the first entry with the column wins.
    for (const sql::ColumnValue &entry : values) {
        if (entry.column == column)
            return &entry.value;
    }
    return nullptr;
}

// These columns are ignored when content is compared. decidePull compares the update and deletion
// times on their own.
bool isBookkeeping(const QString &column)
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("synced"),
                                     QStringLiteral("created_at"), s_updatedAt, s_deletedAt};
    return columns.contains(column);
}

// A record's label for the log: its id, cut short when it is long.
QString labelOf(const QString &id)
{
    // Example: a 150-character id logs as its first 100 characters followed by "...".
    constexpr qsizetype longest = 100;
    return id.size() <= longest ? id : id.left(longest) + QStringLiteral("...");
}

QByteArray fingerprintOf(const QJsonValue &value)
{
    // Values that are not objects are wrapped in a one-element array so QJsonDocument can
    // serialise them. The compact text is hashed with SHA-256, so the same bad value always yields
    // the same fingerprint.
    const QByteArray text = value.isObject()
                                ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

// Whether `a` is stamped strictly later than `b`; a record without a readable "updatedAt" is
// later than none.
bool isLater(const QJsonObject &a, const QJsonObject &b)
{
    const std::optional<QDateTime> first = changeTime(a.value(QLatin1String("updatedAt")));
    const std::optional<QDateTime> second = changeTime(b.value(QLatin1String("updatedAt")));
    // Example: a stamped a against an unstamped b is later; two equal times are not later, and an
    // unstamped a never is.
    return first && (!second || *first > *second);
}

} // namespace

PullPlan planPull(const QJsonArray &records, const QList<HeldRecord> &held)
{
    PullPlan plan;
    // Maps each id to its candidate's index, so a repeat in the answer and a held record with that
    // id join the same candidate.
    QHash<QString, size_t> position;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonValue value = records.at(i);
        // Non-objects and records without a text id cannot be matched to a row. They go to
        // unkeepable with their index and fingerprint and are not planned further.
        if (!value.isObject()) {
            plan.unkeepable.append({QStringLiteral("#%1: not an object").arg(i), fingerprintOf(value)});
            continue;
        }
        const QJsonObject record = value.toObject();
        const QJsonValue id = record.value(QLatin1String("id"));
        if (!id.isString() || id.toString().isEmpty()) {
            plan.unkeepable.append({QStringLiteral("#%1: no id").arg(i), fingerprintOf(value)});
            continue;
        }
        const auto found = position.constFind(id.toString());
        if (found == position.cend()) {
            position.insert(id.toString(), plan.candidates.size());
            plan.candidates.push_back({id.toString(), record, true, std::nullopt});
        } else if (!isLater(plan.candidates[*found].record, record)) {
            plan.candidates[*found].record = record; // listed twice: the later one
        }
    }
    for (const HeldRecord &entry : held) {
        const auto found = position.constFind(entry.id);
        // A held record absent from this answer is still retried, as a candidate that did not come
        // from the answer.
        if (found == position.cend()) {
            plan.candidates.push_back({entry.id, entry.record, false, entry});
            continue;
        }
        PullCandidate &candidate = plan.candidates[*found];
        // The held entry is attached either way, so settleHeld can release it or keep it; only a
        // strictly later held copy replaces the answer's record.
        candidate.held = entry;
        if (isLater(entry.record, candidate.record)) {
            candidate.record = entry.record; // a repeated older answer does not replace what waits
            candidate.fromAnswer = false;
        }
    }
    return plan;
}

bool isCurrentAnswer(const QString &since, const std::optional<QDateTime> &serverTime)
{
    // Without a server time the answer is never current. When since is unparsable, any server time
    // counts as current. Otherwise the server time must be past since plus pullOverlap. If
    // pullOverlap were 60 s, since 10:00:00 with server 10:00:30 would not be current.
    if (!serverTime)
        return false;
    const std::optional<QDateTime> sinceTime = changeTime(QJsonValue(since));
    return !sinceTime || *serverTime > sinceTime->addSecs(std::chrono::seconds(pullOverlap).count());
}

PullDecision decidePull(const sql::ColumnValues &pulled, const std::optional<sql::ColumnValues> &local,
                        bool localSynced, bool current)
{
    PullDecision decision;
    // With no local row, the pulled row is inserted as it stands.
    if (!local) {
        decision.upsert = true;
        return decision;
    }
    // A local row with unsent changes wins, and the pulled row is not written.
    if (!localSynced) {
        decision.effect = PullEffect::keptLocal;
        return decision;
    }

    const sql::Value *pulledTime = valueOf(pulled, s_updatedAt);
    const sql::Value localTime = valueOf(*local, s_updatedAt) ? *valueOf(*local, s_updatedAt) : sql::Value();
    // Times are compared as 64-bit integers. A pulled row without updated_at counts as not older.
    const bool notOlder = !pulledTime || pulledTime->toInt64() >= localTime.toInt64();
    bool sameContent = true;
    // Content matches only if every non-bookkeeping pulled column exists locally with an equal
    // value. Columns held only locally are not checked.
    for (const sql::ColumnValue &entry : pulled) {
        if (isBookkeeping(entry.column))
            continue;
        const sql::Value *mine = valueOf(*local, entry.column);
        if (!mine || !(*mine == entry.value)) {
            sameContent = false;
            break;
        }
    }
    // A deletion is final: a record with a null "deletedAt" leaves the slot absent and never
    // clears a local deletion.
    const sql::Value *pulledDeletion = valueOf(pulled, s_deletedAt);
    const sql::Value localDeletion =
        valueOf(*local, s_deletedAt) ? *valueOf(*local, s_deletedAt) : sql::Value();

    if (notOlder) {
        const bool sameDeletion = !pulledDeletion || *pulledDeletion == localDeletion;
        // The outcome is unchanged only when content, deletion and update time all match.
        if (sameContent && sameDeletion && pulledTime && *pulledTime == localTime) {
            decision.effect = PullEffect::unchanged;
            return decision;
        }
        decision.upsert = true;
        decision.effect = PullEffect::stored;
        // For a current answer where the server row is live but the local row is deleted, the
        // upsert carries no deletedAt slot and so keeps the local deletion. resend clears synced
        // so that the deletion is pushed again.
        if (current && !pulledDeletion && !localDeletion.isNull()) {
            decision.resend = true; // the server holds the row live
            decision.effect = PullEffect::resent;
        }
        return decision;
    }

    // An older pulled row is not upserted. A server deletion the local row lacks is still copied,
    // since a deletion is final.
    sql::Value deletionAfter = localDeletion;
    if (pulledDeletion && localDeletion.isNull()) {
        decision.deletedAt = *pulledDeletion;
        deletionAfter = *pulledDeletion;
    }
    // Compares the server row with the local row as it stands after that copy. Either the content
    // differs, or the deletion differs, and a pulled row with no deletion differs whenever the
    // local row is deleted.
    const bool serverDiffers =
        !sameContent || (pulledDeletion ? !(*pulledDeletion == deletionAfter) : !deletionAfter.isNull());
    decision.effect = decision.deletedAt ? PullEffect::stored : PullEffect::older;
    // Example: local updated_at 200 and pulled 150 with other content, in a current answer, give
    // resend. The same content at 150 instead adopts 150 as the local time.
    if (current && serverDiffers) {
        decision.resend = true;
        decision.effect = PullEffect::resent;
    } else if (current && !serverDiffers && !decision.deletedAt && pulledTime) {
        // The same row under an older time: the server stamped it itself.
        decision.updatedAt = *pulledTime;
        decision.effect = PullEffect::unchanged;
    }
    return decision;
}

void applyToRow(sql::Connection &connection, const QString &table, const QString &id,
                const PullDecision &decision)
{
    // Builds one UPDATE from the decision's three possible adjustments; a decision with none of
    // them writes nothing. The id is bound last, to match the WHERE placeholder that follows the
    // SET placeholders.
    QStringList sets;
    std::vector<sql::Value> params;
    if (decision.deletedAt) {
        sets.append(QStringLiteral("\"deleted_at\" = ?"));
        params.push_back(*decision.deletedAt);
    }
    if (decision.updatedAt) {
        sets.append(QStringLiteral("\"updated_at\" = ?"));
        params.push_back(*decision.updatedAt);
    }
    if (decision.resend)
        sets.append(QStringLiteral("\"synced\" = 0"));
    if (sets.isEmpty())
        return;
    params.push_back(sql::Value(id));
    connection.execute(
        QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?").arg(table, sets.join(QStringLiteral(", "))),
        std::move(params));
}

void count(PulledRecords &result, PullEffect effect)
{
    // Each effect raises exactly one counter.
    switch (effect) {
    case PullEffect::stored:
        ++result.stored;
        return;
    case PullEffect::unchanged:
        ++result.unchanged;
        return;
    case PullEffect::keptLocal:
        ++result.keptLocal;
        return;
    case PullEffect::older:
        ++result.older;
        return;
    case PullEffect::resent:
        ++result.resent;
        return;
    }
}

void settleHeld(sql::Connection &connection, const QString &collection, const PullCandidate &candidate,
                const std::optional<QString> &refusal, PulledRecords &result)
{
    // Accepted: a candidate that had been held is released and counted. One that was never held
    // needs nothing.
    if (!refusal) {
        if (candidate.held) {
            SyncMetaDao::releaseRecord(connection, collection, candidate.id);
            ++result.released;
        }
        return;
    }
    // Every refusal counts toward held, including those already waiting.
    ++result.held;
    const HeldRecord entry{candidate.id, candidate.record, *refusal};
    if (candidate.held && candidate.held->reason == entry.reason && candidate.held->record == entry.record)
        return; // waiting already, as it was: logged when it was held
    SyncMetaDao::holdRecord(connection, collection, entry);
    // newlyHeld lists only fresh or changed holds, each labelled by its shortened id and reason.
    result.newlyHeld.append(labelOf(candidate.id) + QStringLiteral(": ") + entry.reason);
}

void storeBookmark(sql::Connection &connection, const PullInput &input, PulledRecords &result)
{
    if (!input.serverTime)
        return; // an answer without a date moves nothing: the next pull asks from the same time
    // The bookmark is both stored under bookmarkKey and returned in the result.
    result.bookmark = bookmarkAfter(*input.serverTime);
    upsert(connection, SyncMetaCompanion{.key = Value(input.bookmarkKey), .value = Value(*result.bookmark)});
}

QString integrityReason(const IntegrityReport &report)
{
    QStringList parts;
    for (const IntegrityFailure &failure : report.failures())
        parts.append(QStringLiteral("\"%1\": %2").arg(failure.field, failure.message));
    // Failures are joined as "field": message pairs separated by semicolons. A report without
    // failures gets a generic reason.
    return parts.isEmpty() ? QStringLiteral("refused by the table's rules")
                           : parts.join(QStringLiteral("; "));
}

bool isRecordRefusal(const sql::Error &error)
{
    // Only these three error codes count as a refusal of the record itself; any other error is not
    // treated as one.
    constexpr int tooBig = 18, constraint = 19, mismatch = 20;
    return error.code() == constraint || error.code() == mismatch || error.code() == tooBig;
}

} // namespace detail

std::optional<QByteArray> hotelLogo(const HotelModel &hotel)
{
    // Returns the model's stored bytes, which are empty when it has none; the two accessors below
    // work the same way.
    return hotel.bytes;
}

std::optional<QByteArray> userPicture(const UserModel &user)
{
    return user.bytes;
}

std::optional<QByteArray> roomImageBytes(const RoomImageModel &image)
{
    return image.image;
}

net::MultipartForm multipartPushForm(const QList<MultipartRecord> &records, const QString &filePrefix,
                                     const QDateTime &now)
{
    net::MultipartForm form;
    // One file name is made per form from the local time of now, and every file in the form shares
    // it.
    const QString fileName = filePrefix +
                             now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
                             QStringLiteral(".jpg");
    // Record i's fields go under data[i], so each field carries its record's index.
    for (qsizetype i = 0; i < records.size(); ++i)
        flatten(QStringLiteral("data[%1]").arg(i), records[i].record, form.fields);
    for (const MultipartRecord &entry : records) {
        // A record with no image bytes, or with empty bytes, adds no file; each file is keyed by
        // its record's id.
        if (entry.image && !entry.image->isEmpty())
            form.files.append({entry.id, fileName, *entry.image, QByteArrayLiteral("image/jpeg")});
    }
    return form;
}

} // namespace quelmo
