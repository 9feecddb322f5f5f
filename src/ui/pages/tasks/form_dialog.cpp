/*
 * Builds the shared frame of the small form dialogs. It sets up a title header, a scrolling column
 * for the fields a subclass adds through form(), and the Cancel and Save buttons. Its height is
 * fitted to the content with size.height() as the minimum. showEvent, on the first show only,
 * moves the two buttons after the last focusable field in the Tab order.
 */
#include "ui/pages/tasks/form_dialog.h"

#include "ui/common/busy_button.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/form_header.h"
#include "ui/common/plain_scroll_area.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {

FormDialog::FormDialog(const QString &title, QSize size, int padding, QWidget *parent)
    : QDialog(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // Only the width is fixed. fitDialogToContent sets the height from the scrolled fields, at
    // least size.height().
    setFixedWidth(size.width());
    QPalette white = palette();
    white.setColor(QPalette::Window, colors.white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(15);
    column->addWidget(customFormHeader(title, this));

    auto *fields = new QWidget;
    m_form = new QVBoxLayout(fields);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(10);
    QScrollArea *scroll = plainScrollArea(fields, this);
    column->addWidget(scroll, 1);
    fitDialogToContent(this, scroll, size.height());

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancel = new QPushButton(loc.pick(u"Annuler", u"Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Neither button takes Enter from focus. Enter is routed to Save by setUpDialogKeys.
    m_cancel->setAutoDefault(false);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton#cancelButton { background-color: %1; }").arg(UIData::css(colors.danger)));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new BusyButton(loc.pick(u"Enregistrer", u"Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);
    m_save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);
    // Kept for showEvent, which uses it to tell field widgets from the rest of the dialog.
    m_fields = fields;
    setUpDialogKeys(this, m_save);
}

// Runs once, when the subclass has added its fields, since it adds them after this constructor
// created the buttons.
void FormDialog::showEvent(QShowEvent *event)
{
    if (!m_ordered) {
        // The fields come after the buttons (a subclass adds them): Tab reaches the buttons last.
        m_ordered = true;
        QWidget *last = nullptr;
        // Walks the dialog's focus chain once around and keeps the last Tab-focusable widget
        // inside the fields.
        for (QWidget *widget = nextInFocusChain(); widget && widget != this;
             widget = widget->nextInFocusChain())
            if (m_fields->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
                last = widget;
        // Tab then goes from the last field to Cancel, then to Save. Without any focusable field
        // the order is left as it is.
        if (last) {
            setTabOrder(last, m_cancel);
            setTabOrder(m_cancel, m_save);
        }
    }
    QDialog::showEvent(event);
}

} // namespace quelmo
