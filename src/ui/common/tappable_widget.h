#pragma once

#include <QWidget>

class QPainter;
class QPainterPath;
class QTimer;

namespace quelmo {

// A widget that reacts to the pointer like a button: a press and release inside it is a tap, a
// press held for half a second a long press (when enabled; no tap follows it). While tappable it
// shows the pointing hand, and subclasses draw the hover and press feedback with paintFeedback().
// One given a focus policy is tapped from the keyboard too, by Space, Enter or Return.
class TappableWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TappableWidget)

public:
    explicit TappableWidget(QWidget *parent = nullptr);

    bool isTappable() const { return m_tappable; }
    void setTappable(bool tappable);
    bool isLongPressEnabled() const { return m_longPressEnabled; }
    void setLongPressEnabled(bool enabled);

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    // A dark veil over `shape`: faint while hovered, stronger while pressed; nothing otherwise.
    void paintFeedback(QPainter &painter, const QPainterPath &shape) const;

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateCursor();

    bool m_tappable = false;
    bool m_longPressEnabled = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_longPressFired = false;
    QTimer *m_longPressTimer = nullptr;
};

} // namespace quelmo
