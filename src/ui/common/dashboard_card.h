#pragma once

#include "ui/common/card_data.h"
#include "ui/common/decorated_box.h"

#include <optional>

class QLabel;

namespace quelmo {

class LinesLabel;

// The white figure tile of the dashboard's welcome banner: the icon and title (on up to two lines)
// over the figure (padded by formatNumber, "00" when absent, a dash when it failed, never shortened), with an optional background
// picture as high as the tile against its right edge. Badge and subtitle are not shown. Its horizontal
// stretch is the data's flex. Not tappable.
//     row->addWidget(dashboardCard(u"vector_1.png"_s, {.icon = u"total_revenue.png"_s, .title = ...,
//                                                     .value = revenue, .flex = 28}));
class DashboardCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardCard)

public:
    DashboardCard(const std::optional<QString> &background, const CardData &data, QWidget *parent = nullptr);

    const CardData &data() const { return m_data; }
    void setData(const CardData &data);
    QString valueText() const;
    LinesLabel *titleLabel() const { return m_title; }

private:
    CardData m_data;
    QLabel *m_icon;
    LinesLabel *m_title;
    QLabel *m_value;
};

DashboardCard *dashboardCard(const std::optional<QString> &background, const CardData &data);

} // namespace quelmo
