#pragma once

#include "app/data/models/activity_model.h"
#include "platform/state/async_value.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QListView;

namespace quelmo {

class AppLocalizations;
class StatusStack;

// One line of the journal as it shows: who (name and role), what (the code in words) and when.
struct JournalRow
{
    QString userName;
    QString userRole;
    QString action;
    QString date;

    friend bool operator==(const JournalRow &, const JournalRow &) = default;

    // The entry's texts in the language of `loc`; absent parts are empty texts.
    static JournalRow of(const ActivityModel &entry, const AppLocalizations &loc);
};

// The journal's rows for the list view: Qt::DisplayRole gives the action, JournalModel::rowRole
// the whole JournalRow. Painting a row costs the same for ten entries or ten thousand.
class JournalModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalModel)

public:
    static constexpr int rowRole = Qt::UserRole + 1;

    explicit JournalModel(QObject *parent = nullptr);

    void setRows(QList<JournalRow> rows);
    const QList<JournalRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<JournalRow> m_rows;
};

// "/audit_and_logs": the activity journal of the signed-in user's hotel. Three figures (the
// entries of today, the active users, the time the page was drawn), then the entries in the
// provider's order: who, what in words, when. Loading shows the spinner, a failure its message.
// Both lists follow the journal: every new entry shows while the page is open.
class AuditAndLogsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditAndLogsPage)

public:
    explicit AuditAndLogsPage(QWidget *parent = nullptr);

    // For tests and callers: what the page shows.
    QString actionsTodayText() const;
    QString activeUsersText() const;
    QString lastBackupText() const;
    const QList<JournalRow> &rows() const { return m_model->rows(); }
    bool isLoading() const;
    // The message shown in place of the list, or a null text.
    QString errorText() const;
    QListView *listView() const { return m_list; }

private:
    QWidget *buildFigures();
    void showEntries(const state::AsyncValue<QList<ActivityModel>> &entries);
    void showTodayCount(const state::AsyncValue<QList<ActivityModel>> &entries);
    // Counts the entries of the current day (again after midnight).
    void watchToday();

    QObject *m_todayWatch = nullptr;
    QLabel *m_actionsToday = nullptr;
    QLabel *m_activeUsers = nullptr;
    QLabel *m_lastBackup = nullptr;
    StatusStack *m_stack = nullptr;
    QListView *m_list = nullptr;
    JournalModel *m_model = nullptr;
};

} // namespace quelmo
