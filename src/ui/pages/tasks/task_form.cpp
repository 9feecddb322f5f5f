/*
 * Builds the new-task dialog on FormDialog and turns its fields into a TaskModel. The constructor
 * lays out the label, the due date with a calendar action, the priority, the room and assignee
 * pair, and the description. It then watches the rooms, users and saving providers so the choice
 * lists and the busy state follow them; each watcher is also called once with the current value.
 * pickDueDate fills both m_dueDate and the read-only text. saveTask validates, builds the task
 * from the fields and m_dueDate, and awaits createTask on the task lists' notifier. showTaskForm
 * opens a parented form and does not wait for it.
 */
#include "ui/pages/tasks/task_form.h"

#include "data/models/task_model.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/toasts.h"
#include "ui/pages/tasks/date_picker.h"
#include "ui/pages/tasks/form_fields.h"
#include "state/providers/app_container.h"
#include "state/providers/nav_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quelmo {
namespace {

InputValidator required()
{
    // Localisation is looked up at each check rather than when the validator is made, so messages
    // use the language in force when the field is checked.
    return [](const QString &text) { return strValidator(text, AppLocalizations::of()); };
}

QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Both fields get stretch 1, so they share the row's width equally.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

template<class M, class F>
QList<Choice> choicesOf(const state::AsyncValue<QList<M>> &list, F text)
{
    QList<Choice> choices;
    // A list that is still loading or has failed gives no choices. Items without an id are skipped
    // because the id is the choice's value, and a missing text becomes empty. For example, rooms
    // {id "r1", number "12"} and {no id} give the single choice "12" with value "r1".
    if (list.hasValue() && !list.hasError())
        for (const M &item : list.value())
            if (item.id)
                choices.append({text(item).value_or(QString()), *item.id});
    return choices;
}

} // namespace

