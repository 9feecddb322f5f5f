#pragma once

#include "data/models/enums.h"
#include "ui/pages/tasks/form_dialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

namespace quelmo {

class ChoiceField;
class CustomInput;
class TextAreaField;

// The dialog in which the staff create a task on a room for one of them: label, due date (picked
// in a calendar from today to a year ahead, kept at 00:00), priority, room, assignee and
// description. Save checks the fields, then creates the task through the task lists' notifier
// (which refreshes every task list), closes and says "Item added successfully"; a refusal shows
// an error toast and keeps the dialog open with its contents. Save ignores presses while
// savingTaskProvider is raised.
//     showTaskForm(this);   // not waited for
class TaskForm final : public FormDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskForm)

public:
    explicit TaskForm(QWidget *parent = nullptr);

    CustomInput *labelInput() const { return m_label; }
    CustomInput *dueDateInput() const { return m_dueDateText; }
    ChoiceField *priorityField() const { return m_priority; }
    ChoiceField *roomField() const { return m_room; }
    ChoiceField *assigneeField() const { return m_assignee; }
    TextAreaField *descriptionField() const { return m_description; }
    std::optional<QDateTime> dueDate() const { return m_dueDate; }

    // The calendar of the due date (also opened by the field's calendar button).
    void pickDueDate();

private:
    QCoro::Task<void> saveTask();

    CustomInput *m_label;
    CustomInput *m_dueDateText;
    ChoiceField *m_priority;
    ChoiceField *m_room;
    ChoiceField *m_assignee;
    TextAreaField *m_description;
    std::optional<QDateTime> m_dueDate;
};

// Opens a TaskForm over `parent` (window-modal) and returns at once.
TaskForm *showTaskForm(QWidget *parent);

} // namespace quelmo
