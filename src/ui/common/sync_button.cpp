/*
 * Paints a round, fixed-size button whose tinted SVG icon is rotated by m_turns. A looping
 * QVariantAnimation drives m_turns from 0 to 1 over 1000 ms, and each value triggers a repaint.
 * setState stores the status and the online flag. It starts the animation when the status is
 * syncing; any other status stops it and sets the icon upright. color and iconPath are worked out
 * from that state at each paint, and the enter and leave events track hovering for the background
 * disc.
 */
#include "ui/common/sync_button.h"

#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quelmo {
namespace {

constexpr int iconSide = 20;
constexpr int buttonSize = 36;

} // namespace

SyncButton::SyncButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_rotationController(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("syncButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(buttonSize, buttonSize);
    m_rotationController->setStartValue(0.0);
    m_rotationController->setEndValue(1.0);
    m_rotationController->setDuration(1000);
    // A loop count of -1 repeats the 0-to-1 sweep forever, one full turn per second.
    m_rotationController->setLoopCount(-1);
    connect(m_rotationController, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_turns = value.toReal();
        update();
    });
}

void SyncButton::setState(SyncStatus status, bool online)
{
    m_status = status;
    m_online = online;
    if (status == SyncStatus::syncing) {
        // A running animation is left alone, so setState called again with syncing does not
        // restart the turn.
        if (m_rotationController->state() != QAbstractAnimation::Running) {
            const qreal from = m_turns;
            m_rotationController->start();
            // start() begins at time 0, so the turns held before the start are turned back into
            // time: 0.25 gives 250 ms.
            m_rotationController->setCurrentTime(int(from * m_rotationController->duration()));
        }
    } else {
        m_rotationController->stop();
        // Stopping puts the icon back upright at the next paint.
        m_turns = 0;
    }
    update();
}

QColor SyncButton::color() const
{
    const UIData::Colors &colors = UIData::colors();
    // Offline grey overrides every status.
    if (!m_online)
        return colors.grey;
    switch (m_status) {
    case SyncStatus::success:
        return colors.success;
    case SyncStatus::error:
    case SyncStatus::signInRequired:
        return colors.danger;
    case SyncStatus::pending:
    case SyncStatus::syncing:
        break;
    }
    // Pending and syncing fall through to the warning colour.
    return colors.warning;
}

QString SyncButton::iconPath() const
{
    return m_status == SyncStatus::success ? QStringLiteral(":/assets/images/icons/sync_circle.svg")
                                           : QStringLiteral(":/assets/images/icons/sync.svg");
}

bool SyncButton::isTurning() const
{
    return m_rotationController->state() == QAbstractAnimation::Running;
}

QSize SyncButton::sizeHint() const
{
    return {buttonSize, buttonSize};
}

void SyncButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A disc in the state's colour is drawn behind the icon: 10 % opacity on hover, 20 % while
    // pressed.
    if (m_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(UIData::withOpacity(color(), isDown() ? 0.2 : 0.1));
        painter.drawEllipse(rect());
    }
    const QPixmap icon =
        widgets::renderSvg(iconPath(), QSize(iconSide, iconSide), color(), devicePixelRatioF());
    const QPointF centre = QRectF(rect()).center();
    // The origin is moved to the centre before rotating, so the icon spins about its centre. It is
    // then drawn offset by half its side, -10 by -10.
    painter.translate(centre);
    painter.rotate(m_turns * 360.0);
    painter.drawPixmap(QPointF(-iconSide / 2.0, -iconSide / 2.0), icon);
}

void SyncButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SyncButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quelmo
