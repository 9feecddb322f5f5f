#pragma once

class QLabel;
class QMainWindow;
class QMessageBox;
class QString;
class QWidget;

namespace quelmo {

class AppLocalizations;
class LocalFileError;
struct DamagedDatabaseNotice;

// The start-up's own messages, shown before the screens or over them, in the user's language.

// While the start-up runs, the window says what it does (its central widget, "startupProgress"),
// rather than staying an empty rectangle: opening the database can take seconds when a large file
// is brought up to date. The first screen, or the start-up's problem, takes its place.
QLabel *showStartupProgress(QMainWindow &window);
// What that message says during the start-up step named `step` ("database", ...).
QString startupProgressText(const AppLocalizations &loc, const QString &step);

// One of the application's files or folders cannot serve: the window shows which and why, with a
// button that closes it, which ends the program.
void showStartupProblem(QMainWindow &window, const LocalFileError &error);

// The database was damaged and replaced: a dialog over `window`, not blocking, says where the
// damaged file lies and what was lost with it. It deletes itself once closed.
QMessageBox *showDamagedDatabaseNotice(QWidget *window, const DamagedDatabaseNotice &notice);

// What a second start says: on standard error when the running copy came forward, in a dialog
// when it did not answer.
QString alreadyRunningText(const AppLocalizations &loc);
QString notAnsweringText(const AppLocalizations &loc, const QString &lockFile);

// A later start asked this one to come forward: the window is shown, restored, raised and
// activated, and a toast says that this is the application's window.
void bringForward(QMainWindow &window);

} // namespace quelmo
