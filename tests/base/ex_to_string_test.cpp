/*
 * Checks how exToString and translateMsg turn failures into text for the user, in French and in
 * English, and what they write to the log. Inputs are application exceptions and their codes,
 * server answers wrapped in HttpError, local database faults, file and keyring failures, and stray
 * exceptions. The fixture points LogService at a fresh temporary Documents folder and initializes
 * it before each test, so logText() shows only what the test itself caused. The tests expect known
 * codes to be translated without being logged, and unknown ones to reach the log.
 */
#include "base/ex_to_string.h"

#include "base/log_service.h"
#include "base/l10n/app_localizations.h"
#include "platform/net/http_error.h"
#include "platform/sql/error.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"
#include "support/async_test.h"
#include "support/temp_dir.h"
#include "base/custom_exception.h"
#include "base/local_file_error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using net::HttpError;
using net::HttpErrorKind;
using net::HttpResponse;

namespace {

// Builds an HttpError for a POST to auth/login; the optional cause and cause text let a case stand
// for a failure that had no answer at all.
HttpError httpError(std::optional<HttpResponse> response, std::exception_ptr cause = nullptr,
                    QString causeText = QString())
{
    // With an answer the error counts as a bad response; without one (offline, transport failure)
    // it falls to the catch-all kind.
    const HttpErrorKind kind = response ? HttpErrorKind::badResponse : HttpErrorKind::other;
    return HttpError(kind, QStringLiteral("POST"), QStringLiteral("auth/login"), std::move(response),
                     std::move(cause), std::move(causeText));
}

// Wraps a status code and a raw body into an HttpResponse, as the HTTP layer would hand it over.
HttpResponse answer(int status, const QByteArray &body)
{
    // Only a body that parses to a JSON object fills data; "<html>" or any other text leaves it
    // Undefined, which is what the "500 without message" case relies on.
    const QJsonDocument json = QJsonDocument::fromJson(body);
    return HttpResponse{.statusCode = status,
                        .body = body,
                        .data =
                            json.isObject() ? QJsonValue(json.object()) : QJsonValue(QJsonValue::Undefined),
                        .headers = {}};
}

// Each test gets its own temporary Documents folder, so the log file starts empty and assertions
// on its content see only this test's lines.
class ExToString : public testing::Test
{
protected:
    void SetUp() override
    {
        // The override must be set before init, because init places the log under the Documents
        // folder; init is awaited so the log is ready before any exToString call can write to it.
        LogService::setDocumentsFolderOverride(m_documents.path());
        test::await(LogService::init());
    }
    // Clearing the override keeps later tests from writing into this test's temporary folder after
    // it is removed.
    void TearDown() override { LogService::setDocumentsFolderOverride(QString()); }

    // What the log holds so far.
    QString logText() const
    {
        // Reads the whole file from the start on each call, so repeated calls return the
        // accumulated log, not just new lines.
        QFile file(LogService::instance().filePath());
        // EXPECT rather than ASSERT because the helper returns a value; if the open fails the test
        // goes on with an empty text.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // lookupAppLocalizations hands back one shared object per language, so holding references in
    // the fixture costs nothing.
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr"));
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));

private:
    test::TempDir m_documents;
};

} // namespace

