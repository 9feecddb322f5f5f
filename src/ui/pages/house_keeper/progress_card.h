#pragma once

#include "ui/common/decorated_box.h"

class QLabel;
class QProgressBar;

namespace quelmo {

class DecoratedBox;

// The share of rooms that are ready: clean × 100 / total (total 0 counts as 1), shown as a
// rounded percentage in a small pill, as a white bar, and as "clean/total Rooms ready". Blue, with
// the sparkles in its lower right corner.
class ProgressCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressCard)

public:
    explicit ProgressCard(QWidget *parent = nullptr);

    void setCounts(qsizetype clean, qsizetype total);

    static double percent(qsizetype clean, qsizetype total);

    // What the card shows, for tests and accessibility.
    QString percentText() const;
    QString readyText() const;
    // The bar's value, 0 to 1.
    double barValue() const;

private:
    QLabel *m_percent;
    QLabel *m_ready;
    QProgressBar *m_bar;
};

} // namespace quelmo
