/*
 * Tests the team members settings page and its new-user form against the fixture's seeded hotel,
 * plus a table test of mayDeleteMember. Each page test signs in through openAs, which opens
 * /team_members and waits for the page to reach a given view. The tests then read the member
 * cards, click buttons or answer the confirmation, and check three things: the shown widgets, the
 * toasts, and the users table read directly through UserDao. Tests that open the page several
 * times within one run tear down the host, the window and the router between rounds.
 */
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/elided_label.h"
#include "ui/pages/team/staff_fixture.h"
#include "ui/pages/team/team_member_page.h"
#include "ui/pages/team/team_roles.h"
#include "ui/pages/team/user_form.h"
#include "state/providers/user_provider.h"
#include "platform/crypto/bcrypt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace quelmo;

namespace {

class TeamMemberPageTest : public test::StaffScreensTest
{
protected:
    // Signs in before opening, because open signs nobody in. It then waits until the page's view
    // equals `settled`, since the page reaches it only after its asynchronous load. The default is
    // the grid; the no-hotel test passes View::message instead.
    void openAs(const QString &email, TeamMemberPage::View settled = TeamMemberPage::View::grid)
    {
        signInAs(email);
        open(QStringLiteral("/team_members"));
        ASSERT_NE(screen(), nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return screen()->view() == settled; }));
    }

    // The TeamMemberPage in the window, which openAs asserts is non-null before any test reads it.
    TeamMemberPage *screen() const { return page<TeamMemberPage>(); }

    // The names of the cards that show a delete button.
    QStringList deletable() const
    {
        QStringList names;
        for (MemberCard *card : screen()->cards())
            if (card->deleteButton())
                names.append(card->nameText());
        // Sorted so that the comparison does not depend on card order; every expected list below
        // is written alphabetically.
        names.sort();
        return names;
    }

    // Clicks the new-user button and looks for the form among the page's widgets, then falls back
    // to the active modal widget cast to UserForm. Either can yield null, so each caller asserts
    // on the result.
    UserForm *openForm()
    {
        click(screen()->newUserButton());
        return find<UserForm>() ? find<UserForm>()
                                : qobject_cast<UserForm *>(QApplication::activeModalWidget());
    }

    // The visible top-level form, or null. Tests use it to tell a refused save, where the same
    // form is still returned, from a successful one, where null is returned.
    static UserForm *shownForm()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<UserForm *>(widget); form && form->isVisible())
                return form;
        return nullptr;
    }

    // Types a fixed name and phone plus the given e-mail and passwords. Each field is cleared
    // first, so one form can be refilled case after case.
    void fill(UserForm *form, const QString &email, const QString &password, const QString &confirm,
              std::optional<UserRole> role)
    {
        type(form->fullNameInput()->lineEdit(), QStringLiteral("Jean Mbarga"));
        type(form->phoneInput()->lineEdit(), QStringLiteral("+237 677 000 000"));
        type(form->emailInput()->lineEdit(), email);
        type(form->passwordInput()->lineEdit(), password);
        type(form->confirmInput()->lineEdit(), confirm);
        // The role box items carry int(role) as their data, so findData finds the role's index. A
        // missing role sets index -1, which leaves nothing selected and lets the test exercise the
        // role error.
        form->roleBox()->setCurrentIndex(role ? form->roleBox()->findData(int(*role)) : -1);
    }

    // Reads the users table directly rather than the page, so it proves whether a save actually
    // stored a row.
    static std::optional<UserModel> byEmail(const QString &email)
    {
        return test::await(UserDao::getUserByEmail(email));
    }
};

