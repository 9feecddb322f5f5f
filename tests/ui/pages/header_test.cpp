/*
 * Checks the CustomHeader through a SyncControl that the fixture builds from its own fields. A
 * test-only state provider stands for the sync status, trySync counts runs and rethrows the
 * failure the test sets, and held records come from an in-memory list. The tests cover the
 * indicator's colour, icon and turning, which run failures become toasts and logs, the user block,
 * the sign-in notice, and the held-records button with its dialog. SignInAgainTest instead drives
 * the whole application: an offline sign-in, reconnecting, the notice, the sign-in dialog and the
 * resumed run that pushes a locally saved client to the fixture's server.
 */
#include "ui/common/custom_header.h"
#include "ui/common/custom_input.h"
#include "ui/common/elided_label.h"
#include "ui/common/held_records_dialog.h"
#include "ui/common/busy_button.h"
#include "ui/common/sign_in_again.h"
#include "ui/common/sync_button.h"
#include "ui/common/user_avatar.h"
#include "data/database/tables.h"
#include "state/providers/nav_provider.h"
#include "state/providers/sync_provider.h"
#include "base/ui_data.h"
#include "platform/crypto/bcrypt.h"
#include "platform/net/http_error.h"
#include "platform/sql/error.h"
#include "screens_fixture.h"
#include "support/contrast.h"
#include "support/loopback_server.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace quelmo;

namespace {

// Starts at pending. setStatus writes it, and the header reads and watches it only through
// control(), not the application's own sync provider.
const state::StateProvider<SyncStatus> testSyncStatus(SyncStatus::pending);

// A badResponse error for a GET with the given status code and an empty response, used as the
// failure that trySync rethrows.
net::HttpError httpFailure(int status)
{
    return net::HttpError(
        net::HttpErrorKind::badResponse, QStringLiteral("GET"), QStringLiteral("/rooms/sync"),
        net::HttpResponse{.statusCode = status, .body = {}, .data = {}, .headers = {}}, nullptr, QString());
}

// The header alone, over a synchronisation status the test sets and runs it counts and fails.
class HeaderTest : public test::ScreensTest
{
protected:
    // Builds a 1366 px wide window with the header above a stretch and a toast overlay, so
    // toastMessages() sees what the header shows. It then waits until the window is exposed and
    // drains events so the first layout is done.
    void SetUp() override
    {
        ScreensTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1366, 200);
        auto *layout = new QVBoxLayout(window.get());
        header = new CustomHeader(control(), window.get());
        layout->addWidget(header);
        layout->addStretch(1);
        installToastOverlay(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::drainEvents();
    }

    // The lambdas capture this, so a header built from this control must not outlive the fixture.
    // Every header built here reads the same fields, so changing them affects all of them.
    SyncControl control()
    {
        return SyncControl{
            .status = [] { return appContainer().read(testSyncStatus); },
            .watch =
                [](QObject *owner, std::function<void()> onChange) {
                    appContainer().watch(testSyncStatus, owner, std::move(onChange));
                },
            .signInCause = [this] { return signInCause; },
            .trySync = [this]() -> QCoro::Task<void> {
                // The run is counted before the failure is rethrown, so runs counts failed runs
                // too; a null failure means the run succeeds.
                ++runs;
                if (failure)
                    std::rethrow_exception(failure);
                co_return;
            },
            .heldCounts = [this]() -> QCoro::Task<HeldRecordCounts> {
                // Each held item is counted once, either as set aside or as waiting.
                HeldRecordCounts counts;
                for (const HeldRecordItem &item : std::as_const(held))
                    ++(item.setAside ? counts.setAside : counts.waiting);
                co_return counts;
            },
            // A copy: co_return would move from the member.
            .heldItems = [this]() -> QCoro::Task<QList<HeldRecordItem>> { co_return QList(held); },
            .setAside = [this](QString collection, QString id) -> QCoro::Task<bool> {
                for (HeldRecordItem &item : held) {
                    if (item.collection == collection && item.id == id)
                        item.setAside = true;
                }
                setAsideCalls.append(collection + QLatin1Char(':') + id);
                co_return true;
            },
        };
    }

