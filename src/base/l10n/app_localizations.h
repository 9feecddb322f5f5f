#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QLocale;

namespace quelmo {

// The French and English texts of the interface. There are exactly two objects, one per language;
// a text is French exactly when the object is an AppLocalizationsFr.
//
// Screens write each text as a pair, French first:
//     label->setText(loc.pick(u"Confirmer", u"Confirm"));
// A text that many places share gets a named accessor below instead.
class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // "en" or "fr": the locale of dates and names written in the interface's language.
    const QString &localeName() const { return m_localeName; }
    QLocale locale() const;
    bool isFrench() const { return m_french; }

    QString pick(QStringView french, QStringView english) const
    {
        return (m_french ? french : english).toString();
    }

    // Shared texts.
    QString fieldRequired() const { return pick(u"Ce champ est obligatoire", u"This field is required"); }
    QString invalidData() const { return pick(u"Donnée incorrecte", u"Invalid data"); }
    QString passwordsDoNotMatch() const
    {
        return pick(u"Les mots de passe ne correspondent pas", u"Passwords do not match");
    }
    QString errorOccurred() const { return pick(u"Une erreur s'est produite", u"An error occurred"); }
    QString unauthorizedAccess() const { return pick(u"Accès non autorisé", u"Unauthorized access"); }
    QString itemAdded() const { return pick(u"Élément ajouté avec succès", u"Item added successfully"); }
    QString floor() const { return pick(u"Étage", u"Floor"); }

    // The application's active localisations: English until setCurrent() is called at start-up.
    // Safe to read from any thread.
    static const AppLocalizations &of();
    static void setCurrent(const AppLocalizations &localizations);

    // The supported languages, in order of preference when nothing matches: "en", "fr".
    static QStringList supportedLanguages();

protected:
    AppLocalizations(QString localeName, bool french);

private:
    QString m_localeName;
    bool m_french;
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    AppLocalizationsEn();
};

class AppLocalizationsFr final : public AppLocalizations
{
public:
    AppLocalizationsFr();
};

// The localisations of a locale, chosen by its language code alone ("fr", "fr_CA", "fr-SN" give
// the French ones). Any other language throws std::invalid_argument naming the locale.
const AppLocalizations &lookupAppLocalizations(const QString &locale);

// The choice of the interface language from the system's preferred languages, most preferred
// first (QLocale::system().uiLanguages()): the first whose language code is supported wins;
// English when none is.
//     AppLocalizations::setCurrent(resolveAppLocalizations(QLocale::system().uiLanguages()));
const AppLocalizations &resolveAppLocalizations(const QStringList &preferredLanguages);

// loc.pick(french, english) with the active localisations.
inline QString tr2(QStringView french, QStringView english)
{
    return AppLocalizations::of().pick(french, english);
}

} // namespace quelmo
