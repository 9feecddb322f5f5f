#pragma once

#include "ui/common/card_data.h"
#include "ui/common/decorated_box.h"

#include <QColor>

#include <functional>
#include <optional>

class QLabel;

namespace quelmo {

class ElidedLabel;
class LinesLabel;

struct StatsCardOptions
{
    bool isSelected = false;
    std::function<void()> onTap{};         // none: the tile does not react
    std::optional<QColor> selectedColor{}; // fill (at 10 %) and border when selected; blue when absent
    std::optional<QColor> themeColor{};    // tint (at 10 %) when not selected, and the figure's colour
};

// The selectable figure tile of the reception page and the housekeeping board: the icon, the title
// (on up to two lines) with an optional badge, the figure (padded to two digits by formatNumber,
// never shortened) and a subtitle. Its
// horizontal stretch is the data's flex, so tiles share their row by it.
//     auto *arrivals = customStatsCard({.icon = u"arrival.png"_s, .title = ..., .value = QString::number(n),
//                                       .badge = QString::number(departures)},
//                                      {.isSelected = true, .onTap = [=] { select(1); },
//                                       .selectedColor = UIData::colors().primary});
//     arrivals->setSelected(false);      // when another tile is chosen
//     arrivals->setData(newData);        // when the figures change
class StatsCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatsCard)

public:
    explicit StatsCard(const CardData &data, StatsCardOptions options = {}, QWidget *parent = nullptr);

    const CardData &data() const { return m_data; }
    void setData(const CardData &data);
    bool isSelected() const { return m_options.isSelected; }
    void setSelected(bool selected);

    // What the tile shows, for tests and accessibility.
    LinesLabel *titleLabel() const { return m_title; }
    QLabel *valueLabel() const { return m_value; }
    QString valueText() const;
    QString subtitleText() const;
    // The badge's text, or null when the tile shows no badge.
    std::optional<QString> badgeText() const;

private:
    void applyLook();

    CardData m_data;
    StatsCardOptions m_options;
    QLabel *m_icon;
    LinesLabel *m_title;
    DecoratedBox *m_badge;
    ElidedLabel *m_badgeLabel;
    QLabel *m_value;
    QLabel *m_subtitle;
};

StatsCard *customStatsCard(const CardData &data, StatsCardOptions options = {});

} // namespace quelmo
