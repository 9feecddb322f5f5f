/*
 * Keeps at most one of Qt's own translators installed: each call first removes and deletes the one
 * from the previous call, so switching to English leaves Qt untranslated. For French it loads
 * "qtbase_" plus the locale name from the folder. A translator that fails to load or install is
 * deleted, and nothing replaces the removed one.
 */
#include "base/l10n/qt_translations.h"

#include "base/l10n/app_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace quelmo {

bool useQtTranslations(const AppLocalizations &localizations)
{
    return useQtTranslations(localizations, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool useQtTranslations(const AppLocalizations &localizations, const QString &folder)
{
    // One translator at a time, owned by the application so that it outlives every dialog.
    static QPointer<QTranslator> s_installed;
    // QPointer becomes null if the translator was destroyed elsewhere, for example with the
    // application, so it is not removed twice.
    if (s_installed) {
        QCoreApplication::removeTranslator(s_installed);
        delete s_installed.data();
    }
    if (!localizations.isFrench())
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + localizations.localeName(), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    s_installed = translator;
    return true;
}

} // namespace quelmo
