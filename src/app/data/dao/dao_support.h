#pragma once

// Small helpers shared by the data-access objects' sources.

#include <QString>

#include <optional>

namespace quelmo::dao {

// The id of a model that an update names its row by; std::invalid_argument naming `operation`
// when the model has none, so that nothing is written.
const QString &requireId(const std::optional<QString> &id, const char *operation);

} // namespace quelmo::dao
