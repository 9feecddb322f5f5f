/*
 * Selectable buttons: setSelected stores the state and swaps the style sheet, and selectButton
 * ties a press action that never changes the selection itself.
 */
#include "app/presentation/desktop/common/select_button.h"

#include "core/ui_data.h"

namespace quelmo {

SelectButton::SelectButton(const QString &text, bool selected, QWidget *parent)
    : BusyButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Goes through setSelected so the initial look matches m_selected.
    setSelected(selected);
}

void SelectButton::setSelected(bool selected)
{
    m_selected = selected;
    const UIData::Colors &colors = UIData::colors();
    // The selected look is the theme's own push button; the other one only changes the colours.
    setStyleSheet(selected ? QString()
                           : QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                 .arg(UIData::css(colors.lightGrey), UIData::css(colors.grey)));
}

SelectButton *selectButton(const QString &label, bool selected, std::function<void()> onPressed,
                           QWidget *parent)
{
    auto *button = new SelectButton(label, selected, parent);
    // An empty function leaves the button without a click connection; with the button as context,
    // the connection goes when the button does.
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button,
                         [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

} // namespace quelmo
