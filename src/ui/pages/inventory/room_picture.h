#pragma once

#include "data/models/room_model.h"
#include "ui/common/tappable_widget.h"

#include <QString>

namespace quelmo {

namespace widgets {
class NetworkImageView;
}

// A room's picture, drawn from its bytes, else from its address (through the image cache); the
// grey picture icon while there is neither, or when they give no picture. Rounded corners; cropped
// to fill unless `contain` (the whole picture, letterboxed).
class RoomPicture final : public TappableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomPicture)

public:
    explicit RoomPicture(QSize size, bool contain = false, QWidget *parent = nullptr);

    void setPicture(const RoomImageModel &picture);
    // Whether a decoded picture shows (false while an address loads, or when it failed).
    bool isShowingPicture() const;
    widgets::NetworkImageView *view() const { return m_view; }
    // Framed 5 px wide in blue (the gallery's selected thumbnail).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    // The grey picture icon shown when there is no picture.
    static QString placeholderIcon() { return QStringLiteral(":/assets/images/icons/image.svg"); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    widgets::NetworkImageView *m_view;
    bool m_highlighted = false;
};

} // namespace quelmo
