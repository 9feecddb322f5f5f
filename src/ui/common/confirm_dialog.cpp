/*
 * Builds the confirmation dialog and runs its action at most once, on acceptance. done() is the
 * single exit: it refuses re-entry and moves the action out, then closes the dialog. It then runs
 * the action through runGuarded when accepted, and emits closed() if the dialog still exists.
 * customConfirmDialog shows the dialog application-modal with delete-on-close set.
 */
#include "ui/common/confirm_dialog.h"

#include "base/log_service.h"
#include "ui/common/busy_button.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace quelmo {
namespace {

// Every exception from the action stops here. std::exception messages are logged, while a failed
// log write and any other throw are dropped, so nothing escapes into the event loop.
void runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        try {
            printError(QStringLiteral("Confirmed action failed: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            // No log open: nothing more to do with it.
        }
    } catch (...) {
    }
}

} // namespace

ConfirmDialog::ConfirmDialog(const QString &message, std::function<void()> action,
                             const AppLocalizations &loc, QWidget *parent)
    : QDialog(parent)
    , m_action(std::move(action))
{
    const UIData::Colors &colors = UIData::colors();
    const QString title = loc.pick(u"Confirmer", u"Confirm");
    setWindowTitle(title);
    setObjectName(QStringLiteral("confirmDialog"));
    keepCentredOverWindow(this);
    // The bounds keep a short message from giving a cramped dialog and make a long one wrap rather
    // than widen past 560 px.
    setMinimumWidth(380);
    setMaximumWidth(560);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 16, 14);
    column->setSpacing(0);

    auto *heading = new QLabel(title, this);
    setTextStyle(heading, {.size = UIData::sizes().xLarge, .weight = QFont::DemiBold});
    column->addWidget(heading);
    column->addSpacing(14);

    m_message = new QLabel(message, this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(0, 0, 8, 0);
    setTextStyle(m_message, {.color = UIData::withOpacity(colors.black, 0.75)});
    column->addWidget(m_message);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    BusyButton *cancel = textButton(loc.pick(u"Annuler", u"Cancel"), colors.danger, this);
    BusyButton *confirm = textButton(title, colors.primary, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // With auto-default off, focusing Cancel does not make Enter press Cancel instead of Confirm.
    cancel->setAutoDefault(false);
    confirm->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    m_cancel = cancel;
    m_confirm = confirm;

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Opens on Confirm, which Enter presses.
    setUpDialogKeys(this, confirm);
}

QString ConfirmDialog::message() const
{
    return m_message->text();
}

void ConfirmDialog::done(int result)
{
    // done can be reached more than once, for example by a click and then a close. The flag turns
    // later calls into no-ops, so the action runs at most once.
    if (m_done)
        return;
    m_done = true;
    QPointer<ConfirmDialog> self(this);
    // Moved into a local so the action stays alive while it runs, even if the dialog is destroyed
    // meanwhile.
    std::function<void()> action = std::move(m_action);
    // First the dialog goes (hidden now, deleted later when so marked), then the action runs.
    QDialog::done(result);
    if (result == QDialog::Accepted && action)
        runGuarded(action);
    // The action may have closed the window this dialog belongs to, and the dialog with it.
    if (self)
        Q_EMIT closed();
}

ConfirmDialog *customConfirmDialog(QWidget *parent, const QString &message, std::function<void()> action,
                                   const AppLocalizations &loc)
{
    auto *dialog = new ConfirmDialog(message, std::move(action), loc, parent);
    // Qt deletes the dialog once it is closed, so the returned pointer must not be used after
    // closed().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal blocks input to every window of the application, not only to the parent's
    // window.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

} // namespace quelmo
