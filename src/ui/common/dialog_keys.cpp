#include "ui/common/dialog_keys.h"

#include "ui/common/confirm_dialog.h"
#include "base/l10n/app_localizations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace quelmo {
namespace {

// Set on a box or button whose choices the dialog follows already.
constexpr char followedProperty[] = "dialogKeysFollowed";

// The text of a text field, or none for another widget.
std::optional<QString> typedText(const QObject *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->toPlainText();
    return std::nullopt;
}

bool takesTab(const QWidget *widget, const QWidget *area)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
           widget->isVisibleTo(area->window()) && area->isAncestorOf(widget);
}

class DialogKeys final : public QObject
{
public:
    DialogKeys(QDialog *dialog, QPushButton *defaultButton)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_default(defaultButton)
    {
        setObjectName(QStringLiteral("dialogKeys"));
        if (m_default) {
            m_default->setAutoDefault(true);
            m_default->setDefault(true);
        }
        // The buttons press the focused one on Enter, whichever it is.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->focusPolicy() & Qt::TabFocus)
                button->setAutoDefault(true);
        dialog->installEventFilter(this);
    }

    // The texts as they stand, and the choices made by hand from now on, are the opening entries;
    // with `added`, those of the fields that came since alone.
    void remember(bool added = false)
    {
        if (!added)
            m_texts.clear();
        for (QWidget *widget : m_dialog->findChildren<QWidget *>()) {
            if (const std::optional<QString> text = typedText(widget);
                text && !(added && m_texts.contains(widget)))
                m_texts.insert(widget, *text);
            // Choices count when made by hand: the lists of a box fill in after it opened, and
            // a box given its first item takes it as its choice.
            if (widget->property(followedProperty).toBool())
                continue;
            if (auto *box = qobject_cast<QComboBox *>(widget)) {
                connect(box, &QComboBox::activated, this, [this] { m_chosen = true; });
                box->setProperty(followedProperty, true);
            } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                       button && button->isCheckable()) {
                connect(button, &QAbstractButton::clicked, this, [this] { m_chosen = true; });
                button->setProperty(followedProperty, true);
            }
        }
        if (!added)
            m_chosen = false;
    }

    // Fields came, with what they hold for entries: the keyboard goes to the first field while
    // nothing was typed or chosen and it stands where the dialog opened it.
    void fieldsArrived()
    {
        remember(true);
        if (changed())
            return;
        const QWidget *focused = m_dialog->focusWidget();
        if (!focused || focused == m_opened)
            focusFirst();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            remember();
            focusFirst();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && changed()) {
                askBeforeClosing();
                return true;
            }
            // An Enter no control took: without a default button of its own the dialog would
            // press the first button it holds, whatever it does.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_default)
                return true;
        }
        return false;
    }

private:
    void focusFirst()
    {
        if (!focusFirstField(m_dialog) && m_default && m_default->isVisible())
            m_default->setFocus(Qt::TabFocusReason);
        m_opened = m_dialog->focusWidget();
    }

    bool changed() const
    {
        if (m_chosen)
            return true;
        for (QWidget *widget : m_dialog->findChildren<QWidget *>()) {
            const std::optional<QString> text = typedText(widget);
            if (!text)
                continue;
            const auto known = m_texts.constFind(widget);
            // A field that came after the dialog opened was empty then.
            if (known == m_texts.cend() ? !text->isEmpty() : *known != *text)
                return true;
        }
        return false;
    }

    void askBeforeClosing()
    {
        const AppLocalizations &loc = AppLocalizations::of();
        QPointer<QDialog> dialog(m_dialog);
        customConfirmDialog(m_dialog,
                            loc.pick(u"Fermer sans enregistrer ? Ce qui a été saisi sera perdu.",
                                     u"Close without saving? What was typed will be lost."),
                            [dialog] {
                                if (dialog)
                                    dialog->reject();
                            });
    }

    QDialog *m_dialog;
    QPointer<QPushButton> m_default;
    // Where the keyboard stood when the dialog opened.
    QPointer<QWidget> m_opened;
    QHash<const QObject *, QString> m_texts;
    bool m_chosen = false;
    bool m_shown = false;
};

} // namespace

void setUpDialogKeys(QDialog *dialog, QPushButton *defaultButton)
{
    new DialogKeys(dialog, defaultButton);
}

void dialogFieldsArrived(QDialog *dialog)
{
    if (auto *keys = dialog->findChild<QObject *>(QStringLiteral("dialogKeys"), Qt::FindDirectChildrenOnly))
        static_cast<DialogKeys *>(keys)->fieldsArrived();
}

bool focusFirstField(QWidget *area)
{
    for (QWidget *widget = area->nextInFocusChain(); widget && widget != area;
         widget = widget->nextInFocusChain()) {
        if (widget == area->window())
            break;
        // Buttons act; a box to tick is a field.
        if (takesTab(widget, area) && !qobject_cast<QPushButton *>(widget) &&
            !qobject_cast<QToolButton *>(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace quelmo
