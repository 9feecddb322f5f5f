#include "platform/sql/functions.h"

#include "platform/clock.h"
#include "platform/local_zone.h"

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace quelmo::sql {

QString foldedText(const QString &text)
{
    // Canonical decomposition puts each accent after its letter, as a mark of its own.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            break;
        }
        switch (c.unicode()) {
        case 0x0152: // Œ
        case 0x0153: // œ
            folded += QStringLiteral("oe");
            continue;
        case 0x00C6: // Æ
        case 0x00E6: // æ
            folded += QStringLiteral("ae");
            continue;
        case 0x00DF: // ß
            folded += QStringLiteral("ss");
            continue;
        default:
            break;
        }
        folded += c.toCaseFolded();
    }
    return folded;
}

int compareNames(const QString &a, const QString &b)
{
    if (const int folded = foldedText(a).compare(foldedText(b)); folded != 0)
        return folded;
    return a.compare(b);
}

QString nameKey(const QString &text)
{
    return foldedText(text) + QChar(u'\u0001') + text;
}

QString naturalKey(const QString &text)
{
    // A run of digits becomes its length as one character below every digit and letter
    // ('0' + length: '1' to '?' for 1 to 15 digits), then the digits without leading zeros, so that
    // a shorter value sorts first. Lengths above 15 share the last marker.
    QString key;
    key.reserve(text.size() + 4);
    const QString folded = text.toCaseFolded();
    qsizetype i = 0;
    while (i < folded.size()) {
        if (!folded.at(i).isDigit() || folded.at(i).unicode() > 0x7F) {
            key += folded.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && folded.at(end).isDigit() && folded.at(end).unicode() <= 0x7F)
            ++end;
        qsizetype first = i;
        while (first < end - 1 && folded.at(first) == QLatin1Char('0'))
            ++first;
        const qsizetype length = std::min<qsizetype>(end - first, 15);
        key += QChar(char16_t(u'0' + length));
        key += QStringView(folded).mid(first, end - first);
        i = end;
    }
    return key;
}

QString numberKey(const QString &text)
{
    return naturalKey(text) + QChar(u'\u0001') + text;
}

} // namespace quelmo::sql

namespace quelmo::sql::detail {
namespace {

QString textArgument(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

template<double (*F)(double)>
void unary(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double result = F(sqlite3_value_double(argv[0]));
    if (std::isnan(result))
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, result);
}

void power(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double result = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    if (std::isnan(result))
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, result);
}

void deleteRegex(void *regex)
{
    delete static_cast<QRegularExpression *>(regex);
}

// regexp(pattern, text): what "text REGEXP pattern" calls. The compiled pattern is kept with the
// statement while the pattern argument stays the same.
void regexp(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto *regex = static_cast<QRegularExpression *>(sqlite3_get_auxdata(context, 0));
    if (!regex) {
        regex = new QRegularExpression(textArgument(argv[0]));
        if (!regex->isValid()) {
            const QByteArray message = ("invalid regular expression: " + regex->errorString()).toUtf8();
            delete regex;
            sqlite3_result_error(context, message.constData(), int(message.size()));
            return;
        }
        sqlite3_set_auxdata(context, 0, regex, deleteRegex);
        // set_auxdata may already have freed it when it could not keep it.
        regex = static_cast<QRegularExpression *>(sqlite3_get_auxdata(context, 0));
        if (!regex) {
            QRegularExpression once(textArgument(argv[0]));
            sqlite3_result_int(context, once.match(textArgument(argv[1])).hasMatch() ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, regex->match(textArgument(argv[1])).hasMatch() ? 1 : 0);
}

// contains(text, part[, caseSensitive]): 1 when part occurs in text; case-insensitive unless the
// third argument is non-zero.
void contains(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const bool caseSensitive = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    const bool found = textArgument(argv[0]).contains(
        textArgument(argv[1]), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int(context, found ? 1 : 0);
}

// fold_text(text), natural_key(text), name_key(text) and number_key(text): the keys of
// foldedText, naturalKey, nameKey and numberKey.
template<QString (*F)(const QString &)>
void textKey(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray key = F(textArgument(argv[0])).toUtf8();
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// The collation "names": compareNames over the two texts (UTF-8, as the connection stores them).
int namesCollation(void *, int sizeA, const void *a, int sizeB, const void *b)
{
    return compareNames(QString::fromUtf8(static_cast<const char *>(a), sizeA),
                        QString::fromUtf8(static_cast<const char *>(b), sizeB));
}

void currentTimeMillis(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_int64(context, quelmo::currentDateTime().toMSecsSinceEpoch());
}

// local_day(seconds): the local calendar date of a stored instant, as days since 1970-01-01;
// local_month(seconds): the year and month of that date, as year * 12 + month - 1. Both in the
// zone that the application's dates use (LocalZone), so that SQL groups by the days and months
// the screens show. Null stays null.
void localDay(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, LocalZone::localDay(sqlite3_value_int64(argv[0])));
}

void localMonth(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QDate date = LocalZone::localDate(sqlite3_value_int64(argv[0]));
    sqlite3_result_int64(context, qint64(date.year()) * 12 + date.month() - 1);
}

struct Function
{
    const char *name;
    int arguments;
    bool deterministic;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
    // Without side effects and reading nothing of the caller's: callable from triggers and views
    // even where the schema is not trusted.
    bool innocuous = false;
};

constexpr Function s_functions[] = {
    {"power", 2, true, power},
    {"sqrt", 1, true, unary<+[](double x) { return std::sqrt(x); }>},
    {"sin", 1, true, unary<+[](double x) { return std::sin(x); }>},
    {"cos", 1, true, unary<+[](double x) { return std::cos(x); }>},
    {"tan", 1, true, unary<+[](double x) { return std::tan(x); }>},
    {"asin", 1, true, unary<+[](double x) { return std::asin(x); }>},
    {"acos", 1, true, unary<+[](double x) { return std::acos(x); }>},
    {"atan", 1, true, unary<+[](double x) { return std::atan(x); }>},
    {"regexp", 2, true, regexp},
    {"contains", 2, true, contains},
    {"contains", 3, true, contains},
    {"current_time_millis", 0, false, currentTimeMillis},
    // Not deterministic: the zone may be read again between two statements.
    {"local_day", 1, false, localDay, true},
    {"local_month", 1, false, localMonth, true},
    {"fold_text", 1, true, textKey<&foldedText>},
    {"natural_key", 1, true, textKey<&naturalKey>},
    // Innocuous: the application's own triggers on the clients and rooms call them to keep their
    // sort keys.
    {"name_key", 1, true, textKey<&nameKey>, true},
    {"number_key", 1, true, textKey<&numberKey>, true},
};

} // namespace

int registerScalarFunctions(sqlite3 *db)
{
    for (const Function &function : s_functions) {
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0) |
                          (function.innocuous ? SQLITE_INNOCUOUS : 0);
        const int rc = sqlite3_create_function_v2(db, function.name, function.arguments, flags, nullptr,
                                                  function.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return sqlite3_create_collation_v2(db, "names", SQLITE_UTF8, nullptr, namesCollation, nullptr);
}

} // namespace quelmo::sql::detail
