/*
 * The state-keeping part of RecordsModel: the state (loading, error, rows), the count of rows
 * known and whether they end the list, all turned into Qt model signals. A change of state goes
 * through resetTo, a full model reset followed by stateChanged. A new look or an arrived page only
 * inserts or removes rows through setRowCount and marks the rows shown as changed, so the view is
 * not reset.
 */
#include "ui/common/records_model.h"

#include <algorithm>

namespace quelmo {

RecordsModel::RecordsModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist only in the rows state; the list is flat, so a valid parent has none.
    return parent.isValid() || m_state != State::rows ? 0 : int(m_rowCount);
}

QVariant RecordsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return cellTexts(index.row()).join(QStringLiteral(" | "));
}

QStringList RecordsModel::cellTexts(int row) const
{
    QStringList texts;
    for (const Cell &cell : cells(row))
        texts.append(cell.words().join(QLatin1Char(' ')));
    return texts;
}

std::unique_ptr<const RecordsModel::HeldRows> RecordsModel::holdRows(int, int) const
{
    return nullptr;
}

bool RecordsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_state == State::rows && !m_atEnd;
}

void RecordsModel::fetchMore(const QModelIndex &parent)
{
    // The next page follows the rows known: with pages of 50, 120 rows known read page 2 (rows 100
    // to 149).
    if (canFetchMore(parent))
        readPage(m_rowCount / pageRows);
}

void RecordsModel::setLoading()
{
    // Already loading: no second reset.
    if (m_state != State::loading)
        resetTo(State::loading, 0, true, {});
}

void RecordsModel::setError(const QString &text)
{
    resetTo(State::error, 0, true, text);
}

void RecordsModel::resetRows(qsizetype headRows, bool complete)
{
    resetTo(State::rows, headRows, complete, {});
}

void RecordsModel::resetTo(State state, qint64 rows, bool atEnd, const QString &error)
{
    beginResetModel();
    m_state = state;
    m_error = error;
    m_rowCount = rows;
    m_atEnd = atEnd;
    endResetModel();
    Q_EMIT stateChanged();
}

void RecordsModel::showLook(qsizetype headRows, bool complete)
{
    if (m_state != State::rows) {
        resetRows(headRows, complete);
        return;
    }
    // Rows scrolled to stay (their pages are read again when they show); a whole list ends here.
    m_atEnd = complete;
    // Not complete, 300 known and 50 in the head: still 300. Complete: the rows past 50 are
    // removed.
    setRowCount(complete ? headRows : std::max<qint64>(m_rowCount, headRows));
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0), index(int(m_rowCount) - 1));
    Q_EMIT stateChanged();
}

void RecordsModel::pageArrived(qint64 first, qsizetype rows)
{
    const qint64 end = first + rows;
    // A short page fixes the end: 20 rows from 100 set the count to 120, even below what was
    // known.
    if (rows < pageRows) {
        m_atEnd = true;
        setRowCount(end);
    } else {
        setRowCount(std::max(m_rowCount, end));
    }
    if (rows > 0 && first < m_rowCount)
        Q_EMIT dataChanged(index(int(first)), index(int(std::min(end, m_rowCount)) - 1));
}

void RecordsModel::setRowCount(qint64 count)
{
    if (count > m_rowCount) {
        // Qt needs the count changed between begin and end.
        beginInsertRows({}, int(m_rowCount), int(count) - 1);
        m_rowCount = count;
        endInsertRows();
    } else if (count < m_rowCount) {
        beginRemoveRows({}, int(count), int(m_rowCount) - 1);
        m_rowCount = count;
        endRemoveRows();
    }
}

} // namespace quelmo