// Each application error kind must give the same message whether it is passed as the object,
// inside an exception_ptr or only as its code text.
TEST_F(ExToString, applicationErrorsAndTheirCodesGiveTheirMessages)
{
    const struct
    {
        // A reference to the instance each factory returns; the table holds no copies.
        const CustomException &error;
        const char *french;
        const char *english;
    } cases[] = {
        {CustomException::invalidPassword(), "Mot de passe incorrect", "Incorrect password"},
        {CustomException::invalidCredentials(), "Email ou mot de passe incorrect",
         "Invalid email or password"},
        {CustomException::userNotFound(), "Aucun utilisateur trouvé", "No user found"},
        {CustomException::roomNumberTaken(), "Ce numéro de chambre est déjà pris dans cet hôtel",
         "This room number is already taken in this hotel"},
        {CustomException::networkError(), "Veuillez vérifier votre connectivité internet",
         "Please check your network connectivity"},
    };
    for (const auto &c : cases) {
        const QString french = QString::fromUtf8(c.french);
        const QString english = QString::fromUtf8(c.english);
        EXPECT_EQ(exToString(fr, c.error), french) << c.error.what();
        EXPECT_EQ(exToString(en, c.error), english) << c.error.what();
        // The exception_ptr route must reach the same message as the object itself.
        EXPECT_EQ(exToString(en, std::make_exception_ptr(c.error)), english) << c.error.what();
        // The text form alone, as most screens pass it, in any letter case.
        EXPECT_EQ(exToString(fr, c.error.code()), french) << c.error.what();
        // The code matches whatever its letter case, e.g. "invalid_password" gives "Incorrect
        // password".
        EXPECT_EQ(exToString(en, c.error.code().toLower()), english) << c.error.what();
        // A leading "Exception: " is stripped before the code is looked up, since that is how a
        // what() text often arrives.
        EXPECT_EQ(exToString(en, QStringLiteral("Exception: ") + c.error.code()), english) << c.error.what();
    }
    // A code that has no factory in the table is still translated from its text.
    EXPECT_EQ(exToString(fr, QStringLiteral("UNAUTHORIZED_ACCESS")), QStringLiteral("Accès non autorisé"));
    // All of these messages are known, so nothing at all reaches the log.
    EXPECT_EQ(logText(), QString());
}

// A server answer is translated by the "message" field of its JSON body; without a usable field
// the status code decides, with 401 giving the unauthorized message and anything else the generic
// one.
TEST_F(ExToString, serverAnswersAreTranslatedByTheirMessageCode)
{
    const struct
    {
        const char *name;
        HttpError error;
        QString french;
        QString english;
    } cases[] = {
        {"known code in lower case", httpError(answer(400, R"({"message":"invalid_password"})")),
         QStringLiteral("Mot de passe incorrect"), QStringLiteral("Incorrect password")},
        {"code with a 401", httpError(answer(401, R"({"message":"INVALID_EMAIL_OR_PASSWORD"})")),
         QStringLiteral("Email ou mot de passe incorrect"), QStringLiteral("Invalid email or password")},
        {"unknown code shown as is", httpError(answer(401, R"({"message":"token_expired"})")),
         QStringLiteral("token_expired"), QStringLiteral("token_expired")},
        {"401 without message", httpError(answer(401, "{}")), QStringLiteral("Accès non autorisé"),
         QStringLiteral("Unauthorized access")},
        {"500 without message", httpError(answer(500, "<html>")), QStringLiteral("Une erreur s'est produite"),
         QStringLiteral("An error occurred")},
        {"message that is no text", httpError(answer(500, R"({"message":null})")),
         QStringLiteral("Une erreur s'est produite"), QStringLiteral("An error occurred")},
        {"offline refusal", httpError(std::nullopt, std::make_exception_ptr(CustomException::networkError())),
         QStringLiteral("Une erreur s'est produite"), QStringLiteral("An error occurred")},
        {"transport diagnostic", httpError(std::nullopt, nullptr, QStringLiteral("ConnectionRefusedError")),
         QStringLiteral("Une erreur s'est produite"), QStringLiteral("An error occurred")},
    };
    for (const auto &c : cases) {
        // Each case is run once per language, the second time through an exception_ptr, so every
        // case makes two calls.
        EXPECT_EQ(exToString(fr, c.error), c.french) << c.name;
        EXPECT_EQ(exToString(en, std::make_exception_ptr(c.error)), c.english) << c.name;
    }
    // Only the unknown server code was logged (once per call), as the server wrote it.
    EXPECT_EQ(logText().count(QStringLiteral("token_expired")), 2);
    // Eight cases times two calls make sixteen calls, yet the log holds exactly two lines: only
    // token_expired is logged, and the offline and transport cases write nothing.
    EXPECT_EQ(logText().count(QStringLiteral("\u26D4")), 2);
}

