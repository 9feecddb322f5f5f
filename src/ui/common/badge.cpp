/*
 * Builds a badge from BadgeOptions. It first resolves the fill, text and border colours from the
 * outline flag and any colours given. It then fills a zero-margin row with either the caller's
 * child or an eliding label.
 */
#include "ui/common/badge.h"

#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QHBoxLayout>

namespace quelmo {

DecoratedBox *customBadge(const BadgeOptions &options)
{
    const UIData::Colors &colors = UIData::colors();
    // Outlined gives a white fill with primary text and border; filled gives a primary fill, white
    // text and a border matching the fill. For example, isOutline false with a red backColor gives
    // a red fill, white text and a red border.
    const QColor back = options.backColor.value_or(options.isOutline ? colors.white : colors.primary);
    const QColor fore = options.foreColor.value_or(options.isOutline ? colors.primary : colors.white);
    const QColor border = options.isOutline ? options.foreColor.value_or(colors.primary)
                                            : options.backColor.value_or(colors.primary);

    auto *badge = new DecoratedBox;
    badge->setObjectName(QStringLiteral("badge"));
    badge->setFill(back);
    badge->setRadius(UIData::radius().small);
    if (options.showBorder)
        badge->setBorder(border, 1);
    badge->setPadding(options.padding.value_or(QMargins(8, 2, 8, 2)));
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    if (options.child) {
        // addWidget reparents the child into the badge, which then owns and deletes it.
        layout->addWidget(options.child);
    } else {
        auto *label = new ElidedLabel(options.label, badge);
        label->setObjectName(QStringLiteral("badgeLabel"));
        setTextStyle(label, {.color = fore, .size = options.textSize.value_or(UIData::sizes().small)});
        label->setSizePolicy(options.wholeText ? QSizePolicy::Fixed : QSizePolicy::Maximum,
                             QSizePolicy::Fixed);
        // Pinning the minimum width to the full text's hint stops the layout from squeezing the
        // label down to an ellipsis.
        if (options.wholeText)
            label->setMinimumWidth(label->sizeHint().width());
        layout->addWidget(label);
    }
    return badge;
}

} // namespace quelmo
