/*
 * Drives the report-a-problem dialog of the housekeeping board from end to end. Each test opens
 * the dialog from room 204's card, works its room and assignee dropdowns and problem-type ticks,
 * presses Report, and checks the stored tasks, toasts and field errors. The fixture seeds two
 * rooms and one maintenance staff member. It keeps the open dialog in a QPointer, so a test can
 * wait for it to close and TearDown deletes only a dialog still alive. open() waits until the
 * assignee list has loaded before returning.
 */
#include "ui/common/busy_button.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/house_keeper/required_combo_box.h"
#include "state/providers/task_provider.h"
#include "house_keeper_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

class Report : public test::HouseKeepingTest
{
protected:
    void SetUp() override
    {
        HouseKeepingTest::SetUp();
        // Room 204 (floor 2) is dirty and 105 (floor 1) is clean, so the first test can check that
        // a report leaves each status as it was.
        m_room204 = room(u"204"_s, 2, HKStatus::dirty);
        m_room105 = room(u"105"_s, 1, HKStatus::clean);
        m_moussa = staff(u"Moussa"_s, UserRole::maintenance);
    }

    void TearDown() override
    {
        // The QPointer is null once the dialog has deleted itself after a report or a cancel, so
        // only a dialog left open is deleted here.
        if (m_dialog)
            delete m_dialog;
        HouseKeepingTest::TearDown();
    }

    // Opens the report from the card of room 204, as its problem button does.
    ReportBreakdownModal *open()
    {
        showBoard();
        EXPECT_TRUE(clickCard(u"204"_s, CustomRoomCard::problemAction));
        test::drainEvents();
        // The dialog is not returned by the click, so it is looked up among the top-level widgets;
        // if several are visible, the last one scanned is kept.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                m_dialog = dialog;
        EXPECT_NE(m_dialog, nullptr);
        auto *modal = m_dialog ? m_dialog->findChild<ReportBreakdownModal *>() : nullptr;
        if (modal)
            test::spinUntil([&] { return modal->assigneeBox()->comboBox()->count() > 0; });
        return modal;
    }

    static QString subtitleOf(const ReportBreakdownModal *modal)
    {
        return modal->findChild<QLabel *>(u"reportSubtitle"_s)->text();
    }

    static void chooseAssignee(ReportBreakdownModal *modal, const QString &id)
    {
        QComboBox *box = modal->assigneeBox()->comboBox();
        // The entry is looked up by the staff id stored as item data, not by the name shown.
        choose(box, box->findData(id));
    }

    void press(ReportBreakdownModal *modal)
    {
        QTest::mouseClick(modal->reportButton(), Qt::LeftButton);
        test::drainEvents();
    }

    QString m_room204, m_room105, m_moussa;
    QPointer<QDialog> m_dialog;
};

TEST_F(Report, opensOnTheCardsRoomAndFollowsTheRoomChosen)
{
    ReportBreakdownModal *modal = open();
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(m_dialog->isModal());
    EXPECT_EQ(m_dialog->size(), QSize(600, 570));
    EXPECT_EQ(modal->findChild<QLabel *>(u"reportTitle"_s)->text(), u"Report a problem"_s);
    EXPECT_EQ(subtitleOf(modal), u"Room 204 . Floor 2"_s);
    EXPECT_EQ(modal->roomBox()->comboBox()->currentText(), u"Room 204"_s);
    // Six problem types means valid indices 0 to 5, so 6 is the first index out of range for
    // problemLabel further down.
    EXPECT_EQ(ReportBreakdownModal::problemTypes().size(), 6);
    // No assignee is preselected.
    EXPECT_EQ(modal->assigneeBox()->comboBox()->currentIndex(), -1);

    QComboBox *rooms = modal->roomBox()->comboBox();
    // Choosing room 105 rewrites the subtitle from that room's number and floor.
    choose(rooms, rooms->findData(m_room105));
    EXPECT_EQ(subtitleOf(modal), u"Room 105 . Floor 1"_s);

    modal->toggleType(0);
    chooseAssignee(modal, m_moussa);
    press(modal);
    ASSERT_TRUE(waitForToast(u"Item added successfully"_s));
    // A successful report closes and deletes the dialog, which nulls the QPointer.
    ASSERT_TRUE(test::spinUntil([&] { return m_dialog.isNull(); }));
    const QList<Task> tasks = storedTasks();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].roomId, m_room105);
    EXPECT_EQ(tasks[0].assigneeId, m_moussa);
    EXPECT_EQ(tasks[0].assignerId, awaId);
    // Type 0 gives the label in the active language; nothing was typed as description, so it is
    // stored empty.
    EXPECT_EQ(tasks[0].label, u"Electricity / Lighting"_s);
    EXPECT_EQ(tasks[0].description, QString());
    EXPECT_EQ(tasks[0].priority, TaskPriority::low);
    EXPECT_EQ(tasks[0].status, TaskStatus::todo);
    EXPECT_EQ(tasks[0].dueDate, clock.now());
    // Reporting leaves both rooms as they were.
    EXPECT_EQ(storedRoom(m_room204)->hkStatus, HKStatus::dirty);
    EXPECT_EQ(storedRoom(m_room105)->hkStatus, HKStatus::clean);
}

