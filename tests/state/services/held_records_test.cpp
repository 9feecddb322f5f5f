/*
 * Checks that describeHeldRecord turns a held entry (its collection plus a record's id, fields and
 * refusal reason) into a HeldRecordItem whose kind, label, reason, action and detail follow the
 * locale from lookupAppLocalizations. The entry helper builds each input, a table of cases sets
 * out what each locale should show, and one loop checks every case against the same rules.
 */
#include "state/services/held_records.h"

#include "base/l10n/app_localizations.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Every entry gets the same id, so a record with no field to name it by falls back to "#" and the
// id's first eight characters, as the room-images case expects "#0f3c9a7e".
HeldEntry entry(const QString &collection, const QJsonObject &record, const QString &reason)
{
    return {collection, HeldRecord{QStringLiteral("0f3c9a7e-1111-2222-3333-444455556666"), record, reason}};
}

} // namespace

// Each held record is told by its kind and the label a person knows it by, with the reason in
// plain words naming the fields at fault as the forms name them, in French and in English; the
// detail line keeps the reason as it was written, in French said in French.
TEST(HeldRecordText, aHeldRecordIsToldByKindLabelAndReasonInBothLanguages)
{
    struct Case
    {
        const char *locale;
        HeldEntry held;
        QString kind, label;
        // Fragments that must each appear in the reason; an empty list, as for room-images and
        // users, leaves the reason unchecked.
        QStringList reasonHolds;
        QString detail; // empty: the reason as written
    };
    const QString refusedField = QStringLiteral("\"hkStatus\": unknown value \"shiny\"");
    const QString missingRoom = QStringLiteral("\"roomId\": no record of \"rooms\" holds this id");
    const QString missingStay = QStringLiteral("\"reservationId\": no record of \"reservations\" holds this id");
    // Two faults joined by "; " so that the French case can check that both fields are named and
    // the separator is translated.
    const QString wrongType = QStringLiteral("\"preferences\": expected text, got a number; \"floor\": expected a "
                                             "whole number, got null");
    const Case cases[] = {
        {"en", entry("rooms", {{"number", "101"}}, refusedField), "Room", "101", {"\u201chousekeeping status\u201d"}, {}},
        {"fr", entry("rooms", {{"number", "101"}}, refusedField), "Chambre", "101", {"« état de ménage »"},
         "« état de ménage » : valeur inconnue \"shiny\""},
        {"fr", entry("clients", {{"name", "Awa Diop"}}, wrongType), "Client", "Awa Diop",
         {"« préférences »", "« étage »"},
         "« préférences » : un texte est attendu, reçu : un nombre ; « étage » : un nombre entier est attendu, "
         "reçu : null"},
        {"en", entry("clients", {{"name", "  Awa   Diop "}}, "\"phone\": required; \"email\": required"),
         "Client", "Awa Diop", {"\u201cphone\u201d", "\u201ce-mail\u201d"}, {}},
        {"en", entry("reservations", {{"reference", "R-2031-7"}}, "datatype mismatch"), "Reservation",
         "R-2031-7", {"as the server sent it"}, {}},
        {"fr", entry("payments", {{"amount", 15000}}, "UNIQUE constraint failed: payments.id"), "Paiement",
         "15000", {"même valeur"}, {}},
        {"en", entry("room-images", {{"roomId", "r1"}}, refusedField), "Room picture", "#0f3c9a7e", {}, {}},
        {"en", entry("users", {{"email", "awa@hotel.test"}}, refusedField), "User", "awa@hotel.test", {}, {}},
        {"en", entry("reservations", {{"reference", "R-2031-8"}}, missingRoom), "Reservation", "R-2031-8",
         {"\u201cRoom\u201d", "not on this desk"}, {}},
        {"fr", entry("payments", {{"amount", 5000}}, missingStay), "Paiement", "5000",
         {"« Réservation »", "pas sur ce poste"},
         "« réservation » : aucun enregistrement de \"reservations\" sur ce poste ne porte cet identifiant"},
    };
    for (const Case &c : cases) {
        // Several cases share a locale or a collection, so the trace names both to show which row
        // failed.
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.held.collection.toStdString());
        const HeldRecordItem item =
            describeHeldRecord(c.held, lookupAppLocalizations(QString::fromLatin1(c.locale)));
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.label, c.label);
        for (const QString &part : c.reasonHolds)
            EXPECT_TRUE(item.reason.contains(part)) << item.reason.toStdString();
        // No case fixes the wording of the action, so only its presence is checked.
        EXPECT_FALSE(item.action.isEmpty());
        EXPECT_EQ(item.detail, c.detail.isEmpty() ? c.held.held.reason : c.detail);
    }
}
