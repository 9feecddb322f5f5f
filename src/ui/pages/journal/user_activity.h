#pragma once

#include <QString>

namespace quelmo {

class AppLocalizations;

// The sentences of the activity codes that the data layer writes into the journal.
class UserActivity final
{
public:
    UserActivity() = delete;

    // The sentence of `code` in the language of `loc` ("room_created" gives "Room added" /
    // "Chambre ajoutée"); a code not in the table comes back as given. Codes are compared
    // exactly, case and underscores included.
    static QString fromTranslate(const AppLocalizations &loc, const QString &code);
};

} // namespace quelmo
