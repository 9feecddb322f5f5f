/*
 * Shows one room picture in a fixed-size, rounded image view. Bytes are preferred over a link, and
 * the view is cleared when there is neither. One pale pixmap with a centred grey icon serves both
 * while loading and when loading fails. Highlighting insets the view by 5 px and paints a
 * primary-coloured rounded rectangle behind it, which shows as a frame.
 */
#include "ui/pages/inventory/room_picture.h"

#include "base/ui_data.h"
#include "platform/widgets/network_image_view.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The grey picture icon on a pale ground, as large as the picture would be (icon up to 70 px).
QPixmap placeholderPixmap(QSize size, qreal ratio)
{
    // The pixmap is allocated in device pixels and then tagged with the ratio, so it paints at the
    // logical `size` while staying sharp.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(UIData::withOpacity(UIData::colors().lightGrey, 0.6));
    // The icon is two thirds of the shorter side, capped at 70. For 100 × 100 that gives 66, drawn
    // at (17, 17). For 150 × 120 it gives 80, capped to 70.
    const int side = qMin(70, qMin(size.width(), size.height()) * 2 / 3);
    QPainter painter(&pixmap);
    const QPixmap icon =
        widgets::renderSvg(RoomPicture::placeholderIcon(), QSize(side, side), UIData::colors().grey, ratio);
    painter.drawPixmap(QPoint((size.width() - side) / 2, (size.height() - side) / 2), icon);
    return pixmap;
}

} // namespace

RoomPicture::RoomPicture(QSize size, bool contain, QWidget *parent)
    : TappableWidget(parent)
    , m_view(new widgets::NetworkImageView(this))
{
    setFixedSize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setCornerRadius(10);
    m_view->setFit(contain ? widgets::NetworkImageView::Fit::contain : widgets::NetworkImageView::Fit::cover);
    const QPixmap stand = placeholderPixmap(size, devicePixelRatioF());
    m_view->setPlaceholder(stand);
    m_view->setFallback(stand);
    // Taps reach this widget, not the view.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoomPicture::setPicture(const RoomImageModel &picture)
{
    // Non-empty bytes win over the link. An empty link counts the same as no link.
    const QByteArray bytes = picture.image.value_or(QByteArray());
    if (!bytes.isEmpty())
        m_view->setImageData(bytes);
    else if (!picture.link.value_or(QString()).isEmpty())
        m_view->setUrl(QUrl(*picture.link));
    else
        m_view->clear();
}

void RoomPicture::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // The margin shrinks the view so the rectangle painted in paintEvent shows around it as a 5 px
    // frame.
    layout()->setContentsMargins(highlighted ? QMargins(5, 5, 5, 5) : QMargins());
    update();
}

void RoomPicture::paintEvent(QPaintEvent *)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIData::colors().primary);
    // A radius of 12 outside the view's 10 keeps the frame following the view's rounded corners.
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

bool RoomPicture::isShowingPicture() const
{
    return m_view->state() == widgets::NetworkImageView::State::ready;
}

} // namespace quelmo
