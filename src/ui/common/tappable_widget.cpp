/*
 * Turns left-button presses, and Space, Enter or Return, into the tapped and longPressed signals,
 * and keeps the hover and press flags that paintFeedback reads. A press sets m_pressed and, when
 * long press is on, starts the single-shot timer. If the timer fires first, it clears m_pressed
 * and sets m_longPressFired, so the release that follows ends the gesture without a tap. Each
 * change of these flags calls update(), so subclasses repaint their feedback.
 */
#include "ui/common/tappable_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <chrono>

namespace quelmo {
namespace {

constexpr std::chrono::milliseconds longPressDelay{500};

} // namespace

TappableWidget::TappableWidget(QWidget *parent)
    : QWidget(parent)
{}

void TappableWidget::setTappable(bool tappable)
{
    if (m_tappable == tappable)
        return;
    m_tappable = tappable;
    // Dropping the press here means a release after the change emits no tap, and a pending
    // long-press timeout finds m_pressed false and does nothing.
    m_pressed = false;
    updateCursor();
    update();
}

void TappableWidget::setLongPressEnabled(bool enabled)
{
    m_longPressEnabled = enabled;
    // The timer is created once and kept; turning long press off leaves it in place, but
    // mousePressEvent no longer starts it.
    if (enabled && !m_longPressTimer) {
        m_longPressTimer = new QTimer(this);
        m_longPressTimer->setSingleShot(true);
        m_longPressTimer->setInterval(longPressDelay);
        connect(m_longPressTimer, &QTimer::timeout, this, [this] {
            if (!m_pressed)
                return;
            m_longPressFired = true;
            m_pressed = false;
            update();
            Q_EMIT longPressed();
        });
    }
    updateCursor();
}

void TappableWidget::updateCursor()
{
    if (m_tappable || m_longPressEnabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TappableWidget::paintFeedback(QPainter &painter, const QPainterPath &shape) const
{
    if (!(m_tappable || m_longPressEnabled) || !(m_hovered || m_pressed))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, QColor(0, 0, 0, m_pressed ? 26 : 10));
    painter.restore();
}

void TappableWidget::keyPressEvent(QKeyEvent *event)
{
    const bool press =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Any modifier other than the keypad flag, which the numeric keypad's Enter carries, passes
    // the key on, so Shift+Space or Ctrl+Enter is not a tap.
    if (!m_tappable || !press || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT tapped();
}

void TappableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !(m_tappable || m_longPressEnabled)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_longPressFired = false;
    // A widget with long press but no tapping still records the press, so the timer's handler
    // finds m_pressed set.
    if (m_longPressEnabled)
        m_longPressTimer->start();
    update();
    event->accept();
}

void TappableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after a long press is still accepted here with m_pressed already false, so it ends
    // the gesture silently.
    if (event->button() != Qt::LeftButton || !(m_pressed || m_longPressFired)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (m_longPressTimer)
        m_longPressTimer->stop();
    update();
    event->accept();
    // A release dragged outside the widget's rectangle cancels the tap.
    if (wasPressed && m_tappable && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void TappableWidget::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TappableWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace quelmo