    void setStatus(SyncStatus status)
    {
        appContainer().set(testSyncStatus, status);
        test::drainEvents();
    }

    // Connectivity changes are drained like status changes, so the header has repainted before the
    // next check.
    void setOnline(bool online)
    {
        connectivity.setOnline(online);
        test::drainEvents();
    }

    void pressSync()
    {
        QTest::mouseClick(header->syncButton(), Qt::LeftButton);
        test::drainEvents();
    }

    CustomHeader *header = nullptr;
    int runs = 0;
    std::exception_ptr failure;
    // The cause the notice reports; tests that check the wording set it before building their
    // header.
    SignInCause signInCause = SignInCause::sessionRefused;
    QList<HeldRecordItem> held;
    QStringList setAsideCalls;
};

TEST_F(HeaderTest, theIndicatorTakesTheColourOfTheStatusWhileOnlineAndGreyOffline)
{
    const UIData::Colors &colors = UIData::colors();
    struct Case
    {
        bool online;
        SyncStatus status;
        QColor color;
        bool filledIcon;
        bool turning;
    };
    // Offline, the colour is grey whatever the status, while turning still follows syncing alone.
    // The filled icon marks success only, and the online dot follows connectivity alone.
    const Case cases[] = {
        {true, SyncStatus::pending, colors.warning, false, false},
        {true, SyncStatus::syncing, colors.warning, false, true},
        {true, SyncStatus::success, colors.success, true, false},
        {true, SyncStatus::error, colors.danger, false, false},
        {false, SyncStatus::success, colors.grey, true, false},
        {false, SyncStatus::syncing, colors.grey, false, true},
        {false, SyncStatus::error, colors.grey, false, false},
    };
    for (const Case &c : cases) {
        setOnline(c.online);
        setStatus(c.status);
        const SyncButton *button = header->syncButton();
        SCOPED_TRACE(testing::Message() << "online " << c.online << ", status " << int(c.status));
        EXPECT_EQ(button->color(), c.color);
        EXPECT_EQ(button->iconPath().endsWith(QStringLiteral("sync_circle.svg")), c.filledIcon);
        EXPECT_EQ(button->isTurning(), c.turning);
        EXPECT_EQ(header->onlineDotColor(), c.online ? colors.success : colors.grey);
        // Whenever the icon is not turning, its rotation is reset to zero.
        if (!c.turning) {
            EXPECT_EQ(button->turns(), 0.0);
        }
    }
}

TEST_F(HeaderTest, aTurningIconKeepsTurningWhileSyncingAndStandsUprightAfter)
{
    setStatus(SyncStatus::syncing);
    SyncButton *button = header->syncButton();
    // Waiting for a rotation above zero shows the animation really advances, rather than only
    // being flagged as turning.
    ASSERT_TRUE(test::spinUntil([&] { return button->turns() > 0.0; }));
    // Another change while syncing (connectivity) leaves the turning icon alone.
    setOnline(false);
    EXPECT_TRUE(button->isTurning());
    EXPECT_GT(button->turns(), 0.0);
    setStatus(SyncStatus::success);
    EXPECT_FALSE(button->isTurning());
    // Success stops the turning and sets the icon upright again.
    EXPECT_EQ(button->turns(), 0.0);
}

TEST_F(HeaderTest, theButtonStartsARunEachTimeItIsPressed)
{
    pressSync();
    pressSync();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(HeaderTest, aRefusedRunShowsUnauthorizedRequestAndLogsNothing)
{
    // A 401 is shown as an unauthorized request, and no "Sync failed" line is logged.
    failure = std::make_exception_ptr(httpFailure(401));
    pressSync();
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Unauthorized request")});
    EXPECT_FALSE(logText().contains(QStringLiteral("Sync failed")));
}

TEST_F(HeaderTest, anotherHttpFailureIsNotShown)
{
    failure = std::make_exception_ptr(httpFailure(500));
    pressSync();
    // The run took place, yet a 500 raises no toast.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(HeaderTest, anyOtherFailureIsShownWithItsTextAndLogged)
{
    failure = std::make_exception_ptr(std::runtime_error("database is locked"));
    pressSync();
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Sync failed: database is locked")});
    EXPECT_TRUE(logText().contains(QStringLiteral("database is locked")));

    // Old toasts are dismissed so the next check sees only the French one.
    toastOverlay()->dismissAll();
    test::drainEvents();
    AppLocalizations::setCurrent(french);
    failure = std::make_exception_ptr(httpFailure(401));
    pressSync();
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Requête non autorisée")});
}

TEST_F(HeaderTest, aFailureOfTheLocalDatabaseIsShownInTheUsersLanguageAndItsRawTextLogged)
{
    const struct
    {
        sql::Error error;
        QString shown;
    } cases[] = {
        // The run that found the database file damaged ("file is not a database").
        {sql::Error(26, QStringLiteral("file is not a database"), QStringLiteral("SELECT 1")),
         QStringLiteral("Sync failed: The local database is damaged.")},
        // A statement refused by the database itself: no fault of the file, and no SQL either.
        {sql::Error(19 | (8 << 8), QStringLiteral("UNIQUE constraint failed: rooms.number"),
                    QStringLiteral("INSERT INTO rooms VALUES (?)")),
         QStringLiteral("Sync failed: An error occurred")},
    };
    for (const auto &c : cases) {
        // Each case starts with no toasts, so exactly one message comes from its run. The message
        // must start with the user-facing text, never name the database library, and the raw error
        // text must reach the log.
        SCOPED_TRACE(c.error.what());
        toastOverlay()->dismissAll();
        test::drainEvents();
        failure = std::make_exception_ptr(c.error);
        pressSync();
        ASSERT_EQ(toastMessages().size(), 1);
        const QString shown = toastMessages().first();
        EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("SQLite"))) << shown.toStdString();
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.error.what())));
    }
}

