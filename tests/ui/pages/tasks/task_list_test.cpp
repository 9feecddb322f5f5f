/*
 * Tests the task list widget shown alone in a window. Its rows follow a task filter provider owned
 * by the fixture, and its search field writes into that filter. Its New task button opens a form
 * whose save stores one task and then closes the form. Rows written straight into the table appear
 * in the open list. SetUp stores three tasks, showList builds a new window, labelsWhen polls until
 * loading ends without error at the expected row count, and TearDown destroys the window before
 * the base fixture.
 */
#include "ui/common/busy_button.h"
#include "ui/common/record_table.h"
#include "ui/common/custom_input.h"
#include "ui/pages/tasks/date_picker.h"
#include "ui/pages/tasks/form_fields.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/tasks/task_list.h"
#include "state/providers/task_provider.h"
#include "ui/pages/tasks/desk_fixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quelmo;

namespace {

// A TaskList shown alone in a window, over a filter this test owns as the reception page will.
class TaskListTest : public test::DeskTest
{
protected:
    // Three tasks with different labels and priorities, one of them with an empty description.
    void SetUp() override
    {
        DeskTest::SetUp();
        task(QStringLiteral("Fuite"), QStringLiteral("Robinet de la salle de bain"), TaskPriority::urgent, 2);
        task(QStringLiteral("Nettoyage"), QStringLiteral("Après départ"), TaskPriority::low, 3);
        task(QStringLiteral("Ampoule"), QString(), TaskPriority::high, 4);
    }

    // The window is destroyed and events are drained first, so deletions queued by the list run
    // before the base fixture tears down.
    void TearDown() override
    {
        m_window.reset();
        test::drainEvents();
        DeskTest::TearDown();
    }

    TaskList *showList()
    {
        // Each call replaces any earlier window; a toast overlay is installed so the toasts raised
        // by a save have somewhere to show.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1366, 768);
        auto *column = new QVBoxLayout(m_window.get());
        auto *list = new TaskList(filter, m_window.get());
        column->addWidget(list);
        installToastOverlay(m_window.get());
        m_window->show();
        return list;
    }

    // The labels shown once the list has settled on `count` rows.
    static QStringList labelsWhen(TaskList *list, qsizetype count)
    {
        // Waits until loading has ended, no error is shown and the row count matches; on a timeout
        // the failure is recorded, but the labels are still returned.
        EXPECT_TRUE(test::spinUntil([&] {
            return !list->isLoading() && list->errorText().isEmpty() && list->rowTexts().size() == count;
        }));
        QStringList labels;
        // Column 1 holds the label; value(1) gives an empty string for a short row, and sorting
        // makes the result independent of row order.
        for (const QStringList &row : list->rowTexts())
            labels.append(row.value(1));
        labels.sort();
        return labels;
    }

    TaskForm *openForm(TaskList *list)
    {
        press(list->newTaskButton());
        // The form opens as a child of the test window, so it is searched for there.
        auto *form = m_window->findChild<TaskForm *>();
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }

    // Picks the day in the due-date calendar with its OK button, or cancels.
    void pick(TaskForm *form, std::optional<QDate> day)
    {
        // Opens the picker and checks the calendar's date range before choosing; the drain lets
        // the choice reach the form.
        form->pickDueDate();
        auto *picker = form->findChild<DatePickerDialog *>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2026, 3, 1));
        EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2027, 3, 1));
        if (day) {
            picker->calendar()->setSelectedDate(*day);
            picker->okButton()->click();
        } else {
            picker->cancelButton()->click();
        }
        test::drainEvents();
    }

    void fill(TaskForm *form, const QString &label)
    {
        form->labelInput()->setText(label);
        pick(form, QDate(2026, 3, 5));
        form->priorityField()->setValue(int(TaskPriority::urgent));
        // The room and assignee entries load asynchronously, so their values are set only once
        // both lists hold two entries.
        ASSERT_TRUE(test::spinUntil([&] {
            return form->roomField()->comboBox()->count() == 2 &&
                   form->assigneeField()->comboBox()->count() == 2;
        }));
        form->roomField()->setValue(room102);
        form->assigneeField()->setValue(housekeeper);
    }

    // The filter provider the list reads and the tests change, standing where a host page would
    // hold it.
    const state::StateProvider<TaskFilter> filter{TaskFilter{}, state::AutoDispose};