// A failure with no known code gives the generic message and logs the word that stood in for a
// code, so the raw cause can still be found.
TEST_F(ExToString, otherErrorsGiveTheGenericMessageAndLogTheirWord)
{
    // Used only for its what() text, to check how the string form of an HTTP failure is read.
    const HttpError offline =
        httpError(std::nullopt, std::make_exception_ptr(CustomException::networkError()));
    const struct
    {
        const char *name;
        std::exception_ptr error;
        QString logged; // the start of the word that reaches the log
    } cases[] = {
        {"text form of an HTTP failure", std::make_exception_ptr(std::runtime_error(offline.what())),
         QStringLiteral("[")}, // "[<kind>]:" is no code
        {"second word is no code", std::make_exception_ptr(std::runtime_error("Exception: SOMETHING_ELSE")),
         QStringLiteral("SOMETHING_ELSE")},
        {"plain failure", std::make_exception_ptr(std::runtime_error("disk full")),
         QStringLiteral("disk full")},
        {"colon without blank", std::make_exception_ptr(std::runtime_error("a:b")), QStringLiteral("a:b")},
    };
    for (const auto &c : cases) {
        // Every case gives the generic message; only the logged text differs.
        EXPECT_EQ(exToString(fr, c.error), QStringLiteral("Une erreur s'est produite")) << c.name;
        // The log is checked for the line mark, one blank, then the expected start; "Exception:
        // SOMETHING_ELSE" logs only SOMETHING_ELSE, while "a:b", lacking a colon followed by a
        // blank, is logged whole.
        EXPECT_TRUE(logText().contains(QStringLiteral("\u26D4 ") + c.logged)) << c.name;
    }
    // A null exception_ptr and an exception that is no std::exception (an int) both end in the
    // generic message.
    EXPECT_EQ(exToString(en, std::exception_ptr()), QStringLiteral("An error occurred"));
    EXPECT_EQ(exToString(en, std::make_exception_ptr(42)), QStringLiteral("An error occurred"));
}

