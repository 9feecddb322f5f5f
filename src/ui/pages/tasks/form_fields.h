#pragma once

#include "ui/common/custom_input.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QComboBox;
class QDateTime;
class QLineEdit;
class QPlainTextEdit;

namespace quelmo {

class AppLocalizations;
class ElidedLabel;
class FieldMessage;

// One entry of a drop-down: the text shown and the value it stands for.
struct Choice
{
    QString text;
    QVariant value;
};

// A labelled drop-down that starts with nothing chosen, with the message of a failed check under it
// and its border in red, as CustomInput does for a text field. Once a check has failed, every choice
// checks again. Replacing the entries keeps the chosen value when it is still offered (without a
// chosen() signal); any other change of the current entry, by the user or by code, signals it.
//     auto *room = new ChoiceField(loc.pick(u"Chambre", u"Room"));
//     room->setRequired(true);
//     room->setChoices({{u"101"_s, roomId}});
//     if (!room->validate()) return;   QString id = room->value().toString();
class ChoiceField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceField)

public:
    explicit ChoiceField(const QString &label, QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_combo; }
    void setChoices(const QList<Choice> &choices);
    // The chosen entry's value; an invalid QVariant while nothing is chosen.
    QVariant value() const;
    // Chooses the entry holding `value`; nothing is chosen when none does.
    void setValue(const QVariant &value);

    // A required field fails its check while nothing is chosen ("This field is required"); it keeps
    // the line of its message whether one shows or not.
    void setRequired(bool required);
    bool validate();
    std::optional<QString> errorText() const { return m_message; }

Q_SIGNALS:
    void chosen(const QVariant &value);

private:
    void showError();

    QComboBox *m_combo;
    FieldMessage *m_error;
    std::optional<QString> m_message;
    bool m_required = false;
    bool m_checked = false;
};

// A labelled text area of `lines` lines, never checked.
class TextAreaField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextAreaField)

public:
    TextAreaField(const QString &label, int lines, QWidget *parent = nullptr);

    QPlainTextEdit *textEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

private:
    QPlainTextEdit *m_edit;
};

// The search field of the lists: the hint "Search..." / "Recherche...", a grey search icon at its
// start, white, with a pale blue outline.
QLineEdit *searchField(const AppLocalizations &loc, QWidget *parent = nullptr);

// A date in the short numeric form of the language: 3/5/2026 in English, 05/03/2026 in French;
// empty for none.
QString formatShortDate(const std::optional<QDateTime> &date, const AppLocalizations &loc);

} // namespace quelmo
