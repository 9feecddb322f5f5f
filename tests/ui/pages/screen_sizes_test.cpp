// The screens at the sizes of the hotels' desktops, 1366 x 768 and 1920 x 1080, in English and in
// French, on a test platform with one screen of each size and no window manager: where every
// dialog opens, the main window at its minimum size, and the toasts over the header.

#include "data/database/database_file.h"
#include "data/dao/room_dao.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_header.h"
#include "ui/common/preview_dialog.h"
#include "ui/common/sign_in_again.h"
#include "ui/common/startup_notices.h"
#include "ui/pages/clients/client_form.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/dashboard/tasks_card.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/inventory/images_gallery.h"
#include "ui/pages/inventory/inventory_page.h"
#include "ui/pages/inventory/room_card.h"
#include "ui/pages/inventory/room_form.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "ui/pages/tasks/date_picker.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/team/user_form.h"
#include "state/providers/nav_provider.h"
#include "support/test_images.h"
#include "bootstrap.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <functional>

using namespace quelmo;

namespace {

struct DesktopSize
{
    const char *name;
    QSize size;
};

const DesktopSize desktopSizes[] = {{"1366x768", {1366, 768}}, {"1920x1080", {1920, 1080}}};

std::string describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

class ScreenSizesTest : public test::DeskTest
{
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        for (const DesktopSize &desktop : desktopSizes)
            ASSERT_NE(screenOfSize(desktop.size), nullptr)
                << "the platform has no screen of " << desktop.name << " (run through ctest)";
    }

    static QScreen *screenOfSize(QSize size)
    {
        for (QScreen *screen : QGuiApplication::screens())
            if (screen->geometry().size() == size)
                return screen;
        return nullptr;
    }

    // The application at `path`, in a window as large as the screen of that size.
    void startOn(const DesktopSize &desktop, const AppLocalizations &loc, const QString &path)
    {
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        AppLocalizations::setCurrent(loc);
        windowSize = desktop.size;
        start(path);
        ASSERT_EQ(window->screen(), screenOfSize(desktop.size));
        ASSERT_EQ(window->geometry(), window->screen()->availableGeometry());
    }

    void settle()
    {
        for (int turn = 0; turn < 5; ++turn) {
            test::drainEvents();
            QTest::qWait(10);
        }
    }

    // The visible controls of the window (buttons, fields, drop-downs), each with where it stands
    // on the screen; those inside a scroll area are clipped to its viewport and left out where it
    // hides them.
    QList<std::pair<QWidget *, QRect>> controls() const { return controlsOf(window.get()); }

    // The same for another window (a dialog), with those of the windows it holds.
    static QList<std::pair<QWidget *, QRect>> controlsOf(QWidget *shownWindow)
    {
        QList<std::pair<QWidget *, QRect>> shown;
        for (QWidget *widget : shownWindow->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
                                 qobject_cast<QComboBox *>(widget);
            if (!control || !widget->isVisible())
                continue;
            QRect rect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            for (QWidget *above = widget->parentWidget(); above && !above->isWindow();
                 above = above->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(above))
                    rect &= QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
            if (!rect.isEmpty())
                shown.append({widget, rect});
        }
        return shown;
    }

    // Opens each dialog of the table below over the window, runs `check` on it once it shows and
    // has settled, and closes it.
    void eachDialog(const char *desktopName, const std::function<void(QDialog *dialog)> &check);

    static std::string nameOf(const QWidget *widget)
    {
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            name += u' ' + widget->objectName();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            name += QStringLiteral(" \"%1\"").arg(button->text());
        return name.toStdString();
    }
};

struct OpenedDialog
{
    const char *name;
    std::function<QDialog *(QWidget *over, const QString &room)> open;
};

