#include "state/services/sync_pull_store.h"

#include "data/dao/reservation_dao.h"
#include "data/dao/stay_lifecycle.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace quelmo {
namespace {

std::optional<QDateTime> changeTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace

QString bookmarkAfter(const QDateTime &serverTime)
{
    return formatJsonTime(serverTime.addSecs(-std::chrono::seconds(pullOverlap).count()));
}

namespace detail {
namespace {

const QString s_updatedAt = QStringLiteral("updated_at");
const QString s_deletedAt = QStringLiteral("deleted_at");

// The value of a column in a column map, or nullptr when the map has none.
const sql::Value *valueOf(const sql::ColumnValues &values, const QString &column)
{
    for (const sql::ColumnValue &entry : values) {
        if (entry.column == column)
            return &entry.value;
    }
    return nullptr;
}

// The same for a column every local row has: its value, null when the map has none.
const sql::Value &columnOf(const sql::ColumnValues &values, const QString &column)
{
    static const sql::Value s_null;
    const sql::Value *value = valueOf(values, column);
    return value ? *value : s_null;
}

bool isBookkeeping(const QString &column)
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("synced"),
                                     QStringLiteral("created_at"), s_updatedAt, s_deletedAt};
    return columns.contains(column);
}

// A record's label for the log: its id (ids are UUIDs; anything far longer is cut) and its
// "updatedAt" when that is short, which tells one version of a record from the next.
QString labelOf(const QString &id, const QJsonObject &record)
{
    constexpr qsizetype longest = 64;
    QString label = id.size() <= longest ? id : id.left(longest) + QStringLiteral("\u2026");
    const QJsonValue stamp = record.value(QLatin1String("updatedAt"));
    if (stamp.isString() && stamp.toString().size() <= 40)
        label += QStringLiteral(" (updatedAt %1)").arg(stamp.toString());
    return label;
}

// A log line cut short: reasons are short, but one quoting the server's text could be long.
QString shortened(const QString &line)
{
    constexpr qsizetype longest = 240;
    return line.size() <= longest ? line : line.left(longest) + QStringLiteral("\u2026");
}

QByteArray fingerprintOf(const QJsonValue &value)
{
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
    return first && (!second || *first > *second);
}

} // namespace