private:
    std::unique_ptr<QWidget> m_window;
};

TEST_F(TaskListTest, showsEachTaskOfTheFilterAndTheSearchNarrowsItKeepingTheHostsChoices)
{
    TaskList *list = showList();
    EXPECT_EQ(labelsWhen(list, 3), (QStringList{u"Ampoule"_qs, u"Fuite"_qs, u"Nettoyage"_qs}));
    QStringList fuite;
    for (const QStringList &row : list->rowTexts())
        if (row.value(1) == u"Fuite"_qs)
            fuite = row;
    // A row's columns are assignee, label, description, due day, status and priority.
    EXPECT_EQ(fuite, (QStringList{u"Binta Sow"_qs, u"Fuite"_qs, u"Robinet de la salle de bain"_qs,
                                  u"3/2/2026"_qs, u"To do"_qs, u"Urgent"_qs}));

    // A word found only in a description.
    list->searchInput()->setText(u"robinet"_qs);
    EXPECT_EQ(labelsWhen(list, 1), QStringList{u"Fuite"_qs});
    // The search text is written into the filter's description.
    EXPECT_EQ(appContainer().read(filter).description, u"robinet"_qs);

    // The host narrows to the urgent tasks: the search typed stays.
    appContainer().set(filter, appContainer().read(filter).copyWith({.priority = TaskPriority::urgent}));
    EXPECT_EQ(labelsWhen(list, 1), QStringList{u"Fuite"_qs});
    list->searchInput()->setText(QString());
    EXPECT_EQ(labelsWhen(list, 1), QStringList{u"Fuite"_qs});
    appContainer().set(filter, appContainer().read(filter).copyWith({.priority = std::nullopt}));
    EXPECT_EQ(labelsWhen(list, 3).size(), 3);

    // The host's text shows in the field; typed wildcards are letters; no match shows no row.
    appContainer().set(filter, appContainer().read(filter).copyWith({.description = u"N_t"_qs}));
    EXPECT_EQ(labelsWhen(list, 0), QStringList());
    EXPECT_EQ(list->searchInput()->text(), u"N_t"_qs);
    list->searchInput()->setText(u"%"_qs);
    EXPECT_EQ(labelsWhen(list, 0), QStringList());
    EXPECT_FALSE(list->isLoading());
    EXPECT_TRUE(list->errorText().isEmpty());
}

TEST_F(TaskListTest, aTaskSavedFromNewTaskJoinsTheListAndTheFormCloses)
{
    TaskList *list = showList();
    labelsWhen(list, 3);
    QPointer<TaskForm> form = openForm(list);
    ASSERT_TRUE(form);
    // A new form starts at low priority.
    EXPECT_EQ(form->priorityField()->value(), int(TaskPriority::low));
    fill(form, u"Serviettes"_qs);
    // In English the picked day reads month/day/year.
    EXPECT_EQ(form->dueDateInput()->text(), u"3/5/2026"_qs);
    // The second press lands while the first save is still running.
    press(form->saveButton());
    // Pressed again while the first save runs: nothing more is stored.
    press(form->saveButton());

    // The form is deleted after a successful save, which nulls the QPointer.
    ASSERT_TRUE(test::spinUntil([&] { return form.isNull(); }));
    EXPECT_EQ(labelsWhen(list, 4),
              (QStringList{u"Ampoule"_qs, u"Fuite"_qs, u"Nettoyage"_qs, u"Serviettes"_qs}));
    EXPECT_EQ(toastMessages(), QStringList{u"Item added successfully"_qs});
    std::optional<TaskModel> saved;
    for (const TaskModel &t : storedTasks())
        if (t.label == u"Serviettes"_qs)
            saved = t;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dueDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(saved->priority, TaskPriority::urgent);
    EXPECT_EQ(saved->status, TaskStatus::todo);
    EXPECT_EQ(saved->roomId, room102);
    EXPECT_EQ(saved->assigneeId, housekeeper);
    EXPECT_EQ(saved->assignerId, manager);
    EXPECT_EQ(saved->description, QString());
    // The saving flag is cleared once the save ends.
    EXPECT_FALSE(appContainer().read(savingTaskProvider));
}