const OpenedDialog dialogs[] = {
    {"client form", [](QWidget *over, const QString &) -> QDialog * { return showClientForm(over); }},
    {"task form", [](QWidget *over, const QString &) -> QDialog * { return showTaskForm(over); }},
    {"room form",
     [](QWidget *over, const QString &) -> QDialog * { return RoomForm::open(std::nullopt, over); }},
    {"user form", [](QWidget *over, const QString &) -> QDialog * { return openUserForm(over); }},
    {"problem report",
     [](QWidget *over, const QString &room) -> QDialog * {
         return openReportDialog(*test::await(RoomDao::getRoomById(room)), over);
     }},
    {"confirmation",
     [](QWidget *over, const QString &) -> QDialog * {
         return customConfirmDialog(over, QStringLiteral("Sure?"), [] {});
     }},
    {"sign in again", [](QWidget *over, const QString &) -> QDialog * { return SignInAgainDialog::open(over); }},
    {"date picker",
     [](QWidget *over, const QString &) -> QDialog * {
         const QDate today(2026, 3, 1);
         auto *picker = new DatePickerDialog(today, today.addYears(1), today, [](QDate) {}, over);
         picker->open();
         return picker;
     }},
    {"pictures", [](QWidget *over, const QString &room) -> QDialog * {
         return ImagesGallery::open(room, over);
     }},
    {"picture preview",
     [](QWidget *over, const QString &) -> QDialog * {
         return previewDialog(over, QString(), test::pngOf(QSize(40, 40), Qt::red));
     }},
    {"reservation", [](QWidget *over, const QString &) -> QDialog * {
         return showReservationModal(over, QStringLiteral("no-such-stay"));
     }},
    {"database replaced",
     [](QWidget *over, const QString &) -> QDialog * {
         return showDamagedDatabaseNotice(over->window(),
                                          DamagedDatabaseNotice{.keptAs = QStringLiteral("quelmo_db.damaged"),
                                                                .cause = QStringLiteral("file is not a database"),
                                                                .unsentRows = std::nullopt});
     }},
};

void ScreenSizesTest::eachDialog(const char *desktopName, const std::function<void(QDialog *dialog)> &check)
{
    for (const OpenedDialog &opened : dialogs) {
        SCOPED_TRACE(testing::Message() << opened.name << " at " << desktopName << " in "
                                        << AppLocalizations::of().localeName().toStdString());
        QPointer<QDialog> dialog = opened.open(host->currentPage(), room101);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        settle();
        check(dialog);
        if (dialog) {
            dialog->close();
            delete dialog.data();
        }
        settle();
    }
}

// Every dialog opens centred over the main window and wholly on its screen, at both sizes and in
// both languages, and stays so when its content grows after it opened (the room form's lists).
TEST_F(ScreenSizesTest, everyDialogOpensCentredOverTheWindowAndWhollyOnTheScreen)
{
    for (const DesktopSize &desktop : desktopSizes) {
        for (const AppLocalizations *loc : {&english, &french}) {
            startOn(desktop, *loc, QStringLiteral("/home"));
            const QRect screen = window->screen()->availableGeometry();
            const QPoint centre = window->geometry().center();
            eachDialog(desktop.name, [&](QDialog *dialog) {
                const QRect inside = dialog->geometry();
                EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
                    << describe(dialog->frameGeometry()) << " on " << describe(screen);
                EXPECT_LE(std::abs(inside.center().x() - centre.x()), 1) << describe(inside);
                EXPECT_LE(std::abs(inside.center().y() - centre.y()), 1) << describe(inside);
            });
        }
    }
}

// Toasts shown while a dialog is open hide none of its controls nor the window's: at both sizes
// and in both languages, three of them over each dialog step down past what they would cover.
TEST_F(ScreenSizesTest, toastsHideNoControlOfAnOpenDialog)
{
    for (const DesktopSize &desktop : desktopSizes) {
        for (const AppLocalizations *loc : {&english, &french}) {
            startOn(desktop, *loc, QStringLiteral("/home"));
            toastOverlay()->setDuration(std::chrono::milliseconds(100000));
            eachDialog(desktop.name, [&](QDialog *dialog) {
                for (int k = 0; k < 3; ++k)
                    displayToast(QStringLiteral("A long message that a toast shows for a few seconds, number %1").arg(k));
                settle();
                QTest::qWait(int(2 * widgets::ToastOverlay::followInterval.count()));
                settle();
                QList<std::pair<QWidget *, QRect>> controlsShown = controls();
                controlsShown.append(controlsOf(dialog));
                for (const widgets::Toast *toast : toastOverlay()->toasts()) {
                    ASSERT_TRUE(toast->isVisible());
                    const QRect place = toast->frameGeometry();
                    for (const auto &[control, rect] : controlsShown) {
                        if (qobject_cast<widgets::Toast *>(control->window()))
                            continue;
                        EXPECT_FALSE(place.intersects(rect))
                            << nameOf(control) << " at " << describe(rect) << " under " << describe(place);
                    }
                }
                toastOverlay()->dismissAll();
            });
        }
    }
}

