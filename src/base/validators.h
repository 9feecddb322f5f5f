#pragma once

#include <QString>

#include <optional>

namespace quelmo {

class AppLocalizations;

// Form validators: null when the value is acceptable, else the message to show under the field in
// the language of `loc`. Nothing is trimmed; the first failing check decides the message.
//     edit->setProperty("error", bool(strValidator(edit->text(), loc)));

// Required: a null or empty value fails; spaces alone pass.
std::optional<QString> strValidator(const QString &value, const AppLocalizations &loc);
// Required, then a decimal number as parseDecimal() reads it, else "Invalid data".
std::optional<QString> numValidator(const QString &value, const AppLocalizations &loc);
// Required, then a whole number as parseInteger() reads it, else "Invalid data".
std::optional<QString> intValidator(const QString &value, const AppLocalizations &loc);
// numValidator / intValidator, then not below 0, else "Must not be negative".
std::optional<QString> nonNegativeNumValidator(const QString &value, const AppLocalizations &loc);
std::optional<QString> nonNegativeIntValidator(const QString &value, const AppLocalizations &loc);
// An amount collected against what is still due (`due`: what the stay comes to, its booked
// extras included, less what was paid): above it, "The amount exceeds the balance due (<due>
// FCFA)". A half-centime margin absorbs the rounding of decimal sums. The reservation form and
// the reservation dialog both check a payment with it.
std::optional<QString> dueAmountValidator(double amount, double due, const AppLocalizations &loc);
// Required, then exactly equal (case-sensitive) to `other`, else "Passwords do not match". `other`
// itself is not checked.
std::optional<QString> comparePwdsValidator(const QString &value, const QString &other,
                                            const AppLocalizations &loc);

// The readings the validators accept, for the code that then uses the value, so both agree.
// Decimal: optional sign, digits with an optional point ("12.5", "-3", ".5", "2."), optional
// exponent ("1e3"); no comma, grouping or blanks; finite values only.
std::optional<double> parseDecimal(const QString &value);
// Whole number: optional sign and decimal digits, within 64 bits.
std::optional<qint64> parseInteger(const QString &value);

} // namespace quelmo
