#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace quelmo {

class FieldMessage;

// One entry of a drop-down: the text shown and the value it stands for.
struct Choice
{
    QString text;
    QVariant value;
};

// The labelled drop-down of the forms. It starts with nothing chosen; while its entries load it can
// show the spinner, or the message of a failed read, in the list's place. A failed check shows its
// message under the list (whose line is kept while the field has a check) and the list's border in
// red; once a check has failed, every change checks again.
//     auto *room = new ChoiceField(loc.pick(u"Chambre", u"Room"));
//     room->setRequired(true);
//     room->setChoices({{u"101"_s, roomId}});
//     if (!room->validate()) return;   QString id = room->value().toString();
class ChoiceField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceField)

public:
    // Null when the value is acceptable, else the message.
    using Check = std::function<std::optional<QString>(const QVariant &value)>;

    explicit ChoiceField(const QString &label, QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_combo; }
    // Replaces the entries and shows the list again. With `current`, the entry holding it is chosen
    // (nothing when none does); without, the chosen value stays chosen while it is still offered.
    // Replacing never signals valueChanged.
    void setChoices(const QList<Choice> &choices, const std::optional<QVariant> &current = std::nullopt);
    // The chosen entry's value; an invalid QVariant while nothing is chosen.
    QVariant value() const;
    // Chooses the entry holding `value`; nothing is chosen when none does.
    void setValue(const QVariant &value);

    // The spinner, or a failed read's message, in the list's place until the next setChoices.
    void showLoading();
    void showLoadError(const QString &message);

    // A required field fails its check while nothing is chosen ("This field is required").
    void setRequired(bool required);
    // A check of its own, run after the required one.
    void setCheck(Check check);
    bool validate();
    std::optional<QString> errorText() const { return m_message; }

Q_SIGNALS:
    // The chosen value changed, by the user or by setValue; choosing the same entry again is silent.
    void valueChanged(const QVariant &value);

private:
    void followCurrent();
    void showError();

    QStackedWidget *m_stack;
    QComboBox *m_combo;
    QLabel *m_loadError;
    FieldMessage *m_error;
    Check m_check;
    QVariant m_shown;
    std::optional<QString> m_message;
    bool m_required = false;
    bool m_checked = false;
};

} // namespace quelmo
