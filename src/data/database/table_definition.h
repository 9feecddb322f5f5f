#pragma once

// The machinery that turns one table declaration (its columns, each with its SQL name, its record
// field and its partial-row slot as member pointers) into everything the table does: its CREATE
// statement, row reading, column maps, defaults, text forms, equality, hash and JSON map.
//
// Include it only in the tables' declaration files (data/database/tables/*.cpp): it
// instantiates templates over every column, which is where compile time goes.

#include "data/database/table.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace quelmo {

// The kind of column that a field type (without std::optional) stands for.
template<class T>
constexpr ColumnKind fieldKind()
{
    if constexpr (std::is_same_v<T, QString>)
        return ColumnKind::Text;
    else if constexpr (std::is_same_v<T, qint64>)
        return ColumnKind::Integer;
    else if constexpr (std::is_same_v<T, double>)
        return ColumnKind::Real;
    else if constexpr (std::is_same_v<T, QByteArray>)
        return ColumnKind::Blob;
    else if constexpr (std::is_same_v<T, bool>)
        return ColumnKind::Boolean;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return ColumnKind::DateTime;
    else {
        static_assert(AppEnum<T>,
                      "a column's field is text, a number, bytes, a boolean, a date-time or an enumeration");
        return ColumnKind::Enumeration;
    }
}

// The client-side default of the boolean columns that have one (`is_active`, `is_cancelled`).
inline bool falseDefault()
{
    return false;
}

// One declared column of a table with record R and partial row C: a field of type T (std::optional
// for a nullable column) and its slot ColumnValue<T>.
template<class R, class C, class T>
struct ColumnDef
{
    using Field = T;
    using Base = UnwrappedT<T>;
    static constexpr bool nullable = IsOptional<T>::value;

    ColumnInfo info;
    T R::*field = nullptr;
    ColumnValue<T> C::*slot = nullptr;
    T (*clientDefault)() = nullptr;

    ColumnDef unique() const { return withConstraint(QStringLiteral("UNIQUE")); }
    // "REFERENCES <target>", the target written as given: u"hotels (id)", u"\"groups\" (id)".
    ColumnDef references(QStringView target) const
    {
        return withConstraint(QStringLiteral("REFERENCES ") + target.toString());
    }
    ColumnDef withSqlDefault(SqlDefault value) const
    {
        ColumnDef column = *this;
        column.info.sqlDefault = std::move(value);
        return column;
    }
    ColumnDef withClientDefault(T (*function)()) const
    {
        ColumnDef column = *this;
        column.clientDefault = function;
        column.info.clientDefault = true;
        return column;
    }

private:
    ColumnDef withConstraint(QString text) const
    {
        ColumnDef column = *this;
        column.info.constraint = std::move(text);
        return column;
    }
};

// A column by SQL name; its field name is the camelCase form, its kind and nullability follow the
// field's type. Boolean columns get their CHECK ("name" IN (0, 1)).
template<class R, class C, class T>
ColumnDef<R, C, T> column(QStringView sqlName, T R::*field, ColumnValue<T> C::*slot)
{
    ColumnDef<R, C, T> column;
    column.info.sqlName = sqlName.toString();
    column.info.fieldName = camelCase(column.info.sqlName);
    column.info.kind = fieldKind<UnwrappedT<T>>();
    column.info.nullable = IsOptional<T>::value;
    if (column.info.kind == ColumnKind::Boolean)
        column.info.constraint =
            QStringLiteral("CHECK (%1 IN (0, 1))").arg(sql::quoteIdentifier(column.info.sqlName));
    if constexpr (AppEnum<UnwrappedT<T>>)
        column.info.isJsonName = [](QStringView text) {
            return enumFromJsonName<UnwrappedT<T>>(text).has_value();
        };
    column.field = field;
    column.slot = slot;
    return column;
}

// The operations of one declared table, derived from its columns.
template<class R, class C, class... Cols>
class DeclaredTable final : public TableDefinition<R, C>
{
public:
    DeclaredTable(QStringView sqlName, QStringView recordName, QStringView companionName,
                  std::tuple<Cols...> columns)
        : m_columns(std::move(columns))
    {
        m_info.sqlName = sqlName.toString();
        m_info.recordName = recordName.toString();
        m_info.companionName = companionName.toString();
        forEach([this](const auto &column) { m_info.columns.push_back(column.info); });
        checkMemberOrder();
    }

    const TableInfo &info() const override { return m_info; }

    // The declaration with a nullable text column `sqlName` stored after its columns, one the
    // application keeps itself (TableInfo::keptColumns).
    DeclaredTable keeping(const QString &sqlName) &&
    {
        m_info.keptColumns.push_back(ColumnInfo{.sqlName = sqlName,
                                                .fieldName = camelCase(sqlName),
                                                .kind = ColumnKind::Text,
                                                .nullable = true,
                                                .sqlDefault = std::nullopt,
                                                .clientDefault = false,
                                                .constraint = {}});
        return std::move(*this);
    }

    R read(const sql::Row &row, const std::vector<int> &indexes, const QString *prefix) const override
    {
        if (indexes.size() != m_info.columns.size())
            throw std::invalid_argument("one result index per column is needed to read a row");
        R record{};
        const int *index = indexes.data();
        forEach([&](const auto &column) { readColumn(column, record, row, *index++, prefix); });
        return record;
    }

