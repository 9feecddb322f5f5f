#include "ui/common/menu_entry.h"

#include "ui/common/asset_images.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quelmo {

MenuEntry::MenuEntry(MenuEntryOptions options, QWidget *parent)
    : DecoratedBox(parent)
    , m_options(std::move(options))
    , m_label(new ElidedLabel(m_options.label, this))
{
    setObjectName(QStringLiteral("menuEntry"));
    setRadius(10);
    setPadding(m_options.padding);
    setTappable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_options.path && !m_options.icon.isEmpty() && !m_options.activeIcon.isEmpty()) {
        m_icon = new QLabel(this);
        m_icon->setFixedWidth(20);
        m_icon->setAlignment(Qt::AlignCenter);
        row->addWidget(m_icon);
        row->addSpacing(10);
    }
    if (m_options.textSize)
        setTextStyle(m_label, {.size = *m_options.textSize});
    row->addWidget(m_label, 1);
    applyLook();
}

void MenuEntry::setCurrentPath(const std::optional<QString> &currentPath)
{
    const bool active = m_options.path && currentPath && *m_options.path == *currentPath;
    if (active == m_active)
        return;
    m_active = active;
    applyLook();
}

void MenuEntry::applyLook()
{

    const UIData::Colors &colors = UIData::colors();
    // The border is always 1 px wide (transparent while inactive), so the content never moves.
    setFill(m_active ? QBrush(colors.background) : QBrush(Qt::NoBrush));
    setBorder(m_active ? colors.primary : QColor(Qt::transparent), 1);
    // A style sheet, not the palette: under the application's style sheet a palette set after the
    // label was first polished goes back to the polished one when the menu is placed in its window.
    m_label->setStyleSheet(m_active ? QStringLiteral("color: %1;").arg(UIData::css(colors.primary))
                                    : QString());
    if (m_icon) {
        m_shownIcon = assetImage(m_active ? m_options.activeIcon : m_options.icon);
        m_icon->setPixmap(widgets::renderSvg(m_shownIcon, QSize(20, 0), {}, devicePixelRatioF()));
    }
}

MenuEntry *menuEntryOf(const QList<MenuEntry *> &entries, const QString &path)
{
    for (MenuEntry *entry : entries)
        if (entry->path() == path)
            return entry;
    return nullptr;
}

void showCurrentPath(const QList<MenuEntry *> &entries, const std::optional<QString> &currentPath)
{
    for (MenuEntry *entry : entries)
        entry->setCurrentPath(currentPath);
}

} // namespace quelmo
