#pragma once

#include "data/models/activity_model.h"
#include "ui/common/records_model.h"
#include "platform/state/async_value.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QListView;

namespace quelmo {

class AppLocalizations;
class RecordTable;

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

// "/audit_and_logs": the activity journal of the signed-in user's hotel. Three figures (the
// entries of today, the active users, the time the page was drawn), then the entries, the latest
// first, as painted rows read a page at a time: who, what in words, when. Loading shows the
// spinner, a failure its message. Both follow the journal: every new entry shows while the page is
// open.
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
    // The rows known, as they show (rows whose page is being read are left out).
    QList<JournalRow> rows() const;
    bool isLoading() const;
    // The message shown in place of the list, or a null text.
    QString errorText() const;
    QListView *listView() const;

private:
    QWidget *buildFigures();
    void showTodayCount(const state::AsyncValue<qint64> &count);
    // Counts the entries of the current day (again after midnight).
    void watchToday();

    QObject *m_todayWatch = nullptr;
    QLabel *m_actionsToday = nullptr;
    QLabel *m_activeUsers = nullptr;
    QLabel *m_lastBackup = nullptr;
    RecordRows<ActivityModel> *m_entries = nullptr;
    RecordTable *m_table = nullptr;
};

} // namespace quelmo