PullPlan planPull(const QJsonArray &records, const QList<HeldRecord> &held, qsizetype firstIndex)
{
    PullPlan plan;
    QHash<QString, size_t> position;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonValue value = records.at(i);
        if (!value.isObject()) {
            plan.unkeepable.append(
                {QStringLiteral("#%1: not an object").arg(firstIndex + i), fingerprintOf(value)});
            continue;
        }
        const QJsonObject record = value.toObject();
        const QJsonValue id = record.value(QLatin1String("id"));
        if (!id.isString() || id.toString().isEmpty()) {
            plan.unkeepable.append({QStringLiteral("#%1: no id").arg(firstIndex + i), fingerprintOf(value)});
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
        if (found == position.cend()) {
            plan.candidates.push_back({entry.id, entry.record, false, entry});
            continue;
        }
        PullCandidate &candidate = plan.candidates[*found];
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
    if (!serverTime)
        return false;
    const std::optional<QDateTime> sinceTime = changeTime(QJsonValue(since));
    return !sinceTime || *serverTime > sinceTime->addSecs(std::chrono::seconds(pullOverlap).count());
}

std::optional<qint64> sinceSecs(const QString &since)
{
    const std::optional<QDateTime> time = changeTime(QJsonValue(since));
    return time ? std::optional(time->toSecsSinceEpoch()) : std::nullopt;
}

PullDecision decidePull(const sql::ColumnValues &pulled, const std::optional<sql::ColumnValues> &local,
                        bool localSynced, bool current, std::optional<qint64> since)
{
    PullDecision decision;
    if (!local) {
        decision.upsert = true;
        return decision;
    }
    if (!localSynced) {
        decision.effect = PullEffect::keptLocal;
        return decision;
    }

    const sql::Value *pulledTime = valueOf(pulled, s_updatedAt);
    const sql::Value &localTime = columnOf(*local, s_updatedAt);
    const bool notOlder = !pulledTime || pulledTime->toInt64() >= localTime.toInt64();
    bool sameContent = true;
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
    const sql::Value &localDeletion = columnOf(*local, s_deletedAt);

    if (notOlder) {
        const bool sameDeletion = !pulledDeletion || *pulledDeletion == localDeletion;
        if (sameContent && sameDeletion && pulledTime && *pulledTime == localTime) {
            decision.effect = PullEffect::unchanged;
            return decision;
        }
        decision.upsert = true;
        decision.effect = PullEffect::stored;
        if (current && !pulledDeletion && !localDeletion.isNull()) {
            decision.resend = true; // the server holds the row live
            decision.effect = PullEffect::resent;
        }
        return decision;
    }

    if (pulledDeletion && localDeletion.isNull())
        decision.deletedAt = *pulledDeletion;
    const sql::Value &deletionAfter = decision.deletedAt ? *decision.deletedAt : localDeletion;
    const bool serverDiffers =
        !sameContent || (pulledDeletion ? !(*pulledDeletion == deletionAfter) : !deletionAfter.isNull());
    decision.effect = decision.deletedAt ? PullEffect::stored : PullEffect::older;
    if (current && serverDiffers) {
        decision.resend = true;
        decision.effect = PullEffect::resent;
    } else if (current && !serverDiffers && !decision.deletedAt && pulledTime) {
        if (since && pulledTime->toInt64() < *since) {
            // Listed as changed, yet stamped before the time asked from: a desk's late push of
            // the same row under its older time. The server gets the later one.
            decision.resend = true;
            decision.effect = PullEffect::resent;
        } else {
            // The same row under an older time: the server stamped it itself.
            decision.updatedAt = *pulledTime;
            decision.effect = PullEffect::unchanged;
        }
    }
    return decision;
}

void applyToRow(sql::Connection &connection, const QString &table, const QString &id,
                const PullDecision &decision)
{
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
    if (!refusal) {
        if (candidate.held) {
            SyncMetaDao::releaseRecord(connection, collection, candidate.id);
            ++result.released;
        }
        return;
    }
    ++result.held;
    // Held already for the same reason: nothing new to say (a record held for days is logged
    // once), and a record the user set aside stays aside. A newer copy replaces the one kept.
    const bool sameReason = candidate.held && candidate.held->reason == *refusal;
    const HeldRecord entry{candidate.id, candidate.record, *refusal, sameReason && candidate.held->setAside};
    if (sameReason) {
        if (!(candidate.held->record == entry.record))
            SyncMetaDao::holdRecord(connection, collection, entry);
        return;
    }
    SyncMetaDao::holdRecord(connection, collection, entry);
    result.newlyHeld.append(
        shortened(labelOf(candidate.id, candidate.record) + QStringLiteral(": ") + entry.reason));
}

namespace {

// The first and second columns of the rows of `table` with those ids.
QList<std::pair<QString, QString>> columnsOf(sql::Connection &connection, const QString &table,
                                             const QString &first, const QString &second,
                                             const QList<QString> &ids)
{
    QList<std::pair<QString, QString>> pairs;
    sql::forEachIdSlice(ids, [&](const QList<QString> &part) {
        std::vector<sql::Value> params;
        for (const QString &id : part)
            params.push_back(sql::Value(id));
        QStringList marks(part.size(), QStringLiteral("?"));
        const QString statement = QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" WHERE \"id\" IN (%4)")
                                      .arg(first, second, table, marks.join(QStringLiteral(", ")));
        connection.forEach(statement, params, [&](const sql::Row &row) {
            pairs.append({row[0].isNull() ? QString() : row[0].toText(),
                          row[1].isNull() ? QString() : row[1].toText()});
        });
    });
    return pairs;
}

// Whether the collection was pulled before (its bookmark is stored).
bool pulledBefore(sql::Connection &connection, const QString &bookmarkKey)
{
    return connection
        .selectOne(QStringLiteral("SELECT 1 FROM \"sync_meta\" WHERE \"key\" = ?"), {sql::Value(bookmarkKey)})
        .has_value();
}

} // namespace