TEST_F(TaskListTest, savingAnEmptyFormNamesEachRequiredFieldAndStoresNothing)
{
    // One case per language: the required-field message and how the picked day is written.
    const struct
    {
        const char *language;
        const AppLocalizations *loc;
        QString message;
        QString picked;
    } cases[] = {{"en", &english, u"This field is required"_qs, u"3/5/2026"_qs},
                 {"fr", &french, u"Ce champ est obligatoire"_qs, u"05/03/2026"_qs}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        AppLocalizations::setCurrent(*c.loc);
        TaskList *list = showList();
        QPointer<TaskForm> form = openForm(list);
        ASSERT_TRUE(form);
        press(form->saveButton());
        test::drainEvents();
        EXPECT_EQ(form->labelInput()->errorText(), c.message);
        EXPECT_EQ(form->dueDateInput()->errorText(), c.message);
        EXPECT_EQ(form->roomField()->errorText(), c.message);
        EXPECT_EQ(form->assigneeField()->errorText(), c.message);
        // Priority has a default value, so it shows no error.
        EXPECT_EQ(form->priorityField()->errorText(), std::nullopt);
        EXPECT_TRUE(form->isVisible());

        // A day picked, then the calendar closed without a choice: the day stays.
        pick(form, QDate(2026, 3, 5));
        pick(form, std::nullopt);
        EXPECT_EQ(form->dueDateInput()->text(), c.picked);
        EXPECT_EQ(form->dueDate(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        EXPECT_EQ(form->dueDateInput()->errorText(), std::nullopt);
        // The field takes no typing: what it shows is the day saved.
        EXPECT_TRUE(form->dueDateInput()->lineEdit()->isReadOnly());
        // reject closes the form without saving; the next case's showList builds a new window.
        form->reject();
    }
    // After both languages, only the three SetUp tasks are stored and no toast was shown.
    EXPECT_EQ(storedTasks().size(), 3);
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(TaskListTest, saveIgnoresPressesWhileATaskIsBeingSaved)
{
    TaskList *list = showList();
    QPointer<TaskForm> form = openForm(list);
    ASSERT_TRUE(form);
    fill(form, u"Serviettes"_qs);
    // Forcing the saving flag on makes the button busy, and every press is ignored while it stays
    // on.
    appContainer().set(savingTaskProvider, true);
    EXPECT_TRUE(form->saveButton()->isBusy());
    press(form->saveButton());
    form->saveButton()->click(); // even a press from code
    test::drainEvents();
    EXPECT_TRUE(form->isVisible());
    appContainer().set(savingTaskProvider, false);
    EXPECT_FALSE(form->saveButton()->isBusy());
    EXPECT_EQ(storedTasks().size(), 3);
}

// The list follows the database: a task that the synchronisation brings (written straight into
// the table, as its pull does) shows in the open list at once, first, as the latest made.
TEST_F(TaskListTest, aTaskThatASynchronisationBringsShowsInTheOpenList)
{
    TaskList *list = showList();
    labelsWhen(list, 3);
    // The task helper writes straight into the table, as a pull does, without going through the
    // list.
    task(QStringLiteral("Climatisation"), QStringLiteral("Ne refroidit plus"), TaskPriority::medium, 6);
    EXPECT_EQ(labelsWhen(list, 4),
              (QStringList{u"Ampoule"_qs, u"Climatisation"_qs, u"Fuite"_qs, u"Nettoyage"_qs}));
    // The first row is the task written last.
    EXPECT_EQ(list->rowTexts().first().value(1), u"Climatisation"_qs);
    EXPECT_TRUE(list->table()->view()->viewport()->findChildren<QWidget *>().isEmpty())
        << "no widget per row";
}

} // namespace
