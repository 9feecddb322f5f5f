#include "platform/sql/functions.h"

#include "platform/clock.h"
#include "platform/local_zone.h"

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <cmath>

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
    {"local_day", 1, false, localDay},
    {"local_month", 1, false, localMonth},
};

} // namespace

int registerScalarFunctions(sqlite3 *db)
{
    for (const Function &function : s_functions) {
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, function.name, function.arguments, flags, nullptr,
                                                  function.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace quelmo::sql::detail
