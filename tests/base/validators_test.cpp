/*
 * Checks the form validators and the number parsers. Each case pairs a validator, held as a
 * std::function so the password check can carry its second value, with an input and an expected
 * outcome. The outcome becomes the exact message expected in French or English, and the whole
 * table runs once per interface language. The parsers are then checked on the forms the validators
 * accept or refuse.
 */
#include "base/validators.h"

#include "base/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quelmo;

namespace {

using Validator = std::function<std::optional<QString>(const QString &, const AppLocalizations &)>;

// Which message a validator must give; accepted means it returns no message at all.
enum class Outcome { accepted, required, invalid, mismatch };

const Validator str = &strValidator;
const Validator num = &numValidator;
const Validator integer = &intValidator;
// Binds the other password into a validator of the common signature so the comparison fits the
// same case table; the pointer is read on each call, so it must outlive the returned function, as
// string literals do.
Validator comparePwds(const char *other)
{
    return [other](const QString &value, const AppLocalizations &loc) {
        return comparePwdsValidator(value, QString::fromUtf8(other), loc);
    };
}

// Gives the literal text each outcome must have, so a wrong translation fails the test as surely
// as a wrong outcome.
std::optional<QString> expectedMessage(Outcome outcome, bool french)
{
    switch (outcome) {
    case Outcome::accepted:
        return std::nullopt;
    case Outcome::required:
        return french ? QStringLiteral("Ce champ est obligatoire") : QStringLiteral("This field is required");
    case Outcome::invalid:
        return french ? QStringLiteral("Donnée incorrecte") : QStringLiteral("Invalid data");
    case Outcome::mismatch:
        return french ? QStringLiteral("Les mots de passe ne correspondent pas")
                      : QStringLiteral("Passwords do not match");
    }
    // Reached only when outcome holds a value outside the enum; it keeps every path returning.
    return std::nullopt;
}

} // namespace

TEST(Validators, giveTheFirstFailingMessageInTheInterfaceLanguage)
{
    // The cases fix the edges. A null and an empty string are both required, but spaces alone pass
    // str and are invalid for num. A comma decimal, a grouping space, nan and an overflowing 1e999
    // are invalid, while a sign and an exponent pass. Two empty passwords give required, while an
    // empty other password beside a filled value gives a mismatch.
    const struct
    {
        const char *name;
        Validator validator;
        QString value;
        Outcome outcome;
    } cases[] = {
        {"str: null", str, QString(), Outcome::required},
        {"str: empty", str, QStringLiteral(""), Outcome::required},
        {"str: spaces only", str, QStringLiteral("   "), Outcome::accepted},
        {"str: text", str, QStringLiteral("Ada"), Outcome::accepted},
        {"num: empty", num, QString(), Outcome::required},
        {"num: comma", num, QStringLiteral("12,5"), Outcome::invalid},
        {"num: point", num, QStringLiteral("12.5"), Outcome::accepted},
        {"num: negative", num, QStringLiteral("-3"), Outcome::accepted},
        {"num: exponent", num, QStringLiteral("1.5e3"), Outcome::accepted},
        {"num: grouping", num, QStringLiteral("1 500"), Outcome::invalid},
        {"num: letters", num, QStringLiteral("abc"), Outcome::invalid},
        {"num: not a number", num, QStringLiteral("nan"), Outcome::invalid},
        {"num: overflow", num, QStringLiteral("1e999"), Outcome::invalid},
        {"num: spaces", num, QStringLiteral(" "), Outcome::invalid},
        {"int: empty", integer, QString(), Outcome::required},
        {"int: decimal", integer, QStringLiteral("2.0"), Outcome::invalid},
        {"int: whole", integer, QStringLiteral("12"), Outcome::accepted},
        {"int: signed", integer, QStringLiteral("-4"), Outcome::accepted},
        {"int: too large", integer, QStringLiteral("99999999999999999999"), Outcome::invalid},
        {"pwd: both empty", comparePwds(""), QString(), Outcome::required},
        {"pwd: case differs", comparePwds("Secret1"), QStringLiteral("secret1"), Outcome::mismatch},
        {"pwd: equal", comparePwds("Secret1"), QStringLiteral("Secret1"), Outcome::accepted},
        {"pwd: other empty", comparePwds(""), QStringLiteral("Secret1"), Outcome::mismatch},
    };
    // The expected language follows isFrench() of the localization that was looked up, not the
    // code asked for.
    for (const char *language : {"fr", "en"}) {
        const AppLocalizations &loc = lookupAppLocalizations(QString::fromLatin1(language));
        for (const auto &c : cases)
            EXPECT_EQ(c.validator(c.value, loc), expectedMessage(c.outcome, loc.isFrench()))
                << language << " / " << c.name;
    }
}

// The parsers agree with the validators: a point decimal, a leading plus or minus and a bare
// fraction parse, while a comma decimal and a hexadecimal prefix give no value.
TEST(Validators, parsedValuesMatchWhatTheValidatorsAccept)
{
    EXPECT_EQ(parseDecimal(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(parseDecimal(QStringLiteral("+.5")), 0.5);
    EXPECT_EQ(parseDecimal(QStringLiteral("-3")), -3.0);
    EXPECT_EQ(parseDecimal(QStringLiteral("12,5")), std::nullopt);
    EXPECT_EQ(parseInteger(QStringLiteral("-42")), -42);
    EXPECT_EQ(parseInteger(QStringLiteral("+7")), 7);
    EXPECT_EQ(parseInteger(QStringLiteral("0x1F")), std::nullopt);
}
