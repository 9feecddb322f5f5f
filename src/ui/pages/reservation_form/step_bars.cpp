/*
 * Provides the reservation form's two step bars. CustomStepper paints the header: one numbered
 * circle per title, joined by lines, with the title elided under each. Steps before the active one
 * show a tick, and the active and earlier steps take the primary colour. The line length is 13% of
 * the window width, shrunk when the widget is narrower. CustomNavigation is a bordered bar with a
 * Previous button, hidden on step 0, and a Next button that reads "Confirm the reservation" on the
 * last step and can show a busy state; both only forward clicks as previous() and next().
 */
#include "ui/pages/reservation_form/step_bars.h"

#include "ui/common/busy_button.h"
#include "ui/common/window_size.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace quelmo {
namespace {

constexpr int circleSize = 32;
constexpr int titleGap = 6;

} // namespace

CustomStepper::CustomStepper(QStringList titles, QWidget *parent)
    : QWidget(parent)
    , m_titles(std::move(titles))
{
    setObjectName(QStringLiteral("customStepper"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followWindowSize(this, [this](QSize window) {
        m_lineLength = qRound(window.width() * 0.13);
        updateGeometry();
        update();
    });
}

void CustomStepper::setActiveStep(int step)
{
    m_active = step;
    update();
}

QSize CustomStepper::sizeHint() const
{
    const int count = int(m_titles.size());
    // With five titles and 130-pixel lines the hint is 5·32 + 4·130 = 680 pixels wide.
    return {count * circleSize + (count - 1) * m_lineLength, circleSize + titleGap + fontMetrics().height()};
}

QSize CustomStepper::minimumSizeHint() const
{
    // The minimum keeps two circle widths per step: 320 pixels for five steps.
    return {int(m_titles.size()) * circleSize * 2, sizeHint().height()};
}

void CustomStepper::paintEvent(QPaintEvent *)
{
    const UIData::Colors &colors = UIData::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(m_titles.size());
    if (count == 0)
        return;
    // The lines keep their length when there is room; the whole header is centred.
    const int line = qMin(m_lineLength, count > 1 ? (width() - count * circleSize) / (count - 1) : 0);
    const int total = count * circleSize + (count - 1) * line;
    int x = (width() - total) / 2;
    // Each title gets the space from one circle to the next; a single step gets the whole width.
    const int slot = count > 1 ? circleSize + line : width();
    for (int i = 0; i < count; ++i) {
        const QRect circle(x, 0, circleSize, circleSize);
        // The active step counts as reached, so it is filled even though it shows its number, not
        // a tick.
        const bool reached = i <= m_active;
        painter.setPen(Qt::NoPen);
        painter.setBrush(reached ? colors.primary : colors.background);
        painter.drawEllipse(circle);
        if (i < m_active) {
            const QPixmap tick = widgets::renderSvg(QStringLiteral(":/assets/images/tick_white_2.svg"),
                                                    {20, 0}, {}, devicePixelRatioF());
            const QSizeF size = tick.deviceIndependentSize();
            painter.drawPixmap(QPointF(circle.center().x() - size.width() / 2 + 1,
                                       circle.center().y() - size.height() / 2 + 1),
                               tick);
        } else {
            // The number is white on the filled circle and half-transparent primary on the circles
            // not yet reached.
            painter.setPen(reached ? colors.white : UIData::withOpacity(colors.primary, 0.5));
            painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        if (i + 1 < count) {
            // A joining line turns primary only when it leads out of a completed step.
            painter.setPen(QPen(i < m_active ? colors.primary : colors.background, 2));
            painter.drawLine(x + circleSize, circleSize / 2, x + circleSize + line, circleSize / 2);
        }
        painter.setPen(reached ? colors.primary : colors.grey);
        // With 85-pixel lines each title gets 117 pixels centred under its circle, and longer
        // titles are cut with an ellipsis.
        const int titleWidth = qMax(slot, circleSize);
        const QRect title(circle.center().x() - titleWidth / 2, circleSize + titleGap, titleWidth,
                          fontMetrics().height());
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop,
                         fontMetrics().elidedText(m_titles.at(i), Qt::ElideRight, titleWidth));
        x += circleSize + line;
    }
}

CustomNavigation::CustomNavigation(int lastStep, QWidget *parent)
    : DecoratedBox(parent)
    , m_lastStep(lastStep)
{
    const UIData::Colors &colors = UIData::colors();
    const AppLocalizations &loc = AppLocalizations::of();
    setObjectName(QStringLiteral("customNavigation"));
    setFill(colors.white);
    setBorder(colors.primary, 1);
    setRadius(10);
    setPadding(QMargins(10, 10, 10, 10));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_previous = new QPushButton(loc.pick(u"Précédent", u"Previous"), this);
    m_previous->setObjectName(QStringLiteral("previousStep"));
    m_previous->setIcon(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/arrow_left.svg"), colors.white));
    m_previous->setCursor(Qt::PointingHandCursor);
    // The style sheet is scoped to the previousStep object name, so the danger colour reaches only
    // this button.
    m_previous->setStyleSheet(QStringLiteral("QPushButton#previousStep { background: %1; border-color: %1; }")
                                  .arg(UIData::css(colors.danger)));
    connect(m_previous, &QPushButton::clicked, this, &CustomNavigation::previous);
    row->addWidget(m_previous);
    row->addStretch(1);

    m_next = new BusyButton(QString(), this);
    m_next->setObjectName(QStringLiteral("nextStep"));
    m_next->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/arrow_right.svg"), colors.white));
    m_next->setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setMinimumWidth(200);
    connect(m_next, &QPushButton::clicked, this, &CustomNavigation::next);
    row->addWidget(m_next);
    // This sets the first state: Previous hidden and the label "Next", or the confirm label when
    // lastStep is 0.
    setStep(0);
}

void CustomNavigation::setStep(int step)
{
    const AppLocalizations &loc = AppLocalizations::of();
    m_previous->setVisible(step > 0);
    // The label switches only on an exact match with m_lastStep.
    m_next->setText(step == m_lastStep ? loc.pick(u"Confirmer la réservation", u"Confirm the reservation")
                                       : loc.pick(u"Suivant", u"Next"));
}

void CustomNavigation::setBusy(bool busy)
{
    m_next->setBusy(busy);
}

} // namespace quelmo