TEST_F(TeamMemberPageTest, aManagerSeesTheTeamAndDeletesOnlyWhatTheyMay)
{
    openAs(managerEmail);
    ASSERT_EQ(screen()->view(), TeamMemberPage::View::grid);
    QStringList names;
    for (MemberCard *card : screen()->cards())
        names.append(card->nameText());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Awa Ndiaye"), QStringLiteral("Mariam Fofana"),
                                  QStringLiteral("Paul Owona")}));
    // Cards are looked up by their shown name; cardOf returns null when no card carries it.
    MemberCard *awa = screen()->cardOf(QStringLiteral("Awa Ndiaye"));
    ASSERT_NE(awa, nullptr);
    EXPECT_EQ(awa->roleText(), QStringLiteral("Reception"));
    EXPECT_EQ(awa->statusText(), QStringLiteral("Online"));
    // A manager is offered creation, unlike a receptionist in whatEachRoleIsOffered.
    EXPECT_TRUE(screen()->newUserButton()->isVisible());
    // Never one's own account; an owner's is not a manager's to delete.
    EXPECT_EQ(deletable(), QStringList{QStringLiteral("Awa Ndiaye")});
}

// A name longer than its card is cut with an ellipsis and reads whole in the tooltip.
TEST_F(TeamMemberPageTest, aLongNameReadsWholeInItsTooltip)
{
    const QString name = QStringLiteral("Marie-Claire Ebongue Fotso Nkoulou Essomba");
    // Seeded before the page opens, so the first load already holds this card.
    user(name, QStringLiteral("marie-claire@hotel.test"), UserRole::reception);
    openAs(managerEmail);
    MemberCard *card = screen()->cardOf(name);
    ASSERT_NE(card, nullptr);
    // Processes pending events before the label is read, so that elision reflects the laid-out
    // card.
    test::drainEvents();
    const auto *label = card->findChild<ElidedLabel *>();
    ASSERT_NE(label, nullptr);
    // text() keeps the whole name even while the label shows it cut.
    EXPECT_EQ(label->text(), name);
    EXPECT_TRUE(label->isElided());
    EXPECT_EQ(label->toolTip(), name);
}

TEST_F(TeamMemberPageTest, whatEachRoleIsOffered)
{
    struct Case
    {
        const char *email;
        bool creates;
        QStringList deletes;
    };
    // Seeded once before the loop, so the admin card is present for every signed-in role.
    user(QStringLiteral("Anne Admin"), QStringLiteral("admin@hotel.test"), UserRole::admin);
    // A receptionist gets no creation and no delete button. The owner may delete the admin but not
    // their own card, and the admin may delete the owner but not their own card.
    const QList<Case> cases{
        {"awa.ndiaye@hotel.test", false, {}},
        {"owner@hotel.test", true, {"Anne Admin", "Awa Ndiaye", "Mariam Fofana"}},
        {"admin@hotel.test", true, {"Awa Ndiaye", "Mariam Fofana", "Paul Owona"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email);
        openAs(QString::fromUtf8(c.email));
        EXPECT_EQ(screen()->newUserButton()->isVisible(), c.creates);
        EXPECT_EQ(deletable(), c.deletes);
        // Tears down the window, the host and the router, so the next round's openAs starts a
        // fresh page in the same test.
        host.reset();
        window.reset();
        test::drainEvents();
        resetAppRouterForTesting();
    }
}

// Signed in online as an admin whose row is not in the local users table yet: the rights come
// from that row only, so the page offers nothing to manage.
TEST_F(TeamMemberPageTest, withoutALocalRowTheSignedInUserIsOfferedNothing)
{
    // The admin exists only on the fake server, under the id u-remote. Signing in online goes
    // through it, while no local users row is seeded for that id.
    QJsonObject admin =
        test::serverUserRecord(QStringLiteral("u-remote"), QStringLiteral("remote@hotel.test"), hotelId);
    admin.insert(QStringLiteral("role"), QStringLiteral("admin"));
    server.addUser(admin, staffPassword());
    connectivity.setOnline(true);
    test::await(appContainer()
                    .notifier(authUserProvider)
                    ->login(QStringLiteral("remote@hotel.test"), staffPassword()));
    // Back offline before opening, so the page reads only local data.
    connectivity.setOnline(false);
    open(QStringLiteral("/team_members"));
    ASSERT_NE(screen(), nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return screen()->view() == TeamMemberPage::View::grid; }));
    EXPECT_FALSE(screen()->newUserButton()->isVisible());
    EXPECT_EQ(deletable(), QStringList());
}

