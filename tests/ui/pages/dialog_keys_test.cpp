#include "ui/common/confirm_dialog.h"
#include "ui/common/held_records_dialog.h"
#include "ui/common/sign_in_again.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/inventory/room_form.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "ui/pages/tasks/date_picker.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/team/user_form.h"
#include "hotel_screens_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

using namespace quelmo;
using namespace quelmo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The dialogs from the keyboard, as a person who does not reach for the mouse uses them.
class DialogKeys : public HotelScreensTest
{
protected:
    void SetUp() override
    {
        HotelScreensTest::SetUp();
        signIn();
        m_room = room(u"101"_s);
        show(new QWidget);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(top))
                delete top;
        HotelScreensTest::TearDown();
    }

    // Waits for `dialog` to be the active window, the keyboard's.
    static QDialog *active(QDialog *dialog)
    {
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        drainEvents();
        return dialog;
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
        drainEvents();
    }

    RoomModel roomModel() const
    {
        return RoomModel{.id = m_room, .number = u"101"_s, .floor = 1, .hkStatus = HKStatus::clean};
    }

    // Every dialog of the desk, opened as its screen opens it.
    struct Opener
    {
        const char *what;
        std::function<QDialog *()> open;
        // The button Enter presses; empty: none (the dialog offers several actions).
        QString defaultButton;
    };
    QList<Opener> dialogs()
    {
        QWidget *parent = window.get();
        const QString stayId = stay(m_room, client(u"Binta Sow"_s), at(12, 16), at(12, 18));
        return {
            {"client form", [=] { return showClientForm(parent); }, u"saveButton"_s},
            {"task form", [=] { return showTaskForm(parent); }, u"saveButton"_s},
            {"user form", [=] { return openUserForm(parent); }, u"saveUser"_s},
            {"room form", [=] { return RoomForm::open(std::nullopt, parent); }, u"saveButton"_s},
            {"problem report", [=, this] { return openReportDialog(roomModel(), parent); },
             u"reportButton"_s},
            {"confirmation", [=] { return customConfirmDialog(parent, u"Delete?"_s, [] {}); },
             u"confirmButton"_s},
            {"date picker",
             [=] {
                 return openDatePicker(parent, QDate(2026, 12, 1), QDate(2027, 1, 31), QDate(2026, 12, 16),
                                       [](QDate) {});
             },
             u"pickerOk"_s},
            {"reservation", [=] { return showReservationModal(parent, stayId); }, {}},
            {"sign in again", [=] { return SignInAgainDialog::open(parent); }, u"signInButton"_s},
            {"records waiting",
             [=] {
                 auto *dialog = new HeldRecordsDialog(
                     SyncControl{.status = [] { return SyncStatus::success; },
                                 .watch = [](QObject *, std::function<void()>) {},
                                 .trySync = []() -> QCoro::Task<void> { co_return; },
                                 .heldItems = []() -> QCoro::Task<QList<HeldRecordItem>> { co_return {}; }},
                     [] {}, parent);
                 dialog->setAttribute(Qt::WA_DeleteOnClose);
                 dialog->show();
                 return dialog;
             },
             u"closeButton"_s},
        };
    }

    // The focus stops of the active dialog, from the focused one round by Tab.
    QWidgetList tabStops()
    {
        QWidgetList stops;
        QWidget *first = QApplication::focusWidget();
        if (!first)
            return stops;
        stops.append(first);
        for (int i = 0; i < 60; ++i) {
            key(Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!now || now == first)
                break;
            stops.append(now);
        }
        return stops;
    }

    // Opens the dialog and waits until it is active with its controls in place: the keyboard in it
    // and no list still loading (a field whose entries are read after the dialog shows takes the
    // keyboard when they come, which on a busy machine is after the dialog is active).
    QDialog *openActive(const Opener &opener)
    {
        QDialog *dialog = active(opener.open());
        if (dialog) {
            EXPECT_TRUE(spinUntil([&] {
                return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()) &&
                       listsArrived(dialog);
            })) << opener.what;
        }
        return dialog;
    }

    static bool isField(const QWidget *widget)
    {
        return !qobject_cast<const QPushButton *>(widget) && !qobject_cast<const QToolButton *>(widget);
    }

    static QDialog *questionOver(const QDialog *dialog)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *question = qobject_cast<ConfirmDialog *>(top);
                question && question != dialog && question->isVisible())
                return question;
        return nullptr;
    }

    QString m_room;
};

