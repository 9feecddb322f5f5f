#include "data/dao/dao_support.h"

#include "data/database/table_access.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/sql/builders.h"
#include "platform/sql/connection.h"
#include "platform/sql/functions.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace quelmo::dao {

const QString &requireId(const std::optional<QString> &id, const char *operation)
{
    if (!id)
        throw std::invalid_argument(std::string(operation) + ": the model has no id");
    return *id;
}

sql::Expr holdsItsRoomOver(const QDateTime &from, const QDateTime &to)
{
    const sql::Expr stillToBeUsed =
        col(&Reservation::stayStatus).isIn({StayStatus::expected, StayStatus::checkedIn});
    // Found through the room's stays by arrival, between the earliest one that may still be there
    // at `from` and `to`: a few stays, where those leaving after `from` are all its bookings to come.
    return col(&Reservation::deletedAt).isNull() && col(&Reservation::isCancelled).eq(false) &&
           stillToBeUsed && col(&Reservation::checkIn).lt(to) && arrivedWithinLongestStayOf(from) &&
           notIndexed(col(&Reservation::checkOut)).gt(from);
}

sql::Expr arrivedWithinLongestStayOf(const QDateTime &from)
{
    // The length as the index res_length holds it; no stays: no longest, and nothing arrived.
    return sql::Expr::raw(QStringLiteral("%1 > ? - (SELECT MAX(\"longest\".\"check_out\" - "
                                         "\"longest\".\"check_in\") FROM \"reservations\" AS \"longest\")")
                              .arg(col(&Reservation::checkIn).sql()),
                          {sql::Value(from)});
}

sql::Expr occupiesItsRoom()
{
    return col(&Reservation::deletedAt).isNull() && col(&Reservation::isCancelled).eq(false) &&
           col(&Reservation::stayStatus).eq(StayStatus::checkedIn);
}

std::vector<sql::Expr> roomNumberOrder()
{
    // The stored sort key of the numbers (sort_keys.h), which an index of each hotel's rooms
    // holds in order.
    return {RoomsTable().column(QStringLiteral("number_key")).expr()};
}

sql::Expr stayEnd()
{
    const QString checkIn = col(&Reservation::checkIn).sql();
    const QString checkOut = col(&Reservation::checkOut).sql();
    const QString departed = col(&Reservation::departedAt).sql();
    return sql::Expr::raw(
        QStringLiteral("(CASE %1 WHEN ? THEN COALESCE(MIN(%2, %3), %2) WHEN ? THEN %4 ELSE %2 END)")
            .arg(col(&Reservation::stayStatus).sql(), checkOut, departed, checkIn),
                          {toSqlValue(StayStatus::checkedOut), toSqlValue(StayStatus::noShow)});
}

sql::Expr containsText(const sql::Expr &column, const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString folded = sql::foldedText(text);
    return sql::Expr::raw(QStringLiteral("instr(fold_text(%1), ?) > 0").arg(column.sql()), [&] {
        std::vector<sql::Value> params = column.params();
        params.emplace_back(folded);
        return params;
    }());
}

sql::Expr notIndexed(const sql::Expr &term)
{
    return sql::Expr::raw(QStringLiteral("+") + term.sql(), term.params());
}

Unwanted Unwanted::read(sql::Connection &connection, const QString &table, const WantedId &id)
{
    const QString column = id.column.sql();
    const QString from = sql::quoteIdentifier(table);
    Unwanted unwanted;
    if (id.fewDistinct) {
        // From the least, each next id is a seek in the index (the least of those above): a few
        // hundred ids cost a few hundred seeks however many rows name them.
        const QString present =
            QStringLiteral("WITH RECURSIVE \"present\"(\"v\") AS (SELECT MIN(%1) FROM %2 UNION ALL "
                           "SELECT (SELECT MIN(%1) FROM %2 WHERE %1 > \"present\".\"v\") FROM \"present\" "
                           "WHERE \"present\".\"v\" IS NOT NULL) "
                           "SELECT \"v\" FROM \"present\" WHERE \"v\" IS NOT NULL EXCEPT ")
                .arg(column, from);
        connection.forEach(present + id.wanted.sql, id.wanted.params,
                           [&](const sql::Row &row) { unwanted.values.push_back(row.at(0)); });
        return unwanted;
    }
    // Many ids: both lists read in order, the column's along its index, and their difference taken
    // here in one pass over the two, where SQLite would build and search a table of either.
    const auto sortedTexts = [&](const QString &sql, const std::vector<sql::Value> &params) {
        QStringList texts;
        connection.forEach(sql, params, [&](const sql::Row &row) { texts.append(row.at(0).toText()); });
        if (!std::is_sorted(texts.cbegin(), texts.cend()))
            std::sort(texts.begin(), texts.end());
        return texts;
    };
    const QStringList present =
        sortedTexts(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY 1").arg(column, from), {});
    const QStringList wanted =
        sortedTexts(QStringLiteral("SELECT * FROM (%1) ORDER BY 1").arg(id.wanted.sql), id.wanted.params);
    std::vector<QString> missing;
    std::set_difference(present.cbegin(), present.cend(), wanted.cbegin(), wanted.cend(),
                        std::back_inserter(missing));
    for (QString &value : missing)
        unwanted.values.emplace_back(std::move(value));
    return unwanted;
}

bool Unwanted::fewEnough() const
{
    // A listed id costs the statement a bound value and each row a test: past a few hundred, the
    // joins do better.
    return values.size() <= 256;
}

sql::Expr Unwanted::excludedFrom(const sql::Expr &column) const
{
    if (values.empty())
        return {};
    std::vector<sql::Expr> items;
    items.reserve(values.size());
    for (const sql::Value &value : values)
        items.push_back(sql::Expr::bound(value));
    return !column.in(items);
}

qint64 countWanted(sql::Connection &connection, const QString &table, const sql::Expr &ownRows,
                   const std::vector<WantedId> &ids, const sql::Statement &joined)
{
    sql::Expr where = ownRows;
    for (const WantedId &id : ids) {
        const Unwanted unwanted = Unwanted::read(connection, table, id);
        if (!unwanted.fewEnough())
            return connection.selectValue(joined.sql, joined.params).toInt64();
        where = where && unwanted.excludedFrom(id.column);
    }
    sql::Select counted(table);
    counted.column(sql::countAll()).where(where);
    const sql::Statement statement = counted.build();
    return connection.selectValue(statement.sql, statement.params).toInt64();
}


bool liveValueTaken(sql::Connection &connection, const QString &table, const QString &column,
                    const QString &value, const std::optional<QString> &except)
{
    QString statement =
        QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? AND \"deleted_at\" IS NULL").arg(table, column);
    std::vector<sql::Value> params{sql::Value(value)};
    if (except) {
        statement += QStringLiteral(" AND \"id\" <> ?");
        params.push_back(sql::Value(*except));
    }
    return connection.selectOne(statement + QStringLiteral(" LIMIT 1"), std::move(params)).has_value();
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

} // namespace quelmo::dao
