#pragma once

#include "data/database/schema_fwd.h"

#include <QString>

#include <optional>

namespace quelmo {

// The stored value of one synchronisation bookmark: the time of a collection's last pull, as
// UTC ISO-8601 text. Read from the database only; no server form.
struct SyncMetaModel
{
    std::optional<QString> since{};

    static SyncMetaModel fromData(const SyncMetaData &row);
};

} // namespace quelmo