TEST_F(Report, aTypeIsTickedOneAtATimeAndTickedTwiceIsNone)
{
    ReportBreakdownModal *modal = open();
    ASSERT_NE(modal, nullptr);
    // Ticking box 4 after box 2 unticks 2: at most one type is selected.
    QTest::mouseClick(modal->typeCheckBox(2), Qt::LeftButton);
    EXPECT_EQ(modal->selectedType(), 2);
    QTest::mouseClick(modal->typeCheckBox(4), Qt::LeftButton);
    EXPECT_EQ(modal->selectedType(), 4);
    EXPECT_FALSE(modal->typeCheckBox(2)->isChecked());
    // mouseClick with no position presses the centre of type 1's field, and the selection stays at
    // 4.
    QTest::mouseClick(modal->typeField(1), Qt::LeftButton);
    EXPECT_EQ(modal->selectedType(), 4);
    // Ticking the selected box again clears the selection to nullopt.
    QTest::mouseClick(modal->typeCheckBox(4), Qt::LeftButton);
    EXPECT_EQ(modal->selectedType(), std::nullopt);
    EXPECT_FALSE(modal->typeCheckBox(4)->isChecked());

    chooseAssignee(modal, m_moussa);
    // With an assignee but no type, the press gives a toast, not a field error, stores nothing and
    // keeps the dialog open.
    press(modal);
    ASSERT_TRUE(waitForToast(u"Select a problem type"_s));
    EXPECT_FALSE(modal->assigneeBox()->errorText());
    EXPECT_TRUE(storedTasks().isEmpty());
    EXPECT_FALSE(m_dialog.isNull());
}

TEST_F(Report, aMissingAssigneeOrADeletedRoomShowsTheRequiredMessageAndStoresNothing)
{
    ReportBreakdownModal *modal = open();
    ASSERT_NE(modal, nullptr);
    modal->toggleType(1);
    // With a type but no assignee, only the assignee field shows the required message; the
    // preselected room 204 passes.
    press(modal);
    EXPECT_EQ(modal->assigneeBox()->errorText(), u"This field is required"_s);
    EXPECT_FALSE(modal->roomBox()->errorText());

    // The room is deleted elsewhere while the dialog is open: it leaves the dropdown.
    const QDateTime deletedAt = clock.now();
    const QString gone = m_room204;
    // Setting deletedAt soft-deletes room 204 straight in the database while the dialog is open.
    run([gone, deletedAt](sql::Connection &c) {
        RoomsCompanion row;
        row.deletedAt = Value(std::optional<QDateTime>(deletedAt));
        return update(c, row, col(&Room::id).eq(gone));
    });
    ASSERT_TRUE(test::spinUntil([&] { return modal->roomBox()->comboBox()->count() == 1; }));
    EXPECT_TRUE(subtitleOf(modal).isEmpty());
    chooseAssignee(modal, m_moussa);
    // Choosing an assignee clears that field's error at once, before any new press.
    EXPECT_FALSE(modal->assigneeBox()->errorText());
    press(modal);
    // The room is now the missing field, so the press still stores nothing.
    EXPECT_EQ(modal->roomBox()->errorText(), u"This field is required"_s);
    EXPECT_TRUE(storedTasks().isEmpty());

    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return m_dialog.isNull(); }));
    EXPECT_TRUE(storedTasks().isEmpty());
}

TEST_F(Report, theTaskIsLabelledInTheActiveLanguage)
{
    const struct
    {
        const AppLocalizations *loc;
        int type;
        QString label, toast;
    } cases[] = {
        {&french, 2, u"Plomberie / Fuite"_s, u"Élément ajouté avec succès"_s},
        {&english, 2, u"Plumbing / Leak"_s, u"Item added successfully"_s},
        {&french, 3, u"TV / Multimedia"_s, u"Élément ajouté avec succès"_s},
    };
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        // Toasts are cleared each round so waitForToast cannot match the previous round's message.
        clearToasts();
        ReportBreakdownModal *modal = open();
        ASSERT_NE(modal, nullptr);
        QTest::mouseClick(modal->typeCheckBox(c.type), Qt::LeftButton);
        chooseAssignee(modal, m_moussa);
        modal->descriptionField()->setPlainText(u"Fuite sous le lavabo"_s);
        press(modal);
        ASSERT_TRUE(waitForToast(c.toast));
        ASSERT_TRUE(test::spinUntil([&] { return m_dialog.isNull(); }));
        const QList<Task> tasks = storedTasks();
        ASSERT_FALSE(tasks.isEmpty());
        EXPECT_EQ(tasks.back().label, c.label);
        EXPECT_EQ(tasks.back().description, u"Fuite sous le lavabo"_s);
        EXPECT_EQ(tasks.back().roomId, m_room204);
    }
    // problemLabel gives an empty string for an index outside 0 to 5, here one past the end and
    // -1.
    EXPECT_EQ(ReportBreakdownModal::problemLabel(6, english), QString());
    EXPECT_EQ(ReportBreakdownModal::problemLabel(-1, french), QString());
}

TEST_F(Report, reportIgnoresPressesWhileATaskIsBeingSaved)
{
    ReportBreakdownModal *modal = open();
    ASSERT_NE(modal, nullptr);
    modal->toggleType(0);
    chooseAssignee(modal, m_moussa);
    // Setting the saving flag turns the Report button busy; while busy, both a mouse press and the
    // space key are ignored.
    appContainer().set(savingTaskProvider, true);
    EXPECT_TRUE(modal->reportButton()->isBusy());
    press(modal);
    QTest::keyClick(modal->reportButton(), Qt::Key_Space);
    test::drainEvents();
    EXPECT_TRUE(storedTasks().isEmpty());
    // Once the flag is cleared, the same press saves one task.
    appContainer().set(savingTaskProvider, false);
    EXPECT_FALSE(modal->reportButton()->isBusy());
    press(modal);
    ASSERT_TRUE(waitForToast(u"Item added successfully"_s));
    EXPECT_EQ(storedTasks().size(), 1);
}

} // namespace
