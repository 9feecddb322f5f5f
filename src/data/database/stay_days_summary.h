#pragma once

// How many stays each hotel held per local calendar day, kept beside the stays so that the
// occupancy figures of a period (the guests in house at noon of each day, the nights of each day
// or month) read a row per day instead of every stay of the period with its room, type and guest.
//
// "stays_by_day" holds, for each hotel and each local day (days since 1970-01-01 in the zone of
// "takings_zone_offsets", as the takings' days: takings_summary.h), how many counted stays had
// their guest in house at noon ("in_house": from the check-in to the end of the stay, as
// dao::stayEnd gives it: a guest who left early left then, a no-show never came) and how many
// spent that day's night ("nights": the days from the check-in's to the end's); a day where both
// are 0 has no row. A stay counts while it is live and not cancelled, and its room, the room's type
// and its guest are live, for the hotel of its room. Triggers on the four tables, in plain SQL,
// keep the counts whoever writes (the screens, the synchronisation's pull, the automatic check-in
// and check-out, any SQLite program): every statement that may change a count writes the table,
// so a watch of it runs again after every such change. The days of a stay are enumerated through
// "stays_day_steps" (0 to 1023, twice: stays up to a million days). Never synchronised.
//
// The days are local: the counts are filled again with the takings' sums whenever those are
// (takings::rebuild), and read only while the takings are keyed in the current zone.

#include "data/database/app_database.h"

#include <QString>

#include <vector>

namespace quelmo::stayDays {

inline const QString dailyTable = QStringLiteral("stays_by_day");
inline const QString stepsTable = QStringLiteral("stays_day_steps");

// The two tables and their triggers, in creation order (tables first).
std::vector<SchemaEntity> entities();

// Empties the counts and fills them again from the stored stays, in the zone the offsets table
// holds; fills the steps when they are missing. On the worker, inside a transaction. Nothing when
// the file does not hold the counts (a step before the one that made them, a test's own schema).
void rebuild(sql::Connection &connection);

} // namespace quelmo::stayDays
