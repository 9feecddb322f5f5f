#pragma once

#include "data/models/user_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

class AppLocalizations;

// A role's label in the language of `loc`; empty text for no role.
QString roleLabel(const std::optional<UserRole> &role, const AppLocalizations &loc);

// What the team screens offer the signed-in user, mirroring the refusals of UsersNotifier (which
// stays the judge: a refusal it still gives is shown as its message).
// Admins, managers and owners manage the team: they create and delete staff users.
bool managesUsers(const std::optional<UserRole> &role);
// Whether `actor` may delete `member`: a manager of the team, never their own account, and, for a
// manager, only an account holding one of the roles a manager gives (getValues<UserRole>()).
bool mayDeleteMember(const std::optional<UserModel> &actor, const UserModel &member);

// The signed-in user as the permission checks see them: their row in `team` when it is there
// (the live record), else the signed-in copy without its role (the copy can be edited by hand, so
// it grants nothing).
std::optional<UserModel> actingMember(const std::optional<UserModel> &signedIn, const QList<UserModel> &team);

} // namespace quelmo
