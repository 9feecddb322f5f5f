/*
 * Turns the activity codes the data layer writes into the journal into a readable sentence in the
 * current language. A fixed table pairs each code with an English and a French sentence, and the
 * static method looks the code up there and lets the localisations pick the French or the English
 * text. A code not in the table passes through unchanged.
 */
#include "ui/pages/journal/user_activity.h"

#include "base/l10n/app_localizations.h"

#include <QHash>

namespace quelmo {
namespace {

// One code's sentence in both languages. Both views point at u"" string literals, which have
// static storage, so the views stay valid for the life of the program.
struct Sentence
{
    QStringView english;
    QStringView french;
};

// The table is a function-local static: it is built once, on the first call, and C++ makes that
// first initialisation safe even if two threads call at once. Later calls get the same map without
// rebuilding it.
const QHash<QString, Sentence> &sentences()
{
    // Keys follow the pattern entity_action, with the actions created, updated and deleted. Room
    // amenities have only created and deleted.
    static const QHash<QString, Sentence> s_table{
        {QStringLiteral("reservation_created"), {u"Reservation created", u"Réservation créée"}},
        {QStringLiteral("reservation_updated"), {u"Reservation updated", u"Réservation mise à jour"}},
        {QStringLiteral("reservation_deleted"), {u"Reservation deleted", u"Réservation supprimée"}},
        {QStringLiteral("amenity_created"), {u"Amenity added", u"Équipement ajouté"}},
        {QStringLiteral("amenity_updated"), {u"Amenity updated", u"Équipement mis à jour"}},
        {QStringLiteral("amenity_deleted"), {u"Amenity deleted", u"Équipement supprimé"}},
        {QStringLiteral("room_amenity_created"), {u"Room amenity added", u"Équipement de chambre ajouté"}},
        {QStringLiteral("room_amenity_deleted"),
         {u"Room amenity removed", u"Équipement de chambre supprimé"}},
        {QStringLiteral("client_created"), {u"Client added", u"Client ajouté"}},
        {QStringLiteral("client_updated"), {u"Client updated", u"Client mis à jour"}},
        {QStringLiteral("client_deleted"), {u"Client deleted", u"Client supprimé"}},
        {QStringLiteral("extra_created"), {u"Extra added", u"Extra ajouté"}},
        {QStringLiteral("extra_updated"), {u"Extra updated", u"Extra mis à jour"}},
        {QStringLiteral("extra_deleted"), {u"Extra deleted", u"Extra supprimé"}},
        {QStringLiteral("group_created"), {u"Group added", u"Groupe ajouté"}},
        {QStringLiteral("group_updated"), {u"Group updated", u"Groupe mis à jour"}},
        {QStringLiteral("group_deleted"), {u"Group deleted", u"Groupe supprimé"}},
        {QStringLiteral("hotel_created"), {u"Hotel added", u"Hôtel ajouté"}},
        {QStringLiteral("hotel_updated"), {u"Hotel updated", u"Hôtel mis à jour"}},
        {QStringLiteral("hotel_deleted"), {u"Hotel deleted", u"Hôtel supprimé"}},
        {QStringLiteral("payment_created"), {u"Payment added", u"Paiement ajouté"}},
        {QStringLiteral("payment_updated"), {u"Payment updated", u"Paiement mis à jour"}},
        {QStringLiteral("payment_deleted"), {u"Payment deleted", u"Paiement supprimé"}},
        {QStringLiteral("room_created"), {u"Room added", u"Chambre ajoutée"}},
        {QStringLiteral("room_updated"), {u"Room updated", u"Chambre mise à jour"}},
        {QStringLiteral("room_deleted"), {u"Room deleted", u"Chambre supprimée"}},
        {QStringLiteral("task_created"), {u"Task added", u"Tâche ajoutée"}},
        {QStringLiteral("task_updated"), {u"Task updated", u"Tâche mise à jour"}},
        {QStringLiteral("task_deleted"), {u"Task deleted", u"Tâche supprimée"}},
        {QStringLiteral("user_created"), {u"User added", u"Utilisateur ajouté"}},
        {QStringLiteral("user_updated"), {u"User updated", u"Utilisateur mis à jour"}},
        {QStringLiteral("user_deleted"), {u"User deleted", u"Utilisateur supprimé"}},
    };
    return s_table;
}

} // namespace

QString UserActivity::fromTranslate(const AppLocalizations &loc, const QString &code)
{
    // The lookup is an exact QHash match, so "Room_Created" or "room-created" are not found and
    // take the fallback below.
    const auto found = sentences().constFind(code);
    // An unknown code comes back as given, so an entry with a code added later still shows
    // something readable rather than an empty cell.
    if (found == sentences().cend())
        return code;
    // The French text is passed first and the English second, the same order every loc.pick call
    // in these pages uses.
    return loc.pick(found->french, found->english);
}

} // namespace quelmo
