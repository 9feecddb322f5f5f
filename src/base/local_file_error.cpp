/*
 * Turns a LocalFileError into the text the user reads. The item and the problem each map to a
 * phrase in the chosen language, and localFileMessage joins them into one sentence, followed by
 * the path and an instruction. The English cause given to the constructor stays apart, in what(),
 * and is not used in the shown text.
 */
#include "base/local_file_error.h"

#include "base/l10n/app_localizations.h"

namespace quelmo {
namespace {

QString itemName(const AppLocalizations &loc, LocalFileError::Item item)
{
    using Item = LocalFileError::Item;
    switch (item) {
    case Item::databaseFile:
        return loc.pick(u"Le fichier de la base de données", u"The database file");
    case Item::dataFolder:
        return loc.pick(u"Le dossier des données", u"The data folder");
    case Item::logFile:
        return loc.pick(u"Le fichier journal", u"The log file");
    case Item::logFolder:
        return loc.pick(u"Le dossier du journal", u"The log folder");
    case Item::preferencesFile:
        return loc.pick(u"Le fichier des préférences", u"The preferences file");
    case Item::preferencesFolder:
        return loc.pick(u"Le dossier des préférences", u"The preferences folder");
    case Item::databaseWorkingFile:
        return loc.pick(u"Un fichier de travail de la base de données", u"A working file of the database");
    }
    // Reached only for a value outside the enumerators; the message then begins with an empty item
    // name.
    return {};
}

QString problemText(const AppLocalizations &loc, LocalFileError::Problem problem)
{
    using Problem = LocalFileError::Problem;
    switch (problem) {
    case Problem::cannotCreate:
        return loc.pick(u"ne peut pas être créé", u"cannot be created");
    case Problem::notWritable:
        return loc.pick(u"ne peut pas être modifié : votre compte n'a pas le droit d'y écrire",
                        u"cannot be written: your account has no right to write in it");
    case Problem::readOnly:
        return loc.pick(u"est en lecture seule : rien ne pourrait y être enregistré",
                        u"is read-only: nothing could be saved in it");
    case Problem::busy:
        return loc.pick(u"est bloqué par un autre programme", u"is held by another program");
    case Problem::full:
        return loc.pick(u"ne peut pas grandir : le disque est plein", u"cannot grow: the disk is full");
    case Problem::damaged:
        return loc.pick(u"est endommagé et n'a pas pu être mis de côté",
                        u"is damaged and could not be moved aside");
    case Problem::cannotOpen:
        return loc.pick(u"ne peut pas être ouvert", u"cannot be opened");
    }
    // As above, an out-of-range problem yields an empty phrase rather than a failure.
    return {};
}

} // namespace

// The cause is converted to std::string for what(); the item, problem and path are kept so that
// the localised message can be built later, in whichever language is active then.
LocalFileError::LocalFileError(Item item, Problem problem, QString path, const QString &cause)
    : std::runtime_error(cause.toStdString())
    , m_item(item)
    , m_problem(problem)
    , m_path(std::move(path))
{}

// French puts a blank before the colon, hence " :" against ":". For example, English, logFolder,
// cannotCreate and "/data/Quelmo" give "The log folder cannot be created:", then "/data/Quelmo" on
// its own line, a blank line, and "Put this right, then start QUELMO again.".
QString localFileMessage(const AppLocalizations &loc, const LocalFileError &error)
{
    // "The log folder cannot be created:", the path on a line of its own, then what to do.
    return QStringLiteral("%1 %2%3\n%4\n\n%5")
        .arg(itemName(loc, error.item()), problemText(loc, error.problem()), loc.pick(u" :", u":"),
             error.path(),
             loc.pick(u"Corrigez ce point, puis relancez QUELMO.",
                      u"Put this right, then start QUELMO again."));
}

} // namespace quelmo