// Each dialog opens with the keyboard in its first field (the highest, then leftmost, of those Tab
// reaches), or on its default button when it has none; every stop of Tab shows that it has the
// focus: the dialog looks otherwise round it while it has it.
TEST_F(DialogKeys, everyDialogOpensInItsFirstFieldAndEveryStopShowsItsFocus)
{
    for (const Opener &opener : dialogs()) {
        QDialog *dialog = openActive(opener);
        ASSERT_NE(dialog, nullptr) << opener.what;
        QWidget *first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr) << opener.what;
        const QWidgetList stops = tabStops();
        const auto top = [dialog](const QWidget *w) { return w->mapTo(dialog, QPoint()); };
        if (std::any_of(stops.begin(), stops.end(), isField)) {
            EXPECT_TRUE(isField(first)) << opener.what << " " << first->metaObject()->className();
            for (const QWidget *other : stops) {
                const int dy = top(other).y() - top(first).y();
                const bool before = dy < -4 || (std::abs(dy) <= 4 && top(other).x() < top(first).x());
                EXPECT_FALSE(isField(other) && before)
                    << opener.what << ": " << other->metaObject()->className() << " at " << top(other).x()
                    << "," << top(other).y() << " stands before the focused "
                    << first->metaObject()->className() << " at " << top(first).x() << "," << top(first).y();
            }
        } else {
            EXPECT_EQ(first->objectName(), opener.defaultButton) << opener.what;
        }
        ASSERT_FALSE(stops.isEmpty()) << opener.what;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QWidget *stop = stops[i];
            const QRect around = QRect(top(stop), stop->size()).adjusted(-3, -3, 3, 3);
            stop->setFocus(Qt::TabFocusReason);
            drainEvents();
            const QImage focused = dialog->grab(around).toImage();
            if (stops.size() > 1)
                stops[(i + 1) % stops.size()]->setFocus(Qt::TabFocusReason);
            else
                stop->clearFocus();
            drainEvents();
            const QImage unfocused = dialog->grab(around).toImage();
            EXPECT_NE(focused, unfocused)
                << opener.what << ": stop " << i << " " << stop->metaObject()->className() << " "
                << stop->objectName().toStdString() << " shows no focus";
        }
        delete dialog;
        drainEvents();
    }
}

// Tab in a multi-line field goes on to the next control, as in every other field, so the
// dialog's buttons stay reachable; Ctrl+Tab types a tab.
TEST_F(DialogKeys, tabLeavesAMultiLineFieldAndCtrlTabTypesATab)
{
    const struct
    {
        const char *what;
        std::function<QDialog *()> open;
        QString field;
    } cases[] = {
        {"client form", [&] { return showClientForm(window.get()); }, {}},
        {"problem report", [&] { return openReportDialog(roomModel(), window.get()); },
         u"descriptionField"_s},
    };
    for (const auto &c : cases) {
        QDialog *dialog = active(c.open());
        ASSERT_NE(dialog, nullptr) << c.what;
        QList<QPlainTextEdit *> fields = dialog->findChildren<QPlainTextEdit *>(c.field);
        ASSERT_EQ(fields.size(), 1) << c.what;
        QPlainTextEdit *field = fields.constFirst();
        field->setFocus(Qt::TabFocusReason);
        drainEvents();
        QTest::keyClicks(field, u"Vue sur mer"_s);
        key(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field) << c.what;
        EXPECT_EQ(field->toPlainText(), u"Vue sur mer"_s) << c.what;
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), field) << c.what;
        key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), field) << c.what;
        EXPECT_EQ(field->toPlainText(), u"Vue sur mer\t"_s) << c.what;
        delete dialog;
        drainEvents();
    }
}

