#pragma once

#include "base/l10n/app_localizations.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quelmo {

// The question asked before deleting, cancelling, collecting a payment, changing a stay status or
// one's own profile: the title "Confirm", the message, then "Cancel" (red) and "Confirm".
// Confirm closes the dialog and then runs the action at once; Cancel, Escape or closing the
// window runs nothing. The action is not awaited: an asynchronous one starts its own work (through
// fireAndForget), and whatever it throws is logged and goes no further. closed() follows in every
// case, after the action has started.
class ConfirmDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    ConfirmDialog(const QString &message, std::function<void()> action, const AppLocalizations &loc,
                  QWidget *parent = nullptr);

    QString message() const;
    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    void done(int result) override;

Q_SIGNALS:
    // The dialog closed, confirmed or not; when confirmed, the action has already run (or started).
    void closed();

private:
    std::function<void()> m_action;
    QLabel *m_message = nullptr;
    QAbstractButton *m_confirm = nullptr;
    QAbstractButton *m_cancel = nullptr;
    bool m_done = false;
};

// Opens the confirmation over `parent`'s window (modal, deleted once closed) and returns it.
//     customConfirmDialog(this, loc.pick(u"Voulez-vous supprimer ce client ?",
//                                        u"Do you want to delete this client?"),
//                         [id] { fireAndForget(deleteClient(id)); });
ConfirmDialog *customConfirmDialog(QWidget *parent, const QString &message, std::function<void()> action,
                                   const AppLocalizations &loc = AppLocalizations::of());

} // namespace quelmo
