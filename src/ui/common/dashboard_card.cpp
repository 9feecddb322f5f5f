/*
 * Builds the white figure tile on a DecoratedBox: a top row with the icon and a title of up to two
 * lines, a stretch, then the figure along the bottom edge. The constructor creates and lays out
 * the three labels once and ends by calling setData, which refills them. setData can be called
 * again later to update the same tile, and data() returns the copy it last stored.
 */
#include "ui/common/dashboard_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/lines_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelmo {

DashboardCard::DashboardCard(const std::optional<QString> &background, const CardData &data, QWidget *parent)
    : DecoratedBox(parent)
    , m_icon(new QLabel(this))
    , m_title(new LinesLabel(QString(), 2, this))
    , m_value(new QLabel(this))
{
    setObjectName(QStringLiteral("dashboardCard"));
    setFill(Qt::white);
    setRadius(10);
    setPadding(QMargins(10, 10, 10, 10));
    // A background that is absent or empty leaves the tile with its white fill alone.
    if (background && !background->isEmpty())
        setBackgroundImage(assetImage(*background), ImageFit::heightRight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleRow->addWidget(m_icon, 0, Qt::AlignTop);
    setTextStyle(m_title, {.size = UIData::sizes().small});
    // A title of two lines keeps the figure at the tile's bottom, in line with its neighbours'.
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);
    // The stretch takes all spare height, so the figure sits at the bottom edge however tall the
    // row makes the tile.
    column->addStretch(1);
    // Plain text, so a figure or dash is never read as markup.
    m_value->setTextFormat(Qt::PlainText);
    setTextStyle(m_value, {.size = UIData::sizes().xLarge, .weight = QFont::DemiBold});
    column->addWidget(m_value);
    setData(data);
}

void DashboardCard::setData(const CardData &data)
{
    m_data = data;
    m_icon->setPixmap(widgets::renderSvg(assetImage(data.icon), QSize(0, 25), {}, devicePixelRatioF()));
    m_title->setText(data.title);
    // Any error, whatever the value, shows a dash and puts the error text in the tooltip; without
    // an error, an absent value is formatted from "0".
    m_value->setText(data.error ? QStringLiteral("\u2014")
                                : formatNumber(data.value.value_or(QStringLiteral("0"))));
    // Without an error the tooltip becomes empty, which clears the one an earlier error left.
    m_value->setToolTip(data.error.value_or(QString()));
    setFlex(this, data.flex);
}

// Gives the text as displayed, dash included, not the raw data.value.
QString DashboardCard::valueText() const
{
    return m_value->text();
}

DashboardCard *dashboardCard(const std::optional<QString> &background, const CardData &data)
{
    return new DashboardCard(background, data);
}

} // namespace quelmo
