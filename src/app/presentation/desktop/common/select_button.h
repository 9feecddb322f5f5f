#pragma once

#include "app/presentation/desktop/common/busy_button.h"

#include <functional>

namespace quelmo {

// A choice among several: the theme's blue button when selected, light grey with grey text when
// not. Pressing it calls the action in both states; the caller decides what becomes selected.
//     auto *button = selectButton(status.label(loc), status == chosen, [=] { choose(status); });
//     button->setSelected(false);   // when another is chosen
class SelectButton final : public BusyButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectButton)

public:
    explicit SelectButton(const QString &text, bool selected = false, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    bool m_selected = false;
};

SelectButton *selectButton(const QString &label, bool selected, std::function<void()> onPressed,
                           QWidget *parent = nullptr);

} // namespace quelmo
