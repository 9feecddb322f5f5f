#pragma once

#include "platform/routing/router.h"

#include <QString>

#include <vector>

namespace quelmo::test {

// A path from a literal, short enough for tables of paths.
inline QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The shape of the application's route table: two top-level pages, an outer shell ("app") with
// one branch holding the form and an inner shell ("body") of eight branches, the last holding a
// plain shell ("settings") of five pages that opens on "/hotel_info".
inline std::vector<routing::Route> sampleRoutes()
{
    using routing::Branch;
    using routing::Route;
    auto branchOf = [](const char *path) { return Branch{{Route::page(s(path))}, {}}; };
    Branch settings{
        {Route::shell(
            QStringLiteral("settings"),
            {Branch{{Route::page(QStringLiteral("/hotel_info")), Route::page(QStringLiteral("/my_profile")),
                     Route::page(QStringLiteral("/inventory")), Route::page(QStringLiteral("/team_members")),
                     Route::page(QStringLiteral("/audit_and_logs"))},
                    {}}})},
        QStringLiteral("/hotel_info")};
    Route body = Route::shell(QStringLiteral("body"),
                              {branchOf("/home"), branchOf("/planning"), branchOf("/reception"),
                               branchOf("/clients"), branchOf("/house_keeper"),
                               branchOf("/cash_and_treasury"), branchOf("/general_ledger"), settings});
    return {Route::page(QStringLiteral("/login")), Route::page(QStringLiteral("/login_profile")),
            Route::shell(QStringLiteral("app"),
                         {Branch{{Route::page(QStringLiteral("/reservation_form")), body}, {}}})};
}

} // namespace quelmo::test
