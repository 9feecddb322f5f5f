#pragma once

#include "ui/common/tappable_widget.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;

namespace quelmo {

namespace widgets {
class NetworkImageView;
}

struct UserAvatarOptions
{
    QString imageUrl{};
    QByteArray bytes{}; // empty: none
    qreal size = 40;    // side of the picture, px
    QString name{};     // whose initials stand in for a missing picture
    std::function<void()> onTap{};
    std::function<void()> onEdit{}; // long press, and the edit button over the bottom-right corner
    std::optional<QColor> backgroundColor{};
    bool isSquare = false;                 // rounded square (radius 10) instead of a circle
    std::optional<QColor> initialsColor{}; // white when absent
};

// A user's (or a hotel's) picture in a circle or a rounded square. The picture is the bytes when
// there are any; else the picture at `imageUrl` when it is not empty, through the on-disk image
// cache (the default look stands in while it loads and when it cannot be loaded); else the default
// look: the initials of the name on a coloured disc, or a blue person icon when there is no name.
// With `onEdit` an edit button overlaps the bottom-right corner by 10 px, and the widget is 10 px
// larger to hold it.
//
//     auto *avatar = new UserAvatar({.imageUrl = user.picture, .bytes = user.pictureBytes,
//                                    .size = 40, .name = user.name, .isSquare = true});
//     avatar->setPicture(next.picture, next.pictureBytes, next.name);   // when the user changes
class UserAvatar final : public TappableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserAvatar)

public:
    // Which rule chose what the avatar shows.
    enum class Source { bytes, url, initials, personIcon };
    Q_ENUM(Source)

    explicit UserAvatar(UserAvatarOptions options = {}, QWidget *parent = nullptr);

    void setPicture(const QString &imageUrl, const QByteArray &bytes, const QString &name);
    Source source() const;
    // Whether a decoded picture shows (from the bytes, or the URL once loaded).
    bool isShowingPicture() const;
    QString initials() const { return initialsOf(m_options.name); }
    qreal avatarSize() const { return m_options.size; }
    bool isSquare() const { return m_options.isSquare; }

    widgets::NetworkImageView *imageView() const { return m_view; }
    // The edit button when `onEdit` was given, else null.
    QAbstractButton *editButton() const { return m_editButton; }

    // The first character, in upper case, of each of the first two words of the name (split at
    // every single space, leaving out empty words and "null"): "front desk team" gives "FD".
    static QString initialsOf(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect frameRect() const;
    QPainterPath frameShape() const;
    void applyPicture();

    UserAvatarOptions m_options;
    widgets::NetworkImageView *m_view;
    QWidget *m_veil;
    QAbstractButton *m_editButton = nullptr;
};

} // namespace quelmo
