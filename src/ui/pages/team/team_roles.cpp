/*
 * Answers what the team screens offer the signed-in user: a role's label, whether a role manages
 * staff, and whether an account may delete another. actingMember turns the signed-in copy and the
 * loaded team into the actor that mayDeleteMember judges.
 */
#include "ui/pages/team/team_roles.h"

#include "base/l10n/app_localizations.h"

namespace quelmo {

QString roleLabel(const std::optional<UserRole> &role, const AppLocalizations &loc)
{
    return role ? toTranslate(*role, loc) : QString();
}

bool managesUsers(const std::optional<UserRole> &role)
{
    // An empty optional compares unequal to every role, so having no role manages nothing.
    return role == UserRole::admin || role == UserRole::manager || role == UserRole::owner;
}

bool mayDeleteMember(const std::optional<UserModel> &actor, const UserModel &member)
{
    if (!actor || !managesUsers(actor->role) || !member.id || member.id == actor->id)
        return false;
    if (actor->role == UserRole::manager)
        return member.role && getValues<UserRole>().contains(*member.role);
    return true;
}

std::optional<UserModel> actingMember(const std::optional<UserModel> &signedIn, const QList<UserModel> &team)
{
    if (!signedIn || !signedIn->id)
        return signedIn;
    for (const UserModel &member : team)
        if (member.id == signedIn->id)
            return member;
    // Not found in the team: with the role cleared, managesUsers gives false, so an admin copy
    // missing from the team may delete no one.
    UserModel withoutRights = *signedIn;
    withoutRights.role.reset();
    return withoutRights;
}

} // namespace quelmo
