/*
 * Keeps a single focus ring following the application's keyboard focus. installFocusRing creates a
 * RingKeeper as a child of the application, and later calls find it again by its object name, so
 * they only recolour it. The keeper listens to focusChanged and moves one RingFrame onto each
 * newly focused widget. It detaches the frame for windows and for controls that show their own
 * focus. The frame is held through a QPointer, so once it is destroyed the keeper makes a new one
 * on the next focus change.
 */
#include "platform/widgets/focus_ring.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace quelmo::widgets {
namespace {

// The frame Qt keeps round a widget (it follows its moves, sizes and visibility, and stands
// under it so that the widget covers all but the ring), painted as a plain rounded ring.
class RingFrame final : public QFocusFrame
{
public:
    explicit RingFrame(const QColor &color)
        : m_color(color)
    {
        // Clicks pass through the ring to the widget under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 2));
        painter.setBrush(Qt::NoBrush);
        // The rect is inset by half the 2-pixel pen so the whole stroke stays inside the frame
        // rather than being cut off at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }

private:
    QColor m_color;
};

bool showsOwnFocus(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractItemView *>(widget) || widget->property(ownFocusProperty).toBool();
}

class RingKeeper final : public QObject
{
public:
    explicit RingKeeper(const QColor &color)
        : QObject(qApp)
        , m_color(color)
    {
        setObjectName(QStringLiteral("focusRingKeeper"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
        // A widget that already has the focus at install time gets the ring at once, without
        // waiting for a focus change.
        follow(QApplication::focusWidget());
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        if (m_ring)
            m_ring->setColor(color);
    }

    // Returns null while the ring is hidden, even though it may still be attached to a widget.
    QWidget *target() const { return m_ring && m_ring->isVisible() ? m_ring->widget() : nullptr; }

private:
    void follow(QWidget *focused)
    {
        const bool ringed = focused && !focused->isWindow() && !showsOwnFocus(focused);
        if (!ringed) {
            if (m_ring)
                m_ring->setWidget(nullptr);
            return;
        }
        // The ring goes with the window it stood in: made again for the next.
        if (!m_ring)
            m_ring = new RingFrame(m_color);
        m_ring->setWidget(focused);
    }

    QColor m_color;
    QPointer<RingFrame> m_ring;
};

RingKeeper *keeper()
{
    QObject *found =
        qApp ? qApp->findChild<QObject *>(QStringLiteral("focusRingKeeper"), Qt::FindDirectChildrenOnly)
             : nullptr;
    // The static_cast relies on the keeper being the only direct child of the application with
    // this object name.
    return static_cast<RingKeeper *>(found);
}

} // namespace

void installFocusRing(const QColor &color)
{
    if (RingKeeper *known = keeper())
        known->setColor(color);
    else
        new RingKeeper(color);
}

QWidget *focusRingTarget()
{
    const RingKeeper *known = keeper();
    return known ? known->target() : nullptr;
}

} // namespace quelmo::widgets