// An answer the temporary folder could not take is this machine's fault, which the person can put
// right: it is shown, naming the folder, although it came as an HTTP failure.
TEST_F(HeaderTest, anAnswerTheTemporaryFolderCouldNotTakeIsShownWithTheFolder)
{
    const QString folder = QStringLiteral("/var/tmp/quelmo-full");
    // The folder problem arrives as the nested cause of an HttpError of kind other; it must still
    // be shown, with the folder in native separators, and its text logged.
    failure = std::make_exception_ptr(net::HttpError(
        net::HttpErrorKind::other, QStringLiteral("GET"), QStringLiteral("/users/sync"), std::nullopt,
        std::make_exception_ptr(net::SpillError(net::SpillError::Problem::full, folder, QStringLiteral("no room"))),
        QStringLiteral("no room")));
    pressSync();
    ASSERT_EQ(toastMessages().size(), 1);
    const QString shown = toastMessages().first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Sync failed: The temporary folder is full:"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(folder))) << shown.toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("no room")));
}

TEST_F(HeaderTest, theUserBlockShowsTheSignedInUserAndTheSearchFieldDoesNothing)
{
    // Before sign-in, the name is empty and the avatar falls back to the person icon.
    EXPECT_EQ(header->userName(), QString());
    EXPECT_EQ(header->avatar()->source(), UserAvatar::Source::personIcon);
    signIn();
    test::drainEvents();
    EXPECT_EQ(header->userName(), QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(header->userRole(), QStringLiteral("Reception"));
    EXPECT_NE(header->avatar()->source(), UserAvatar::Source::personIcon);

    // Typing into the search field keeps the text and raises no toast.
    QTest::keyClicks(header->searchField(), QStringLiteral("101"));
    EXPECT_EQ(header->searchField()->text(), QStringLiteral("101"));
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(HeaderTest, whileTheRunsWaitForAnOnlineSignInALineSaysSoAndOffersIt)
{
    EXPECT_FALSE(header->signInNotice()->isVisible());
    // The notice appears only for signInRequired, and the indicator turns to the danger colour.
    setStatus(SyncStatus::signInRequired);
    ASSERT_TRUE(header->signInNotice()->isVisible());
    EXPECT_TRUE(header->signInNotice()->text().startsWith(QStringLiteral("Synchronisation is paused")));
    EXPECT_EQ(header->signInNotice()->signInButton()->text(), QStringLiteral("Sign in again"));
    EXPECT_EQ(header->syncButton()->color(), UIData::colors().danger);

    AppLocalizations::setCurrent(french);
    // A header built after switching to French shows the notice and its button in French.
    CustomHeader french(control(), window.get());
    EXPECT_TRUE(french.signInNotice()->text().startsWith(QStringLiteral("La synchronisation est suspendue")));
    EXPECT_EQ(french.signInNotice()->signInButton()->text(), QStringLiteral("Se reconnecter"));

    // Any other status hides the notice again.
    setStatus(SyncStatus::syncing);
    EXPECT_FALSE(header->signInNotice()->isVisible());
}

// The line says why: the server refused the session this desk held, or it was never reached.
TEST_F(HeaderTest, theSignInLineSaysWhetherTheServerRefusedTheSessionOrCouldNotBeReached)
{
    struct Case
    {
        SignInCause cause;
        const AppLocalizations &loc;
        QString holds, lacks;
    };
    const Case cases[] = {
        {SignInCause::sessionRefused, english, "the server asks you to sign in again", "could not be reached"},
        {SignInCause::serverNotReached, english, "could not be reached", "the server asks"},
        {SignInCause::sessionRefused, french, "le serveur demande", "n'a pas pu être joint"},
        {SignInCause::serverNotReached, french, "n'a pas pu être joint", "le serveur demande"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.holds.toStdString());
        AppLocalizations::setCurrent(c.loc);
        signInCause = c.cause;
        // A header is built for each case after its cause and language are set. Stepping through
        // pending makes signInRequired a fresh change for the header just built.
        CustomHeader shown(control(), window.get());
        setStatus(SyncStatus::pending);
        setStatus(SyncStatus::signInRequired);
        const QString text = shown.signInNotice()->text();
        EXPECT_TRUE(text.contains(c.holds)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.lacks)) << text.toStdString();
    }
}

// The whole way: a sign-in made offline, the network back, the run that cannot push, the line in
// the header, the sign-in it offers, and the run that sends what was kept on this machine.
class SignInAgainTest : public test::ScreensTest
{
protected:
    // Looks among top-level widgets for a visible sign-in dialog; null when none is shown.
    SignInAgainDialog *shownDialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<SignInAgainDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static SyncStatus status() { return appContainer().read(syncProvider); }

    // Holds the sync interval at one hour for as long as the fixture lives.
    ScopedSyncInterval longInterval{std::chrono::hours(1)};
};

TEST_F(SignInAgainTest, theSignInOfferedByTheHeaderResumesTheRunsWithNothingLost)
{
    // A local user with a bcrypt hash, so the sign-in below can succeed while offline. Cost 4
    // keeps hashing quick.
    insertLocalUser(awaId, awaEmail, crypto::bcryptHash(password, 4));
    connectivity.setOnline(false);
    signIn();
    start(QStringLiteral("/home"));
    appContainer().set(navPathProvider, QStringLiteral("/clients"));
    auto *header = find<CustomHeader>();
    ASSERT_NE(header, nullptr);
    // A client saved while offline, which the resumed run must push to the server.
    const QString client = test::await(db().run([](sql::Connection &c) {
        return insert(c, ClientsCompanion{.idNumber = Value(QStringLiteral("CNI-77")),
                                          .name = Value(QStringLiteral("Binta Sow")),
                                          .type = Value(ClientType::individual),
                                          .phone = Value(QString()),
                                          .email = Value(QString()),
                                          .fidelityStatus = Value(FidelityStatus::newClient),
                                          .preferences = Value(QString()),
                                          .groupId = Value(QStringLiteral("g1"))});
    }));

    connectivity.setOnline(true);
    // Coming back online, the runs stop at signInRequired instead of pushing the client.
    ASSERT_TRUE(test::spinUntil([] { return status() == SyncStatus::signInRequired; }));
    test::drainEvents();
    ASSERT_TRUE(header->signInNotice()->isVisible());
    // The server was never reached: it asked nothing.
    EXPECT_TRUE(header->signInNotice()->text().contains(QStringLiteral("could not be reached")))
        << header->signInNotice()->text().toStdString();

    QTest::mouseClick(header->signInNotice()->signInButton(), Qt::LeftButton);
    test::drainEvents();
    SignInAgainDialog *dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // A wrong password shows its error under the field and leaves the status unchanged.
    QTest::keyClicks(dialog->passwordInput()->lineEdit(), QStringLiteral("not the password"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return dialog->passwordInput()->errorText().has_value(); }));
    EXPECT_EQ(*dialog->passwordInput()->errorText(), QStringLiteral("Incorrect password"));
    EXPECT_EQ(status(), SyncStatus::signInRequired);

    dialog->passwordInput()->setText(password);
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    // The right password closes the dialog and lets a run succeed. The client then exists on the
    // server, and the page the user was on is kept.
    ASSERT_TRUE(test::spinUntil([&] { return shownDialog() == nullptr; }));
    ASSERT_TRUE(test::spinUntil([] { return status() == SyncStatus::success; }));
    test::drainEvents();
    EXPECT_FALSE(header->signInNotice()->isVisible());
    EXPECT_TRUE(server.record(QStringLiteral("clients"), client).has_value());
    EXPECT_EQ(appContainer().read(navPathProvider), QStringLiteral("/clients"));
}

} // namespace

