#pragma once

// The settings pages of the staff over a real local database: one hotel with a manager, a
// receptionist and an owner, who sign in offline with one password. open(path) signs nobody in; it
// shows the settings page at `path` in the 1366 x 768 window of ScreensTest.

#include "data/dao/user_dao.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "ui/common/confirm_dialog.h"
#include "state/providers/nav_provider.h"
#include "ui/pages/screens_fixture.h"
#include "support/builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace quelmo::test {

class StaffScreensTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        connectivity.setOnline(false);
        hotelId = seedHotel({.groupName = QStringLiteral("Groupe Lac"), .category = QString(), .method = QString()})
                      .hotel;
        managerId = user(QStringLiteral("Mariam Fofana"), managerEmail, UserRole::manager);
        receptionId = user(QStringLiteral("Awa Ndiaye"), receptionEmail, UserRole::reception);
        ownerId = user(QStringLiteral("Paul Owona"), QStringLiteral("owner@hotel.test"), UserRole::owner);
    }

    // A live local user of the hotel.
    QString user(const QString &name, const QString &email, UserRole role) const
    {
        return seed(UserRow{.email = email, .hotelId = hotelId, .name = name, .role = role});
    }

    static QString staffPassword() { return test::staffPassword(); }

    void signInAs(const QString &email)
    {
        await(appContainer().notifier(authUserProvider)->login(email, staffPassword()));
    }

    void open(const QString &path)
    {
        appContainer().set(settingsNavPathProvider, path);
        start(path);
        drainEvents();
    }

    static std::optional<UserModel> stored(const QString &id) { return await(UserDao::getUserById(id)); }

    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        drainEvents();
    }

    static void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The confirmation showing, or null.
    static ConfirmDialog *confirmation()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<ConfirmDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Answers the confirmation showing; fails when there is none.
    void answer(bool confirmed)
    {
        ConfirmDialog *dialog = confirmation();
        ASSERT_NE(dialog, nullptr);
        click(confirmed ? dialog->confirmButton() : dialog->cancelButton());
    }

    QString hotelId, managerId, receptionId, ownerId;
    const QString managerEmail = QStringLiteral("mariam@hotel.test");
    const QString receptionEmail = QStringLiteral("awa.ndiaye@hotel.test");
};

} // namespace quelmo::test
