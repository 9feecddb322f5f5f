/*
 * Keeps the navigation state as a tree of stacks built from a route table: the constructor indexes
 * every page and shell by the shells and branches that lead to it, then each navigation walks
 * those steps from the top stack down. On the way, through() and baseOf() make sure each shell
 * sits at the bottom of its stack on the right branch, and the last stack gets the page. Entries
 * point into m_routes, so the table must not change after indexing. Each push keeps a completer
 * keyed by the new entry's id, which release() completes when that entry leaves any stack. Every
 * navigation ends with finish(), which emits the signals.
 */
#include "platform/routing/router.h"

#include <QtGlobal>

#include <exception>
#include <stdexcept>
#include <utility>

namespace quelmo::routing {

Route Route::page(QString path)
{
    Route route;
    route.m_path = std::move(path);
    return route;
}

Route Route::shell(QString id, std::vector<Branch> branches)
{
    Route route;
    route.m_shellId = std::move(id);
    route.m_branches = std::move(branches);
    return route;
}

Router::Router(std::vector<Route> routes, const QString &initialLocation, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
{
    std::vector<Step> steps;
    index(m_routes, steps);
    // Each branch's initial location must lie inside that branch.
    for (auto it = m_shells.cbegin(); it != m_shells.cend(); ++it) {
        // A branch's page lies inside it when the step at the shell's own depth names this shell
        // and branch; with the header's table, "menu" has one step, so "/planning" (steps app 0,
        // menu 1) must have menu and branch 1 at its index 1.
        const Placement &shell = it.value();
        const std::vector<Branch> &branches = shell.route->branches();
        for (int i = 0; i < int(branches.size()); ++i) {
            const QString location =
                branches[i].initialLocation.isEmpty() ? firstPage(branches[i]) : branches[i].initialLocation;
            const Placement *page = placementOf(location);
            const std::size_t depth = shell.steps.size();
            if (!page || page->steps.size() <= depth || page->steps[depth].shell != shell.route ||
                page->steps[depth].branch != i)
                throw std::invalid_argument(qPrintable(
                    QStringLiteral("the initial location \"%1\" of a branch of the shell \"%2\" is not "
                                   "in that branch")
                        .arg(location, it.key())));
        }
    }
    // Runs after the checks above, so a bad table throws before any entry is built.
    if (!go(initialLocation))
        throw std::invalid_argument(
            qPrintable(QStringLiteral("unknown initial location \"%1\"").arg(initialLocation)));
}

Router::~Router()
{
    // Whoever awaits a push hears that its page is gone.
    for (auto &[id, completion] : std::exchange(m_pending, {}))
        completion.complete(std::nullopt);
}

// Walks the table depth first; `steps` holds the shells and branches above the current level and
// is copied into each placement, so pages nested under the same shell share a prefix.
void Router::index(const std::vector<Route> &routes, std::vector<Step> &steps)
{
    if (routes.empty())
        throw std::invalid_argument("a route table or a branch without routes");
    for (const Route &route : routes) {
        if (route.isShell()) {
            if (m_shells.contains(route.shellId()))
                throw std::invalid_argument(
                    qPrintable(QStringLiteral("the shell \"%1\" is declared twice").arg(route.shellId())));
            if (route.branches().empty())
                throw std::invalid_argument(
                    qPrintable(QStringLiteral("the shell \"%1\" has no branch").arg(route.shellId())));
            // The pointer refers into m_routes, which stays unchanged for the router's life, so it
            // stays valid.
            m_shells.insert(route.shellId(), Placement{steps, &route});
            for (int i = 0; i < int(route.branches().size()); ++i) {
                steps.push_back(Step{&route, i});
                index(route.branches()[i].routes, steps);
                steps.pop_back();
            }
        } else {
            if (route.path().isEmpty())
                throw std::invalid_argument("a page route without a path");
            if (m_pages.contains(route.path()))
                throw std::invalid_argument(
                    qPrintable(QStringLiteral("the path \"%1\" is declared twice").arg(route.path())));
            m_pages.insert(route.path(), Placement{steps, &route});
        }
    }
}

QString Router::firstPage(const Branch &branch) const
{
    // front() is safe here because index() rejects a shell without branches and a branch without
    // routes.
    const Route &first = branch.routes.front();
    return first.isShell() ? firstPage(first.branches().front()) : first.path();
}

const Router::Placement *Router::placementOf(const QString &path) const
{
    const auto it = m_pages.constFind(path);
    return it == m_pages.cend() ? nullptr : &it.value();
}

bool Router::go(const QString &path)
{
    const Placement *placement = placementOf(path);
    if (!placement) {
        qWarning("quelmo::routing: no route for \"%s\"", qUtf8Printable(path));
        return false;
    }
    // Everything above the page's route in its stack is dropped, so the page ends up alone in its
    // stack (or kept, if it was already at the bottom).
    baseOf(through(m_top, placement->steps, 0), *placement->route);
    finish();
    return true;
}

QCoro::Task<std::optional<QVariant>> Router::push(const QString &path)
{
    const Placement *placement = placementOf(path);
    if (!placement) {
        qWarning("quelmo::routing: no route for \"%s\"", qUtf8Printable(path));
        Completer<std::optional<QVariant>> failed;
        failed.fail(std::make_exception_ptr(
            std::invalid_argument(qPrintable(QStringLiteral("no route for \"%1\"").arg(path)))));
        return failed.task();
    }
    Stack &stack = through(m_top, placement->steps, 0);
    // Unlike go(), no baseOf(): the same path can be pushed twice, each time as a new entry with a
    // new id.
    stack.push_back(makeEntry(*placement->route));
    // operator[] creates the completer, keyed by the id just given, so release() can find it when
    // this entry goes.
    QCoro::Task<std::optional<QVariant>> popped = m_pending[stack.back()->id].task();
    finish();
    return popped;
}

bool Router::pop(std::optional<QVariant> result)
{
    Stack *stack = innermostPoppable();
    if (!stack)
        return false;
    // The entry is taken off the stack before release() completes its push, so whatever the
    // completion runs sees it gone.
    std::unique_ptr<Entry> entry = std::move(stack->back());
    stack->pop_back();
    release(*entry, result);
    finish();
    return true;
}

bool Router::canPop() const
{
    // innermostPoppable() changes nothing; it is non-const only because it returns a mutable
    // stack.
    return const_cast<Router *>(this)->innermostPoppable() != nullptr;
}

bool Router::goBranch(const QString &shellId, int index)
{
    const auto it = m_shells.constFind(shellId);
    // Fails for an unknown shell or an index outside its branches, with no signal emitted.
    if (it == m_shells.cend() || index < 0 || index >= int(it->route->branches().size()))
        return false;
    const Placement &placement = it.value();
    Entry &shell = baseOf(through(m_top, placement.steps, 0), *placement.route);
    shell.currentBranch = index;
    // A branch visited before keeps its stack untouched; only a first visit puts its initial
    // location in it.
    if (!shell.branches[index].built()) {
        const Branch &branch = placement.route->branches()[index];
        const Placement &page =
            *placementOf(branch.initialLocation.isEmpty() ? firstPage(branch) : branch.initialLocation);
        // The page's steps repeat the shell's own steps plus the step into this branch, so walking
        // starts one past them; the constructor already checked that placementOf() finds this
        // page.
        baseOf(through(shell.branches[index].entries, page.steps, placement.steps.size() + 1), *page.route);
    }
    finish();
    return true;
}

QString Router::location() const
{
    const Stack *stack = &m_top;
    // Follows the top of each stack and, at a shell, its current branch; empty only while the top
    // stack is empty.
    while (!stack->empty()) {
        const Entry &top = *stack->back();
        if (!top.isShell())
            return top.path();
        stack = &top.branches[top.currentBranch].entries;
    }
    return {};
}

const Entry *Router::shell(const QString &shellId) const
{
    // findShell() only reads; the casts let it share one search with non-const callers.
    return const_cast<Router *>(this)->findShell(const_cast<Stack &>(m_top), shellId);
}

QStringList Router::stackPaths(const QString &shellId, int branch) const
{
    const Stack *stack = &m_top;
    if (!shellId.isEmpty()) {
        const Entry *entry = shell(shellId);
        if (!entry || branch < 0 || branch >= int(entry->branches.size()))
            return {};
        stack = &entry->branches[branch].entries;
    }
    QStringList paths;
    for (const auto &entry : *stack)
        paths.append(entry->isShell() ? entry->shellId() : entry->path());
    return paths;
}

// From `stack`, makes the shell of each step from `from` on the base of its stack and switches it
// to the step's branch; returns the stack the last step leads into.
Router::Stack &Router::through(Stack &stack, const std::vector<Step> &steps, std::size_t from)
{
    Stack *current = &stack;
    for (std::size_t i = from; i < steps.size(); ++i) {
        Entry &shell = baseOf(*current, *steps[i].shell);
        shell.currentBranch = steps[i].branch;
        current = &shell.branches[steps[i].branch].entries;
    }
    return *current;
}

// An entry of `route` already at the bottom of `stack` stays, with its state; what lies above it
// goes. Otherwise the stack is emptied and gets a new entry.
Entry &Router::baseOf(Stack &stack, const Route &route)
{
    // Routes are compared by address, so only the same table entry counts as already there.
    if (!stack.empty() && stack.front()->route == &route) {
        truncate(stack, 1);
        return *stack.front();
    }
    truncate(stack, 0);
    stack.push_back(makeEntry(route));
    return *stack.back();
}

std::unique_ptr<Entry> Router::makeEntry(const Route &route)
{
    auto entry = std::make_unique<Entry>();
    // Ids start at 1 and are never reused, so a completer cannot reach a later page.
    entry->id = ++m_nextId;
    entry->route = &route;
    // Pages get no branches; shells get one empty, unbuilt stack for each branch.
    entry->branches.resize(route.branches().size());
    return entry;
}

void Router::truncate(Stack &stack, std::size_t size)
{
    // Entries go from the top down, and each one's push completes with nothing.
    while (stack.size() > size) {
        std::unique_ptr<Entry> entry = std::move(stack.back());
        stack.pop_back();
        release(*entry, std::nullopt);
    }
}

// Completes the push of a removed page with `result`, and those of everything a removed shell
// held with nothing.
void Router::release(Entry &entry, const std::optional<QVariant> &result)
{
    for (BranchStack &branch : entry.branches) {
        for (auto &child : branch.entries)
            release(*child, std::nullopt);
    }
    // The completer is taken out of the map and erased before it completes, so a re-entrant call
    // finds no stale key.
    if (const auto it = m_pending.find(entry.id); it != m_pending.end()) {
        Completer<std::optional<QVariant>> completion = std::move(it->second);
        m_pending.erase(it);
        completion.complete(result);
    }
}

Entry *Router::findShell(Stack &stack, const QString &shellId)
{
    // Searches every built branch, hidden ones included, not just the visible path.
    for (auto &entry : stack) {
        if (!entry->isShell())
            continue;
        if (entry->shellId() == shellId)
            return entry.get();
        for (BranchStack &branch : entry->branches) {
            if (Entry *found = findShell(branch.entries, shellId))
                return found;
        }
    }
    return nullptr;
}

Router::Stack *Router::innermostPoppable()
{
    Stack *candidate = nullptr;
    Stack *stack = &m_top;
    while (!stack->empty()) {
        // Each stack on the visible path with two or more entries replaces the candidate, so the
        // deepest one wins.
        if (stack->size() > 1)
            candidate = stack;
        Entry &top = *stack->back();
        if (!top.isShell())
            break;
        stack = &top.branches[top.currentBranch].entries;
    }
    return candidate;
}

void Router::finish()
{
    // changed() goes out on every navigation; locationChanged() only when the visible path differs
    // from the last one seen.
    Q_EMIT changed();
    const QString now = location();
    if (now != m_location) {
        m_location = now;
        Q_EMIT locationChanged(now);
    }
}

} // namespace quelmo::routing
