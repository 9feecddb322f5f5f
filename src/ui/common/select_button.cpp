#include "ui/common/select_button.h"

#include "base/ui_data.h"

namespace quelmo {

SelectButton::SelectButton(const QString &text, bool selected, QWidget *parent)
    : BusyButton(QString(), parent)
{
    setCursor(Qt::PointingHandCursor);
    setLabel(text);
    setSelected(selected);
}

void SelectButton::setLabel(const QString &label)
{
    m_label = label;
    // A button reads a single "&" as the mark of a shortcut letter, and hides it.
    setText(QString(label).replace(u'&', QStringLiteral("&&")));
}

void SelectButton::setSelected(bool selected)
{
    m_selected = selected;
    const UIData::Colors &colors = UIData::colors();
    // The selected look is the theme's own push button; the other one only changes the colours.
    const QString sheet = selected ? QString()
                                   : QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                         .arg(UIData::css(colors.lightGrey), UIData::css(colors.grey));
    // The same sheet set again would style the button anew.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

SelectButton *selectButton(const QString &label, bool selected, std::function<void()> onPressed,
                           QWidget *parent)
{
    auto *button = new SelectButton(label, selected, parent);
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button,
                         [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

} // namespace quelmo
