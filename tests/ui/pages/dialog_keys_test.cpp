#include "ui/pages/clients/client_form.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "hotel_screens_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>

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

    QString m_room;
};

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

} // namespace
