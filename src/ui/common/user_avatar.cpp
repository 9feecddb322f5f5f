/*
 * Builds an avatar from three layers: a NetworkImageView child that shows the decoded picture, its
 * own paintEvent drawing the backdrop, initials or person icon beneath it, and a Veil child
 * stacked above both for the hover and press veil. source() ranks bytes, then URL, then name, and
 * applyPicture feeds the view from that choice. setPicture replaces all three and applies them
 * again. Taps and long presses come from TappableWidget and call the option callbacks. resizeEvent
 * keeps the view and veil on the frame and the edit button in the corner.
 */
#include "ui/common/user_avatar.h"

#include "base/ui_data.h"
#include "platform/widgets/network_image_view.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>

#include <cmath>

namespace quelmo {
namespace {

// Pixels added to the widget's width and height to hold the edit button when onEdit is given.
constexpr int editOverhang = 10;
constexpr int editHeight = 35;
constexpr qreal squareRadius = 10;

// Paints the avatar's hover and press feedback above its picture.
class Veil final : public QWidget
{
public:
    // The paint callback lets UserAvatar's protected paintFeedback be drawn from a separate child;
    // created after the image view, the veil sits above it in stacking order.
    Veil(QWidget *parent, std::function<void(QPainter &)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        // Mouse events go through to the avatar beneath, which handles the taps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

} // namespace

UserAvatar::UserAvatar(UserAvatarOptions options, QWidget *parent)
    : TappableWidget(parent)
    , m_options(std::move(options))
    , m_view(new widgets::NetworkImageView(this))
{
    // Size 40.5 gives a 41 px frame, and with onEdit the widget is fixed at 51 × 51; a negative
    // size gives 0.
    const int side = int(std::ceil(std::max<qreal>(0, m_options.size)));
    const int extra = m_options.onEdit ? editOverhang : 0;
    setFixedSize(side + extra, side + extra);

    // Presses pass through the view to the TappableWidget base.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setFit(widgets::NetworkImageView::Fit::cover);
    if (m_options.isSquare)
        m_view->setCornerRadius(squareRadius);
    else
        m_view->setCircular(true);
    // The avatar paints its fallback only while the view shows no picture, so a change of load
    // state needs a repaint of the avatar itself.
    connect(m_view, &widgets::NetworkImageView::stateChanged, this, [this] { update(); });

    m_veil = new Veil(this, [this](QPainter &painter) { paintFeedback(painter, frameShape()); });

    if (m_options.onTap) {
        setTappable(true);
        connect(this, &TappableWidget::tapped, this, [this] { m_options.onTap(); });
    }
    if (m_options.onEdit) {
        setLongPressEnabled(true);
        connect(this, &TappableWidget::longPressed, this, [this] { m_options.onEdit(); });
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("editButton"));
        const QString icon = QStringLiteral(":/assets/images/edit_image.svg");
        // The icon size comes from svgSize for a 35 px height request, and the button is fixed to
        // that same size.
        const QSize iconSize = widgets::svgSize(icon, QSize(0, editHeight));
        button->setIcon(widgets::svgIcon(icon));
        button->setIconSize(iconSize);
        button->setFixedSize(iconSize);
        button->setCursor(Qt::PointingHandCursor);
        // Clicking the button and long pressing the avatar both call onEdit.
        connect(button, &QToolButton::clicked, this, [this] { m_options.onEdit(); });
        m_editButton = button;
    }
    applyPicture();
}

void UserAvatar::setPicture(const QString &imageUrl, const QByteArray &bytes, const QString &name)
{
    m_options.imageUrl = imageUrl;
    m_options.bytes = bytes;
    m_options.name = name;
    applyPicture();
}

UserAvatar::Source UserAvatar::source() const
{
    // When both bytes and a URL are given, the bytes win and the URL is not loaded.
    if (!m_options.bytes.isEmpty())
        return Source::bytes;
    if (!m_options.imageUrl.isEmpty())
        return Source::url;
    return m_options.name.isEmpty() ? Source::personIcon : Source::initials;
}

bool UserAvatar::isShowingPicture() const
{
    return m_view->state() == widgets::NetworkImageView::State::ready;
}

void UserAvatar::applyPicture()
{
    switch (source()) {
    case Source::bytes:
        m_view->setImageData(m_options.bytes);
        break;
    case Source::url:
        m_view->setUrl(QUrl(m_options.imageUrl));
        break;
    case Source::initials:
    case Source::personIcon:
        // Clearing the view makes isShowingPicture false, so paintEvent draws the default look.
        m_view->clear();
        break;
    }
    update();
}

QString UserAvatar::initialsOf(const QString &name)
{
    QString initials;
    int taken = 0;
    for (const QString &word : name.split(u' ')) {
        if (word.isEmpty() || word == u"null")
            continue;
        // "  ana null diaz" splits into "", "", "ana", "null", "diaz" and gives "AD"; a name made
        // only of spaces gives an empty string.
        initials += word.front().toUpper();
        if (++taken == 2)
            break;
    }
    return initials;
}

QRect UserAvatar::frameRect() const
{
    // The frame is the square top-left part of the widget; with an edit button, the extra 10 px
    // strip on the right and bottom holds only the button.
    const int extra = m_editButton ? editOverhang : 0;
    return QRect(0, 0, width() - extra, height() - extra);
}

QPainterPath UserAvatar::frameShape() const
{
    QPainterPath path;
    const QRectF frame(frameRect());
    if (m_options.isSquare)
        path.addRoundedRect(frame, squareRadius, squareRadius);
    else
        path.addEllipse(frame);
    return path;
}

void UserAvatar::resizeEvent(QResizeEvent *event)
{
    TappableWidget::resizeEvent(event);
    const QRect frame = frameRect();
    m_view->setGeometry(frame);
    m_veil->setGeometry(frame);
    if (m_editButton) {
        const QSize button = m_editButton->size();
        // The button is anchored to the bottom-right corner and raised so it stays above the view
        // and the veil.
        m_editButton->move(width() - button.width(), height() - button.height());
        m_editButton->raise();
    }
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    const UIData::Colors &colors = UIData::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = frameShape();
    // This backdrop is drawn in every case, under a loaded picture too; when a picture shows, the
    // view child covers it and nothing else is painted here.
    painter.fillPath(shape, m_options.backgroundColor.value_or(UIData::withOpacity(colors.grey, 0.2)));
    if (isShowingPicture())
        return;

    const QRectF frame(frameRect());
    if (m_options.name.isEmpty()) {
        // Size 40 gives a 30 px icon centred in the frame; very small sizes still give at least 1
        // px.
        const int side = std::max(1, int(std::lround(m_options.size - 10)));
        const QPixmap icon = widgets::renderSvg(QStringLiteral(":/assets/images/icons/person.svg"),
                                                QSize(side, side), colors.primary, devicePixelRatioF());
        painter.drawPixmap(QPointF(frame.center().x() - side / 2.0, frame.center().y() - side / 2.0), icon);
        return;
    }
    // With a name, the disc repaints the whole shape over the grey backdrop, in the given
    // background colour or else primary.
    painter.fillPath(shape, m_options.backgroundColor.value_or(colors.primary));
    QFont font = this->font();
    // Size 40 gives 13 px text (40 / 3, rounded).
    font.setPixelSize(std::max(1, int(std::lround(m_options.size / 3))));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(m_options.initialsColor.value_or(colors.white));
    painter.drawText(frame, Qt::AlignCenter, initials());
}

} // namespace quelmo
