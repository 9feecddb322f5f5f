#include "state/services/held_records.h"

#include "data/database/app_database.h"
#include "base/l10n/app_localizations.h"
#include "state/services/sync_service.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>

namespace quelmo {
namespace {

QString kindOf(const QString &collection, const AppLocalizations &loc)
{
    struct Kind
    {
        const char16_t *collection;
        const char16_t *french;
        const char16_t *english;
    };
    static constexpr Kind kinds[] = {
        {u"groups", u"Groupe", u"Group"},
        {u"hotels", u"Hôtel", u"Hotel"},
        {u"users", u"Utilisateur", u"User"},
        {u"clients", u"Client", u"Client"},
        {u"amenities", u"Équipement", u"Amenity"},
        {u"room-categories", u"Catégorie de chambre", u"Room category"},
        {u"room-types", u"Type de chambre", u"Room type"},
        {u"rooms", u"Chambre", u"Room"},
        {u"room-amenities", u"Équipement d'une chambre", u"Room amenity"},
        {u"extras", u"Extra", u"Extra"},
        {u"payment-methods", u"Moyen de paiement", u"Payment method"},
        {u"reservations", u"Réservation", u"Reservation"},
        {u"reservation-extras", u"Extra d'une réservation", u"Reservation extra"},
        {u"payments", u"Paiement", u"Payment"},
        {u"activities", u"Activité", u"Activity"},
        {u"tasks", u"Tâche", u"Task"},
        {u"room-images", u"Photo de chambre", u"Room picture"},
    };
    for (const Kind &kind : kinds) {
        if (collection == QStringView(kind.collection))
            return loc.pick(kind.french, kind.english);
    }
    return collection;
}

// The keys whose value names a record of the collection for a person, first found first used.
QStringList labelKeys(const QString &collection)
{
    if (collection == u"rooms")
        return {QStringLiteral("number")};
    if (collection == u"clients" || collection == u"groups" || collection == u"hotels")
        return {QStringLiteral("name")};
    if (collection == u"users")
        return {QStringLiteral("name"), QStringLiteral("email")};
    if (collection == u"reservations")
        return {QStringLiteral("reference")};
    if (collection == u"tasks")
        return {QStringLiteral("reference"), QStringLiteral("label")};
    if (collection == u"payments")
        return {QStringLiteral("amount")};
    return {QStringLiteral("label")};
}

QString labelOf(const HeldEntry &entry)
{
    constexpr qsizetype longest = 60;
    for (const QString &key : labelKeys(entry.collection)) {
        const QJsonValue value = entry.held.record.value(key);
        QString text;
        if (value.isString())
            text = value.toString().simplified();
        else if (value.isDouble())
            text = QString::number(value.toDouble(), 'f', 0);
        if (text.isEmpty())
            continue;
        return text.size() <= longest ? text : text.left(longest) + QStringLiteral("\u2026");
    }
    // Ids are UUIDs: their first group tells records apart.
    return QStringLiteral("#") + entry.held.id.left(8);
}

// The fields a reason names: "\"hkStatus\": ...; \"capacity\": ..." gives hkStatus, capacity.
QStringList fieldsOf(const QString &reason)
{
    static const QRegularExpression field(QStringLiteral(R"re((?:^|; )"([^"]{1,64})":)re"));
    QStringList fields;
    for (auto it = field.globalMatch(reason); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!fields.contains(name))
            fields.append(name);
    }
    return fields;
}

QString quoted(const QStringList &fields, const AppLocalizations &loc)
{
    const QString open = loc.pick(u"« ", u"\u201c"), close = loc.pick(u" »", u"\u201d");
    QStringList parts;
    for (const QString &f : fields)
        parts.append(open + f + close);
    return parts.join(QStringLiteral(", "));
}

} // namespace

HeldRecordItem describeHeldRecord(const HeldEntry &entry, const AppLocalizations &loc)
{
    HeldRecordItem item{.collection = entry.collection,
                        .id = entry.held.id,
                        .kind = kindOf(entry.collection, loc),
                        .label = labelOf(entry),
                        .reason = {},
                        .action = {},
                        .detail = entry.held.reason,
                        .setAside = entry.held.setAside};
    const QString &reason = entry.held.reason;
    const QStringList fields = fieldsOf(reason);
    if (reason.contains(QLatin1String("UNIQUE constraint failed"))) {
        item.reason = loc.pick(u"Un autre enregistrement de ce poste porte déjà la même valeur (même numéro "
                               u"ou même pièce d'identité).",
                               u"Another record on this desk already holds the same value (the same number "
                               u"or the same identity document).");
        item.action = loc.pick(u"Réglez le doublon sur ce poste (supprimez l'un des deux ou changez son "
                               u"numéro) : cet enregistrement arrivera à la synchronisation suivante.",
                               u"Settle the duplicate on this desk (delete one of the two or change its "
                               u"number): this record then arrives at the next synchronisation.");
        return item;
    }
    static const QRegularExpression missingParent(
        QStringLiteral(R"re("[^"]{1,64}": no record of "([^"]{1,64})" holds this id)re"));
    if (const QRegularExpressionMatch match = missingParent.match(reason); match.hasMatch()) {
        const QString parent = quoted({kindOf(match.captured(1), loc)}, loc);
        item.reason = loc.pick(u"Il renvoie à un enregistrement %1 qui n'est pas sur ce poste : il n'apparaîtrait "
                               u"dans aucune liste.",
                               u"It refers to a %1 record that is not on this desk: it would show in no list.")
                          .arg(parent);
        item.action = loc.pick(u"Il arrivera de lui-même avec cet enregistrement (créé sur un autre poste ou sur le "
                               u"serveur). Si celui-ci a été perdu, faites corriger cet enregistrement là où il a "
                               u"été saisi, ou mettez-le de côté.",
                               u"It arrives by itself with that record (made at another desk or on the server). If "
                               u"that record was lost, have this one corrected where it was entered, or set it "
                               u"aside.");
        return item;
    }
    if (!fields.isEmpty()) {
        item.reason = loc.pick(u"La valeur de %1 manque ou n'est pas acceptée par ce poste.",
                               u"The value of %1 is missing or not accepted by this desk.")
                          .arg(quoted(fields, loc));
    } else {
        item.reason = loc.pick(u"Ce poste n'a pas pu enregistrer cet enregistrement tel que le serveur l'a "
                               u"envoyé.",
                               u"This desk could not store this record as the server sent it.");
    }
    item.action = loc.pick(u"Faites-le corriger là où il a été saisi (un autre poste ou le serveur) : la copie "
                           u"corrigée arrivera d'elle-même. Si ce n'est pas possible, mettez-le de côté.",
                           u"Have it corrected where it was entered (another desk or the server): the "
                           u"corrected copy will arrive by itself. If that cannot be done, set it aside.");
    return item;
}

HeldRecordItem describePushRefusal(const QString &collection, int status, const QString &code, qint64 rows,
                                   const AppLocalizations &loc)
{
    const QString answer = code.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(code);
    return HeldRecordItem{
        .collection = collection,
        .id = QString(),
        .kind = kindOf(collection, loc),
        .label = loc.pick(u"%1 modification(s) non envoyée(s)", u"%1 change(s) not sent").arg(rows),
        .reason = loc.pick(u"Le serveur a refusé les modifications de ce poste pour ce type d'enregistrement.",
                           u"The server refused this desk's changes of this kind of record."),
        .action = loc.pick(u"Elles restent sur ce poste et sont renvoyées à chaque synchronisation. Vérifiez les "
                           u"dernières modifications de ce type (une valeur que le serveur n'accepte pas) ou "
                           u"prévenez l'administrateur du serveur.",
                           u"They stay on this desk and are sent again at every synchronisation. Check the "
                           u"latest changes of this kind (a value the server does not accept) or tell the "
                           u"server's administrator."),
        .detail = loc.pick(u"Réponse du serveur : ", u"Server's answer: ") + answer,
        .setAside = false,
        .canSetAside = false,
    };
}

namespace {

// The rows of the collection's table not synchronised yet.
QCoro::Task<qint64> unsyncedRows(QString collection)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE synced = 0")
                            .arg(collection.replace(QLatin1Char('-'), QLatin1Char('_')));
    auto job = [sql](sql::Connection &c) { return c.selectValue(sql).toInt64(); };
    co_return co_await db().run(std::move(job));
}

} // namespace

QCoro::Task<QList<HeldRecordItem>> heldRecordItems()
{
    const QList<HeldEntry> entries = co_await SyncMetaDao::allHeldRecords();
    const AppLocalizations &loc = AppLocalizations::of();
    const QStringList &order = SyncService::collections();
    QList<HeldRecordItem> items;
    for (const HeldEntry &entry : entries)
        items.append(describeHeldRecord(entry, loc));
    std::stable_sort(items.begin(), items.end(), [&order](const HeldRecordItem &a, const HeldRecordItem &b) {
        return order.indexOf(a.collection) < order.indexOf(b.collection);
    });
    for (const SyncService::PushRefusal &refusal : SyncService::pushRefusals()) {
        const qint64 rows = co_await unsyncedRows(refusal.collection);
        if (rows > 0)
            items.append(describePushRefusal(refusal.collection, refusal.status, refusal.code, rows, loc));
    }
    co_return items;
}

QCoro::Task<HeldRecordCounts> heldRecordCounts()
{
    const qint64 waiting = co_await SyncMetaDao::heldRecordCount();
    const qint64 setAside = co_await SyncMetaDao::setAsideRecordCount();
    int refused = 0;
    for (const SyncService::PushRefusal &refusal : SyncService::pushRefusals()) {
        const qint64 rows = co_await unsyncedRows(refusal.collection);
        if (rows > 0)
            ++refused;
    }
    co_return HeldRecordCounts{int(waiting) + refused, int(setAside)};
}

QCoro::Task<bool> setHeldRecordAside(QString collection, QString id)
{
    co_return co_await SyncMetaDao::setRecordAside(std::move(collection), std::move(id));
}

} // namespace quelmo
