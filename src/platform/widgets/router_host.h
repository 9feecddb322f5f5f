#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace quelmo::routing {
class Router;
class Route;
} // namespace quelmo::routing

namespace quelmo::widgets {

// What a shell's builder receives: the routed content to place in its layout (a stacked widget
// holding one page stack per built branch) and the switch between branches.
class NavigationShell final : public QObject
{
    Q_OBJECT

public:
    NavigationShell(routing::Router &router, QString shellId, QStackedWidget *content);
    Q_DISABLE_COPY_MOVE(NavigationShell)

    QWidget *content() const { return m_content; }
    const QString &shellId() const { return m_shellId; }
    int currentIndex() const;
    // Shows branch `index` as it was left (built on its first visit).
    void goBranch(int index);

private:
    QPointer<routing::Router> m_router;
    QString m_shellId;
    QStackedWidget *m_content;
};

// Shows a Router's pages: a stacked widget for the top-level stack, one per shell (its branches)
// and one per built branch (its pages). A page's widget is made by its factory when its entry
// first appears and lives as long as the entry: switching branches keeps every branch's widgets;
// a page popped or replaced, or a shell left, has its widgets hidden and deleted on the next
// turn of the event loop (deleteLater, so the button whose click navigated may finish its
// handler). A path without a factory shows a label naming it; a shell without a factory shows
// its content bare. Factories must not navigate synchronously (defer with a queued call); if
// they do, the host catches up once they return. The router must outlive the host.
class RouterHost final : public QStackedWidget
{
    Q_OBJECT

public:
    // Builds a page as a child of `parent`, the stack that shows it. Under an application style
    // sheet a widget given a parent after it was polished is polished again with everything below
    // it: a page built alone and placed afterwards would have each widget its construction
    // polished (shown, measured) restyled once more when placed.
    using PageFactory = std::function<QWidget *(QWidget *parent)>;
    // Builds the frame of a shell, as a child of `parent`, around shell.content(), which the frame
    // must take into its layout. The NavigationShell lives as long as the frame.
    using ShellFactory = std::function<QWidget *(NavigationShell &shell, QWidget *parent)>;
    struct Factories
    {
        QHash<QString, PageFactory> pages;   // by path
        QHash<QString, ShellFactory> shells; // by shell id
    };

    RouterHost(routing::Router &router, Factories factories, QWidget *parent = nullptr);
    ~RouterHost() override;
    Q_DISABLE_COPY_MOVE(RouterHost)

    // The widget of the visible page.
    QWidget *currentPage() const;

private:
    struct Node
    {
        std::uint64_t id;
        const routing::Route *route;
        int currentBranch;
        std::vector<std::vector<Node>> branches;
    };
    struct View
    {
        QPointer<QWidget> widget; // the page, or the shell's frame
        QPointer<QStackedWidget> content;
        std::vector<QPointer<QStackedWidget>> branches;
        std::uint64_t seen = 0;
    };

    void sync();
    void place(QStackedWidget &target, const std::vector<Node> &nodes);
    View &viewFor(const Node &node, QStackedWidget &target);
    void sweep();

    QPointer<routing::Router> m_router;
    Factories m_factories;
    std::unordered_map<std::uint64_t, View> m_views;
    std::uint64_t m_pass = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace quelmo::widgets
