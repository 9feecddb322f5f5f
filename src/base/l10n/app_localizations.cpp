/*
 * Holds the English and French language objects and the process-wide current one. Each object is a
 * function-local static built on first call, and both live for the whole program, so a stored
 * pointer to either stays valid. lookupAppLocalizations and resolveAppLocalizations pick one by
 * the leading letters of a locale name. setCurrent publishes the choice through an atomic pointer
 * that of() reads, falling back to English until then.
 */
#include "base/l10n/app_localizations.h"

#include <QLocale>

#include <atomic>
#include <stdexcept>

namespace quelmo {
namespace {

// Function-local objects, so that code running during static initialisation finds them built.
const AppLocalizations &english()
{
    static const AppLocalizationsEn s_english;
    return s_english;
}

const AppLocalizations &french()
{
    static const AppLocalizationsFr s_french;
    return s_french;
}

// Null until setCurrent(): of() then answers English.
std::atomic<const AppLocalizations *> s_current{nullptr};

// "fr" of "fr", "fr_CA", "fr-Latn-SN", "fr_FR.UTF-8"; case-insensitive.
QString languageCode(QStringView locale)
{
    // Only leading letters count: "fr_CA" stops at "_" and "fr-Latn-SN" at "-", both giving "fr";
    // a non-letter start gives an empty code, which matches no language.
    qsizetype end = 0;
    while (end < locale.size() && locale[end].isLetter())
        ++end;
    return locale.left(end).toString().toLower();
}

const AppLocalizations *byLanguage(QStringView locale)
{
    const QString code = languageCode(locale);
    if (code == u"en")
        return &english();
    if (code == u"fr")
        return &french();
    return nullptr;
}

} // namespace

AppLocalizations::AppLocalizations(QString localeName, bool french)
    : m_localeName(std::move(localeName))
    , m_french(french)
{}

QLocale AppLocalizations::locale() const
{
    return QLocale(m_localeName);
}

const AppLocalizations &AppLocalizations::of()
{
    // Acquire pairs with the release in setCurrent, so a reader on another thread sees a fully
    // built object.
    const AppLocalizations *current = s_current.load(std::memory_order_acquire);
    return current ? *current : english();
}

void AppLocalizations::setCurrent(const AppLocalizations &localizations)
{
    s_current.store(&localizations, std::memory_order_release);
}

QStringList AppLocalizations::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("fr")};
}

AppLocalizationsEn::AppLocalizationsEn()
    : AppLocalizations(QStringLiteral("en"), false)
{}

AppLocalizationsFr::AppLocalizationsFr()
    : AppLocalizations(QStringLiteral("fr"), true)
{}

const AppLocalizations &lookupAppLocalizations(const QString &locale)
{
    if (const AppLocalizations *found = byLanguage(locale))
        return *found;
    // An unsupported language throws here, whereas resolveAppLocalizations falls back to English.
    throw std::invalid_argument(
        QStringLiteral("AppLocalizations: unsupported locale \"%1\"; the supported languages are en and fr")
            .arg(locale)
            .toStdString());
}

const AppLocalizations &resolveAppLocalizations(const QStringList &preferredLanguages)
{
    for (const QString &language : preferredLanguages) {
        if (const AppLocalizations *found = byLanguage(language))
            return *found;
    }
    return english();
}

} // namespace quelmo
