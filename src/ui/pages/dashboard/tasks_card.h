#pragma once

#include "data/models/task_model.h"
#include "ui/pages/dashboard/dashboard_widgets.h"

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace quelmo {

class WatchedSection;

// Opens the task form over `parent` without waiting for it (the task form's own dialog).
using TaskFormOpener = std::function<void(QWidget *parent)>;

// The first five tasks still to do, each with its status, assignee and due date, and a button
// that opens the task form.
class TasksCard final : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasksCard)

public:
    explicit TasksCard(TaskFormOpener openTaskForm = {}, QWidget *parent = nullptr);

    WatchedSection *section() const { return m_section; }
    QAbstractButton *addButton() const { return m_add; }
    // Each row's texts: label, status, assignee, due date.
    QList<QStringList> rowTexts() const;

private:
    void refresh();
    static QWidget *buildTask(const TaskModel &task);

    WatchedSection *m_section;
    QVBoxLayout *m_rows;
    QAbstractButton *m_add;
};

} // namespace quelmo