// The title uses the same localisation as the fields; the size and the spacing are handed to
// FormDialog.
TaskForm::TaskForm(QWidget *parent)
    : FormDialog(AppLocalizations::of().pick(u"Nouvelle tâche", u"New task"), QSize(600, 460), 15, parent)
{
    setObjectName(QStringLiteral("taskForm"));
    const AppLocalizations &loc = AppLocalizations::of();

    m_label = customInput(loc.pick(u"Titre", u"Label"), {.validator = required()});
    form()->addWidget(m_label);

    // Read-only: the due date is only ever the day picked in the calendar, so what the field shows
    // is what is saved.
    m_dueDateText =
        customInput(loc.pick(u"Date d'échéance", u"Due date"), {.validator = required(), .readOnly = true});
    // The calendar icon sits at the end of the read-only edit, and its action is the only way the
    // due date gets set.
    QAction *calendar = m_dueDateText->lineEdit()->addAction(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/calendar.svg"), UIData::colors().primary),
        QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendarAction"));
    connect(calendar, &QAction::triggered, this, &TaskForm::pickDueDate);
    m_priority = new ChoiceField(loc.pick(u"Priorité", u"Priority"));
    QList<Choice> priorities;
    // There is one choice per enum value, with the value's int as the choice value; saveTask casts
    // it back to TaskPriority.
    for (const TaskPriority priority : enumValues<TaskPriority>())
        priorities.append({toTranslate(priority, loc), int(priority)});
    m_priority->setChoices(priorities);
    // Low is preselected, so a priority is always set and the field is not validated.
    m_priority->setValue(int(TaskPriority::low));
    form()->addLayout(pair(m_dueDateText, m_priority));

    m_room = new ChoiceField(loc.pick(u"Chambre", u"Room"));
    m_room->setRequired(true);
    m_assignee = new ChoiceField(loc.pick(u"Responsable", u"Assignee"));
    m_assignee->setRequired(true);
    form()->addLayout(pair(m_room, m_assignee));

    m_description = new TextAreaField(QStringLiteral("Description"), 5);
    form()->addWidget(m_description);
    form()->addStretch(1);

    const state::Container &container = appContainer();
    const auto showRooms = [this](const state::AsyncValue<QList<RoomModel>> &rooms) {
        m_room->setChoices(choicesOf(rooms, [](const RoomModel &room) { return room.number; }));
    };
    // The state returned by watch is passed straight to the same callback, so the choices are
    // filled before the first change arrives.
    showRooms(container.watch(roomsProvider(std::nullopt), this, showRooms)->value());
    const auto showUsers = [this](const state::AsyncValue<QList<UserModel>> &users) {
        m_assignee->setChoices(choicesOf(users, [](const UserModel &user) { return user.name; }));
    };
    showUsers(container.watch(usersProvider, this, showUsers)->value());
    const auto showSaving = [this](bool saving) { saveButton()->setBusy(saving); };
    showSaving(container.watch(savingTaskProvider, this, showSaving)->value());

    // saveTask is a coroutine; fireAndForget starts it without the click handler waiting for it.
    connect(saveButton(), &QPushButton::clicked, this, [this] { fireAndForget(saveTask()); });
}

void TaskForm::pickDueDate()
{
    const QDate first = currentDateTime().date();
    // Reopening the calendar starts on the day already chosen, otherwise on today.
    const QDate initial = m_dueDate ? m_dueDate->date() : first;
    // The QPointer lets the callback notice that the dialog was destroyed while the picker was
    // open; in that case the picked day is dropped.
    openDatePicker(this, first, first.addDays(365), initial, [self = QPointer(this)](QDate day) {
        if (!self)
            return;
        // The due date is set to 00:00 on the picked day, so a saved due date never carries a time
        // of day.
        self->m_dueDate = QDateTime(day, QTime(0, 0));
        self->m_dueDateText->setText(formatShortDate(self->m_dueDate, AppLocalizations::of()));
    });
}

QCoro::Task<void> TaskForm::saveTask()
{
    // A press while a save is in flight does nothing, even if the busy button let it through.
    if (appContainer().read(savingTaskProvider))
        co_return;
    // The three checks are computed separately before being combined, so every invalid field shows
    // its message at once instead of stopping at the first one.
    const bool fieldsOk = CustomInput::validateAll({m_label, m_dueDateText});
    const bool roomOk = m_room->validate();
    const bool assigneeOk = m_assignee->validate();
    if (!fieldsOk || !roomOk || !assigneeOk)
        co_return;

    TaskModel task;
    task.label = m_label->text();
    task.description = m_description->text();
    task.dueDate = m_dueDate;
    // value() holds the int stored by the priority choices, and it is cast back to the enum here.
    task.priority = TaskPriority(m_priority->value().toInt());
    task.roomId = m_room->value().toString();
    task.assigneeId = m_assignee->value().toString();
    // The assigner is the signed-in user's id, read from authUserIdProvider at save time.
    task.assignerId = appContainer().read(authUserIdProvider);
    task.status = TaskStatus::todo;

    // The pointer is taken before the await because the dialog can be closed or destroyed while
    // createTask runs.
    const QPointer<TaskForm> self(this);
    try {
        // Named first: the notifier stays alive through the write.
        const auto tasks = appContainer().notifier(taskListProvider(std::nullopt));
        co_await tasks->createTask(task);
    } catch (...) {
        // A failure leaves the dialog open with everything typed and shows the error as a toast.
        displayErrorToast(std::current_exception());
        co_return;
    }
    // If the dialog was destroyed or hidden during the write, neither accept nor the success toast
    // runs.
    if (!self || !self->isVisible())
        co_return;
    self->accept();
    displayToast(AppLocalizations::of().itemAdded());
}

TaskForm *showTaskForm(QWidget *parent)
{
    // The form is owned by `parent`; open() shows it and returns immediately, and the caller may
    // drop the returned pointer.
    auto *form = new TaskForm(parent);
    form->open();
    return form;
}

} // namespace quelmo
