#include "base/ex_to_string.h"

#include "base/log_service.h"
#include "base/l10n/app_localizations.h"
#include "platform/net/http_error.h"
#include "platform/sql/error.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"
#include "base/custom_exception.h"
#include "base/local_file_error.h"

#include <QDir>
#include <QStringList>
#include <QStringView>

namespace quelmo {
namespace {

struct ErrorMessage
{
    QStringView code; // upper case
    QStringView french;
    QStringView english;
};

// Every code the application or the server reports, with its messages. Add new codes here.
constexpr ErrorMessage errorMessages[] = {
    {u"INVALID_PASSWORD", u"Mot de passe incorrect", u"Incorrect password"},
    {u"INVALID_EMAIL_OR_PASSWORD", u"Email ou mot de passe incorrect", u"Invalid email or password"},
    {u"USER_NOT_FOUND", u"Aucun utilisateur trouvé", u"No user found"},
    {u"ROOM_NUMBER_TAKEN", u"Ce numéro de chambre est déjà pris dans cet hôtel",
     u"This room number is already taken in this hotel"},
    {u"ROOM_ALREADY_BOOKED", u"Cette chambre est déjà réservée sur cette période",
     u"This room is already booked for this period"},
    {u"CHECKOUT_NOT_AFTER_CHECKIN", u"La date de départ doit être après la date d'arrivée",
     u"The check-out must be after the check-in"},
    {u"STAY_STATUS_NOT_ALLOWED", u"Ce statut ne correspond pas au séjour",
     u"This status does not match the stay"},
    {u"RESERVATION_NOT_FOUND", u"Cette réservation n'existe plus", u"This reservation no longer exists"},
    {u"ROOM_HAS_RESERVATIONS", u"Cet espace a encore des réservations : il ne peut pas être supprimé",
     u"This room still has reservations and cannot be deleted"},
    {u"UNAUTHORIZED_ACCESS", u"Accès non autorisé", u"Unauthorized access"},
    {u"NETWORK_ERROR", u"Veuillez vérifier votre connectivité internet",
     u"Please check your network connectivity"},
    {u"CLIENT_HAS_RESERVATIONS", u"Ce client a encore des réservations : il ne peut pas être supprimé",
     u"This client still has reservations and cannot be deleted"},
    {u"CLIENT_ID_NUMBER_TAKEN", u"Ce numéro de pièce d'identité est déjà utilisé par un autre client",
     u"This identity number is already used by another client"},
    {u"USER_EMAIL_TAKEN", u"Cette adresse e-mail est déjà utilisée par un autre utilisateur",
     u"This email address is already used by another user"},
    {u"USER_MANAGEMENT_NOT_ALLOWED", u"Vous n'êtes pas autorisé à gérer les utilisateurs",
     u"You are not allowed to manage users"},
    {u"CANNOT_DELETE_OWN_ACCOUNT", u"Vous ne pouvez pas supprimer votre propre compte",
     u"You cannot delete your own account"},
    {u"ANSWER_TOO_LARGE", u"La réponse du serveur dépasse la taille permise",
     u"The server's answer is too large"},
    {u"ANSWER_TOO_SLOW", u"Le serveur a mis trop de temps à répondre", u"The server took too long to answer"},
    {u"SECURE_STORE_UNAVAILABLE",
     u"Le trousseau sécurisé du système, qui garde les jetons de connexion, est introuvable ou ne répond pas",
     u"The system's secure keyring, which keeps the sign-in tokens, is missing or not responding"},
    {u"SECURE_STORE_REFUSED", u"Le trousseau sécurisé du système a refusé l'accès aux jetons de connexion",
     u"The system's secure keyring refused access to the sign-in tokens"},
};

QString secureStoreMessage(const AppLocalizations &loc, storage::SecureStoreProblem problem)
{
    return translateMsg(loc, problem == storage::SecureStoreProblem::refused
                                 ? QStringLiteral("SECURE_STORE_REFUSED")
                                 : QStringLiteral("SECURE_STORE_UNAVAILABLE"));
}

// What the secure store said under an HTTP failure (a token that could not be read), if it did.
std::optional<storage::SecureStoreProblem> secureStoreCause(const net::HttpError &error)
{
    if (!error.cause())
        return std::nullopt;
    try {
        std::rethrow_exception(error.cause());
    } catch (const storage::SecureStoreError &cause) {
        return cause.problem();
    } catch (...) {
    }
    return std::nullopt;
}

// The code of the application error an answer too large or too slow carries as its cause.
std::optional<QString> limitCode(const net::HttpError &error)
{
    if ((error.kind() != net::HttpErrorKind::answerTooLarge &&
         error.kind() != net::HttpErrorKind::deadlineExceeded) ||
        !error.cause())
        return std::nullopt;
    try {
        std::rethrow_exception(error.cause());
    } catch (const CustomException &cause) {
        return cause.code();
    } catch (...) {
    }
    return std::nullopt;
}

// The temporary folder could not take an answer: which folder, what is wrong with it, what to do.
QString spillMessage(const AppLocalizations &loc, const net::SpillError &error)
{
    const bool full = error.problem() == net::SpillError::Problem::full;
    return QStringLiteral("%1\n%2\n\n%3 %4")
        .arg(full ? loc.pick(u"Le dossier temporaire est plein :", u"The temporary folder is full:")
                  : loc.pick(u"Le dossier temporaire ne peut pas être écrit :",
                             u"The temporary folder cannot be written:"),
             QDir::toNativeSeparators(error.folder()),
             loc.pick(u"Une réponse du serveur n'a pas pu y être reçue.",
                      u"An answer of the server could not be received into it."),
             full ? loc.pick(u"Libérez de la place sur son disque, puis synchronisez à nouveau.",
                             u"Free some space on its disk, then synchronise again.")
                  : loc.pick(u"Donnez à votre compte le droit d'y écrire, puis synchronisez à nouveau.",
                             u"Give your account the right to write in it, then synchronise again."));
}

QString httpErrorToString(const AppLocalizations &loc, const net::HttpError &error)
{
    if (error.cause()) {
        try {
            std::rethrow_exception(error.cause());
        } catch (const net::SpillError &cause) {
            return spillMessage(loc, cause);
        } catch (...) {
        }
    }
    // An empty "message" says nothing; it is treated as absent rather than shown as an empty text.
    if (const std::optional<QString> message = error.serverMessage(); message && !message->isEmpty())
        return translateMsg(loc, *message);
    if (error.response() && error.response()->statusCode == 401)
        return loc.unauthorizedAccess();
    if (const std::optional<storage::SecureStoreProblem> problem = secureStoreCause(error))
        return secureStoreMessage(loc, *problem);
    if (const std::optional<QString> code = limitCode(error))
        return translateMsg(loc, *code);
    // The client's transport cause (a Qt error name, "not an http(s) address"...) is an English
    // diagnostic for the log, not a message for the staff: it gets the generic message.
    return loc.errorOccurred();
}

std::optional<QString> databaseFaultMessage(const AppLocalizations &loc, sql::FileFault fault)
{
    switch (fault) {
    case sql::FileFault::busy:
        return loc.pick(
            u"La base de données locale est occupée par un autre programme ; réessayez dans un instant.",
            u"The local database is busy with another program; try again in a moment.");
    case sql::FileFault::readOnly:
        return loc.pick(u"La base de données locale est en lecture seule : rien ne peut y être enregistré.",
                        u"The local database is read-only: nothing can be saved in it.");
    case sql::FileFault::full:
        return loc.pick(
            u"Le disque est plein : la base de données locale ne peut rien enregistrer. Libérez de "
            u"la place, puis réessayez.",
            u"The disk is full: the local database cannot save anything. Free some space, then try "
            u"again.");
    case sql::FileFault::damaged:
        return loc.pick(
            u"La base de données locale est endommagée. Relancez QUELMO : il mettra le fichier "
            u"endommagé de côté et en créera un nouveau.",
            u"The local database is damaged. Start QUELMO again: it will set the damaged file aside "
            u"and create a new one.");
    case sql::FileFault::cannotOpen:
        return loc.pick(
            u"La base de données locale ne peut pas être lue ou écrite (disque ou droits d'accès).",
            u"The local database cannot be read or written (disk or access rights).");
    case sql::FileFault::none:
        break;
    }
    return std::nullopt;
}

void logQuietly(const QString &text)
{
    try {
        printError(text);
    } catch (...) {
        // No log yet (before start-up opened it): the message matters more than the log line.
    }
}

// "SQLite error 5: database is locked (in: ...)", the text form of sql::Error: its code.
std::optional<int> sqliteCodeOf(const QString &text)
{
    static const QString prefix = QStringLiteral("SQLite error ");
    if (!text.startsWith(prefix))
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':', prefix.size());
    bool ok = false;
    const int code = QStringView(text).mid(prefix.size(), colon - prefix.size()).toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

} // namespace

std::optional<QString> localFaultMessage(const AppLocalizations &loc, const std::exception &error)
{
    // A statement the database refused is no fault of the file, but its SQL is no message for the
    // staff either: it gets the generic one.
    if (const auto *sqlError = dynamic_cast<const sql::Error *>(&error))
        return databaseFaultMessage(loc, sqlError->fileFault()).value_or(loc.errorOccurred());
    if (const auto *local = dynamic_cast<const LocalFileError *>(&error))
        return localFileMessage(loc, *local);
    if (const auto *preferences = dynamic_cast<const storage::PreferencesError *>(&error);
        preferences && preferences->reason() == storage::PreferencesError::Reason::cannotWrite)
        return loc.pick(
            u"Le fichier des préférences ne peut pas être enregistré (disque plein ou droits d'accès).",
            u"The preferences file cannot be saved (disk full or access rights).");
    return std::nullopt;
}

QString translateMsg(const AppLocalizations &loc, const QString &code,
                     const std::optional<QString> &defaultMsg)
{
    const QString upper = code.toUpper();
    for (const ErrorMessage &entry : errorMessages) {
        if (entry.code == upper)
            return loc.pick(entry.french, entry.english);
    }
    logQuietly(code);
    return defaultMsg.value_or(code);
}

QString exToString(const AppLocalizations &loc, const std::exception &error)
{
    if (const auto *http = dynamic_cast<const net::HttpError *>(&error))
        return httpErrorToString(loc, *http);
    if (const auto *secure = dynamic_cast<const storage::SecureStoreError *>(&error)) {
        // Its text names the operation, the key and the system's reason, never a value.
        logQuietly(QString::fromUtf8(secure->what()));
        return secureStoreMessage(loc, secure->problem());
    }
    if (std::optional<QString> message = localFaultMessage(loc, error)) {
        logQuietly(QString::fromUtf8(error.what()));
        return *message;
    }
    return exToString(loc, QString::fromUtf8(error.what()));
}

QString exToString(const AppLocalizations &loc, std::exception_ptr error)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &caught) {
            return exToString(loc, caught);
        } catch (...) {
            // Not an exception type: it has no text form.
        }
    }
    return loc.errorOccurred();
}

QString exToString(const AppLocalizations &loc, const QString &text)
{
    if (const std::optional<int> sqliteCode = sqliteCodeOf(text)) {
        logQuietly(text);
        return databaseFaultMessage(loc, sql::Error(*sqliteCode, {}).fileFault())
            .value_or(loc.errorOccurred());
    }
    QString code = text;
    if (text.contains(u':')) {
        // "Exception: INVALID_PASSWORD" -> "INVALID_PASSWORD". A text with a colon but no blank has
        // no second word; it is then looked up whole.
        const QStringList words = text.split(u' ');
        if (words.size() > 1)
            code = words.at(1);
    }
    return translateMsg(loc, code, loc.errorOccurred());
}

} // namespace quelmo
