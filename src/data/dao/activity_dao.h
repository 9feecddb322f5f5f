#pragma once

// The activity journal: who changed what, and when. Every user-initiated write appends its entry
// as the LAST step of its own transaction (ActivityDao::journaled), so that an entry that cannot
// be stored (no acting user: the journal's user column is required) undoes the whole write.
//
// Synchronous forms take the connection of a job that is already running (db().run /
// db().transaction) and run inside it; the asynchronous forms are jobs of their own.

#include "data/models/activity_model.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"
#include "platform/sql/connection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <type_traits>

namespace quelmo {

// The activity codes, one per kind of user write.
struct ActivityCode
{
    static constexpr QStringView reservationCreated = u"reservation_created";
    // Also the automatic check-in and check-out batches, when they are given an acting user.
    static constexpr QStringView reservationUpdated = u"reservation_updated";
    static constexpr QStringView paymentCreated = u"payment_created";
    static constexpr QStringView clientCreated = u"client_created";
    static constexpr QStringView clientUpdated = u"client_updated";
    static constexpr QStringView clientDeleted = u"client_deleted";
    static constexpr QStringView roomCreated = u"room_created";
    static constexpr QStringView roomUpdated = u"room_updated";
    static constexpr QStringView roomDeleted = u"room_deleted";
    static constexpr QStringView roomAmenityCreated = u"room_amenity_created";
    static constexpr QStringView userCreated = u"user_created";
    static constexpr QStringView userUpdated = u"user_updated";
    static constexpr QStringView userDeleted = u"user_deleted";
    static constexpr QStringView hotelUpdated = u"hotel_updated";
    static constexpr QStringView taskCreated = u"task_created";
};

class ActivityDao final
{
public:
    ActivityDao() = delete;

    // Appends one entry: its label, description, date and user id where the entry has them (an
    // absent date becomes the current time); its id, user and common times are not used. Opens no
    // transaction of its own. Throws InvalidDataException when the label or the user id is
    // missing, before any SQL runs.
    static void insertActivity(sql::Connection &connection, const ActivityModel &entry);
    static QCoro::Task<void> insertActivity(ActivityModel entry);
    // The entry every writer appends: `code`, the current local time and the acting user.
    static void insertActivity(sql::Connection &connection, QStringView code,
                               const std::optional<QString> &userId);

    // Runs write(connection) and then appends the entry `code` by `userId`, both in one
    // transaction (a savepoint when the caller already holds one), and returns what the write
    // returned. Any failure, the entry's included, rolls back both and travels on.
    //     return ActivityDao::journaled(c, ActivityCode::clientCreated, userId,
    //                                   [&](sql::Connection &t) { return insert(t, row); });
    template<class F>
    static auto journaled(sql::Connection &connection, QStringView code, const std::optional<QString> &userId,
                          F &&write)
    {
        return connection.transaction([&](sql::Connection &t) {
            if constexpr (std::is_void_v<std::invoke_result_t<F &, sql::Connection &>>) {
                write(t);
                insertActivity(t, code, userId);
            } else {
                auto result = write(t);
                insertActivity(t, code, userId);
                return result;
            }
        });
    }

    // The live entries of the hotel's live users (the hotel of an entry is that of its user),
    // within [filter.from, filter.to) when a filter is given (compared in whole seconds), each with
    // its user, in no fixed order. Emits when listened to and after every write to "activities"
    // or "users". Keep the returned Stream alive while listening: a Subscription alone does not.
    static Stream<QList<ActivityModel>> watchByHotelId(const QString &hotelId,
                                                       const std::optional<ActivityFilter> &filter);

    // How many of those entries there are, again after every write to "activities" or "users".
    static Stream<qint64> watchCountByHotelId(const QString &hotelId, const std::optional<ActivityFilter> &filter);

    // The same entries as a list read page by page (Paged), the latest first: the journal's. A new
    // first page after every write to "activities" or "users".
    static Stream<Paged<ActivityModel>> watchPages(QString hotelId, std::optional<ActivityFilter> filter);

    // The read-and-mark pair of the synchronisation: every unsynchronised entry, deleted ones
    // included, without its user; and the mark of the pushed entries that are still unchanged
    // (returns the ids marked).
    static QCoro::Task<QList<ActivityModel>> getUnsyncedActivities();
    static QCoro::Task<QStringList> markActivitySynced(QList<ActivityModel> pushed);
    static QStringList markActivitySynced(sql::Connection &connection, const QList<ActivityModel> &pushed);
};

} // namespace quelmo