TEST_F(TeamMemberPageTest, deletingAsksFirstThenRemovesTheCard)
{
    openAs(managerEmail);
    // Cancelling comes first. Awa's card therefore survives the first round and can be clicked
    // again in the confirmed round.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        click(screen()->cardOf(QStringLiteral("Awa Ndiaye"))->deleteButton());
        answer(confirmed);
        if (confirmed) {
            // The toast follows the deletion; the card goes when the staff list is read again.
            ASSERT_TRUE(test::spinUntil([&] {
                // Waits for both the toast and the card's removal, which arrive separately.
                return !toastMessages().isEmpty() && !screen()->cardOf(QStringLiteral("Awa Ndiaye"));
            }));
        }
        // A cancel leaves no toast. A confirm leaves exactly one toast, with the row and the card
        // gone.
        EXPECT_EQ(toastMessages(),
                  confirmed ? QStringList{QStringLiteral("Delete successful")} : QStringList());
        EXPECT_EQ(stored(receptionId).has_value(), !confirmed);
        EXPECT_EQ(screen()->cardOf(QStringLiteral("Awa Ndiaye")) != nullptr, !confirmed);
    }
}

TEST_F(TeamMemberPageTest, aRefusalThatStillComesShowsItsMessage)
{
    openAs(managerEmail);
    // Demoted elsewhere while the page shows: the notifier, which reads the live row, refuses.
    job([id = managerId](sql::Connection &c) {
        // Demotes the signed-in manager straight in the database, so the page still shows the
        // delete buttons from its earlier load.
        return update(c, UsersCompanion{.role = Value(UserRole::reception)}, col(&User::id).eq(id));
    });
    // Asks for the deletion through the page with the stored model instead of the card's button,
    // then confirms it.
    screen()->confirmDeletion(*stored(receptionId));
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("You are not allowed to manage users")});
    // The refusal leaves both the row and the card in place.
    EXPECT_TRUE(stored(receptionId).has_value());
    EXPECT_NE(screen()->cardOf(QStringLiteral("Awa Ndiaye")), nullptr);
}

TEST_F(TeamMemberPageTest, withNoHotelTheGridSaysNoDataFound)
{
    const QString hash = crypto::bcryptHash(staffPassword(), 4);
    // Inserted directly rather than through user(), because user() ties the row to the fixture's
    // hotel. Here the hotel id matches no hotel row.
    job([hash](sql::Connection &c) {
        return insert(c, UsersCompanion{.synced = Value(true),
                                        .name = Value(QStringLiteral("Nomad")),
                                        .role = Value(UserRole::manager),
                                        .email = Value(QStringLiteral("nomad@hotel.test")),
                                        .password = Value(hash),
                                        .isActive = Value(true),
                                        .hotelId = Value(QStringLiteral("no-such-hotel"))});
    });
    // French, so the test also checks that the message is localized.
    AppLocalizations::setCurrent(french);
    // This page settles on the message view instead of the grid.
    openAs(QStringLiteral("nomad@hotel.test"), TeamMemberPage::View::message);
    EXPECT_EQ(screen()->view(), TeamMemberPage::View::message);
    EXPECT_EQ(screen()->messageText(), QStringLiteral("Aucune donnée trouvée"));
}

