#pragma once

class QString;

namespace quelmo {

class AppLocalizations;

// Makes Qt's own texts (the buttons of its standard dialogs, the file chooser, the colour and
// font pickers, the context menus of text fields) speak the application's language: loads Qt's
// translations ("qtbase_fr" and the like) from the folder Qt was installed with
// (QLibraryInfo::TranslationsPath), in place of those installed by an earlier call. English
// needs none. Returns whether Qt's texts now follow the language; where the translations are not
// installed, Qt's texts stay English and nothing else changes. Call on the main thread once the
// QCoreApplication exists.
bool useQtTranslations(const AppLocalizations &localizations);

// The same from a given folder (tests).
bool useQtTranslations(const AppLocalizations &localizations, const QString &folder);

} // namespace quelmo
