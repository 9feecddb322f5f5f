#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QPushButton;
class QVBoxLayout;

namespace quelmo {

class BusyButton;

// The frame of the small form dialogs: a white panel of a fixed width with the blue title band (its
// close button rejects the dialog), the column of the fields, then "Cancel" / "Annuler" on red and
// the save button ("Save" / "Enregistrer") of equal widths. It is at least `size` high and as tall
// as its fields need (fitDialogToContent); only fields taller than the window scroll. It deletes
// itself once closed. A subclass fills form() and connects saveButton(); shown with open(), nobody
// waits for it. It opens with its first field focused, Enter saves, Escape asks before it drops
// what was typed (setUpDialogKeys).
class FormDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)

public:
    QVBoxLayout *form() const { return m_form; }
    QPushButton *cancelButton() const { return m_cancel; }
    BusyButton *saveButton() const { return m_save; }

protected:
    FormDialog(const QString &title, QSize size, int padding, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_fields = nullptr;
    bool m_ordered = false;
    QVBoxLayout *m_form;
    QPushButton *m_cancel;
    BusyButton *m_save;
};

} // namespace quelmo
