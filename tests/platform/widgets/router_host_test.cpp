/*
 * Drives a RouterHost over the sample route table through a Router, checking which page is shown,
 * which page widgets are kept or deleted, and how often each is built. open registers factories
 * that make a counted QLabel per path, and shells that put a chrome label beside shell.content().
 * The body shell also records itself so tests can switch its branches. Tests then move the router
 * with go, push, pop or goBranch and read the visible label through shown.
 */
#include "platform/routing/router.h"
#include "platform/routing/sample_routes.h"
#include "platform/widgets/router_host.h"
#include "support/async_test.h"
#include "support/counting_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelmo;
using quelmo::routing::Router;
using quelmo::widgets::NavigationShell;
using quelmo::widgets::RouterHost;

namespace {

using test::s;

// A host over the sample table whose pages are labels naming their path and whose shells put a
// label (header, menu) beside their content, counting how often each page is made.
class Host : public testing::Test
{
protected:
    void open(const char *initial)
    {
        router = std::make_unique<Router>(test::sampleRoutes(), s(initial));
        RouterHost::Factories factories;
        for (const char *path :
             {"/login", "/home", "/planning", "/reservation_form", "/hotel_info", "/my_profile"}) {
            // Each factory call bumps made for its path, which is how tests tell a page kept alive
            // from one built again.
            factories.pages.insert(s(path), [this, path](QWidget *parent) {
                ++made[s(path)];
                return new QLabel(s(path), parent);
            });
        }
        // Replaces the counting /home factory when a test has set homePage before calling open.
        if (homePage)
            factories.pages.insert(s("/home"), homePage);
        // Header shells stack their chrome above the content, menu shells put it to the left.
        // Either way the content widget comes from the shell itself.
        const auto frame = [](const char *chrome, bool across) {
            return [chrome, across](NavigationShell &shell, QWidget *parent) -> QWidget * {
                auto *frame = new QWidget(parent);
                QBoxLayout *layout = across ? static_cast<QBoxLayout *>(new QHBoxLayout(frame))
                                            : static_cast<QBoxLayout *>(new QVBoxLayout(frame));
                layout->addWidget(new QLabel(s(chrome)));
                layout->addWidget(shell.content());
                return frame;
            };
        };
        factories.shells.insert(s("app"), frame("header", false));
        factories.shells.insert(s("settings"), frame("settings menu", true));
        // Keeping a QPointer to the shell lets tests call goBranch on it and see it become null
        // once the shell is deleted.
        factories.shells.insert(s("body"), [this, frame](NavigationShell &shell, QWidget *parent) {
            body = &shell;
            return frame("side menu", true)(shell, parent);
        });
        host = std::make_unique<RouterHost>(*router, std::move(factories));
        host->resize(800, 600);
        // Showing the host makes isVisible meaningful, and shown relies on that.
        host->show();
    }

    QString shown() const
    {
        auto *label = qobject_cast<QLabel *>(host->currentPage());
        // A hidden or non-label current page yields an empty string, so a page that is still alive
        // but covered does not count as shown.
        return label && label->isVisible() ? label->text() : QString();
    }

    RouterHost::PageFactory homePage; // "/home" when set, instead of its label
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterHost> host;
    QPointer<NavigationShell> body;
    QHash<QString, int> made;
};

TEST_F(Host, aBranchIsBuiltOnFirstVisitAndItsWidgetsSurviveSwitching)
{
    open("/home");
    EXPECT_EQ(shown(), s("/home"));
    QPointer<QWidget> home = host->currentPage();
    ASSERT_TRUE(body);
    EXPECT_EQ(made.value(s("/planning")), 0);

    body->goBranch(1);
    EXPECT_EQ(body->currentIndex(), 1);
    EXPECT_EQ(shown(), s("/planning"));
    // Pending events are processed before checking that the first branch's page still exists, so a
    // deferred deletion would show up here.
    test::drainEvents();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->isVisible());

    body->goBranch(0);
    EXPECT_EQ(host->currentPage(), home.data());
    EXPECT_EQ(shown(), s("/home"));
    EXPECT_EQ(made.value(s("/home")), 1);
    EXPECT_EQ(made.value(s("/planning")), 1);
}

TEST_F(Host, aPushedPageCoversTheInnerShellUntilPopped)
{
    open("/home");
    QPointer<QWidget> home = host->currentPage();
    // The task completes with the value passed to pop, and is read back after the pop.
    QCoro::Task<std::optional<QVariant>> form = router->push(s("/reservation_form"));
    EXPECT_EQ(shown(), s("/reservation_form"));
    QPointer<QWidget> formPage = host->currentPage();
    EXPECT_FALSE(home->isVisible());

    router->pop(QVariant(s("saved")));
    EXPECT_EQ(shown(), s("/home"));
    EXPECT_EQ(host->currentPage(), home.data());
    EXPECT_EQ(test::await(std::move(form)), QVariant(s("saved")));
    test::drainEvents();
    // Deletion is deferred, which is why pending events are drained before this check.
    EXPECT_FALSE(formPage) << "a popped page is deleted";
    EXPECT_TRUE(home);
}

TEST_F(Host, goingAcrossShellsReplacesWhatWasLeft)
{
    open("/home");
    QPointer<QWidget> home = host->currentPage();
    router->go(s("/my_profile"));
    EXPECT_EQ(shown(), s("/my_profile"));
    QPointer<QWidget> profile = host->currentPage();
    router->go(s("/hotel_info"));
    EXPECT_EQ(shown(), s("/hotel_info"));

    router->go(s("/login"));
    EXPECT_EQ(shown(), s("/login"));
    test::drainEvents();
    EXPECT_FALSE(profile) << "replaced in the settings shell's single stack";
    EXPECT_FALSE(home) << "the shells were left";
    EXPECT_FALSE(body);

    router->go(s("/home"));
    EXPECT_EQ(shown(), s("/home"));
    // The count is two because leaving the shells deleted the first /home page, so returning to it
    // builds it anew.
    EXPECT_EQ(made.value(s("/home")), 2);
}

TEST_F(Host, aPageIsStyledOnceEvenWhenItsConstructionPolishesIt)
{
    // Under an application style sheet, as the application runs.
    const QString plain = qApp->style()->name();
    auto *style = new test::CountingStyle; // the application's from here on
    QApplication::setStyle(style);
    qApp->setStyleSheet(s("QLabel { color: #123456; }"));
    QPointer<QLabel> part;
    homePage = [&part](QWidget *parent) {
        auto *page = new QWidget(parent);
        part = new QLabel(s("/home"));
        (new QVBoxLayout(page))->addWidget(part);
        // Polishes the page and its label before the host adds them; a second polish when they are
        // shown would push the counts to two.
        page->sizeHint(); // measured while it is built, which polishes it and its parts
        return page;
    };
    open("/home");
    ASSERT_TRUE(part && part->isVisible());
    const int page = style->polished.value(host->currentPage());
    const int label = style->polished.value(part);
    // The counts are copied before the style sheet and style are restored, so any repolishing that
    // restoring causes is not counted.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(plain);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(label, 1);
}

TEST_F(Host, aPathWithoutFactoryShowsAPlaceholderNamingIt)
{
    // No factory is registered for /clients, yet shown still returns the path, because the
    // placeholder is a label naming it.
    open("/clients");
    EXPECT_EQ(shown(), s("/clients"));
}

} // namespace