// A database fault is described by what happened to the local file, chosen from the SQLite result
// code, and the engine's own text goes only to the log.
TEST_F(ExToString, localDatabaseFaultsGiveWhatHappenedInTheUsersLanguageAndTheRawTextGoesToTheLog)
{
    const struct
    {
        // Only the low byte selects the message: 10 | (3 << 8) is 778, whose low byte 10 falls in
        // the same group as "unable to open", so both read "cannot be read or written".
        int code; // SQLite's extended result code
        const char *message;
        QString french;
        QString english;
    } cases[] = {
        {5, "database is locked", QStringLiteral("occupée par un autre programme"),
         QStringLiteral("busy with another program")},
        {6, "database table is locked", QStringLiteral("occupée par un autre programme"),
         QStringLiteral("busy with another program")},
        {8, "attempt to write a readonly database", QStringLiteral("en lecture seule"),
         QStringLiteral("read-only")},
        {13, "database or disk is full", QStringLiteral("Le disque est plein"),
         QStringLiteral("The disk is full")},
        {11, "database disk image is malformed", QStringLiteral("endommagée"), QStringLiteral("damaged")},
        {26, "file is not a database", QStringLiteral("endommagée"), QStringLiteral("damaged")},
        {14, "unable to open database file", QStringLiteral("ne peut pas être lue ou écrite"),
         QStringLiteral("cannot be read or written")},
        {10 | (3 << 8), "disk I/O error", QStringLiteral("ne peut pas être lue ou écrite"),
         QStringLiteral("cannot be read or written")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The third argument is the SQL statement that failed, kept with the error.
        const sql::Error error(c.code, QString::fromLatin1(c.message),
                               QStringLiteral("INSERT INTO rooms VALUES (?)"));
        const QString french = exToString(fr, error);
        // contains rather than equals, because the full message wraps this phrase in more text.
        EXPECT_TRUE(french.contains(c.french)) << french.toStdString();
        EXPECT_TRUE(exToString(en, error).contains(c.english)) << exToString(en, error).toStdString();
        // Its text form, the way the screens that pass what() give it, says the same.
        EXPECT_EQ(exToString(en, QString::fromUtf8(error.what())), exToString(en, error));
        // The engine's name is kept out of what the user reads.
        EXPECT_FALSE(french.contains(QStringLiteral("SQLite")));
        // The log holds the full what(), so the engine's wording is not lost.
        EXPECT_TRUE(logText().contains(QString::fromUtf8(error.what())));
    }
    // A failure of the statement itself is no fault of the file: the generic message.
    const sql::Error constraint(19 | (8 << 8), QStringLiteral("UNIQUE constraint failed: rooms.number"));
    // 19 | (8 << 8) is 2067, low byte 19: a constraint failure concerns the statement, not the
    // file, so it gets the generic message, though its text is still logged.
    EXPECT_EQ(exToString(en, constraint), QStringLiteral("An error occurred"));
    EXPECT_TRUE(logText().contains(QStringLiteral("UNIQUE constraint failed: rooms.number")));
}

TEST_F(ExToString, aFileOrFolderThatCannotServeIsNamedWithWhatIsWrong)
{
    // Arguments are the item, the problem, the path shown to the user and a technical detail that
    // never appears in the message.
    const LocalFileError error(LocalFileError::Item::logFolder, LocalFileError::Problem::cannotCreate,
                               QStringLiteral("/home/awa/Documents/Quelmo"), QStringLiteral("mkdir failed"));
    // The layout is item and problem, a colon, the path on a line of its own, a blank line, then
    // what to do; the French form puts a blank before the colon.
    EXPECT_EQ(exToString(en, error),
              QStringLiteral("The log folder cannot be created:\n/home/awa/Documents/Quelmo\n\n"
                             "Put this right, then start QUELMO again."));
    EXPECT_EQ(exToString(fr, error),
              QStringLiteral("Le dossier du journal ne peut pas être créé :\n"
                             "/home/awa/Documents/Quelmo\n\nCorrigez ce point, puis relancez "
                             "QUELMO."));
    // The raw text with its path stays out of the message; only the reason chooses the wording.
    const storage::PreferencesError unwritten(storage::PreferencesError::Reason::cannotWrite,
                                              QStringLiteral("cannot write /x/preferences.ini"));
    EXPECT_EQ(exToString(en, unwritten),
              QStringLiteral("The preferences file cannot be saved (disk full or access rights)."));
}

// A keyring that is missing or refuses says so in the user's language, and the log holds the
// whole failure (operation, key, the system's reason), not a stray word.
TEST_F(ExToString, aFailingSecureStoreSaysSoAndIsLoggedPlainly)
{
    using storage::SecureStoreError;
    using storage::SecureStoreOperation;
    using storage::SecureStoreProblem;
    // Arguments are the operation, the key, the system's reason and the problem kind; the kind
    // alone decides the user's message.
    const SecureStoreError missing(SecureStoreOperation::write, QStringLiteral("user_token_key"),
                                   QStringLiteral("no Secret Service answers"),
                                   SecureStoreProblem::unavailable);
    const SecureStoreError refused(SecureStoreOperation::read, QStringLiteral("jwt_secret"),
                                   QStringLiteral("denied by the user"), SecureStoreProblem::refused);
    const struct
    {
        const SecureStoreError &error;
        QString french;
        QString english;
    } cases[] = {
        {missing,
         QStringLiteral(
             "Le trousseau sécurisé du système, qui garde les jetons de connexion, est introuvable ou "
             "ne répond pas"),
         QStringLiteral("The system's secure keyring, which keeps the sign-in tokens, is missing or not "
                        "responding")},
        {refused, QStringLiteral("Le trousseau sécurisé du système a refusé l'accès aux jetons de connexion"),
         QStringLiteral("The system's secure keyring refused access to the sign-in tokens")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(exToString(fr, c.error), c.french) << c.error.what();
        EXPECT_EQ(exToString(en, std::make_exception_ptr(c.error)), c.english) << c.error.what();
        // Under an HTTP failure: the access token could not be read.
        const HttpError untokened = httpError(std::nullopt, std::make_exception_ptr(c.error));
        EXPECT_EQ(exToString(en, untokened), c.english) << c.error.what();
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Secure store: cannot write \"user_token_key\": no Secret Service answers")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Secure store: cannot read \"jwt_secret\": denied by the user")))
        << log.toStdString();
    // The whole keyring sentence is logged as one line, not a fragment that starts at "store:".
    EXPECT_FALSE(log.contains(QStringLiteral("\u26D4 store:"))) << log.toStdString();
}

