/*
 * Builds a card with a title, a search field, a new-task button, column headers and a ListBody,
 * and keeps the body in step with a filter held in a shared provider. The constructor watches the
 * filter provider, and every filter value goes through follow. follow syncs the search text and,
 * when the filter has changed, watches taskListProvider for the new filter and drops the previous
 * watch. Each task-list value then reaches showTasks. showTasks either lets the body show loading
 * or the error, or builds one row per task through taskRow, which records each row's cell texts
 * for rowTexts().
 */
#include "app/presentation/desktop/pages/tasks/task_list.h"

#include "app/presentation/desktop/common/asset_images.h"
#include "app/presentation/desktop/common/badge.h"
#include "app/presentation/desktop/common/custom_container.h"
#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/decorated_box.h"
#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/list_header.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/pages/tasks/form_fields.h"
#include "app/presentation/desktop/pages/tasks/task_form.h"
#include "app/providers/app_container.h"
#include "app/providers/task_provider.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quelmo {

TaskList::TaskList(const FilterProvider &filterProvider, QWidget *parent)
    : QWidget(parent)
    , m_filterProvider(filterProvider)
{
    setObjectName(QStringLiteral("taskList"));
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer(std::nullopt, true, this);
    outer->addWidget(card);
    card->column()->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *title = new QLabel(loc.pick(u"Liste des tâches", u"Task list"), card);
    setTextStyle(title, {.color = colors.primary, .size = UIData::sizes().medium, .weight = QFont::Bold});
    top->addWidget(title);
    top->addStretch(1);
    m_search = searchField(loc, card);
    m_search->setFixedWidth(300);
    top->addWidget(m_search);
    m_newTask = new QPushButton(loc.pick(u"Nouvelle tâche", u"New task"), card);
    m_newTask->setObjectName(QStringLiteral("newTask"));
    m_newTask->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/plus.svg"), colors.white));
    m_newTask->setIconSize(QSize(18, 18));
    m_newTask->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_newTask);
    card->column()->addLayout(top);

    DecoratedBox *header =
        customListHeader({QStringLiteral("Staff"), loc.pick(u"Titre", u"Label"),
                          QStringLiteral("Description"), loc.pick(u"Date d'échéance", u"Due date"),
                          loc.pick(u"Statut", u"Status"), loc.pick(u"Priorité", u"Priority")});
    header->setBackgroundImage(assetImage(u"header_texture_grey.png"), DecoratedBox::ImageFit::cover);
    card->addWidget(header);

    m_body = new ListBody(card);
    card->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        const state::Container &container = appContainer();
        // Only the description is replaced; the rest of the current filter is copied, so fields
        // set elsewhere, such as the priority, survive typing. The filter watcher then calls
        // follow with the new value.
        container.set(m_filterProvider, container.read(m_filterProvider).copyWith({.description = text}));
    });
    connect(m_newTask, &QPushButton::clicked, this, [this] { showTaskForm(window()); });

    const auto followFilter = [this](const TaskFilter &filter) { follow(filter); };
    // watch calls followFilter on later changes; the value the returned watch already holds is
    // followed here, so the first list is requested during construction.
    follow(appContainer().watch(m_filterProvider, this, followFilter)->value());
}

void TaskList::follow(const TaskFilter &filter)
{
    const QString text = filter.description.value_or(QString());
    // The field is written only when its text differs, and its signals are blocked meanwhile, so
    // this write does not fire textChanged and write the filter back again.
    if (m_search->text() != text) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(text);
    }
    // m_followed is empty before the first call, so the first filter always gets a watch; an equal
    // filter afterwards keeps the current one.
    if (m_followed == filter)
        return;
    m_followed = filter;
    // The new member is watched before the previous one is let go.
    QObject *previous = m_tasksWatch;
    const auto show = [this](const state::AsyncValue<QList<TaskModel>> &tasks) { showTasks(tasks); };
    auto *watch = appContainer().watch(taskListProvider(filter), this, show);
    m_tasksWatch = watch;
    // m_tasksWatch is null on the first call, and deleting null does nothing.
    delete previous;
    // Shows the value the new watch already holds instead of waiting for its next change.
    showTasks(watch->value());
}

void TaskList::showTasks(const state::AsyncValue<QList<TaskModel>> &tasks)
{
    if (!m_body->showsData(tasks))
        return;
    // taskRow appends to m_rowTexts, so clearing it first keeps it to the rows being built now.
    m_rowTexts.clear();
    QList<QWidget *> rows;
    for (const TaskModel &task : tasks.value())
        rows.append(taskRow(task));
    // setRows deletes the previous row widgets, so every list value rebuilds all rows.
    m_body->setRows(rows, [] { return new CustomLine; });
}

QWidget *TaskList::taskRow(const TaskModel &task)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Missing optional fields become empty strings, so each row always has six texts, in the
    // header's column order.
    QStringList texts{
        task.assignee ? task.assignee->name.value_or(QString()) : QString(),
        task.label.value_or(QString()),
        task.description.value_or(QString()),
        formatShortDate(task.dueDate, loc),
        task.status ? toTranslate(*task.status, loc) : QString(),
        task.priority ? toTranslate(*task.priority, loc) : QString(),
    };
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("taskRow"));
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(10, 10, 10, 10);
    cells->setSpacing(10);
    cells->addWidget(rowCell(texts[0], row), 1);
    cells->addWidget(rowCell(texts[1], row), 1);
    cells->addWidget(new ClampedLabel(texts[2], 2, row), 1);
    cells->addWidget(rowCell(texts[3], row), 1);
    cells->addWidget(rowCell(texts[4], row), 1);
    auto *priorityCell = new QWidget(row);
    // With an Ignored horizontal policy the badge's width does not set the cell's size, so the
    // cell takes its stretch share like the other cells.
    priorityCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *badgeBox = new QHBoxLayout(priorityCell);
    badgeBox->setContentsMargins(0, 0, 0, 0);
    // Without a priority the cell holds only the stretch, and texts[5] is empty.
    if (task.priority) {
        const QColor color = toColor(*task.priority);
        // The badge background is the priority colour at 0.1 opacity, and its text uses the full
        // colour.
        badgeBox->addWidget(customBadge(
            {.label = texts[5], .backColor = UIData::withOpacity(color, 0.1), .foreColor = color}));
    }
    // The stretch keeps the badge against the cell's left edge.
    badgeBox->addStretch(1);
    cells->addWidget(priorityCell, 1);
    m_rowTexts.append(texts);
    return row;
}

QList<QStringList> TaskList::rowTexts() const
{
    return m_rowTexts;
}

} // namespace quelmo
