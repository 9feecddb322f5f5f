#pragma once

#include "ui/common/busy_button.h"

#include <functional>

namespace quelmo {

// A choice among several: the theme's blue button when selected, light grey with grey text when
// not. Pressing it calls the action in both states; the caller decides what becomes selected.
// Its label is shown as it stands (labels are often data: a category "Bar & Lounge"): an "&"
// shows as itself and makes no keyboard shortcut.
//     auto *button = selectButton(status.label(loc), status == chosen, [=] { choose(status); });
//     button->setSelected(false);   // when another is chosen
class SelectButton final : public BusyButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectButton)

public:
    explicit SelectButton(const QString &text, bool selected = false, QWidget *parent = nullptr);

    // The label as given (text() holds it with each "&" doubled, as buttons need).
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    QString m_label;
    bool m_selected = false;
};

SelectButton *selectButton(const QString &label, bool selected, std::function<void()> onPressed,
                           QWidget *parent = nullptr);

} // namespace quelmo
