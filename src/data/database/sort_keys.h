#pragma once

// The stored sort keys of the lists whose order SQLite cannot give from a column alone: the
// clients' "name_key" holds sql::nameKey(name) (a reader's order of names, accents and case aside)
// and the rooms' "number_key" sql::numberKey(number) (2 before 10, "A2" before "A12"), so that a
// plain index gives those lists in order and each page seeks to the next on it, with nothing in
// the stored schema that only this application can evaluate.
//
// Who keeps them: the application's connection, through triggers of its own (TEMP: they live with
// the connection and never in the file), on every insert and every change of the text, whatever
// writes it (the screens, the synchronisation's pull and merge). Another program may write the
// file too: a row it adds has no key, and a stored trigger empties the key of a text it changes;
// the opening fills every empty key again, found through an index of the empty ones alone. Until
// then such a row stands first in its list.

#include "data/database/app_database.h"

#include <vector>

namespace quelmo::sortKeys {

// One kept key: `column` of `table` holds `function`(`source`); its stored entities are named
// `prefix`_unkept (the index of the rows without a key) and `prefix`_renamed (the trigger).
struct KeptKey
{
    QString table;
    QString column;
    QString source;
    QString function;
    QString prefix;
};

// The clients' name key, then the rooms' number key.
const std::vector<KeptKey> &keptKeys();

// Each key's stored index of the rows without a key and trigger that empties a key whose text
// changed without it, in creation order.
std::vector<SchemaEntity> entities();

// The opening's part, on the worker, for each key whose table the entities store it in (the
// application's do; a test's own schema may not): the connection's own triggers, then the empty
// keys filled.
void keepOnConnection(sql::Connection &connection, const std::vector<SchemaEntity> &entities);

// Writes every key of the file again where it is not what its text gives (a trigger that was
// missing let another program's changes through).
void refresh(sql::Connection &connection, const std::vector<SchemaEntity> &entities);

} // namespace quelmo::sortKeys
