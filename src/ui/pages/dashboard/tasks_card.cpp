#include "ui/pages/dashboard/tasks_card.h"

#include "data/models/enums.h"
#include "ui/common/custom_container.h"
#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/task_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {

namespace {

constexpr int shownTasks = 5;

// The first to-do tasks, as many as the card shows: only those are read.
const TaskFilter &toDo()
{
    // Built once and returned by reference, so the watch in the constructor and each read in
    // refresh() pass the same filter.
    static const TaskFilter filter{.status = TaskStatus::todo, .limit = shownTasks};
    return filter;
}

} // namespace

TasksCard::TasksCard(TaskFormOpener openTaskForm, QWidget *parent)
    : CardFrame(std::nullopt, parent)
    , m_add(new QToolButton(card()))
{
    setObjectName(QStringLiteral("tasksCard"));
    const AppLocalizations &loc = AppLocalizations::of();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // Each part is made under the card, where it shows, so that it is styled once.
    header->addWidget(cardTitle(loc.pick(u"Tâches", u"Tasks"), QFont::Bold, card()), 1);
    // m_add is held as a QAbstractButton; the cast gives back the QToolButton made in the
    // initialiser list for its tool-button settings.
    auto *add = static_cast<QToolButton *>(m_add);
    add->setObjectName(QStringLiteral("addTaskButton"));
    add->setAutoRaise(true);
    add->setCursor(Qt::PointingHandCursor);
    add->setIcon(plusIcon(24, UIData::colors().primary, 2));
    add->setIconSize(QSize(24, 24));
    add->setStyleSheet(QStringLiteral("QToolButton { padding: 3px; border: none; }"));
    // The opener is moved into the lambda; with an empty opener a click does nothing, and
    // otherwise the form opens over this card's window.
    connect(add, &QToolButton::clicked, this, [this, open = std::move(openTaskForm)] {
        if (open)
            open(window());
    });
    header->addWidget(add);
    column()->addLayout(header);

    m_section = new WatchedSection(card());
    m_rows = new QVBoxLayout(m_section->content());
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    // Maximum vertical policy keeps the section no taller than its rows.
    m_section->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    addWidget(m_section);

    appContainer().watch(taskListProvider(toDo()), this, [this] { refresh(); });
    refresh();
}

QList<QStringList> TasksCard::rowTexts() const
{
    return quelmo::rowTexts(m_rows, QStringLiteral("taskRow"));
}

void TasksCard::refresh()
{
    // The builder gets the task list; the rows are cleared first, so each refresh replaces the
    // rows instead of appending to them.
    m_section->show(appContainer().read(taskListProvider(toDo())), [this](const QList<TaskModel> &tasks) {
        clearRows(m_rows);
        // The 7 px gap under the header appears only when there are rows; an empty list adds no
        // space.
        m_rows->setContentsMargins(0, tasks.isEmpty() ? 0 : 7, 0, 0);
        // Capped here as well, so a list longer than five still shows five rows.
        for (qsizetype i = 0; i < tasks.size() && i < shownTasks; ++i)
            m_rows->addWidget(buildTask(tasks.at(i)));
    });
}

QWidget *TasksCard::buildTask(const TaskModel &task)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *box = new DecoratedBox;
    box->setObjectName(QStringLiteral("taskRow"));
    box->setBorder(colors.lightGrey, 1);
    box->setRadius(5);
    box->setPadding(QMargins(10, 10, 10, 10));
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);

    auto *first = new QHBoxLayout;
    first->addWidget(new ElidedLabel(task.label.value_or(QString())), 1);
    // A task without a status is shown and coloured as to-do.
    const TaskStatus status = task.status.value_or(TaskStatus::todo);
    auto *statusLabel = new ElidedLabel(toTranslate(status, loc));
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setTextStyle(statusLabel, {.color = toColor(status)});
    first->addWidget(statusLabel);
    lines->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    // With no assignee, or an assignee without a name, the line stays empty.
    auto *assignee = new ElidedLabel(task.assignee ? task.assignee->name.value_or(QString()) : QString());
    setTextStyle(assignee, {.color = colors.grey, .size = 12});
    second->addWidget(assignee, 1);
    auto *due = new ElidedLabel(formatDateTime(task.dueDate));
    due->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setTextStyle(due, {.color = colors.primary, .size = 12});
    second->addWidget(due);
    lines->addLayout(second);
    return box;
}

} // namespace quelmo