// An answer cut off at the client's size cap or deadline carries the application's own error.
TEST_F(ExToString, answersTooLargeOrTooSlowSayWhy)
{
    // No answer and no cause text: the message must come from the kind and the attached cause
    // alone.
    const HttpError tooLarge(HttpErrorKind::answerTooLarge, QStringLiteral("GET"),
                             QStringLiteral("/users/sync"), std::nullopt,
                             std::make_exception_ptr(AnswerTooLargeException()), QString());
    const HttpError tooSlow(HttpErrorKind::deadlineExceeded, QStringLiteral("GET"),
                            QStringLiteral("/users/sync"), std::nullopt,
                            std::make_exception_ptr(AnswerTooSlowException()), QString());
    EXPECT_EQ(exToString(fr, tooLarge), QStringLiteral("La réponse du serveur dépasse la taille permise"));
    EXPECT_EQ(exToString(en, tooLarge), QStringLiteral("The server's answer is too large"));
    EXPECT_EQ(exToString(fr, tooSlow), QStringLiteral("Le serveur a mis trop de temps à répondre"));
    EXPECT_EQ(exToString(en, tooSlow), QStringLiteral("The server took too long to answer"));
}

// translateMsg gives the translation of a known code, otherwise the fallback when one is passed,
// otherwise the code unchanged.
TEST_F(ExToString, translateMsgFallsBackToTheDefaultOrTheCode)
{
    // Lower-case known codes are matched, as in exToString.
    EXPECT_EQ(translateMsg(en, QStringLiteral("user_not_found")), QStringLiteral("No user found"));
    EXPECT_EQ(translateMsg(en, QStringLiteral("Odd_Code")), QStringLiteral("Odd_Code"));
    EXPECT_EQ(translateMsg(en, QStringLiteral("Odd_Code"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    // An unknown code is logged as written, with its letter case kept.
    EXPECT_TRUE(logText().contains(QStringLiteral("\u26D4 Odd_Code")));
}

// Each error kind is one shared instance that a catch clause or a dynamic_cast can tell apart by
// its class.
TEST(CustomException, kindsAreSharedInstancesToldApartByType)
{
    // Two calls return the same address, so a factory never builds a new object.
    EXPECT_EQ(&CustomException::invalidPassword(), &CustomException::invalidPassword());
    // The factory and the subclass's own instance() are one and the same object.
    EXPECT_EQ(&CustomException::roomNumberTaken(), &RoomNumberException::instance());
    EXPECT_STREQ(CustomException::roomNumberTaken().what(), "ROOM_NUMBER_TAKEN");

    const CustomException &error = CustomException::userNotFound();
    // The dynamic type of the shared instance is its own subclass, not the base.
    EXPECT_NE(dynamic_cast<const UserNotFoundException *>(&error), nullptr);
    EXPECT_EQ(dynamic_cast<const InvalidPasswordException *>(&error), nullptr);

    // The specific handler is tried first; any other kind falls through to the base handler and is
    // named by its code from what().
    const auto kindOf = [](const std::function<void()> &raise) -> std::string {
        try {
            raise();
        } catch (const InvalidPasswordException &) {
            return "invalid password";
        } catch (const CustomException &other) {
            return other.what();
        }
        return "nothing";
    };
    // The specific handler catches it, so the thrown copy keeps the password kind's class.
    EXPECT_EQ(kindOf([] { throw CustomException::invalidPassword(); }), "invalid password");
    // An error of another kind lands in the base handler and comes back as its code.
    EXPECT_EQ(kindOf([] { throw CustomException::invalidCredentials(); }), "INVALID_EMAIL_OR_PASSWORD");
}

// Without the fixture no init runs here, yet an unknown code must still give the generic message
// and not fail on logging.
TEST(TranslateMsg, worksBeforeTheLogIsOpen)
{
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(exToString(en, QStringLiteral("Exception: NOT_A_CODE")), QStringLiteral("An error occurred"));
}
