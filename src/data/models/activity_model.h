#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/model_hash.h"
#include "data/models/user_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The activity journal: one entry per change made by a user, and the period filter of the journal
// screen.

namespace quelmo {

// One journal entry. No copyWith, no value equality.
struct ActivityModel
{
    std::optional<QString> id{};
    std::optional<QString> label{}; // the activity code, such as "reservation_created"
    std::optional<QString> description{};
    std::optional<QDateTime> date{};
    std::optional<QString> userId{};
    std::optional<UserModel> user{}; // set only when read with its users row
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    static ActivityModel fromJson(const QJsonObject &json);
    // "id", "label", "description", "date", "userId" and the times, null values included; never
    // the user.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static ActivityModel fromData(const Activity &row);
    static ActivityModel fromData(const Activity &row, const std::optional<User> &user);
};

// A period of the journal: from `from` (inside) to `to` (the first instant after it). Compared
// and hashed by value (by instant), so it keys the journal provider.
struct ActivityFilter
{
    QDateTime from{};
    QDateTime to{};

    friend bool operator==(const ActivityFilter &, const ActivityFilter &) = default;
};
size_t qHash(const ActivityFilter &filter, size_t seed = 0) noexcept;

} // namespace quelmo

template<>
struct std::hash<quelmo::ActivityFilter> : quelmo::HashByQHash<quelmo::ActivityFilter>
{};
