/*
 * Opens each form dialog over a bare 1366 x 768 window and checks its layout. The first test
 * presses save on an empty form, in English and French, and requires messages to show while every
 * field and button keeps its place and the dialog keeps its size. The second seeds room 101 with
 * seven pictures and three amenities and requires every form, also with messages shown, to open
 * with no scroll bar inside and no taller than 768. Each Form pairs a trace name, a function
 * opening the dialog over the window and the save button's object name; both tests wait for
 * content that arrives after opening before they measure.
 */
#include "data/dao/room_dao.h"
#include "ui/common/busy_button.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/inventory/room_form.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/team/user_form.h"
#include "support/test_images.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <memory>

using namespace quelmo;

namespace {

struct Form
{
    const char *name;
    std::function<QDialog *(QWidget *window)> open;
    const char *saveButton; // object name of the button that checks the form
};

// The form dialogs over the desk's hotel, opened over a window of 1366 x 768 as the application's.
class FormLayoutTest : public test::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1366, 768);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // The window and its pending events are gone before DeskTest tears down the container and
        // database.
        m_window.reset();
        test::drainEvents();
        DeskTest::TearDown();
    }

    RoomModel storedRoom() const { return *test::await(RoomDao::getRoomById(room101)); }

    // Where every field and button of the dialog stands in it.
    static QList<QRect> placesOf(const QDialog *dialog)
    {
        QList<QRect> places;
        for (const QWidget *widget : dialog->findChildren<QWidget *>()) {
            const bool field =
                qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
                qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractButton *>(widget);
            if (field && widget->isVisible())
                places.append(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
        }
        return places;
    }

    // Only visible labels named inputError count, so hidden placeholders for messages are left
    // out.
    static QStringList shownMessages(const QDialog *dialog)
    {
        QStringList messages;
        for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("inputError")))
            if (label->isVisible())
                messages.append(label->text());
        return messages;
    }

    // The dialog's scroll areas that show a scroll bar (a text area is one too).
    static QStringList scrolling(const QDialog *dialog)
    {
        QStringList areas;
        for (const QAbstractScrollArea *area : dialog->findChildren<QAbstractScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->isVisible())
                areas.append(QString::fromLatin1(area->metaObject()->className()));
        return areas;
    }

    std::unique_ptr<QWidget> m_window;
};

// The user form's save button has its own object name, saveUser.
const Form forms[] = {
    {"client", [](QWidget *w) -> QDialog * { return showClientForm(w); }, "saveButton"},
    {"task", [](QWidget *w) -> QDialog * { return showTaskForm(w); }, "saveButton"},
    {"room", [](QWidget *w) -> QDialog * { return RoomForm::open(std::nullopt, w); }, "saveButton"},
    {"user", [](QWidget *w) -> QDialog * { return openUserForm(w); }, "saveUser"},
};

TEST_F(FormLayoutTest, theFieldsAndButtonsOfAFormStayInPlaceWhenItsMessagesShow)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        // Set before any form opens, so each dialog is built in that language.
        AppLocalizations::setCurrent(*loc);
        for (const Form &form : forms) {
            SCOPED_TRACE(testing::Message() << form.name << " " << loc->localeName().toStdString());
            QPointer<QDialog> dialog = form.open(m_window.get());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // The fields whose lists are read after the form shows (the room's category) are in
            // place once their lists have come.
            ASSERT_TRUE(test::spinUntil([&] { return test::listsArrived(dialog); }));
            test::drainEvents();
            const QList<QRect> before = placesOf(dialog);
            const QSize size = dialog->size();
            auto *save = dialog->findChild<QAbstractButton *>(QString::fromLatin1(form.saveButton));
            ASSERT_NE(save, nullptr);
            QTest::mouseClick(save, Qt::LeftButton);
            test::drainEvents();
            // Saving an empty form must show at least one message, or the layout comparison below
            // would prove nothing.
            EXPECT_FALSE(shownMessages(dialog).isEmpty());
            EXPECT_EQ(placesOf(dialog), before);
            EXPECT_EQ(dialog->size(), size);
            dialog->close();
            test::drainEvents();
        }
    }
}

// At 1366 x 768 every form opens whole: no scroll bar inside, no part beyond the window, also
// with its messages shown and, for the room form, with the room's pictures and amenities.
TEST_F(FormLayoutTest, theFormsOpenHoldingTheirWholeContentAt1366x768)
{
    // A local copy, so the [=] jobs capture the id by value.
    const QString room = room101;
    for (int k = 0; k < 7; ++k) {
        // Hues 0, 50, ..., 300 give each of the seven pictures its own colour.
        const QByteArray png = test::pngOf(QSize(160, 120), QColor::fromHsv(k * 50, 160, 200));
        job([=](sql::Connection &c) {
            return insert(c, RoomImagesCompanion{.image = Value(std::optional<QByteArray>(png)),
                                                 .roomId = Value(room)});
        });
    }
    for (const QString &label :
         {QStringLiteral("Wi-Fi"), QStringLiteral("Climatisation"), QStringLiteral("Minibar")}) {
        const QString amenity =
            job([label](sql::Connection &c) { return insert(c, AmenitiesCompanion{.label = Value(label)}); });
        job([=](sql::Connection &c) {
            return insert(c, RoomAmenitiesCompanion{.amenityId = Value(amenity), .roomId = Value(room)});
        });
    }
    const RoomModel stored = storedRoom();
    const ClientModel client{.id = QStringLiteral("c1"), .name = QStringLiteral("Awa Ndiaye")};
    const Form opened[] = {
        {"client", [](QWidget *w) -> QDialog * { return showClientForm(w); }, "saveButton"},
        {"client edited", [client](QWidget *w) -> QDialog * { return showClientForm(w, client); },
         "saveButton"},
        {"task", [](QWidget *w) -> QDialog * { return showTaskForm(w); }, "saveButton"},
        {"room with pictures", [stored](QWidget *w) -> QDialog * { return RoomForm::open(stored, w); },
         "saveButton"},
        {"user", [](QWidget *w) -> QDialog * { return openUserForm(w); }, "saveUser"},
        {"problem report", [stored](QWidget *w) { return openReportDialog(stored, w); }, "reportButton"},
    };
    for (const Form &form : opened) {
        SCOPED_TRACE(form.name);
        QPointer<QDialog> dialog = form.open(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Only room forms wait, until one remove button per stored picture (seven) is shown.
        if (QString::fromLatin1(form.name).startsWith(QStringLiteral("room"))) {
            // The stored pictures come after the form opens.
            ASSERT_TRUE(test::spinUntil([&] {
                return dialog->findChildren<QAbstractButton *>(QStringLiteral("removePicture")).size() == 7;
            }));
        }
        test::drainEvents();
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QString::fromLatin1(form.saveButton)),
                          Qt::LeftButton);
        test::drainEvents();
        // No scroll area of any kind may show a vertical bar; the height is checked against the
        // window's 768, the width not at all.
        EXPECT_EQ(scrolling(dialog), QStringList());
        EXPECT_LE(dialog->height(), 768);
        dialog->close();
        test::drainEvents();
    }
}

} // namespace