// The dashboard's round button leaves the Tasks card's rows clear in the windows a 1366 x 768
// desktop leaves (under a title bar, and at the minimum), the last row included once the column
// is scrolled to its end.
TEST_F(ScreenSizesTest, theDashboardsRoundButtonCoversNoTaskRow)
{
    for (int day = 1; day <= 5; ++day)
        task(QStringLiteral("Task %1").arg(day), QStringLiteral("To do"), TaskPriority::medium, day);
    for (const int height : {743, Application::minimumWindowSize.height()}) {
        SCOPED_TRACE(testing::Message() << "1366x" << height);
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        windowSize = QSize(1366, height);
        start(QStringLiteral("/home"));
        settle();
        auto *page = find<DashboardPage>();
        ASSERT_NE(page, nullptr);
        const QRect button(page->addButton()->mapToGlobal(QPoint(0, 0)), page->addButton()->size());
        QList<QWidget *> rows = page->tasksCard()->findChildren<QWidget *>(QStringLiteral("taskRow"));
        ASSERT_EQ(rows.size(), 5);
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QScrollArea *column = nullptr;
        for (QWidget *above = page->tasksCard()->parentWidget(); above && !column; above = above->parentWidget())
            column = qobject_cast<QScrollArea *>(above);
        ASSERT_NE(column, nullptr);
        for (const bool atEnd : {false, true}) {
            if (atEnd)
                column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
            settle();
            const QRect shown(column->viewport()->mapToGlobal(QPoint(0, 0)), column->viewport()->size());
            for (QWidget *row : std::as_const(rows)) {
                const QRect place = QRect(row->mapToGlobal(QPoint(0, 0)), row->size()) & shown;
                EXPECT_FALSE(place.intersects(button))
                    << row->findChild<QLabel *>()->text().toStdString() << " at " << describe(place) << " under "
                    << describe(button) << (atEnd ? " at the end" : "");
            }
            if (atEnd) {
                const QRect last(rows.last()->mapToGlobal(QPoint(0, 0)), rows.last()->size());
                EXPECT_TRUE(shown.contains(last)) << describe(last) << " in " << describe(shown);
            }
        }
    }
}

// The inventory's cards show a room's type whole at 1366 px, on two lines where it does not fit
// on one, in the window a 1366 x 768 desktop gives and at the minimum.
TEST_F(ScreenSizesTest, theInventoryCardsShowTheRoomTypeWholeAt1366)
{
    const QStringList longTypes = {QStringLiteral("Chambre simple"), QStringLiteral("Suite présidentielle")};
    for (const QString &type : longTypes) {
        roomType = job([type](sql::Connection &c) {
            const QString category = insert(c, RoomCategoriesCompanion{.label = Value(type)});
            return insert(c, RoomTypesCompanion{.label = Value(type), .categoryId = Value(category)});
        });
        room(type.left(3));
    }
    for (const QSize size : {QSize(1366, 768), Application::minimumWindowSize}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        windowSize = size;
        start(QStringLiteral("/home"));
        // From another page each time: a path set again to its value moves nothing.
        appContainer().set(navPathProvider, QStringLiteral("/home"));
        appContainer().set(settingsNavPathProvider, QStringLiteral("/my_profile"));
        settle();
        appContainer().set(navPathProvider, QStringLiteral("/settings"));
        appContainer().set(settingsNavPathProvider, QStringLiteral("/inventory"));
        settle();
        auto *page = find<InventoryPage>();
        ASSERT_NE(page, nullptr);
        QStringList seen;
        for (int i = 0; i < page->cardCount(); ++i) {
            const std::optional<RoomCard> card = page->card(i);
            if (!card || !longTypes.contains(card->typeText()))
                continue;
            seen.append(card->typeText());
            const QStringList lines = card->typeLines();
            EXPECT_LE(lines.size(), RoomCard::maxTypeLines);
            EXPECT_EQ(lines.join(u' '), card->typeText()) << lines.join(u'|').toStdString();
            EXPECT_LE(card->contentBottom(), card->rect().bottom());
        }
        EXPECT_EQ(seen.size(), longTypes.size());
    }
}

