/*
 * Reads a key=value configuration file into a process-wide store and answers lookups from it.
 * load() resolves and reads the file and parse() turns its text into pairs. The stored result is
 * replaced only when reading and parsing both succeed, so a failed load keeps the earlier one.
 * value() and baseUrl() read that store, and baseUrl() also checks and normalises the address.
 * Every failure throws ConfigError.
 */
#include "state/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace quelmo {
namespace {

struct Loaded
{
    QString path;
    QHash<QString, QString> values;
};

// A function-local static that stays empty until a load succeeds.
std::optional<Loaded> &loaded()
{
    static std::optional<Loaded> s_loaded;
    return s_loaded;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

[[noreturn]] void fail(const QString &message)
{
    throw ConfigError(message.toStdString());
}

QString unquotedValue(QString value)
{
    // A value in matching quotes is returned whole, blanks and " #" included. A lone quote
    // character, or mismatched quotes such as 'abc", is not stripped.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    // The comment needs a blank before "#", so "a#b" stays whole while "a # note" becomes "a".
    const qsizetype comment = value.indexOf(QLatin1String(" #"));
    if (comment >= 0)
        value.truncate(comment);
    return value.trimmed();
}

} // namespace

QString Config::filePath()
{
    const QString overridden = qEnvironmentVariable(fileOverrideVariable);
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

void Config::load()
{
    load(filePath());
}

void Config::load(const QString &path)
{
    QFile file(path);
    // Checked before opening so that a missing file gets its own message, apart from an unreadable
    // one.
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("the configuration file %1 does not exist").arg(quoted(path)));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the configuration file %1 cannot be read (%2)")
                 .arg(quoted(path), file.errorString()));
    QHash<QString, QString> values = parse(QString::fromUtf8(file.readAll()), path);
    // A file of only blank and comment lines also counts as empty.
    if (values.isEmpty())
        fail(QStringLiteral("the configuration file %1 is empty").arg(quoted(path)));
    loaded() = Loaded{path, std::move(values)};
}

QHash<QString, QString> Config::parse(const QString &text, const QString &origin)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    QHash<QString, QString> values;
    QString body = text;
    // fromUtf8 keeps a byte-order mark as U+FEFF; without removing it, the first key would fail
    // the pattern.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the "\r" of Windows line ends left by splitting on "\n".
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" yields an empty key, which fails the pattern. "export FOO=bar" gives
        // key "FOO".
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (!keyPattern.match(key).hasMatch())
            fail(QStringLiteral("line %1 of the configuration file %2 is not KEY=value")
                     .arg(i + 1)
                     .arg(quoted(origin)));
        // The value is everything after the first "=", so "A=b=c" gives "b=c". A repeated key
        // keeps its last value.
        values.insert(key, unquotedValue(line.mid(equals + 1).trimmed()));
    }
    return values;
}

std::optional<QString> Config::value(const QString &key)
{
    if (!loaded())
        return std::nullopt;
    const auto it = loaded()->values.constFind(key);
    if (it == loaded()->values.constEnd())
        return std::nullopt;
    return *it;
}

QString Config::baseUrl()
{
    const QString key = QStringLiteral("BASE_URL");
    // Nothing was loaded, so the message names the default file name rather than a path.
    if (!loaded())
        fail(QStringLiteral("the configuration file %1 has not been loaded").arg(quoted(fileName)));
    const QString origin = quoted(loaded()->path);
    QString url = value(key).value_or(QString());
    // A missing key and an empty value give the same error.
    if (url.isEmpty())
        fail(QStringLiteral("\"BASE_URL\" is missing from the configuration file %1").arg(origin));
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        fail(QStringLiteral("\"BASE_URL\" in the configuration file %1 is not an http or https address")
                 .arg(origin));
    // A value ending in "/v1" becomes "/v1/", so appended request paths land under it.
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    return url;
}

void Config::resetForTesting()
{
    loaded().reset();
}

} // namespace quelmo
