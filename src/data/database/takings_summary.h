#pragma once

// What each hotel took per local calendar day, kept beside the payments so that the figures of a
// period read a few hundred rows instead of every payment of the period with its stay, room and
// client.
//
// "takings_by_day" holds, for each hotel and each local day (days since 1970-01-01 in the local
// zone, as local_day() gives them; the triggers read the zone's offsets from
// "takings_zone_offsets", so that they need no function of the application and any SQLite program
// writing a payment keeps the sums right), the total of the counted payments dated that day (a non-finite
// amount counts 0) and how many they are; a day without counted payments has no row. A payment
// counts while it, its reservation, the reservation's room and its client are live, for the hotel
// of the room. Triggers on the four tables keep the sums right whoever writes (the screens, the
// synchronisation's pull, the settling of derived states): no writer needs to know of them, and
// every statement that may change a sum writes "takings_by_day", so a watch of it re-runs after
// every change of the takings. Never synchronised.
//
// The days are local, so the sums depend on the machine's zone: "takings_zone" holds the zone they
// were keyed in. The opening rebuilds them when the database opens in another zone; until then (a
// zone changed while the application runs) readers see the mismatch and read the payments.

#include "data/database/app_database.h"

#include <QString>

#include <vector>

namespace quelmo {

namespace takings {

inline const QString dailyTable = QStringLiteral("takings_by_day");
inline const QString zoneTable = QStringLiteral("takings_zone");
// The zone's offset from UTC (seconds, east positive) from each instant on ("since", Unix
// seconds) until the next row's: the spans between the zone's transitions, the first one from the
// earliest instant. Written with the zone's name by rebuild().
inline const QString offsetsTable = QStringLiteral("takings_zone_offsets");

// The local day (days since 1970-01-01) of the instant `seconds` (Unix seconds, an SQL
// expression) in the zone the offsets table holds, in SQL that SQLite itself evaluates: what
// local_day() gives in that zone.
QString localDayOf(const QString &seconds);
// The wall-clock seconds (local time read as if UTC) of the same instant, in the same zone.
QString localSecondsOf(const QString &seconds);

// The offsets table.
SchemaEntity offsetsEntity();

// Writes the offsets of the current local zone into the offsets table, in place of what it held.
void writeZoneOffsets(sql::Connection &connection);

// An amount as the takings count it, in SQL over the expression `amount`: a non-finite one counts
// 0 (SQLite keeps infinities).
QString countedAmount(const QString &amount);

// The three tables and their triggers, in creation order (tables first).
std::vector<SchemaEntity> entities();

// Whether the entities include the summary (the application's do; a test's own schema may not).
bool isHeldBy(const std::vector<SchemaEntity> &entities);

// Empties the sums, fills them again from the stored rows in the current local zone, and records
// that zone; the stays counted per local day (stay_days_summary.h) are filled again with them. On
// the worker, inside a transaction.
void rebuild(sql::Connection &connection);

// The opening's check: rebuilds the sums when they were keyed in another zone than the current one
// (or in none: a file made without recording it). In its own transaction when it rebuilds.
void keepInLocalZone(sql::Connection &connection);

// Whether the stored sums are keyed in the current local zone.
bool keyedInLocalZone(sql::Connection &connection);

} // namespace takings

} // namespace quelmo
