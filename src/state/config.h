#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quelmo {

// A configuration that cannot be used: the file is missing, unreadable, empty or malformed, or a
// key the application needs is missing or unusable. The text names the file and the key, never a
// value.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The application's configuration: the key=value file ".env" shipped beside the executable. Its
// one key, "BASE_URL", is the server's base address. Everything else (time-outs, window size,
// synchronisation interval) is fixed in code.
//
// The environment variable QUELMO_ENV_FILE, when set and not empty, names another file of the
// same format to read instead (pointing one installation at another server without touching the
// shipped file):
//     QUELMO_ENV_FILE=/srv/quelmo/test.env ./quelmo
//
// Format: one KEY=value per line; blank lines and lines starting with "#" are skipped; an
// optional "export " before the key is ignored; blanks around key and value are trimmed; a value
// in matching single or double quotes is taken without them; an unquoted value ends before a
// " #" comment.
class Config final
{
public:
    Config() = delete;

    // The connect (and receive) time-out of the HTTP client. The receive time-out is the longest
    // silence while a request goes out and once its answer's headers have come.
    static constexpr std::chrono::seconds timeout{60};
    // The longest wait for an answer's headers once its request has gone out; the receive time-out
    // does not run during it, so a server may take up to five minutes to begin its answer. An
    // answer that has begun has no deadline: it is ended only as a trickle, when fewer than trickleMinBytes arrive
    // over a window of trickleWindow (about 35 kbit/s), so a pull of 50,000 reservations (about
    // 21 MB) completes on any line faster than that, however long it takes.
    static constexpr std::chrono::minutes requestDeadline{5};
    static constexpr std::chrono::seconds trickleWindow{60};
    static constexpr qint64 trickleMinBytes = qint64(256) * 1024;
    // The largest answer the client reads (4 GiB), only against an answer that never ends: past
    // 4 MiB an answer goes into a temporary file as it arrives, so memory does not grow with its
    // size. A pull of 50,000 reservations is about 21 MB, of 100,000 journal entries about 34 MB;
    // pictures travel inside the records, a 2 MB one as about 31 MB (an object keyed by index).
    // A collection without pictures takes at most maxRecordsAnswerBytes, more than twenty times a
    // hotel's three years of stays; those with pictures (hotels, users, room images) the whole cap.
    // The temporary file never takes the last of its disk's free space either.
    static constexpr qint64 maxAnswerBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr qint64 maxRecordsAnswerBytes = qint64(512) * 1024 * 1024;
    static constexpr qint64 spillAnswerBytes = qint64(4) * 1024 * 1024;

    static inline const QString fileName = QStringLiteral(".env");
    static constexpr const char *fileOverrideVariable = "QUELMO_ENV_FILE";

    // The file load() reads: $QUELMO_ENV_FILE, else ".env" in the executable's folder.
    static QString filePath();

    // Reads and parses the file, replacing what an earlier load read. Throws ConfigError when the
    // file is missing or unreadable, holds no key at all, or has a line that is not KEY=value.
    static void load();
    static void load(const QString &path);

    // The key=value pairs of a text in the format above; `origin` names it in errors.
    static QHash<QString, QString> parse(const QString &text, const QString &origin);

    // A value read by load(), or nothing.
    static std::optional<QString> value(const QString &key);

    // "BASE_URL", as an http or https address ending with "/" (added when the file leaves it out,
    // since request paths are appended to it as text). Throws ConfigError before load(), and when
    // the key is missing, empty or not such an address.
    static QString baseUrl();

    // Forgets what load() read (tests).
    static void resetForTesting();
};

} // namespace quelmo
