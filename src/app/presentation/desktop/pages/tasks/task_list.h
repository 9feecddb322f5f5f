#pragma once

#include "app/data/models/task_model.h"
#include "app/presentation/desktop/pages/tasks/list_body.h"
#include "platform/state/state.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelmo {

// The tasks of the current hotel that match a filter the host owns, in a card: the title, a search
// field and "New task" (which opens a TaskForm, not waited for), the column titles (staff, label,
// description, due date, status, priority) and one row per task. The list keeps nothing of its
// own: it shows taskListProvider for the filter's current value, and the search field writes the
// filter's search text (its other fields stay as the host set them). A task saved from the form
// shows up by itself, since creating a task refreshes every task list.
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

    using Showing = ListBody::Showing;
    Showing showing() const { return m_body->showing(); }
    // The text of the failure shown, when showing() is error.
    QString errorText() const { return m_body->errorText(); }
    // What each row shows, cell by cell (the priority badge's label last).
    QList<QStringList> rowTexts() const;

private:
    void follow(const TaskFilter &filter);
    void showTasks(const state::AsyncValue<QList<TaskModel>> &tasks);
    QWidget *taskRow(const TaskModel &task);

    const FilterProvider &m_filterProvider;
    std::optional<TaskFilter> m_followed;
    QObject *m_tasksWatch = nullptr;
    QLineEdit *m_search;
    QPushButton *m_newTask;
    ListBody *m_body;
    QList<QStringList> m_rowTexts;
};

} // namespace quelmo