TEST_F(TeamMemberPageTest, theFormRefusesMissingOrDifferentPasswordsAndAMissingRole)
{
    openAs(managerEmail);
    UserForm *form = openForm();
    ASSERT_NE(form, nullptr);
    // Both password fields start obscured. The eye action of the password field toggles only that
    // field.
    EXPECT_TRUE(form->passwordInput()->isObscured());
    EXPECT_TRUE(form->confirmInput()->isObscured());
    form->passwordInput()->eyeAction()->trigger();
    EXPECT_FALSE(form->passwordInput()->isObscured());
    EXPECT_TRUE(form->confirmInput()->isObscured());
    // The role box offers every UserRole value.
    EXPECT_EQ(form->roleBox()->count(), getValues<UserRole>().size());

    struct Case
    {
        const char *what;
        QString password, confirm;
        std::optional<UserRole> role;
        std::optional<QString> passwordMessage, toast;
    };
    const QString mismatch = QStringLiteral("Passwords do not match");
    // Both fields empty yields the required message on the password. Passwords that differ only in
    // letter case yield the mismatch message, so the comparison is case-sensitive. A missing role
    // raises no password error but shows the role error and a generic toast.
    const QList<Case> cases{
        {"both empty",
         QString(),
         QString(),
         UserRole::reception,
         QStringLiteral("This field is required"),
         {}},
        {"case only",
         QStringLiteral("Secret-1"),
         QStringLiteral("secret-1"),
         UserRole::reception,
         mismatch,
         {}},
        {"no role", QStringLiteral("secret-1"), QStringLiteral("secret-1"), std::nullopt, std::nullopt,
         QStringLiteral("An error occurred")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill(form, QStringLiteral("jean@hotel.test"), c.password, c.confirm, c.role);
        click(form->saveButton());
        EXPECT_EQ(form->passwordInput()->errorText(), c.passwordMessage);
        EXPECT_EQ(toastMessages(), c.toast ? QStringList{*c.toast} : QStringList());
        // The role error shows only in the case without a role.
        EXPECT_EQ(form->roleError()->isVisible(), !c.role);
        // In every case the form stays open and no row is stored.
        EXPECT_EQ(shownForm(), form);
        EXPECT_FALSE(byEmail(QStringLiteral("jean@hotel.test")));
        // Clears the toasts so that the next case's toastMessages starts empty.
        toastOverlay()->dismissAll();
        test::drainEvents();
    }
}

// An account without an e-mail could never sign in: the form requires one, as My profile does.
TEST_F(TeamMemberPageTest, theFormRequiresAnEmail)
{
    // Runs in English and in French, comparing the e-mail error with each localization's
    // fieldRequired.
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        openAs(managerEmail);
        UserForm *form = openForm();
        ASSERT_NE(form, nullptr);
        const int before = int(screen()->cards().size());
        fill(form, QString(), QStringLiteral("secret-1"), QStringLiteral("secret-1"), UserRole::reception);
        click(form->saveButton());
        EXPECT_EQ(form->emailInput()->errorText(), loc->fieldRequired());
        EXPECT_EQ(shownForm(), form);
        test::drainEvents();
        EXPECT_EQ(int(screen()->cards().size()), before);
        // No row was stored with an empty e-mail either.
        EXPECT_FALSE(byEmail(QString()));

        // The address includes the locale name, so the second round is not refused as a duplicate
        // of the first.
        type(form->emailInput()->lineEdit(),
             QStringLiteral("jean.") + loc->localeName() + QStringLiteral("@hotel.test"));
        // Typing clears the error before any new save.
        EXPECT_EQ(form->emailInput()->errorText(), std::nullopt);
        click(form->saveButton());
        // A successful save closes the form.
        ASSERT_TRUE(test::spinUntil([&] { return shownForm() == nullptr; }));
        EXPECT_TRUE(byEmail(QStringLiteral("jean.") + loc->localeName() + QStringLiteral("@hotel.test")));
        toastOverlay()->dismissAll();
        test::drainEvents();
    }
}

