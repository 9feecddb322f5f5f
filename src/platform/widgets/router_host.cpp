/*
 * Mirrors a router's tree of entries as nested stacked widgets. On each change of the router, sync
 * copies the tree into plain Nodes. place then walks them stack by stack, building missing widgets
 * through viewFor and reordering each stack to match, and sweep deletes the widgets of entries not
 * reached in that pass. Views are keyed by entry id and stamped with the pass number, so a widget
 * lasts exactly as long as its entry keeps appearing. NavigationShell is the handle a shell's
 * frame gets to read and switch the current branch.
 */
#include "platform/widgets/router_host.h"

#include "platform/routing/router.h"

#include <QLabel>
#include <QtGlobal>

#include <utility>

namespace quelmo::widgets {
namespace {

using Snapshot = std::vector<std::unique_ptr<routing::Entry>>;

} // namespace

NavigationShell::NavigationShell(routing::Router &router, QString shellId, QStackedWidget *content)
    : QObject(content)
    , m_router(&router)
    , m_shellId(std::move(shellId))
    , m_content(content)
{}

int NavigationShell::currentIndex() const
{
    // The router is held through a QPointer, so once it is gone this reports -1 and goBranch does
    // nothing.
    const routing::Entry *shell = m_router ? m_router->shell(m_shellId) : nullptr;
    return shell ? shell->currentBranch : -1;
}

void NavigationShell::goBranch(int index)
{
    if (m_router)
        m_router->goBranch(m_shellId, index);
}

RouterHost::RouterHost(routing::Router &router, Factories factories, QWidget *parent)
    : QStackedWidget(parent)
    , m_router(&router)
    , m_factories(std::move(factories))
{
    connect(&router, &routing::Router::changed, this, &RouterHost::sync);
    // The first pass builds widgets for whatever the router already holds; later changes arrive
    // through changed.
    sync();
}

RouterHost::~RouterHost() = default;

QWidget *RouterHost::currentPage() const
{
    if (!m_router)
        return nullptr;
    // Descends through shells: each shell on top hands over to its current branch's entries until
    // the top is a page, whose widget is looked up by entry id (null if not built yet).
    const Snapshot *stack = &m_router->stack();
    while (!stack->empty()) {
        const routing::Entry &top = *stack->back();
        if (!top.isShell()) {
            const auto it = m_views.find(top.id);
            return it == m_views.end() ? nullptr : it->second.widget.data();
        }
        stack = &top.branches[top.currentBranch].entries;
    }
    return nullptr;
}

// Walks a copy of the router's tree, so a factory that navigates cannot pull entries away from
// under the walk; such a change is caught up with by another pass.
void RouterHost::sync()
{
    // A change reported while a factory runs inside this sync only asks for another pass, so the
    // walk is never re-entered; the loop below then walks the new tree.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    if (!m_router)
        return;
    m_syncing = true;
    do {
        m_syncAgain = false;
        // place stamps every view it reaches with this number, and sweep drops the views left with
        // an older one.
        ++m_pass;
        // The lambda takes itself as a parameter because a lambda cannot name itself; it copies
        // id, route pointer and current branch of each entry, and each branch's entries
        // recursively.
        const auto copy = [](const auto &self, const Snapshot &stack) -> std::vector<Node> {
            std::vector<Node> nodes;
            nodes.reserve(stack.size());
            for (const auto &entry : stack) {
                Node node{entry->id, entry->route, entry->currentBranch, {}};
                for (const routing::BranchStack &branch : entry->branches)
                    node.branches.push_back(self(self, branch.entries));
                nodes.push_back(std::move(node));
            }
            return nodes;
        };
        place(*this, copy(copy, m_router->stack()));
        sweep();
    } while (m_syncAgain);
    m_syncing = false;
}

void RouterHost::place(QStackedWidget &target, const std::vector<Node> &nodes)
{
    for (int i = 0; i < int(nodes.size()); ++i) {
        const Node &node = nodes[i];
        View &view = viewFor(node, target);
        view.seen = m_pass;
        QWidget *widget = view.widget;
        // Puts the widget of the entry at index i at index i of the target, so the stack's order
        // matches the router's from bottom to top; a widget just built by viewFor has index -1 and
        // is simply inserted.
        if (target.indexOf(widget) != i) {
            if (target.indexOf(widget) >= 0)
                target.removeWidget(widget);
            target.insertWidget(i, widget);
        }
        if (!node.route->isShell())
            continue;
        for (std::size_t b = 0; b < node.branches.size(); ++b) {
            if (node.branches[b].empty())
                continue; // not visited yet
            // The slot was sized by viewFor to the shell's branch count and stays null until that
            // branch first has entries.
            QPointer<QStackedWidget> &branch = view.branches[b];
            if (!branch) {
                branch = new QStackedWidget;
                view.content->addWidget(branch);
            }
            place(*branch, node.branches[b]);
        }
        // A current branch whose stack is not built yet leaves the content as it was.
        if (QStackedWidget *current = view.branches[node.currentBranch])
            view.content->setCurrentWidget(current);
    }
    // What lies beyond is no longer in this stack; sweep() deletes it.
    while (target.count() > int(nodes.size()))
        target.removeWidget(target.widget(target.count() - 1));
    // The last entry is the top of the router's stack, so it is the one shown.
    if (!nodes.empty())
        target.setCurrentIndex(int(nodes.size()) - 1);
}

// Builds a missing widget as a child of the stack that is to show it (see PageFactory).
RouterHost::View &RouterHost::viewFor(const Node &node, QStackedWidget &target)
{
    // operator[] creates an empty view the first time an id is seen; its null widget is what makes
    // this build one.
    View &view = m_views[node.id];
    if (view.widget)
        return view;
    if (node.route->isShell()) {
        auto *content = new QStackedWidget;
        // The NavigationShell is a QObject child of content, so it is deleted along with it.
        auto *shell = new NavigationShell(*m_router, node.route->shellId(), content);
        const ShellFactory factory = m_factories.shells.value(node.route->shellId());
        QWidget *frame = factory ? factory(*shell, &target) : nullptr;
        // With no factory, or one that returns null, the bare content stands in as the frame. A
        // frame that never reparented the content gets it as a child, so the content is still
        // deleted with the frame.
        if (!frame) {
            frame = content;
        } else if (!content->parent()) {
            qWarning("quelmo::widgets: the frame of the shell \"%s\" did not take its content",
                     qUtf8Printable(node.route->shellId()));
            content->setParent(frame);
        }
        view.widget = frame;
        view.content = content;
        // One null slot per branch, filled by place when that branch first has entries.
        view.branches.assign(node.branches.size(), nullptr);
    } else {
        const PageFactory factory = m_factories.pages.value(node.route->path());
        QWidget *page = factory ? factory(&target) : nullptr;
        if (!page) {
            auto *placeholder = new QLabel(node.route->path(), &target);
            placeholder->setAlignment(Qt::AlignCenter);
            page = placeholder;
        }
        // A page left unnamed by its factory is named after its path.
        if (page->objectName().isEmpty())
            page->setObjectName(node.route->path());
        view.widget = page;
    }
    return view;
}

void RouterHost::sweep()
{
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (it->second.seen == m_pass) {
            ++it;
            continue;
        }
        // The QPointer is null when the widget is already gone (deleted with a parent); then only
        // the map entry is dropped.
        if (QWidget *widget = it->second.widget) {
            // Taken out of its stack at once, so the stack's count and current index stop counting
            // it before the deferred delete runs.
            if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
                stack->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
        it = m_views.erase(it);
    }
}

} // namespace quelmo::widgets
