#pragma once

#include "app/data/models/sync_meta_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quelmo {

// The synchronisation's bookmarks: the time of each collection's last pull ("rooms_last_sync",
// ...). The synchronisation writes them itself.
class SyncMetaDao final
{
public:
    SyncMetaDao() = delete;

    // The bookmark stored under the key, or nothing before the collection's first pull.
    static QCoro::Task<std::optional<SyncMetaModel>> getSyncMetaByKey(QString key);
};

} // namespace quelmo
