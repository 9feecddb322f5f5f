/*
 * Builds a figure tile on DecoratedBox: an icon, a title row with a badge, a stretch, then a row
 * with the figure and its subtitle. The constructor stores the options, builds the layout once,
 * then passes the content to setData. setData fills every label and the flex, and setSelected
 * changes only the selection flag. Both end in applyLook, which sets the fill, the border and the
 * text colours from the options. The badge text goes into a label found inside the badge by its
 * object name.
 */
#include "ui/common/stats_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/elided_label.h"
#include "ui/common/lines_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelmo {

StatsCard::StatsCard(const CardData &data, StatsCardOptions options, QWidget *parent)
    : DecoratedBox(parent)
    , m_options(std::move(options))
    , m_icon(new QLabel(this))
    , m_title(new LinesLabel(QString(), 2, this))
    , m_badge(customBadge({.backColor = UIData::colors().highlight,
                           .foreColor = UIData::colors().black,
                           .isOutline = false,
                           .showBorder = false}))
    , m_value(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("statsCard"));
    m_value->setObjectName(QStringLiteral("statsValue"));
    setRadius(10);
    setPadding(QMargins(10, 10, 10, 10));
    // The shadow is one light-grey layer blurred by 1.
    setShadows({{.color = colors.lightGrey, .blur = 1}});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_icon, 0, Qt::AlignLeft);
    column->addSpacing(5);

    // The title wraps onto a second line rather than being cut (the whole of it in the tooltip
    // beyond that); the figure never shrinks. The figures of a row of tiles stand on one line at
    // their bottom, whatever the number of lines of each title.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    setTextStyle(m_title, {.color = colors.black});
    titleRow->addWidget(m_title, 1);
    m_badge->setParent(this);
    // The text goes into the badge's inner label, found by its object name "badgeLabel", rather
    // than into the badge box itself.
    m_badgeLabel = m_badge->findChild<ElidedLabel *>(QStringLiteral("badgeLabel"));
    titleRow->addWidget(m_badge, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    column->addSpacing(2);
    // The stretch after the title row pushes the figure row to the bottom of the tile.
    column->addStretch(1);

    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(5);
    m_value->setTextFormat(Qt::PlainText);
    // The figure takes the row's spare width, and the subtitle keeps its own width, aligned to the
    // bottom.
    valueRow->addWidget(m_value, 1);
    m_subtitle->setTextFormat(Qt::PlainText);
    valueRow->addWidget(m_subtitle, 0, Qt::AlignBottom);
    column->addLayout(valueRow);

    // Without onTap the tile is never made tappable, so its tapped signal is not connected.
    if (m_options.onTap) {
        setTappable(true);
        connect(this, &TappableWidget::tapped, this, [this] { m_options.onTap(); });
    }
    setData(data);
}

void StatsCard::setData(const CardData &data)
{
    m_data = data;
    // The icon is rendered again from its asset at every setData, at the widget's device pixel
    // ratio.
    m_icon->setPixmap(widgets::renderSvg(assetImage(data.icon), QSize(0, 30), {}, devicePixelRatioF()));
    m_title->setText(data.title);
    // With no badge the badge is hidden, but its label still gets the formatted empty text.
    m_badge->setVisible(data.badge.has_value());
    m_badgeLabel->setText(formatNumber(data.badge.value_or(QString())));
    m_value->setText(formatNumber(data.value.value_or(QString())));
    m_subtitle->setText(data.subtitle.value_or(QString()));
    // The flex of the data becomes the tile's stretch in its row.
    setFlex(this, data.flex);
    applyLook();
}

void StatsCard::setSelected(bool selected)
{
    m_options.isSelected = selected;
    applyLook();
}

void StatsCard::applyLook()
{
    const UIData::Colors &colors = UIData::colors();
    // Selected: selectedColor, or primary when absent, fills at 10 % with a full-colour border.
    // Otherwise themeColor fills at 10 %, or the fill is white, with a light-grey border.
    if (m_options.isSelected) {
        const QColor selected = m_options.selectedColor.value_or(colors.primary);
        setFill(UIData::withOpacity(selected, 0.1));
        setBorder(selected, 1);
    } else {
        setFill(m_options.themeColor ? UIData::withOpacity(*m_options.themeColor, 0.1) : colors.white);
        setBorder(colors.lightGrey, 1);
    }
    // The texts keep the theme colour in both states.
    setTextStyle(m_value, {.color = m_options.themeColor.value_or(colors.primary),
                           .size = UIData::sizes().large,
                           .weight = QFont::DemiBold});
    setTextStyle(m_subtitle,
                 {.color = m_options.themeColor.value_or(colors.darkGrey), .size = UIData::sizes().small});
}

QString StatsCard::valueText() const
{
    return m_value->text();
}

QString StatsCard::subtitleText() const
{
    return m_subtitle->text();
}

std::optional<QString> StatsCard::badgeText() const
{
    // This answers from the stored data, not from whether the badge is visible.
    if (!m_data.badge)
        return std::nullopt;
    return m_badgeLabel->text();
}

StatsCard *customStatsCard(const CardData &data, StatsCardOptions options)
{
    // The tile has no parent until the caller puts it into a layout or widget.
    return new StatsCard(data, std::move(options));
}

} // namespace quelmo
