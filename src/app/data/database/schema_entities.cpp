#include "app/data/database/app_database.h"

namespace quelmo {

std::vector<SchemaEntity> appSchemaEntities()
{
    // The table declarations and index definitions are added here, tables first, in creation order.
    return {};
}

} // namespace quelmo
