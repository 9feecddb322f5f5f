#pragma once

// Watched lists read page by page (internal to data/dao).

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quelmo::dao {

// A joined select read as a list, page by page. Its order is `keys`, every one in the direction
// `order`, the last one unique among the rows (the first table's rowid), so that pages neither
// overlap nor skip a row and a page can start after any row's key. `cap` bounds the length of
// the list (the dashboard shows ten reservations).
class ListQuery
{
public:
    ListQuery(JoinedSelect select, std::vector<sql::Expr> keys, sql::Order order,
              std::optional<qint64> cap = std::nullopt);

    QStringList tables() const { return m_select.tables(); }

    // The rows of the page that starts at `start` (at its key when it has one, else at its
    // offset): up to `limit` of them, fewer at the end of the list, and the key of the last one.
    std::pair<QList<JoinedRow>, QVariantList> read(sql::Connection &connection, const PageStart &start,
                                                   qint64 limit) const;

private:
    JoinedSelect m_select;
    std::vector<sql::Expr> m_keys;
    sql::Order m_order;
    std::optional<qint64> m_cap;
};

// The pages of a ListQuery as models: `model(row)` makes one of each joined row, and
// `finish(c, models)` may add what other statements read (the relations of a page's rows).
template<class T, class Model, class Finish>
struct ModelPages
{
    ListQuery list;
    Model model;
    Finish finish;

    Page<T> rows(sql::Connection &c, const PageStart &start, qint64 limit) const
    {
        auto [joined, lastKey] = list.read(c, start, limit);
        Page<T> page{.rows = {}, .lastKey = std::move(lastKey)};
        page.rows.reserve(joined.size());
        for (const JoinedRow &row : joined)
            page.rows.append(model(row));
        finish(c, page.rows);
        return page;
    }
};

template<class T, class Model, class Finish = void (*)(sql::Connection &, QList<T> &)>
ModelPages<T, Model, Finish> modelPages(
    ListQuery list, Model model, Finish finish = [](sql::Connection &, QList<T> &) {})
{
    return {std::move(list), std::move(model), std::move(finish)};
}

// The rowid of a table of the select: the last key of a list's order, which never ties.
inline sql::Expr rowidOf(const Table &table)
{
    return sql::Expr::column(table.statementName(), QStringLiteral("rowid"));
}

// A list query as the screens see it: `rows(c, start, limit)` gives a Page of models (their
// relations attached), in the list's order. It runs on the worker; one query object is shared by
// every job that reads the list.
template<class Q>
concept PagedQuery = requires(const Q &query, sql::Connection &c)
{
    query.rows(c, PageStart{}, qint64(0));
};

// The list as looks (Paged): its first page read in one job, again after every committed write to
// `tables`, the tables the query reads; later pages are read on demand, each in a job of its own.
// So a write costs the statements of one page, however long the list.
template<class T, PagedQuery Q>
Stream<Paged<T>> watchPaged(const QStringList &tables, Q query)
{
    auto shared = std::make_shared<const Q>(std::move(query));
    auto reader = std::make_shared<const typename Paged<T>::Reader>(
        [shared](PageStart start, qint64 limit) -> QCoro::Task<Page<T>> {
            // Named: g++ 12 destroys a temporary made inside co_await twice.
            auto job = [shared, start = std::move(start), limit](sql::Connection &c) {
                return shared->rows(c, start, limit);
            };
            co_return co_await db().run(std::move(job));
        });
    return db().watch(tables, [shared, reader](sql::Connection &c) {
        Paged<T> look;
        look.head = shared->rows(c, PageStart{}, pageRows);
        look.complete = look.head.rows.size() < pageRows;
        if (!look.complete)
            look.reader = reader;
        look.revision = Paged<T>::nextRevision();
        return look;
    });
}

} // namespace quelmo::dao
