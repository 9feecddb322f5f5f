/*
 * Builds the start-up's own views and texts, each picked in French or English. The progress label
 * and the problem view are each installed with QMainWindow::setCentralWidget. The window then owns
 * the widget and deletes the one it replaces, so the problem view takes the place of the progress
 * message. The damaged-database box is a non-blocking message box that frees itself once closed.
 * bringForward restores and raises an existing window, and shows a toast when a toast overlay
 * exists.
 */
#include "ui/common/startup_notices.h"

#include "data/database/database_file.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/toasts.h"
#include "base/l10n/app_localizations.h"
#include "base/local_file_error.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

QLabel *showStartupProgress(QMainWindow &window)
{
    // An empty step gives the generic starting text. The caller can later give the returned label
    // the text of another step.
    auto *message = new QLabel(startupProgressText(AppLocalizations::of(), QString()));
    message->setObjectName(QStringLiteral("startupProgress"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // A 48-pixel margin keeps the centred text clear of the window's edges.
    message->setMargin(48);
    window.setCentralWidget(message);
    return message;
}

QString startupProgressText(const AppLocalizations &loc, const QString &step)
{
    // Only "database" has its own text; any other step, the empty one included, gets the generic
    // text.
    if (step == QLatin1String("database"))
        return loc.pick(u"Ouverture de la base de données locale…\n\nAprès une mise à jour de QUELMO, un "
                        u"fichier volumineux est mis à niveau : cela peut prendre quelques instants.",
                        u"Opening the local database…\n\nAfter an update of QUELMO a large file is brought "
                        u"up to date: this can take a few moments.");
    return loc.pick(u"Démarrage de QUELMO…", u"Starting QUELMO…");
}

void showStartupProblem(QMainWindow &window, const LocalFileError &error)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // The view is made without a parent because setCentralWidget, below, hands it to the window.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("startupProblem"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    auto *title = new QLabel(loc.pick(u"QUELMO ne peut pas démarrer", u"QUELMO cannot start"), view);
    QFont font = title->font();
    // The title is 1.5 times the label's default point size, in bold.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    title->setFont(font);
    auto *message = new QLabel(localFileMessage(loc, error), view);
    message->setObjectName(QStringLiteral("startupProblemMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse); // the path can be copied
    auto *close = new QPushButton(loc.pick(u"Fermer", u"Close"), view);
    // The button closes the main window itself, not only the view.
    QObject::connect(close, &QPushButton::clicked, &window, &QMainWindow::close);
    // Stretches above and below the block centre it vertically in the window.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(close, 0, Qt::AlignLeft);
    layout->addStretch();
    window.setCentralWidget(view);
}

QMessageBox *showDamagedDatabaseNotice(QWidget *window, const DamagedDatabaseNotice &notice)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // The box has only an Ok button, and `window` is its parent.
    auto *box = new QMessageBox(QMessageBox::Warning,
                                loc.pick(u"Base de données locale remplacée", u"Local database replaced"),
                                damagedDatabaseMessage(loc, notice), QMessageBox::Ok, window);
    keepCentredOverWindow(box);
    // The box frees itself once closed, so the returned pointer is valid only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // open(), unlike exec(), shows the box window-modal and returns at once, so the start-up goes
    // on behind it.
    box->open();
    return box;
}

QString alreadyRunningText(const AppLocalizations &loc)
{
    return loc.pick(u"QUELMO est déjà ouvert pour cet utilisateur : sa fenêtre a été mise au premier plan.",
                    u"QUELMO is already open for this user: its window has been brought forward.");
}

// %1 is replaced by `lockFile`, so the path to delete appears on its own line.
QString notAnsweringText(const AppLocalizations &loc, const QString &lockFile)
{
    return loc
        .pick(u"QUELMO est déjà ouvert pour cet utilisateur mais ne répond pas. Fermez-le, ou attendez "
              u"qu'il réponde, puis réessayez ; s'il ne se ferme pas, arrêtez-le depuis le gestionnaire "
              u"des tâches.\n\nSi aucun QUELMO n'est ouvert pour cet utilisateur sur cet ordinateur, "
              u"supprimez le fichier :\n%1\npuis relancez QUELMO.",
              u"QUELMO is already open for this user but does not answer. Close it, or wait until it "
              u"answers, then try again; if it does not close, end it from the task manager.\n\nIf no "
              u"QUELMO is open for this user on this computer, delete the file:\n%1\nthen start QUELMO "
              u"again.")
        .arg(lockFile);
}

void bringForward(QMainWindow &window)
{
    // Only the minimised bit is cleared and the active bit added, so other state bits are kept:
    // maximised|minimised becomes maximised|active.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
    // With no toast overlay the window is still brought forward, only without the toast.
    if (toastOverlay()) {
        const AppLocalizations &loc = AppLocalizations::of();
        displayToast(loc.pick(u"QUELMO est déjà ouvert : voici sa fenêtre.",
                              u"QUELMO is already open: here is its window."),
                     ToastKind::warning);
    }
}

} // namespace quelmo
