/*
 * Form-field checks that return the localised message of the first rule a value breaks, or nothing
 * when it passes. Number checks run in order: required, then parseable, then, for the non-negative
 * variants, the sign. The parsers accept only plain C-locale text matched by a regular expression
 * before converting it.
 */
#include "base/validators.h"

#include "base/l10n/app_localizations.h"
#include "base/helpers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace quelmo {
namespace {

template<class Parse>
std::optional<QString> requiredNumber(const QString &value, const AppLocalizations &loc, Parse parse)
{
    if (auto required = strValidator(value, loc))
        return required;
    if (!parse(value))
        return loc.invalidData();
    return std::nullopt;
}

template<class Parse>
std::optional<QString> nonNegativeNumber(const QString &value, const AppLocalizations &loc, Parse parse)
{
    if (auto message = requiredNumber(value, loc, parse))
        return message;
    // requiredNumber has just proved that parse succeeds, so the dereference holds. "-0" parses to
    // zero and passes.
    if (*parse(value) < 0)
        return loc.pick(u"La valeur ne peut pas être négative", u"Must not be negative");
    return std::nullopt;
}

} // namespace

std::optional<QString> nonNegativeNumValidator(const QString &value, const AppLocalizations &loc)
{
    return nonNegativeNumber(value, loc, &parseDecimal);
}

std::optional<QString> nonNegativeIntValidator(const QString &value, const AppLocalizations &loc)
{
    return nonNegativeNumber(value, loc, &parseInteger);
}

std::optional<QString> dueAmountValidator(double amount, double due, const AppLocalizations &loc)
{
    // The half-cent margin absorbs floating-point rounding: with due 100, an amount of 100.004
    // passes and 100.006 fails.
    if (amount <= due + 0.005)
        return std::nullopt;
    return loc.pick(u"Le montant dépasse le reste à payer (%1)", u"The amount exceeds the balance due (%1)")
        .arg(fcfaText(due));
}

std::optional<double> parseDecimal(const QString &value)
{
    // Accepts forms such as "1.", ".5" and "-2e3"; rejects blanks, commas, "inf" and "nan". The
    // finiteness check also rejects overflows such as "1e999".
    static const QRegularExpression s_decimal(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    if (!s_decimal.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(value, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> parseInteger(const QString &value)
{
    static const QRegularExpression s_integer(QStringLiteral(R"(\A[+-]?[0-9]+\z)"));
    if (!s_integer.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A value beyond the qint64 range sets ok to false, so it is rejected rather than wrapped.
    const qint64 number = QLocale::c().toLongLong(value, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<QString> strValidator(const QString &value, const AppLocalizations &loc)
{
    // Only the empty string fails; a value made only of blanks passes.
    if (value.isEmpty())
        return loc.fieldRequired();
    return std::nullopt;
}

std::optional<QString> numValidator(const QString &value, const AppLocalizations &loc)
{
    return requiredNumber(value, loc, &parseDecimal);
}

std::optional<QString> intValidator(const QString &value, const AppLocalizations &loc)
{
    return requiredNumber(value, loc, &parseInteger);
}

std::optional<QString> comparePwdsValidator(const QString &value, const QString &other,
                                            const AppLocalizations &loc)
{
    if (auto required = strValidator(value, loc))
        return required;
    if (value != other)
        return loc.passwordsDoNotMatch();
    return std::nullopt;
}

} // namespace quelmo