// While records wait, a button beside the indicator says how many and opens their list; setting
// one aside there counts it no more, says so, and starts a run. Once every one is aside the button
// says so; with none held it is hidden.
TEST_F(HeaderTest, theRecordsThatWaitAreCountedListedAndCanBeSetAside)
{
    // With nothing held the button is hidden. The two items are in held before the status change,
    // after which the button is read.
    EXPECT_FALSE(header->heldButton()->isVisible());
    held = {HeldRecordItem{.collection = "rooms", .id = "r9", .kind = "Room", .label = "404",
                           .reason = "The value of \u201ccapacity\u201d is missing", .action = "Have it corrected",
                           .detail = "\"capacity\": expected a number", .setAside = false},
            HeldRecordItem{.collection = "clients", .id = "c9", .kind = "Client", .label = "Awa Diop",
                           .reason = "r", .action = "a", .detail = "d", .setAside = false}};
    setStatus(SyncStatus::error);
    ASSERT_TRUE(header->heldButton()->isVisible());
    EXPECT_EQ(header->heldButton()->text(), "2 waiting");

    QTest::mouseClick(header->heldButton(), Qt::LeftButton);
    test::drainEvents();
    auto *dialog = window->findChild<HeldRecordsDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->items().size(), 2);
    const QList<QLabel *> texts = dialog->findChildren<QLabel *>();
    auto shows = [&texts](const QString &text) {
        return std::any_of(texts.begin(), texts.end(), [&](QLabel *l) { return l->text().contains(text); });
    };
    // The dialog shows each record as its kind and label, the suggested action and the count.
    EXPECT_TRUE(shows("Room 404"));
    EXPECT_TRUE(shows("Client Awa Diop"));
    EXPECT_TRUE(shows("Have it corrected"));
    EXPECT_TRUE(shows("2 waiting"));

    ASSERT_TRUE(dialog->setAsideButton(0));
    QTest::mouseClick(dialog->setAsideButton(0), Qt::LeftButton);
    test::drainEvents();
    // Setting the first item aside calls setAside with its collection and id and starts exactly
    // one run.
    EXPECT_EQ(setAsideCalls, QStringList{"rooms:r9"});
    EXPECT_EQ(runs, 1) << "a run shows what is left";
    // The set-aside row loses its button and shows a line saying so; the header now counts only
    // the other item as waiting.
    EXPECT_FALSE(dialog->setAsideButton(0)) << "set aside: nothing more to press";
    ASSERT_TRUE(dialog->setAsideButton(1));
    const QList<QLabel *> after = dialog->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](QLabel *l) {
        return l->text().startsWith("Set aside: kept and still tried");
    }));
    EXPECT_EQ(header->heldButton()->text(), "1 waiting");

    QTest::mouseClick(dialog->setAsideButton(1), Qt::LeftButton);
    test::drainEvents();
    // With both items set aside, the button counts them as set aside rather than waiting.
    EXPECT_EQ(header->heldButton()->text(), "2 set aside");
    dialog->close();

    held.clear();
    setStatus(SyncStatus::success);
    // Once nothing is held and the status changes, the button is hidden.
    EXPECT_FALSE(header->heldButton()->isVisible());
}