TEST_F(TeamMemberPageTest, savingANewUserStoresItInactiveAndClosesTheForm)
{
    openAs(managerEmail);
    UserForm *form = openForm();
    ASSERT_NE(form, nullptr);
    // An e-mail already held: refused, the form stays with everything typed.
    fill(form, receptionEmail, QStringLiteral("secret-1"), QStringLiteral("secret-1"), UserRole::housekeeper);
    click(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(),
              QStringList{QStringLiteral("This email address is already used by another user")});
    EXPECT_EQ(shownForm(), form);
    // The refused form keeps what was typed, password included.
    EXPECT_EQ(form->passwordInput()->text(), QStringLiteral("secret-1"));
    toastOverlay()->dismissAll();

    type(form->emailInput()->lineEdit(), QStringLiteral("jean@hotel.test"));
    click(form->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Item added successfully")});
    EXPECT_EQ(shownForm(), nullptr);
    const std::optional<UserModel> jean = byEmail(QStringLiteral("jean@hotel.test"));
    ASSERT_TRUE(jean);
    EXPECT_EQ(jean->name, QStringLiteral("Jean Mbarga"));
    EXPECT_EQ(jean->phone, QStringLiteral("+237 677 000 000"));
    EXPECT_EQ(jean->role, UserRole::housekeeper);
    // New users are stored inactive and in the signed-in manager's hotel.
    EXPECT_EQ(jean->isActive, false);
    EXPECT_EQ(jean->hotelId, hotelId);
    ASSERT_TRUE(jean->password);
    // The stored password is a bcrypt hash that verifies against the typed one.
    EXPECT_TRUE(crypto::bcryptVerify(QStringLiteral("secret-1"), *jean->password));
    ASSERT_TRUE(test::spinUntil([&] { return screen()->cardOf(QStringLiteral("Jean Mbarga")) != nullptr; }));
    // The new card reads Offline.
    EXPECT_EQ(screen()->cardOf(QStringLiteral("Jean Mbarga"))->statusText(), QStringLiteral("Offline"));
    // The typed password must never reach the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("secret-1")));
}

TEST_F(TeamMemberPageTest, aBusySaveIgnoresPresses)
{
    openAs(managerEmail);
    UserForm *form = openForm();
    ASSERT_NE(form, nullptr);
    fill(form, QStringLiteral("jean@hotel.test"), QStringLiteral("secret-1"), QStringLiteral("secret-1"),
         UserRole::reception);
    // Setting the shared loading flag turns the save button busy.
    appContainer().set(isLoadingProvider, true);
    test::drainEvents();
    ASSERT_TRUE(form->saveButton()->isBusy());
    // Neither a mouse click nor a direct save() call stores anything while the button is busy.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    form->save();
    test::drainEvents();
    EXPECT_FALSE(byEmail(QStringLiteral("jean@hotel.test")));
    // Clearing the flag releases the button.
    appContainer().set(isLoadingProvider, false);
    test::drainEvents();
    EXPECT_FALSE(form->saveButton()->isBusy());
}

TEST(TeamRolesTest, mayDeleteMemberFollowsTheNotifiersRules)
{
    const auto member = [](const char *id, std::optional<UserRole> role) {
        return UserModel{.id = QString::fromUtf8(id), .role = role};
    };
    struct Case
    {
        std::optional<UserRole> actor;
        std::optional<UserRole> target;
        bool own;
        bool expected;
    };
    // A manager may delete receptionists and other managers, but not owners, admins or members
    // without a role. An owner may delete an admin, and an admin may delete a member without a
    // role. Nobody may delete their own account, and receptionists, investors and role-less actors
    // may delete no one.
    const QList<Case> cases{
        {UserRole::manager, UserRole::reception, false, true},
        {UserRole::manager, UserRole::manager, false, true},
        {UserRole::manager, UserRole::owner, false, false},
        {UserRole::manager, UserRole::admin, false, false},
        {UserRole::manager, std::nullopt, false, false},
        {UserRole::owner, UserRole::admin, false, true},
        {UserRole::admin, std::nullopt, false, true},
        {UserRole::admin, UserRole::admin, true, false},
        {UserRole::reception, UserRole::housewife, false, false},
        {UserRole::investor, UserRole::reception, false, false},
        {std::nullopt, UserRole::reception, false, false},
    };
    for (const Case &c : cases) {
        const UserModel actor = member("me", c.actor);
        // An own account is modeled by giving the target the actor's id "me".
        const UserModel target = member(c.own ? "me" : "other", c.target);
        // On failure the roles print as ints, with -1 for a missing role.
        EXPECT_EQ(mayDeleteMember(actor, target), c.expected)
            << int(c.actor.value_or(UserRole(-1))) << " -> " << int(c.target.value_or(UserRole(-1)));
    }
    // With no actor at all, nothing may be deleted.
    EXPECT_FALSE(mayDeleteMember(std::nullopt, member("other", UserRole::reception)));
}

} // namespace
