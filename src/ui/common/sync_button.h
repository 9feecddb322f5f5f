#pragma once

#include "ui/sync_control.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QVariantAnimation;

namespace quelmo {

// The header's synchronisation button, which is also the indicator of the synchronisation state:
// two arrows in a circle (drawn in a filled disc while the last run succeeded), grey while the
// machine is offline, otherwise green after a success, red after an error (or a run that needs an
// online sign-in) and orange while pending or syncing. While a run is under way the icon turns, one turn per
// second; when the status leaves syncing it stops and stands upright again. The button is never disabled.
class SyncButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncButton)

public:
    explicit SyncButton(QWidget *parent = nullptr);

    // Shows the status; starts or stops the turning (a turning icon is left turning while the
    // status stays syncing, so it does not jump back at each change).
    void setState(SyncStatus status, bool online);

    SyncStatus status() const { return m_status; }
    bool isOnline() const { return m_online; }
    QColor color() const;
    // The resource of the icon drawn.
    QString iconPath() const;
    bool isTurning() const;
    // The turns made so far in the current turn (0 to 1): 0 while upright.
    qreal turns() const { return m_turns; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SyncStatus m_status = SyncStatus::pending;
    bool m_online = false;
    bool m_hovered = false;
    qreal m_turns = 0;
    QVariantAnimation *m_rotationController;
};

} // namespace quelmo
