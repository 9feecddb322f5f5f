#include "platform/widgets/spinner.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quelmo::widgets {

namespace {

// One stroke: the head runs ahead to a long arc, then the tail catches up. Each stroke starts
// where the last one ended (the arc moves on by `stretch` degrees) while the whole turns at
// `turnPerStroke`; after `strokes` strokes both add up to whole turns, so the loop is seamless.
constexpr int strokeMs = 1333;
constexpr qreal shortArc = 10;
constexpr qreal longArc = 270;
constexpr qreal stretch = longArc - shortArc; // 260
constexpr int strokes = 18;                   // 18 * 260 = 13 turns
constexpr qreal turnPerStroke = 120;          // 18 * 120 = 6 turns

} // namespace

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(qreal(strokes));
    m_animation->setDuration(strokes * strokeMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Spinner::setStrokeWidth(qreal width)
{
    m_strokeWidth = std::max<qreal>(0.5, width);
    update();
}

void Spinner::setDiameter(int diameter)
{
    m_diameter = std::max(4, diameter);
    updateGeometry();
    update();
}

bool Spinner::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isSpinning())
        m_animation->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    const qreal value = m_animation->currentValue().toReal();
    const qreal stroke = std::floor(value);
    const qreal phase = value - stroke;

    static const QEasingCurve ease(QEasingCurve::InOutCubic);
    qreal head = longArc;
    qreal tail = 0;
    if (phase < 0.5)
        head = shortArc + stretch * ease.valueForProgress(phase * 2);
    else
        tail = stretch * ease.valueForProgress((phase - 0.5) * 2);
    const qreal start = std::fmod(stroke * stretch + value * turnPerStroke + tail, 360.0);

    const qreal side = std::min<qreal>({qreal(m_diameter), qreal(width()), qreal(height())}) - m_strokeWidth;
    if (side <= 0)
        return;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree; this one turns clockwise
    // from twelve.
    p.drawArc(circle, int((90 - start) * 16), int(-(head - tail) * 16));
}

} // namespace quelmo::widgets
