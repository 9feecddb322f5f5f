/*
 * Turns what a sync left waiting into items for the list of waiting records, in French or English
 * according to the active AppLocalizations. describeHeldRecord builds an item from a HeldEntry: a
 * kind from the collection, a label from the record's own content, a detail translated part by
 * part, and a reason and action chosen by what the stored reason contains. describePushRefusal
 * builds the entry for a collection whose push the server refused, and that entry may not be set
 * aside. heldRecordItems and heldRecordCounts read the held entries through SyncMetaDao and the
 * refusals from SyncService. Both count a refusal only while its collection still has rows with
 * synced = 0.
 */
#include "state/services/held_records.h"

#include "data/database/app_database.h"
#include "base/l10n/app_localizations.h"
#include "state/services/sync_service.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>

namespace quelmo {
namespace {

// Looks the collection up by exact match; a collection not in the table is returned unchanged as
// its own kind, so "widgets" shows as "widgets".
QString kindOf(const QString &collection, const AppLocalizations &loc)
{
    struct Kind
    {
        const char16_t *collection;
        const char16_t *french;
        const char16_t *english;
    };
    // The order of the rows does not matter, since the lookup compares every row by exact
    // collection name.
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
    // Every other collection, such as extras, amenities or activities, is named by its "label".
    return {QStringLiteral("label")};
}

QString labelOf(const HeldEntry &entry)
{
    // A longer text keeps its first 60 characters and gets an ellipsis, so it shows as 61
    // characters.
    constexpr qsizetype longest = 60;
    for (const QString &key : labelKeys(entry.collection)) {
        const QJsonValue value = entry.held.record.value(key);
        QString text;
        // Only strings and numbers count. A number is printed with no decimals, so room 101 gives
        // "101" and an amount of 12.75 gives "13".
        if (value.isString())
            text = value.toString().simplified();
        else if (value.isDouble())
            text = QString::number(value.toDouble(), 'f', 0);
        // An empty or all-blank text, a boolean, a null or an object falls through to the next
        // key, so a user without a name is labelled by the e-mail.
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
    // A field is a quoted name of 1 to 64 characters followed by a colon, at the start of the
    // reason or right after "; ". Quoted words elsewhere in a message are not taken.
    static const QRegularExpression field(QStringLiteral(R"re((?:^|; )"([^"]{1,64})":)re"));
    QStringList fields;
    for (auto it = field.globalMatch(reason); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Duplicates are dropped and the first appearance keeps its place, so "\"a\": x; \"b\": y;
        // \"a\": z" gives a, b.
        if (!fields.contains(name))
            fields.append(name);
    }
    return fields;
}

// The name a person knows a record's field by, as the forms write it; a field not listed keeps
// its name in the records.
QString fieldLabel(const QString &field, const AppLocalizations &loc)
{
    struct Label
    {
        QStringView field, french, english;
    };
    static constexpr Label labels[] = {
        {u"name", u"nom", u"name"},
        {u"email", u"e-mail", u"e-mail"},
        {u"phone", u"téléphone", u"phone"},
        {u"address", u"adresse", u"address"},
        {u"preferences", u"préférences", u"preferences"},
        {u"idNumber", u"numéro de pièce d'identité", u"identity document number"},
        {u"type", u"type", u"type"},
        {u"fidelityStatus", u"statut de fidélité", u"loyalty status"},
        {u"number", u"numéro", u"number"},
        {u"floor", u"étage", u"floor"},
        {u"capacity", u"capacité", u"capacity"},
        {u"price", u"prix", u"price"},
        {u"hkStatus", u"état de ménage", u"housekeeping status"},
        {u"occStatus", u"occupation", u"occupancy"},
        {u"label", u"libellé", u"label"},
        {u"description", u"description", u"description"},
        {u"reference", u"référence", u"reference"},
        {u"amount", u"montant", u"amount"},
        {u"method", u"moyen de paiement", u"payment method"},
        {u"status", u"statut", u"status"},
        {u"paymentStatus", u"statut de paiement", u"payment status"},
        {u"priority", u"priorité", u"priority"},
        {u"dueDate", u"échéance", u"due date"},
        {u"checkIn", u"arrivée", u"check-in"},
        {u"checkOut", u"départ", u"check-out"},
        {u"discount", u"remise", u"discount"},
        {u"role", u"rôle", u"role"},
        {u"picture", u"photo", u"picture"},
        {u"bytes", u"photo", u"picture"},
        {u"password", u"mot de passe", u"password"},
        {u"isActive", u"compte actif", u"active account"},
        {u"createdAt", u"date de création", u"creation date"},
        {u"updatedAt", u"date de modification", u"date of change"},
        {u"deletedAt", u"date de suppression", u"date of deletion"},
        {u"roomId", u"chambre", u"room"},
        {u"clientId", u"client", u"client"},
        {u"reservationId", u"réservation", u"reservation"},
    };
    // Field names match exactly and case-sensitively against the table's names, which are the
    // records' camel-case keys.
    for (const Label &label : labels)
        if (label.field == field)
            return loc.pick(label.french, label.english);
    return field;
}

QString quoted(const QStringList &fields, const AppLocalizations &loc)
{
    // French wraps a name in guillemets with a space inside, « nom »; English uses curly quotes
    // with no space, “name”.
    const QString open = loc.pick(u"« ", u"\u201c"), close = loc.pick(u" »", u"\u201d");
    QStringList parts;
    for (const QString &f : fields)
        parts.append(open + fieldLabel(f, loc) + close);
    return parts.join(QStringLiteral(", "));
}

// What a part of a reason ("\"phone\": expected text, got a number") says in French. The reasons
// are written in English where the records are read (the log keeps them so); the parts this desk
// writes are translated, any other text (the database's own) is kept as it came.
QString frenchProblem(const QString &problem)
{
    // Built once, on the first call. Each pattern is anchored at both ends, so a phrase must cover
    // the whole part. The first match in list order wins: "a text is required…" must precede the
    // general "a (.+) is required…", and the bare "required" comes last.
    static const QList<std::pair<QRegularExpression, QString>> phrases = [] {
        const auto re = [](const char *pattern) {
            return QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(pattern)));
        };
        return QList<std::pair<QRegularExpression, QString>>{
            {re("expected text, got (.+)"), QStringLiteral("un texte est attendu, reçu : %1")},
            {re("expected a whole number, got (.+)"), QStringLiteral("un nombre entier est attendu, reçu : %1")},
            {re("expected a boolean, got (.+)"), QStringLiteral("oui ou non est attendu, reçu : %1")},
            {re("expected an ISO-8601 time, got (.+)"), QStringLiteral("une date ISO 8601 est attendue, reçu : %1")},
            {re("expected an object of bytes, got (.+)"), QStringLiteral("un objet d'octets est attendu, reçu : %1")},
            {re("(.+) is not an ISO-8601 time"), QStringLiteral("%1 n'est pas une date ISO 8601")},
            {re("the key (.+) of a byte object is not a whole number"),
             QStringLiteral("la clé %1 d'un objet d'octets n'est pas un nombre entier")},
            {re("the value under (.+) is not a byte"), QStringLiteral("la valeur sous %1 n'est pas un octet")},
            {re("a text is required, but the value is absent"), QStringLiteral("un texte est requis, mais la valeur manque")},
            {re("a (.+) is required, but the value is absent"), QStringLiteral("une valeur (%1) est requise, mais elle manque")},
            {re("expected a list of texts"), QStringLiteral("une liste de textes est attendue")},
            {re("expected a list of bytes"), QStringLiteral("une liste d'octets est attendue")},
            {re("expected an object"), QStringLiteral("un objet est attendu")},
            {re("a list item is not text"), QStringLiteral("un élément de la liste n'est pas un texte")},
            {re("a list item is not a byte"), QStringLiteral("un élément de la liste n'est pas un octet")},
            {re("unknown value (.+)"), QStringLiteral("valeur inconnue %1")},
            {re("no record of (.+) holds this id"),
             QStringLiteral("aucun enregistrement de %1 sur ce poste ne porte cet identifiant")},
            {re("required"), QStringLiteral("requis")},
        };
    }();
    // Only a captured English type word is replaced: "expected text, got a number" becomes "un
    // texte est attendu, reçu : un nombre". Any other captured text, such as a quoted value, is
    // kept as it came.
    static const QList<std::pair<QStringView, QStringView>> kinds = {
        {u"null", u"null"},   {u"a boolean", u"un booléen"}, {u"a number", u"un nombre"}, {u"text", u"un texte"},
        {u"a list", u"une liste"}, {u"an object", u"un objet"},  {u"absent", u"rien"},
    };
    for (const auto &[pattern, french] : phrases) {
        const QRegularExpressionMatch match = pattern.match(problem);
        if (!match.hasMatch())
            continue;
        QString captured = match.captured(1);
        for (const auto &[english, kind] : kinds)
            if (captured == english)
                captured = kind.toString();
        // Phrases without a placeholder are returned as written, with no substitution attempted.
        return french.contains(QLatin1String("%1")) ? french.arg(captured) : french;
    }
    // Text that no phrase matches, such as the database's own message, is returned unchanged.
    return problem;
}

// The reason as the dialog's detail line shows it: in English as it was written, in French part
// by part, each field by its name in the forms.
QString detailOf(const QString &reason, const AppLocalizations &loc)
{
    // In English the stored reason is shown exactly as written.
    if (!loc.isFrench())
        return reason;
    static const QRegularExpression part(QStringLiteral(R"re(^"([^"]{1,64})": (.*)$)re"));
    QStringList shown;
    // Splits on the same "; " that joins the reason's parts. "\"phone\": expected text, got a
    // number" becomes « téléphone » : un texte est attendu, reçu : un nombre. A part without a
    // leading quoted field is translated whole. The parts are joined again with the French spacing
    // " ; ".
    for (const QString &text : reason.split(QStringLiteral("; "))) {
        const QRegularExpressionMatch match = part.match(text);
        if (match.hasMatch())
            shown.append(QStringLiteral("« %1 » : %2").arg(fieldLabel(match.captured(1), loc),
                                                         frenchProblem(match.captured(2))));
        else
            shown.append(frenchProblem(text));
    }
    return shown.join(QStringLiteral(" ; "));
}

} // namespace

HeldRecordItem describeHeldRecord(const HeldEntry &entry, const AppLocalizations &loc)
{
    // The detail comes from the raw reason before the reason and action are chosen. canSetAside
    // keeps its default of true, so every held record may be set aside.
    HeldRecordItem item{.collection = entry.collection,
                        .id = entry.held.id,
                        .kind = kindOf(entry.collection, loc),
                        .label = labelOf(entry),
                        .reason = {},
                        .action = {},
                        .detail = detailOf(entry.held.reason, loc),
                        .setAside = entry.held.setAside};
    const QString &reason = entry.held.reason;
    const QStringList fields = fieldsOf(reason);
    // The cases are tried in a fixed order and the first that applies returns: a duplicate value
    // first, then a missing parent, then named fields, then the generic wording.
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
    // The match is searched anywhere in the reason. The captured parent collection is named by its
    // kind, so a reservation whose room is absent reads "un enregistrement « Chambre »".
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
    // The named fields are quoted by their form names: "\"hkStatus\": …; \"capacity\": …" gives «
    // état de ménage », « capacité ».
    if (!fields.isEmpty()) {
        item.reason = loc.pick(u"La valeur de %1 manque ou n'est pas acceptée par ce poste.",
                               u"The value of %1 is missing or not accepted by this desk.")
                          .arg(quoted(fields, loc));
    } else {
        item.reason = loc.pick(u"Ce poste n'a pas pu enregistrer cet enregistrement tel que le serveur l'a "
                               u"envoyé.",
                               u"This desk could not store this record as the server sent it.");
    }
    // The field case and the generic case share this action, because in both the fix has to come
    // from where the record was entered.
    item.action = loc.pick(u"Faites-le corriger là où il a été saisi (un autre poste ou le serveur) : la copie "
                           u"corrigée arrivera d'elle-même. Si ce n'est pas possible, mettez-le de côté.",
                           u"Have it corrected where it was entered (another desk or the server): the "
                           u"corrected copy will arrive by itself. If that cannot be done, set it aside.");
    return item;
}

HeldRecordItem describePushRefusal(const QString &collection, int status, const QString &code, qint64 rows,
                                   const AppLocalizations &loc)
{
    // The status is shown alone when the code is empty: status 422 with code "VALIDATION" gives
    // "422 VALIDATION", and 500 with no code gives "500".
    const QString answer = code.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(code);
    // The id is empty because the entry stands for every waiting change of the collection, not one
    // record. It cannot be set aside because these changes are this desk's own and are pushed
    // again at every run.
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
    // The collection is taken by value, so the replace only alters this copy. "room-types" reads
    // the table "room_types". Only rows not yet pushed (synced = 0) are counted.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE synced = 0")
                            .arg(collection.replace(QLatin1Char('-'), QLatin1Char('_')));
    // The lambda holds its own copy of the statement and returns the count read from the first
    // column.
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
    // The stable sort keeps the order that allHeldRecords returned within each collection. A
    // collection missing from SyncService::collections has index -1 and sorts before all the
    // others.
    std::stable_sort(items.begin(), items.end(), [&order](const HeldRecordItem &a, const HeldRecordItem &b) {
        return order.indexOf(a.collection) < order.indexOf(b.collection);
    });
    // Refusals are appended after the sort, so they always follow the held records. A refusal
    // whose collection has no unsynced rows left is not listed.
    for (const SyncService::PushRefusal &refusal : SyncService::pushRefusals()) {
        const qint64 rows = co_await unsyncedRows(refusal.collection);
        if (rows > 0)
            items.append(describePushRefusal(refusal.collection, refusal.status, refusal.code, rows, loc));
    }
    co_return items;
}

QCoro::Task<HeldRecordCounts> heldRecordCounts()
{
    // The waiting count adds one per refused collection that still has unsynced rows, not one per
    // row. Three held records and two such collections give waiting = 5.
    const qint64 waiting = co_await SyncMetaDao::heldRecordCount();
    const qint64 setAside = co_await SyncMetaDao::setAsideRecordCount();
    int refused = 0;
    for (const SyncService::PushRefusal &refusal : SyncService::pushRefusals()) {
        const qint64 rows = co_await unsyncedRows(refusal.collection);
        if (rows > 0)
            ++refused;
    }
    // The 64-bit counts are narrowed to int for the struct.
    co_return HeldRecordCounts{int(waiting) + refused, int(setAside)};
}

QCoro::Task<bool> setHeldRecordAside(QString collection, QString id)
{
    // Hands the moved strings to SyncMetaDao and returns its answer: false when the record is no
    // longer held.
    co_return co_await SyncMetaDao::setRecordAside(std::move(collection), std::move(id));
}

} // namespace quelmo