    sql::ColumnValues columnMap(const C &row) const override { return slotValues(row, false); }

    sql::ColumnValues columnMap(const R &row, bool nullToAbsent) const override
    {
        sql::ColumnValues map;
        forEach([&](const auto &column) {
            const auto &value = row.*column.field;
            if constexpr (std::remove_cvref_t<decltype(column)>::nullable) {
                if (nullToAbsent && !value)
                    return;
            }
            map.push_back({column.info.sqlName, toSqlValue(value)});
        });
        return map;
    }

    sql::ColumnValues insertValues(const C &row) const override { return slotValues(row, true); }

    QString text(const C &row) const override
    {
        QString text = m_info.companionName + QLatin1Char('(');
        forEach([&](const auto &column) {
            text += column.info.fieldName + QStringLiteral(": ") + slotText(row.*column.slot) +
                    QStringLiteral(", ");
        });
        text += QStringLiteral("rowid: ") + slotText(row.rowid) + QLatin1Char(')');
        return text;
    }

    QString text(const R &row) const override
    {
        QString text = m_info.recordName + QLatin1Char('(');
        bool first = true;
        forEach([&](const auto &column) {
            if (!first)
                text += QStringLiteral(", ");
            first = false;
            text += column.info.fieldName + QStringLiteral(": ") + fieldText(row.*column.field);
        });
        text += QLatin1Char(')');
        return text;
    }

    bool equal(const R &a, const R &b) const override
    {
        bool same = true;
        forEach([&](const auto &column) { same = same && fieldEquals(a.*column.field, b.*column.field); });
        return same;
    }

    size_t hash(const R &row, size_t seed) const override
    {
        size_t hash = seed;
        forEach([&](const auto &column) { hash = fieldHash(row.*column.field, hash); });
        return hash;
    }

    QJsonObject jsonMap(const R &row) const override
    {
        QJsonObject json;
        forEach(
            [&](const auto &column) { json.insert(column.info.fieldName, fieldJson(row.*column.field)); });
        return json;
    }

    const R &probe() const override { return m_probe; }

    int indexOfField(const void *fieldOfProbe) const override
    {
        int index = -1;
        int i = 0;
        forEach([&](const auto &column) {
            if (static_cast<const void *>(&(m_probe.*column.field)) == fieldOfProbe)
                index = i;
            ++i;
        });
        return index;
    }

private:
    // Records and partial rows hold one member per column in column order (and partial rows end
    // with `rowid`): a declaration whose member pointers do not follow that order names a wrong or
    // repeated member.
    void checkMemberOrder() const
    {
        const C slots{};
        const void *lastField = nullptr;
        const void *lastSlot = nullptr;
        bool ordered = true;
        forEach([&](const auto &column) {
            const void *field = &(m_probe.*column.field);
            const void *slot = &(slots.*column.slot);
            ordered = ordered && (!lastField || std::less<const void *>()(lastField, field)) &&
                      (!lastSlot || std::less<const void *>()(lastSlot, slot));
            lastField = field;
            lastSlot = slot;
        });
        if (!ordered || !std::less<const void *>()(lastSlot, &slots.rowid))
            throw std::logic_error("the declaration of table \"" + m_info.sqlName.toStdString() +
                                   "\" does not follow the members of its record and partial row");
    }

    template<class F>
    void forEach(F &&f) const
    {
        std::apply([&](const auto &...column) { (f(column), ...); }, m_columns);
    }

    // The present slots in column order; with `clientDefaults`, the absent slots of columns that have
    // a client-side default take a value made for this row.
    sql::ColumnValues slotValues(const C &row, bool clientDefaults) const
    {
        sql::ColumnValues values;
        forEach([&](const auto &column) {
            const auto &slot = row.*column.slot;
            if (slot.present())
                values.push_back({column.info.sqlName, toSqlValue(slot.value())});
            else if (clientDefaults && column.clientDefault)
                values.push_back({column.info.sqlName, toSqlValue(column.clientDefault())});
        });
        return values;
    }

    template<class Column>
    void readColumn(const Column &column, R &record, const sql::Row &row, int index,
                    const QString *prefix) const
    {
        static const sql::Value s_null;
        const sql::Value &value = index >= 0 ? row[index] : s_null;
        if (value.isNull()) {
            if constexpr (Column::nullable)
                record.*column.field = std::nullopt;
            else
                throw NullValueError(m_info.sqlName, prefix ? *prefix + QLatin1Char('.') + column.info.sqlName
                                                            : column.info.sqlName);
            return;
        }
        record.*column.field = fromSqlValue(value, FieldTag<typename Column::Base>{});
    }

    template<class T>
    static QString slotText(const ColumnValue<T> &slot)
    {
        if (!slot.present())
            return QStringLiteral("Value.absent()");
        return QStringLiteral("Value(") + fieldText(slot.value()) + QLatin1Char(')');
    }

    TableInfo m_info;
    std::tuple<Cols...> m_columns;
    R m_probe{};
};

template<class R, class C, class... Cols>
DeclaredTable<R, C, Cols...> declareTable(QStringView sqlName, QStringView recordName,
                                          QStringView companionName, std::tuple<Cols...> columns)
{
    return DeclaredTable<R, C, Cols...>(sqlName, recordName, companionName, std::move(columns));
}

} // namespace quelmo
