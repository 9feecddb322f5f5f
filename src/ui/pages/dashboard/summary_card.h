#pragma once

#include "ui/common/card_data.h"
#include "ui/common/decorated_box.h"
#include "base/helpers.h"

#include <QList>

class QLabel;

namespace quelmo {

class DashboardCard;

// The dashboard's welcome banner: the greeting, today's date and four figures of today (takings,
// arrivals, departures, rooms available).
class SummaryCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryCard)

public:
    explicit SummaryCard(QWidget *parent = nullptr);

    // Follows today's periods again (after midnight).
    void rebind();

    // The four tiles' data, in order.
    QList<CardData> cards() const;
    QList<DashboardCard *> tiles() const { return m_tiles; }
    QString dateText() const;
    // The line under the tiles saying why a figure could not be read; empty while none failed.
    QString problemText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_date;
    QLabel *m_problem = nullptr;
    QList<DashboardCard *> m_tiles;
    QObject *m_watches = nullptr;
    Period m_takings;
    Period m_rooms;
};

} // namespace quelmo