namespace {

// The records' button reads clearly in both of its states (its text on its own background, from
// its palette), and at the width of a 1366 px desktop it leaves the user's name whole beside it, in
// both languages.
TEST_F(HeaderTest, theRecordsButtonReadsClearlyAndLeavesTheUsersNameWholeAt1366)
{
    // A user with a long name, signed in through the fixture's server, so the name is the widest
    // text beside the button.
    QJsonObject admin = test::serverUserRecord(QStringLiteral("u-admin"), QStringLiteral("admin@hotel.test"));
    admin[QStringLiteral("name")] = QStringLiteral("Administrateur Principal");
    server.addUser(admin, password);
    test::await(appContainer().notifier(authUserProvider)->login(QStringLiteral("admin@hotel.test"), password, {}));
    // Twelve held records make the button's text as long as it gets at two digits.
    for (int k = 0; k < 12; ++k)
        held.append(HeldRecordItem{.collection = "rooms", .id = QString::number(k), .kind = "Room",
                                   .label = QString::number(k), .reason = "r", .action = "a", .detail = "d",
                                   .setAside = false});
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        QWidget desk;
        desk.resize(1366, 120);
        auto *column = new QVBoxLayout(&desk);
        column->setContentsMargins(0, 0, 0, 0);
        auto *shown = new CustomHeader(control(), &desk);
        column->addWidget(shown);
        desk.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
        // Each state is reached by marking every item, then stepping pending to error so the
        // header reads the counts again.
        for (bool aside : {false, true}) {
            for (HeldRecordItem &item : held)
                item.setAside = aside;
            setStatus(SyncStatus::pending);
            setStatus(SyncStatus::error);
            QPushButton *button = shown->heldButton();
            ASSERT_TRUE(button->isVisible());
            button->ensurePolished();
            const QPalette palette = button->palette();
            // 4.5:1 is the usual minimum contrast for normal text, checked between the text and
            // background colours of the button's own palette.
            EXPECT_GE(test::contrastRatio(palette.color(QPalette::ButtonText), palette.color(QPalette::Button)), 4.5)
                << button->text().toStdString() << ": " << palette.color(QPalette::ButtonText).name().toStdString()
                << " on " << palette.color(QPalette::Button).name().toStdString();
            auto *name = shown->findChild<ElidedLabel *>(QStringLiteral("headerUserName"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Administrateur Principal"));
            // At 1366 px the user's name must be shown whole, not elided, beside the button in
            // both languages and both states.
            EXPECT_FALSE(name->isElided()) << name->displayedText().toStdString() << " beside "
                                           << button->text().toStdString();
        }
    }
}

} // namespace
