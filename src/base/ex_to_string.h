#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quelmo {

class AppLocalizations;

// The message of a known error code (application errors and the codes the server puts under
// "message"), compared without regard to case, in the language of `loc`. An unknown code is
// logged with printError, as given, and gives `defaultMsg` or else the code itself. Never throws.
QString translateMsg(const AppLocalizations &loc, const QString &code,
                     const std::optional<QString> &defaultMsg = std::nullopt);

// The message a screen shows for any error, in the language of `loc`. Never throws.
// - An HTTP failure (net::HttpError) whose answer the temporary folder could not take (a
//   net::SpillError cause): that the folder is full or cannot be written, the folder, and what to
//   do; else the server's "message" code translated (an unknown code is
//   shown as is); else "Unauthorized access" for a 401 answer; else, when the secure store could
//   not give the token, the secure store's message (below); else, for an answer over the size cap
//   or past the deadline, "ANSWER_TOO_LARGE" or "ANSWER_TOO_SLOW"; else "An error occurred". The offline
//   refusal therefore gives "An error occurred".
// - A failure of the secure store (storage::SecureStoreError): that the system's keyring is missing
//   or not responding ("SECURE_STORE_UNAVAILABLE"), or that it refused ("SECURE_STORE_REFUSED");
//   its whole text (operation, key, the system's reason; never a value) goes to the log.
// - A fault of the local files (a database error that says the file is busy, read-only, full,
//   damaged or unreadable, a preferences file that cannot be written, a LocalFileError): what
//   happened and what to do, in the user's language (localFaultMessage); the raw text goes to
//   the log only. Other database errors give "An error occurred" and log their text: no SQLite
//   text reaches the screen.
// - Anything else: its text form; when it contains ":", only its second blank-separated word
//   ("Exception: INVALID_PASSWORD" gives the code); that code translated, "An error occurred"
//   when unknown.
//     catch (...) { toast(exToString(AppLocalizations::of(), std::current_exception())); }
QString exToString(const AppLocalizations &loc, std::exception_ptr error);
QString exToString(const AppLocalizations &loc, const std::exception &error);
QString exToString(const AppLocalizations &loc, const QString &text);

// The message for a fault of the local files or any other database error (see exToString), or
// nothing for any other error. Logs nothing.
std::optional<QString> localFaultMessage(const AppLocalizations &loc, const std::exception &error);

} // namespace quelmo
