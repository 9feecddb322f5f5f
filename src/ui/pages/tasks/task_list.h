#pragma once

#include "data/models/task_model.h"
#include "ui/common/records_model.h"
#include "platform/state/state.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelmo {

class RecordTable;

// The tasks of the current hotel that match a filter the host owns, in a card: the title, a search
// field and "New task" (which opens a TaskForm, not waited for), the column titles (staff, label,
// description, due date, status, priority) and one painted row per task, the latest made first,
// read a page at a time. The list keeps nothing of its own: it shows taskPagesProvider for the
// filter's current value, and the search field writes the filter's search text (its other fields
// stay as the host set them). It follows the database: a task saved from the form, or brought by
// the synchronisation, shows up by itself.
//
//     // in the host (the reception page), which outlives the list:
//     const state::StateProvider<TaskFilter> m_taskFilter{TaskFilter{}, state::AutoDispose};
//     layout->addWidget(new TaskList(m_taskFilter));
//     // a tile narrows it to the urgent tasks; the search typed meanwhile is kept:
//     appContainer().set(m_taskFilter, appContainer().read(m_taskFilter).copyWith({.priority =
//     TaskPriority::urgent}));
class TaskList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskList)

public:
    using FilterProvider = state::StateProvider<TaskFilter>;

    // `filterProvider` must outlive the list.
    explicit TaskList(const FilterProvider &filterProvider, QWidget *parent = nullptr);

    QLineEdit *searchInput() const { return m_search; }
    QPushButton *newTaskButton() const { return m_newTask; }

    bool isLoading() const;
    // The text of the failure shown, else empty.
    QString errorText() const;
    // What each row known shows, cell by cell (the priority badge's label last); rows whose page is
    // being read are left out.
    QList<QStringList> rowTexts() const;
    RecordTable *table() const { return m_table; }
    const RecordRows<TaskModel> &rows() const { return *m_rows; }

private:
    void follow(const TaskFilter &filter);

    const FilterProvider &m_filterProvider;
    std::optional<TaskFilter> m_followed;
    QLineEdit *m_search;
    QPushButton *m_newTask;
    RecordRows<TaskModel> *m_rows;
    RecordTable *m_table;
};

} // namespace quelmo