// The window's minimum leaves room on a 1366 x 768 desktop for a task bar and a title bar, and at
// that size every screen still shows its controls inside the window, none pushed past its edges.
TEST_F(ScreenSizesTest, everyScreenStaysUsableInTheMinimumWindow)
{
    const QSize minimum = Application::minimumWindowSize;
    EXPECT_LE(minimum.width(), 1366);
    EXPECT_LE(minimum.height(), 768 - 40 - 28) << "a 40 px task bar and a 28 px title bar";
    const QString paths[] = {QStringLiteral("/home"),          QStringLiteral("/planning"),
                             QStringLiteral("/reception"),     QStringLiteral("/clients"),
                             QStringLiteral("/house_keeper"),  QStringLiteral("/cash_and_treasury"),
                             QStringLiteral("/general_ledger")};
    const QString settings[] = {QStringLiteral("/hotel_info"), QStringLiteral("/my_profile"),
                                QStringLiteral("/inventory"), QStringLiteral("/team_members"),
                                QStringLiteral("/audit_and_logs")};
    for (const AppLocalizations *loc : {&english, &french}) {
        host.reset();
        window.reset();
        resetAppRouterForTesting();
        AppLocalizations::setCurrent(*loc);
        windowSize = minimum;
        start(QStringLiteral("/home"));
        const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
        const auto check = [&](const QString &screen) {
            SCOPED_TRACE(testing::Message() << screen.toStdString() << " in " << loc->localeName().toStdString());
            QWidget *page = host->currentPage();
            ASSERT_NE(page, nullptr);
            EXPECT_LE(page->minimumSizeHint().height(), minimum.height());
            EXPECT_LE(page->minimumSizeHint().width(), minimum.width());
            for (const auto &[control, rect] : controls())
                EXPECT_TRUE(inside.contains(rect)) << nameOf(control) << " at " << describe(rect);
        };
        for (const QString &path : paths) {
            appContainer().set(navPathProvider, path);
            settle();
            check(path);
        }
        appContainer().set(navPathProvider, QStringLiteral("/settings"));
        for (const QString &path : settings) {
            appContainer().set(settingsNavPathProvider, path);
            settle();
            check(path);
        }
        appRouter().push(QStringLiteral("/reservation_form"));
        settle();
        check(QStringLiteral("/reservation_form"));
    }
}

// Toasts hide no control and take no click meant for one, several of them, on every screen, at
// both sizes: they stand below the header (its sync button and the user's name stay clear) and
// lower down the right side where a screen has a control at the top right.
TEST_F(ScreenSizesTest, toastsHideNoControlOfTheHeaderNorOfAnyScreen)
{
    const QString paths[] = {QStringLiteral("/home"),          QStringLiteral("/planning"),
                             QStringLiteral("/reception"),     QStringLiteral("/clients"),
                             QStringLiteral("/house_keeper"),  QStringLiteral("/cash_and_treasury"),
                             QStringLiteral("/general_ledger"), QStringLiteral("/settings")};
    for (const DesktopSize &desktop : desktopSizes) {
        for (const AppLocalizations *loc : {&english, &french}) {
            startOn(desktop, *loc, QStringLiteral("/home"));
            toastOverlay()->setDuration(std::chrono::milliseconds(100000));
            auto *header = find<CustomHeader>();
            ASSERT_NE(header, nullptr);
            for (int k = 0; k < 3; ++k)
                displayToast(QStringLiteral("A long message that a toast shows for a few seconds, number %1").arg(k));
            ASSERT_EQ(toastOverlay()->toasts().size(), 3);
            const QRect band(header->mapToGlobal(QPoint(0, 0)), header->size());
            // The screen changes under the toasts while they show.
            for (const QString &path : paths) {
                SCOPED_TRACE(testing::Message() << path.toStdString() << " at " << desktop.name << " in "
                                                << loc->localeName().toStdString());
                appContainer().set(navPathProvider, path);
                settle();
                QTest::qWait(int(2 * widgets::ToastOverlay::followInterval.count()));
                settle();
                for (const widgets::Toast *toast : toastOverlay()->toasts()) {
                    ASSERT_TRUE(toast->isVisible());
                    // The whole window, shadow included: it takes the clicks there.
                    const QRect place = toast->frameGeometry();
                    EXPECT_FALSE(place.intersects(band)) << describe(place) << " over the header " << describe(band);
                    for (const auto &[control, rect] : controls()) {
                        if (!qobject_cast<widgets::Toast *>(control->window())) {
                            EXPECT_FALSE(place.intersects(rect))
                                << nameOf(control) << " at " << describe(rect) << " under " << describe(place);
                        }
                    }
                }
            }
            toastOverlay()->dismissAll();
            settle();
        }
    }
}

} // namespace
