/*
 * Builds the progress card and keeps its three readouts in step. setCounts derives a percentage
 * through percent() and writes it to the pill label, the bar and the "clean/total" line. The
 * constructor stacks the title and the pill above a stretch, then the bar and the ready line. It
 * ends with setCounts(0, 0), so the card shows "0 %" and "0/0" before any figures arrive. The text
 * getters and barValue read back what setCounts last wrote.
 */
#include "ui/pages/house_keeper/progress_card.h"

#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quelmo {

namespace {

// The bar runs from 0 to 1000 rather than 0 to 100, so it moves in tenths of a percent. barValue
// divides by the same number: 333 steps reads back as 0.333.
constexpr int barSteps = 1000;

} // namespace

ProgressCard::ProgressCard(QWidget *parent)
    : DecoratedBox(parent)
    , m_percent(new QLabel)
    , m_ready(new QLabel)
    , m_bar(new QProgressBar)
{
    const UIData::Colors &colors = UIData::colors();
    const AppLocalizations &loc = AppLocalizations::of();
    setObjectName(QStringLiteral("progressCard"));
    setFill(colors.primary);
    setRadius(10);
    setPadding(QMargins(15, 12, 15, 12));
    setBackgroundImage(assetImage(u"stars_4.png"), ImageFit::heightRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(loc.pick(u"Progression", u"Progress"));
    title->setTextFormat(Qt::PlainText);
    setTextStyle(title, {.color = colors.white, .size = 16, .weight = QFont::DemiBold});
    top->addWidget(title, 1);
    m_percent->setTextFormat(Qt::PlainText);
    setTextStyle(m_percent, {.color = colors.black, .size = 12, .weight = QFont::DemiBold});
    top->addWidget(
        customBadge(
            {.child = m_percent, .backColor = colors.highlight, .isOutline = false, .showBorder = false}),
        0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addStretch(1);

    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                        "QProgressBar::chunk { background: white; border-radius: 4px; }")
                             .arg(UIData::css(UIData::withOpacity(colors.white, 0.3))));
    column->addWidget(m_bar);

    m_ready->setTextFormat(Qt::PlainText);
    setTextStyle(m_ready, {.color = colors.white, .size = 14, .weight = QFont::Medium});
    column->addWidget(m_ready);
    // Gives the labels their first text, so the card never shows empty labels before the page
    // passes real counts.
    setCounts(0, 0);
}

double ProgressCard::percent(qsizetype clean, qsizetype total)
{
    // With a total of 0 the divisor is 1, so percent(0, 0) is 0 rather than a division by zero.
    const double divisor = total == 0 ? 1.0 : double(total);
    return double(clean) * 100.0 / divisor;
}

void ProgressCard::setCounts(qsizetype clean, qsizetype total)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const double pct = percent(clean, total);
    // qRound rounds to the nearest whole number. For 2 clean of 3, pct is 66.67, the pill shows
    // "67 %" and the bar gets 667 of 1000 steps.
    m_percent->setText(QString::number(qRound(pct)) + QStringLiteral(" %"));
    // Two lists give the figures; for a moment after a change one may be ahead of the other.
    m_bar->setValue(std::clamp(qRound(pct / 100.0 * barSteps), 0, barSteps));
    // Shows the raw counts, for example "2/3 Rooms ready", whatever the rounding above gave.
    m_ready->setText(QStringLiteral("%1/%2 ").arg(clean).arg(total) +
                     loc.pick(u"Chambres prêtes", u"Rooms ready"));
}

QString ProgressCard::percentText() const
{
    return m_percent->text();
}

QString ProgressCard::readyText() const
{
    return m_ready->text();
}

double ProgressCard::barValue() const
{
    return double(m_bar->value()) / barSteps;
}

} // namespace quelmo
