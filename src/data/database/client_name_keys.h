#pragma once

// The clients' sort key of their names: "name_key" holds sql::nameKey(name), so that a plain
// index gives a group's clients in the order a reader gives their names (accents and case aside)
// and the register seeks to its next page on it, with nothing in the stored schema that only this
// application can evaluate.
//
// Who keeps it: the application's connection, through two triggers of its own (TEMP: they live
// with the connection and never in the file), on every insert and every change of a name, whatever
// writes it (the screens, the synchronisation's pull and merge). Another program may write the
// file too: a client it adds has no key, and a stored trigger empties the key of a name it
// changes; the opening fills every empty key again, found through an index of the empty ones
// alone. Until then such a client stands first in the register.

#include "data/database/app_database.h"

#include <vector>

namespace quelmo::clientNameKeys {

// The stored index of the clients without a key and the trigger that empties a key whose name
// changed without it, in creation order.
std::vector<SchemaEntity> entities();

// Whether the entities store the key (the application's do; a test's own schema may not).
bool isHeldBy(const std::vector<SchemaEntity> &entities);

// The opening's part, on the worker: the connection's own triggers, then the empty keys filled.
void keepOnConnection(sql::Connection &connection);

} // namespace quelmo::clientNameKeys