// Each dialog has its default button (none where it offers several actions): Enter in its last
// one-line field, or where no field takes Enter, presses it; Enter in the payment amount asks to
// collect it.
TEST_F(DialogKeys, enterPressesTheDefaultButtonFromTheLastField)
{
    for (const Opener &opener : dialogs()) {
        QPointer<QDialog> dialog = openActive(opener);
        ASSERT_NE(dialog, nullptr) << opener.what;
        QStringList defaults;
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isDefault() && button->isVisible())
                defaults.append(button->objectName());
        EXPECT_EQ(defaults,
                  opener.defaultButton.isEmpty() ? QStringList() : QStringList{opener.defaultButton})
            << opener.what;
        QLineEdit *last = nullptr;
        for (QWidget *stop : tabStops())
            if (auto *line = qobject_cast<QLineEdit *>(stop); line && !line->isReadOnly())
                last = line;
        if (opener.defaultButton.isEmpty()) {
            // The reservation: Enter in the amount (its last field) asks to collect it.
            ASSERT_NE(last, nullptr) << opener.what;
            auto *method = dialog->findChild<QComboBox *>(u"methodBox"_s);
            ASSERT_TRUE(spinUntil([&] { return method->count() > 0; }));
            method->setCurrentIndex(method->count() - 1);
            last->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(last, u"5000"_s);
            key(Qt::Key_Return);
            ASSERT_TRUE(spinUntil([&] { return questionOver(dialog) != nullptr; })) << opener.what;
            EXPECT_EQ(static_cast<ConfirmDialog *>(questionOver(dialog))->message(),
                      u"Do you want to collect this payment ?"_s);
            delete questionOver(dialog);
        } else {
            auto *button = dialog->findChild<QPushButton *>(opener.defaultButton);
            QSignalSpy pressed(button, &QPushButton::clicked);
            if (last)
                last->setFocus(Qt::TabFocusReason);
            drainEvents();
            key(Qt::Key_Return);
            // Pressed, or (the date picker's calendar) acted on at once: the day is chosen.
            EXPECT_TRUE(spinUntil([&] {
                return !pressed.isEmpty() || !dialog || dialog->result() == QDialog::Accepted;
            })) << opener.what;
        }
        delete questionOver(dialog);
        delete dialog;
        drainEvents();
    }
}

// Escape closes a dialog at once while nothing was typed in it, and asks first once something was:
// Escape on the question goes back to the dialog and what was typed, confirming closes it.
TEST_F(DialogKeys, escapeAsksBeforeItDropsWhatWasTyped)
{
    for (const Opener &opener : dialogs()) {
        QPointer<QDialog> dialog = openActive(opener);
        ASSERT_NE(dialog, nullptr) << opener.what;
        key(Qt::Key_Escape);
        EXPECT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); })) << opener.what;
        EXPECT_EQ(questionOver(dialog), nullptr) << opener.what;
        delete dialog;
        drainEvents();

        dialog = openActive(opener);
        QWidget *field = nullptr;
        for (QWidget *stop : tabStops()) {
            auto *line = qobject_cast<QLineEdit *>(stop);
            if (!field && ((line && !line->isReadOnly()) || qobject_cast<QPlainTextEdit *>(stop)))
                field = stop;
        }
        if (!field) { // the confirmation and the date picker take nothing typed
            delete dialog;
            continue;
        }
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, u"x"_s);
        key(Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return questionOver(dialog) != nullptr; })) << opener.what;
        EXPECT_TRUE(dialog && dialog->isVisible()) << opener.what;
        QTest::keyClick(questionOver(dialog), Qt::Key_Escape);
        drainEvents();
        EXPECT_TRUE(spinUntil([&] { return questionOver(dialog) == nullptr; })) << opener.what;
        ASSERT_TRUE(dialog && dialog->isVisible()) << opener.what;
        const auto *line = qobject_cast<QLineEdit *>(field);
        EXPECT_TRUE(line ? line->text().endsWith(u'x')
                         : static_cast<QPlainTextEdit *>(field)->toPlainText() == u"x"_s)
            << opener.what;
        active(dialog);
        field->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return questionOver(dialog) != nullptr; })) << opener.what;
        QTest::mouseClick(static_cast<ConfirmDialog *>(questionOver(dialog))->confirmButton(),
                          Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); })) << opener.what;
        delete dialog;
        drainEvents();
    }
}

} // namespace
