#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quelmo {

class FilledComboBox;

// A dropdown that must have a choice: validate() checks the chosen entry's value (its item data as
// text) with strValidator and shows the message under the box, in red, with the theme's error
// border. It is drawn as a white box with the theme's input border. After a failed check, each new choice
// checks again, so the message goes once corrected.
class RequiredComboBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequiredComboBox)

public:
    explicit RequiredComboBox(QWidget *parent = nullptr);

    FilledComboBox *comboBox() const { return m_box; }
    // The chosen entry's value; nothing when no entry is chosen or its value is empty.
    std::optional<QString> value() const;
    bool validate();
    std::optional<QString> errorText() const { return m_error; }

private:
    void showError(const std::optional<QString> &error);

    FilledComboBox *m_box;
    QLabel *m_message;
    std::optional<QString> m_error;
};

} // namespace quelmo
