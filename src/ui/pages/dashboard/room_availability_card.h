#pragma once

#include "ui/pages/dashboard/dashboard_widgets.h"
#include "base/helpers.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;

namespace quelmo {

class WatchedSection;

// A bar of thin stripes, 2 px of each value's colour and 1 px of white, shared out between the
// values in proportion (stripeCounts); nothing when the values add up to 0.
//     auto *bar = new CustomStackedBar({2, 1, 7}, {blue, yellow, grey});
class CustomStackedBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomStackedBar)

public:
    explicit CustomStackedBar(QList<int> values = {}, QList<QColor> colors = {}, QWidget *parent = nullptr);

    void setValues(const QList<int> &values);
    QList<int> values() const { return m_values; }
    QList<QColor> colors() const { return m_colors; }
    // The stripes drawn for each value at the current width.
    QList<int> stripes() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_values;
    QList<QColor> m_colors;
};

// Today's rooms: the hotel's room count, then occupied, reserved and available rooms as a striped
// bar over a legend.
class RoomAvailabilityCard final : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomAvailabilityCard)

public:
    explicit RoomAvailabilityCard(QWidget *parent = nullptr);

    // Follows today's period again (after midnight).
    void rebind();

    WatchedSection *totalSection() const { return m_totalSection; }
    QString totalText() const;
    CustomStackedBar *bar() const { return m_bar; }
    // The legend's three texts: "<count> Occupied", "<count> Reserved", "<count> Available".
    QStringList legendTexts() const;

private:
    void refreshTotal();
    void refreshCounts();

    WatchedSection *m_totalSection;
    QLabel *m_total;
    CustomStackedBar *m_bar;
    QList<QLabel *> m_legend;
    QObject *m_watches = nullptr;
    Period m_today;
};

} // namespace quelmo
