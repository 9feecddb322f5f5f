/*
 * Implements the table-write rebuild hook and the scoped saving flag, both tied to a provider Ref.
 */
#include "state/providers/provider_support.h"

#include "data/database/app_database.h"

#include <QObject>
#include <QSet>

#include <utility>

namespace quelmo {

void rebuildAfterWrites(const state::Ref &ref, const QStringList &tables)
{
    QSet<QString> watched;
    for (const QString &table : tables)
        watched.insert(table.toLower());
    AppDatabase *database = &db();
    const QMetaObject::Connection connection = QObject::connect(
        database, &sql::Database::tablesChanged, database, [ref, watched](const QSet<QString> &changed) {
            // The ref is checked as mounted before invalidating, so a signal that reaches a
            // replaced build does nothing.
            if (changed.intersects(watched) && ref.mounted())
                ref.invalidateSelf();
        });
    // Disconnecting on dispose keeps each rebuild from adding another connection.
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

RaisedFlag::RaisedFlag(state::Ref ref, const state::StateProvider<bool> &flag)
    : m_ref(std::move(ref))
    , m_flag(&flag)
{
    m_ref.set(*m_flag, true);
}

RaisedFlag::~RaisedFlag()
{
    try {
        lower();
    } catch (...) {
        // The container is gone (the application is closing): there is no flag left to lower.
    }
}

void RaisedFlag::lower()
{
    // The exchange makes lowering happen at most once: after an explicit lower(), the destructor
    // writes nothing.
    if (std::exchange(m_raised, false))
        m_ref.set(*m_flag, false);
}

} // namespace quelmo