Dependents dependentsOf(sql::Connection &connection, const QString &collection, const QList<QString> &ids)
{
    Dependents dependents;
    if (collection == QLatin1String("rooms")) {
        for (const QString &id : ids)
            dependents.rooms.insert(id);
    } else if (collection == QLatin1String("reservations")) {
        for (const auto &[stay, room] : columnsOf(connection, QStringLiteral("reservations"),
                                                  QStringLiteral("id"), QStringLiteral("room_id"), ids)) {
            dependents.stays.insert(stay);
            dependents.rooms.insert(room);
        }
    } else if (collection == QLatin1String("payments") || collection == QLatin1String("reservation-extras")) {
        const QString table = QString(collection).replace(QLatin1Char('-'), QLatin1Char('_'));
        for (const auto &[id, stay] :
             columnsOf(connection, table, QStringLiteral("id"), QStringLiteral("reservation_id"), ids))
            dependents.stays.insert(stay);
    }
    dependents.rooms.remove(QString());
    dependents.stays.remove(QString());
    return dependents;
}

void addFormerParent(Dependents &dependents, const QString &collection, const sql::ColumnValues &local)
{
    const bool stays =
        collection == QLatin1String("payments") || collection == QLatin1String("reservation-extras");
    if (collection != QLatin1String("reservations") && !stays)
        return;
    const sql::Value *parent =
        valueOf(local, stays ? QStringLiteral("reservation_id") : QStringLiteral("room_id"));
    if (!parent || parent->isNull())
        return;
    (stays ? dependents.stays : dependents.rooms).insert(parent->toText());
}

int settleDependents(sql::Connection &connection, const QString &collection, const Dependents &dependents)
{
    // The rooms and the stays pulled themselves are settled once the rows they depend on were
    // pulled at least once: on a first pull the stays come after the rooms and the payments after
    // the stays, and settling before they came would write, and push, every copy twice.
    const bool roomsReady = collection != QLatin1String("rooms") ||
                            pulledBefore(connection, QStringLiteral("reservations_last_sync"));
    const bool staysReady = collection != QLatin1String("reservations") ||
                            pulledBefore(connection, QStringLiteral("payments_last_sync"));
    int settled = 0;
    if (roomsReady) {
        for (const QString &room : dependents.rooms)
            settled += stays::settleOccupancy(connection, room) ? 1 : 0;
    }
    if (staysReady) {
        for (const QString &stay : dependents.stays)
            settled += ReservationDao::recomputePaymentStatus(connection, stay) ? 1 : 0;
    }
    return settled;
}

void storeBookmark(sql::Connection &connection, const PullInput &input, PulledRecords &result)
{
    if (!input.serverTime)
        return; // an answer without a date moves nothing: the next pull asks from the same time
    result.bookmark = bookmarkAfter(*input.serverTime);
    upsert(connection, SyncMetaCompanion{.key = Value(input.bookmarkKey), .value = Value(*result.bookmark)});
}

std::optional<QString> missingParent(sql::Connection &connection, const QString &collection,
                                     const sql::ColumnValues &pulled)
{
    struct Parent
    {
        const char16_t *collection;
        const char16_t *column;
        const char16_t *parent;
    };
    static constexpr Parent parents[] = {
        {u"reservations", u"room_id", u"rooms"},
        {u"reservations", u"client_id", u"clients"},
        {u"payments", u"reservation_id", u"reservations"},
        {u"reservation-extras", u"reservation_id", u"reservations"},
    };
    for (const Parent &p : parents) {
        if (collection != QStringView(p.collection))
            continue;
        const QString column = QString::fromUtf16(p.column);
        const sql::Value *id = valueOf(pulled, column);
        if (!id || id->isNull())
            continue;
        const QString parent = QString::fromUtf16(p.parent);
        const QString table = QString(parent).replace(u'-', u'_');
        const bool held =
            connection.selectOne(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"id\" = ?").arg(table), {*id})
                .has_value();
        if (!held)
            return QStringLiteral("\"%1\": no record of \"%2\" holds this id").arg(camelCase(column), parent);
    }
    return std::nullopt;
}

QString integrityReason(const IntegrityReport &report)
{
    QStringList parts;
    for (const IntegrityFailure &failure : report.failures())
        parts.append(QStringLiteral("\"%1\": %2").arg(failure.field, failure.message));
    return parts.isEmpty() ? QStringLiteral("refused by the table's rules")
                           : parts.join(QStringLiteral("; "));
}

bool isRecordRefusal(const sql::Error &error)
{
    constexpr int tooBig = 18, constraint = 19, mismatch = 20;
    return error.code() == constraint || error.code() == mismatch || error.code() == tooBig;
}

} // namespace detail

} // namespace quelmo
