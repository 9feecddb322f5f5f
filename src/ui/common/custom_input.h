#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace quelmo {

class FieldMessage;

// A field check: null when the text is acceptable, else the message to show under the field.
//     [](const QString &text) { return strValidator(text, AppLocalizations::of()); }
using InputValidator = std::function<std::optional<QString>(const QString &text)>;

struct InputOptions
{
    InputValidator validator{}; // none: every text is accepted
    bool obscureText = false;   // hidden text, with an eye button at the end that shows it
    bool readOnly = false;
    QString placeholder{};
    QString suffix{}; // a unit shown in grey at the end of the field ("FCFA"), never part of its text
    QColor eyeColor = QColor(0x94, 0x95, 0x97);
    int labelSpacing = 5; // between the label and the field, px
    int messageLines = 1; // the lines its message may take: more under a narrow field (FieldMessage)
};

// A labelled text field: the label, the field, and under it the message of a failed check with the
// field's border in red. A field with a check keeps the line of its message whether one shows or
// not, so a message never moves what stands below the field. The field is checked by validate() (a
// form checks its fields when it is submitted); once a check has failed, every edit checks again, so
// the message goes as soon as the text is corrected. Text set from code (setText: a form filled, or
// emptied after a save) starts the field afresh, with no message and no check until the next
// validate(). It takes an equal share of its row or column when added with stretch 1.
//
//     auto *name = customInput(loc.pick(u"Nom complet", u"Full name"));
//     auto *password = customInput(loc.pick(u"Mot de passe", u"Password"),
//                                  {.validator = [](const QString &t) { return strValidator(t,
//                                  AppLocalizations::of()); },
//                                   .obscureText = true});
//     row->addWidget(name, 1);
//     if (!CustomInput::validateAll({password, confirm})) return;
class CustomInput final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomInput)

public:
    explicit CustomInput(const QString &label, InputOptions options = {}, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QLabel *label() const { return m_label; }
    const FieldMessage *message() const { return m_error; }
    QString text() const;
    // Replaces the text and forgets any earlier check (an outside message stays until cleared).
    void setText(const QString &text);

    void setValidator(InputValidator validator);
    // Runs the check, shows or clears its message; true when the text is accepted.
    bool validate();
    // Checks every field (not stopping at the first failure); true when all are accepted.
    static bool validateAll(const QList<CustomInput *> &inputs);

    // The message shown under the field (a failed check's first, else an outside one), or null.
    std::optional<QString> errorText() const;
    bool hasError() const { return errorText().has_value(); }
    // A message from outside the field (a refused sign-in): shown until replaced or cleared here,
    // or until a check of the field itself fails (the refusal was about an earlier attempt).
    void setErrorText(const std::optional<QString> &message);

    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);
    // The eye at the end of an obscured field, else null.
    QAction *eyeAction() const { return m_eye; }
    // The unit at the end of the field, or null without one.
    QLabel *suffix() const { return m_suffix; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError();
    void placeSuffix();

    QLabel *m_label;
    QLineEdit *m_edit;
    FieldMessage *m_error;
    QAction *m_eye = nullptr;
    QLabel *m_suffix = nullptr;
    InputValidator m_validator;
    QColor m_eyeColor;
    std::optional<QString> m_checkMessage;
    std::optional<QString> m_outsideMessage;
    bool m_checked = false; // a check has failed: edits check again
    bool m_obscured = false;
};

// A CustomInput: the label above the field, checked by `options.validator` when one is given.
CustomInput *customInput(const QString &label, InputOptions options = {}, QWidget *parent = nullptr);

} // namespace quelmo
