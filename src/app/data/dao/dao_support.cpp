#include "app/data/dao/dao_support.h"

#include "app/data/database/table_access.h"
#include "app/data/database/tables/activity_table.h"
#include "app/data/database/tables/reservation_table.h"
#include "platform/clock.h"

namespace quelmo::dao {

void appendActivity(sql::Connection &connection, const QString &code, const std::optional<QString> &userId)
{
    insert(connection, ActivitiesCompanion{.label = Value(code),
                                           .date = Value(currentDateTime()),
                                           .userId = absentIfNull(userId)});
}

QString freeReference(sql::Connection &connection, const QString &table, QString (*generate)())
{
    const QString holder = sql::Select(table)
                               .column(sql::Expr::raw(QStringLiteral("1")))
                               .where(sql::Expr::column(table, QStringLiteral("reference")).eq(QString()))
                               .limit(1)
                               .build()
                               .sql;
    for (;;) {
        QString reference = generate();
        if (!connection.selectOne(holder, {reference, 1}))
            return reference;
    }
}

sql::Expr holdsItsRoomOver(const QDateTime &from, const QDateTime &to)
{
    return col(&Reservation::deletedAt).isNull() && col(&Reservation::isCancelled).eq(false) &&
           col(&Reservation::checkIn).lt(to) && col(&Reservation::checkOut).gt(from);
}

} // namespace quelmo::dao
