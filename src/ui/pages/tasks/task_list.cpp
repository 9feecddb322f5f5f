/*
 * Shows a filtered, paged task table inside a card, with a title, a search field and a "New task"
 * button. The filter provider is the shared state. Typing writes the filter's description, and
 * every filter change comes back through follow, which syncs the search text and points the rows
 * at taskPagesProvider for that filter. The rows turn each TaskModel into cells with taskCells,
 * possibly on another thread. taskTexts is the single source of a row's strings, used both for
 * painting and by rowTexts.
 */
#include "ui/pages/tasks/task_list.h"

#include "ui/common/custom_container.h"
#include "ui/common/record_table.h"
#include "ui/common/text_style.h"
#include "ui/pages/tasks/form_fields.h"
#include "ui/pages/tasks/task_form.h"
#include "state/providers/app_container.h"
#include "state/providers/list_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The order matches the six column titles: assignee name, label, description, due date, status and
// priority. Any missing value becomes an empty string.
QStringList taskTexts(const TaskModel &task)
{
    const AppLocalizations &loc = AppLocalizations::of();
    return {
        task.assignee ? task.assignee->name.value_or(QString()) : QString(),
        task.label.value_or(QString()),
        task.description.value_or(QString()),
        formatShortDate(task.dueDate, loc),
        task.status ? toTranslate(*task.status, loc) : QString(),
        task.priority ? toTranslate(*task.priority, loc) : QString(),
    };
}

// Made on whichever thread paints the row: reads only its record and what any thread may read.
RowCells taskCells(const TaskModel &task)
{
    // Indexes 0 to 5 follow taskTexts' order, so the two must change together.
    const QStringList texts = taskTexts(task);
    RowCells cells{
        Cell::text({.text = texts[0], .lines = 2}),
        Cell::text({.text = texts[1], .lines = 2}),
        Cell::text({.text = texts[2], .lines = 2}),
        Cell::text({.text = texts[3], .whole = true}),
        Cell::text({.text = texts[4], .lines = 2, .whole = true}),
        Cell{},
    };
    if (task.priority) {
        // The badge text and border use the priority's colour, and the background uses the same
        // colour at 10% opacity.
        const QColor color = toColor(*task.priority);
        cells.back() = Cell::badge({.label = texts[5],
                                    .foreColor = color,
                                    .backColor = UIData::withOpacity(color, 0.1),
                                    .border = true});
    }
    return cells;
}

RowStyle taskRows(const QFont &base)
{
    QFont font = base;
    // The font is set to the small pixel size the cells use, so the measured widths match the
    // painted text.
    font.setPixelSize(UIData::sizes().small);
    QStringList priorities;
    // Every priority label is measured, so the badge column fits the widest one plus 16 px.
    for (TaskPriority priority : enumValues<TaskPriority>())
        priorities.append(toTranslate(priority, AppLocalizations::of()));
    return RowStyle{
        .columns = {ListColumn{}, ListColumn{}, ListColumn{},
                    ListColumn{.share = 1, .minimumWidth = widthOf(font, {QStringLiteral("00/00/0000")})},
                    ListColumn{}, ListColumn{.share = 1, .minimumWidth = widthOf(font, priorities) + 16}},
        .padding = QMargins(10, 10, 10, 10),
        .textSize = UIData::sizes().small,
        .height = rowHeightFor(base, UIData::sizes().small, 2, QMargins(0, 10, 0, 10)),
    };
}

} // namespace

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

    // CellsThread::any lets rows be turned into cells on any thread, which is why taskCells reads
    // only its record.
    m_rows = new RecordRows<TaskModel>(&taskCells, RecordsModel::CellsThread::any, this);
    m_table = new RecordTable(m_rows, taskRows(font()),
                              {QStringLiteral("Staff"), loc.pick(u"Titre", u"Label"),
                               QStringLiteral("Description"), loc.pick(u"Date d'échéance", u"Due date"),
                               loc.pick(u"Statut", u"Status"), loc.pick(u"Priorité", u"Priority")},
                              RecordTable::greyHeader(), card);
    card->addWidget(m_table, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        const state::Container &container = appContainer();
        // Only the description changes; copyWith keeps the filter's other fields as they were.
        container.set(m_filterProvider, container.read(m_filterProvider).copyWith({.description = text}));
    });
    // The form opens over the top-level window, and the returned form is not kept.
    connect(m_newTask, &QPushButton::clicked, this, [this] { showTaskForm(window()); });

    const auto followFilter = [this](const TaskFilter &filter) { follow(filter); };
    // The current filter is applied at once; later changes come through the same callback.
    follow(appContainer().watch(m_filterProvider, this, followFilter)->value());
}

void TaskList::follow(const TaskFilter &filter)
{
    const QString text = filter.description.value_or(QString());
    // The text is written only when it differs, so a change that came from typing does not touch
    // the field. The blocker stops the write from firing textChanged and writing the filter back.
    if (m_search->text() != text) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(text);
    }
    // An unchanged filter keeps the current pages. The first call always passes, because
    // m_followed starts empty.
    if (m_followed == filter)
        return;
    m_followed = filter;
    m_rows->follow(taskPagesProvider(filter));
}

bool TaskList::isLoading() const
{
    return m_table->isLoading();
}

QString TaskList::errorText() const
{
    return m_table->errorText();
}

QList<QStringList> TaskList::rowTexts() const
{
    QList<QStringList> rows;
    // at() gives null for a row whose page is still loading, so those rows are skipped.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (const TaskModel *task = m_rows->at(row))
            rows.append(taskTexts(*task));
    return rows;
}

} // namespace quelmo
