#pragma once

#include "platform/async/completer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The navigation model of the application: which page sits where, with no widgets. A host (the
// widget kit's RouterHost) follows it and shows the pages.
//
// The route table is a tree. A page route has an exact path ("/home"). A shell route has an id
// and indexed branches; each branch holds routes (pages, or nested shells) and keeps its own
// stack of pages, made the first time the branch is visited. A plain shell (one frame around
// its pages, with a single stack) is a shell with one branch. The top level holds page routes
// and shell routes and has a stack of its own.
//
//     Router router({Route::page(u"/login"_s),
//                    Route::shell(u"app"_s, {Branch{{Route::page(u"/form"_s),
//                                                    Route::shell(u"menu"_s,
//                                                    {Branch{{Route::page(u"/home"_s)}},
//                                                                             Branch{{Route::page(u"/planning"_s)}}})}}})},
//                   u"/login"_s);
//
// Navigation is synchronous and emits changed() (and locationChanged() when the visible page
// is another one) once it is done. UI thread only.

namespace quelmo::routing {

struct Branch;

class Route
{
public:
    static Route page(QString path);
    static Route shell(QString id, std::vector<Branch> branches);

    bool isShell() const { return !m_shellId.isEmpty(); }
    const QString &path() const { return m_path; }
    const QString &shellId() const { return m_shellId; }
    const std::vector<Branch> &branches() const { return m_branches; }

private:
    QString m_path;
    QString m_shellId;
    std::vector<Branch> m_branches;
};

struct Branch
{
    std::vector<Route> routes;
    // Where the branch opens when it is first visited through its shell; the branch's first page
    // (searched depth first) when empty.
    QString initialLocation;
};

struct Entry;

// The stack of one branch; a branch is built once its stack holds something.
struct BranchStack
{
    std::vector<std::unique_ptr<Entry>> entries;
    bool built() const { return !entries.empty(); }
};

// One element of a stack: a page, or a shell with its branches.
struct Entry
{
    std::uint64_t id = 0; // unique for the router's life: a new entry is a new page
    const Route *route = nullptr;
    std::vector<BranchStack> branches; // shells only, one per branch
    int currentBranch = 0;

    bool isShell() const { return route->isShell(); }
    const QString &path() const { return route->path(); }
    const QString &shellId() const { return route->shellId(); }
};

class Router final : public QObject
{
    Q_OBJECT

public:
    // Throws std::invalid_argument for a malformed table: a path or shell id given twice, a
    // shell or branch without routes, an initial location outside its branch or unknown.
    Router(std::vector<Route> routes, const QString &initialLocation, QObject *parent = nullptr);
    ~Router() override;
    Q_DISABLE_COPY_MOVE(Router)

    // Goes to the place of `path`, as a URL router does: each stack on the way ends with the
    // route that leads there (an entry of it already at the bottom is kept with its state,
    // everything above it is removed), shells switch to the branch that holds it, and the page
    // becomes the only one of its stack. Other branches keep their stacks. False (and nothing
    // changes) for an unknown path.
    bool go(const QString &path);

    // Puts a new page of `path` on top of the stack that holds its route, after switching the
    // shells on the way to it (a page above one of them in its stack is removed). The task ends
    // when that page is popped, with the result given to pop(); with nothing when it goes any
    // other way (pop without a result, go elsewhere, its shell removed, the router destroyed).
    // An unknown path fails the task with std::invalid_argument.
    QCoro::Task<std::optional<QVariant>> push(const QString &path);

    // Removes the top page of the innermost visible stack that has more than one entry; false
    // when nothing can be popped.
    bool pop(std::optional<QVariant> result = std::nullopt);
    bool canPop() const;

    // Switches shell `shellId` to branch `index`, showing what that branch showed last (its
    // initial location on its first visit). The shell is made visible as go() would.
    bool goBranch(const QString &shellId, int index);

    // The path of the visible page.
    QString location() const;

    // Inspection, for hosts and tests.
    const std::vector<std::unique_ptr<Entry>> &stack() const { return m_top; }
    // The live entry of a shell, or nullptr.
    const Entry *shell(const QString &shellId) const;
    // The paths of a stack: the top level's when shellId is empty.
    QStringList stackPaths(const QString &shellId = {}, int branch = 0) const;

Q_SIGNALS:
    void changed();
    void locationChanged(const QString &location);

private:
    struct Step
    {
        const Route *shell;
        int branch;
    };
    // Where a route lives: the shells (and branches) leading to it from the top.
    struct Placement
    {
        std::vector<Step> steps;
        const Route *route;
    };
    using Stack = std::vector<std::unique_ptr<Entry>>;

    void index(const std::vector<Route> &routes, std::vector<Step> &steps);
    QString firstPage(const Branch &branch) const;
    const Placement *placementOf(const QString &path) const;
    Stack &through(Stack &stack, const std::vector<Step> &steps, std::size_t from);
    Entry &baseOf(Stack &stack, const Route &route);
    std::unique_ptr<Entry> makeEntry(const Route &route);
    void truncate(Stack &stack, std::size_t size);
    void release(Entry &entry, const std::optional<QVariant> &result);
    Entry *findShell(Stack &stack, const QString &shellId);
    Stack *innermostPoppable();
    void finish();

    std::vector<Route> m_routes;
    QHash<QString, Placement> m_pages;
    QHash<QString, Placement> m_shells;
    Stack m_top;
    std::unordered_map<std::uint64_t, Completer<std::optional<QVariant>>> m_pending;
    std::uint64_t m_nextId = 0;
    QString m_location;
};

} // namespace quelmo::routing
