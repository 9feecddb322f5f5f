/*
 * Rejects a model that has no id before an update, throwing std::invalid_argument prefixed with
 * the operation's name.
 */
#include "app/data/dao/dao_support.h"

#include <stdexcept>
#include <string>

namespace quelmo::dao {

const QString &requireId(const std::optional<QString> &id, const char *operation)
{
    if (!id)
        throw std::invalid_argument(std::string(operation) + ": the model has no id");
    return *id;
}

} // namespace quelmo::dao
