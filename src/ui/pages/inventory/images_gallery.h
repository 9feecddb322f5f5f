#pragma once

#include "data/models/room_model.h"
#include "platform/state/async_value.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace quelmo {

class RoomPicture;
class StatusStack;

namespace widgets {
class FlowLayout;
}

// Every live picture of one room: the selected one large, and all of them as thumbnails below,
// the selected one framed in blue; a tapped thumbnail becomes the selected picture. Each opening
// starts at the first picture. A room with no picture left shows "No data found".
class ImagesGallery final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImagesGallery)

public:
    explicit ImagesGallery(QString roomId, QWidget *parent = nullptr);
    // Shows a new gallery, modal, deleted once closed.
    static ImagesGallery *open(const QString &roomId, QWidget *parent);

    int selectedIndex() const { return m_selected; }
    void select(int index);
    RoomPicture *selectedPicture() const { return m_large; }
    QList<RoomPicture *> thumbnails() const { return m_thumbs; }
    // The message shown in place of the pictures, or a null text.
    QString messageText() const;
    bool isLoading() const;

private:
    void showPictures(const state::AsyncValue<QList<RoomImageModel>> &pictures);
    void showSelection();

    QString m_roomId;
    QList<RoomImageModel> m_pictures;
    int m_selected = 0;
    StatusStack *m_stack = nullptr;
    RoomPicture *m_large = nullptr;
    QWidget *m_thumbsBox = nullptr;
    widgets::FlowLayout *m_thumbsLayout = nullptr;
    QList<RoomPicture *> m_thumbs;
};

} // namespace quelmo
