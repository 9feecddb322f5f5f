/*
 * Checks how the interface language is picked and reached: resolving from a list of preferred
 * locales, looking up a single language, the current object that screens read, and loading Qt's
 * own translations to match it. French and English are the only languages; each has one shared
 * object, and anything else resolves to English or, on direct lookup, throws. setCurrent changes
 * what AppLocalizations::of() and tr2 return, so tests that change it set it back to English at
 * the end.
 */
#include "base/l10n/app_localizations.h"
#include "base/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;

// Only the language part before "-", "_" or "." counts, in any letter case, and the first entry
// that names a supported language wins; with none the result is English.
TEST(AppLocalizations, languageIsChosenByLanguageCodeFromThePreferredList)
{
    const struct
    {
        QStringList preferred;
        const char *expected;
    } cases[] = {
        {{QStringLiteral("fr-CA")}, "fr"},
        {{QStringLiteral("fr-SN")}, "fr"},
        {{QStringLiteral("fr_FR.UTF-8")}, "fr"},
        {{QStringLiteral("FR")}, "fr"},
        {{QStringLiteral("de")}, "en"},
        {{QStringLiteral("de-DE")}, "en"},
        {{QStringLiteral("es")}, "en"},
        {{}, "en"},
        {{QStringLiteral("de-DE"), QStringLiteral("fr-FR")}, "fr"},
        {{QStringLiteral("en-US"), QStringLiteral("fr-FR")}, "en"},
        {{QStringLiteral("fry"), QStringLiteral("fr")}, "fr"}, // Frisian is not French
    };
    for (const auto &c : cases) {
        const AppLocalizations &loc = resolveAppLocalizations(c.preferred);
        EXPECT_EQ(loc.localeName(), QString::fromLatin1(c.expected)) << c.preferred.join(u',').toStdString();
        // isFrench() must agree with the object's actual class.
        EXPECT_EQ(dynamic_cast<const AppLocalizationsFr *>(&loc) != nullptr, loc.isFrench());
    }
}

// Lookup accepts a locale name with a region, returns the same object for every form of one
// language, and throws invalid_argument quoting the input for any other language.
TEST(AppLocalizations, lookupGivesOneObjectPerLanguageAndRefusesOthers)
{
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr_CA"));
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(&fr, &lookupAppLocalizations(QStringLiteral("fr")));
    EXPECT_NE(dynamic_cast<const AppLocalizationsFr *>(&fr), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsEn *>(&en), nullptr);
    EXPECT_EQ(fr.locale().language(), QLocale::French);
    EXPECT_EQ(en.locale().language(), QLocale::English);

    try {
        lookupAppLocalizations(QStringLiteral("de_DE"));
        FAIL() << "German was accepted";
    } catch (const std::invalid_argument &error) {
        EXPECT_NE(std::string(error.what()).find("\"de_DE\""), std::string::npos) << error.what();
    }
}

TEST(AppLocalizations, activeObjectIsEnglishUntilSetAndPicksTheFormOfItsLanguage)
{
    // Before any setCurrent in this run the current object is English.
    EXPECT_EQ(AppLocalizations::of().localeName(), QStringLiteral("en"));
    // tr2 takes the French form first and the English second, and returns the one of the current
    // language.
    EXPECT_EQ(tr2(u"Confirmer", u"Confirm"), QStringLiteral("Confirm"));

    AppLocalizations::setCurrent(resolveAppLocalizations({QStringLiteral("fr-SN")}));
    EXPECT_EQ(tr2(u"Confirmer", u"Confirm"), QStringLiteral("Confirmer"));
    EXPECT_EQ(AppLocalizations::of().fieldRequired(), QStringLiteral("Ce champ est obligatoire"));

    // Set back to English so later tests see the default.
    AppLocalizations::setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(AppLocalizations::of().fieldRequired(), QStringLiteral("This field is required"));
}

// Qt's own dialogs speak the application's language: its translations are loaded from where Qt
// was installed, English after French takes them away, and a folder without them leaves Qt's
// texts English and says so.
TEST(QtTranslations, qtsOwnTextsFollowTheApplicationsLanguage)
{
    // useQtTranslations returns whether Qt's translations could be loaded for the given language;
    // English needs no file and removes the French ones.
    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &french = lookupAppLocalizations(QStringLiteral("fr"));
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
    ASSERT_TRUE(useQtTranslations(french));
    EXPECT_EQ(lookIn(), QStringLiteral("Voir dans :"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    EXPECT_TRUE(useQtTranslations(english));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
    // A folder without the files gives false and leaves Qt's texts in English.
    EXPECT_FALSE(useQtTranslations(french, QStringLiteral("/nonexistent/translations")));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}
