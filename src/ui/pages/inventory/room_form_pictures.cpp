/*
 * The picture part of the room form: an Add image button above a flowing set of 100 px tiles, all
 * drawn from m_pictures. Every change to that list is followed by showPictures, which rebuilds
 * every tile and delete button in list order. Those changes are a file picked in addPicture,
 * stored pictures arriving through loadStoredPictures, and a removal. A picture without an id was
 * added in this form and is dropped at once. One with an id is deleted from storage only after the
 * user confirms, and then removed from the form if the form still exists. The static coroutines
 * hold the form through a QPointer and check it before touching it.
 */
#include "ui/pages/inventory/room_form.h"

#include "data/dao/room_image_dao.h"
#include "ui/common/choice_field.h"
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/field_message.h"
#include "ui/common/form_header.h"
#include "ui/common/loading.h"
#include "ui/common/picture_file.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/select_button.h"
#include "ui/common/toasts.h"
#include "ui/pages/hotel_info/status_stack.h"
#include "ui/pages/inventory/room_picture.h"
#include "state/providers/amenity_provider.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_image_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/room_type_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/flow_layout.h"

#include "platform/widgets/svg_icon.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"
#include "base/helpers.h"
#include "base/validators.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The pictures of the room form: its tiles, the pictures added here before a save, and the
// stored ones, which are read when the form opens and deleted after a question.
namespace quelmo {
namespace {

QString deleteQuestion()
{
    return AppLocalizations::of().pick(u"Voulez-vous supprimer cet élément ?",
                                       u"Do you want to delete this element ?");
}

QString deleteSuccess()
{
    return AppLocalizations::of().pick(u"Suppression effectuée avec succès", u"Delete successful");
}

// Builds one 100 × 100 tile with its close button and hands that button back through
// `deleteButton`, so the caller can connect it to the tile's index.
QWidget *pictureTile(const RoomImageModel &picture, QAbstractButton **deleteButton)
{
    auto *tile = new QWidget;
    tile->setFixedSize(100, 100);
    auto *image = new RoomPicture(QSize(100, 100), false, tile);
    image->setPicture(picture);
    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("removePicture"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/close.svg"), Qt::white));
    remove->setIconSize(QSize(12, 12));
    remove->setFixedSize(22, 22);
    remove->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: 11px; }")
            .arg(UIData::css(UIData::colors().danger)));
    // Pins the button to the top-right corner with a 4 px gap: x = 100 − 22 − 4 = 74, y = 4.
    remove->move(100 - 22 - 4, 4);
    *deleteButton = remove;
    return tile;
}

} // namespace

QWidget *RoomForm::buildPictures()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_addImage = new QPushButton(loc.pick(u"Ajouter image", u"Add image"), box);
    m_addImage->setObjectName(QStringLiteral("addImageButton"));
    m_addImage->setCursor(Qt::PointingHandCursor);
    m_addImage->setStyleSheet(
        QStringLiteral("QPushButton#addImageButton { background-color: white; color: %1;"
                       " border: 1px solid %1; border-radius: 5px; padding: 8px 15px; }")
            .arg(UIData::css(colors.primary)));
    connect(m_addImage, &QPushButton::clicked, this, [this] { addPicture(); });
    column->addWidget(m_addImage, 0, Qt::AlignRight);
    m_tilesBox = new QWidget(box);
    m_tiles = new widgets::FlowLayout(m_tilesBox, 10, 10);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tilesBox);
    return box;
}

void RoomForm::showPictures()
{
    // Empties the layout by taking item 0 until none is left. Tiles go through deleteLater rather
    // than delete because this often runs from a click on a delete button inside one of them, and
    // that sender must survive its own signal. hide() makes the tile vanish at once.
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        if (QWidget *tile = item->widget()) {
            tile->hide();
            tile->deleteLater();
        }
        delete item;
    }
    m_tileDeletes.clear();
    // Capturing `i` by value is sound only because the tiles are rebuilt after every change to
    // m_pictures. For example, removing index 1 of 3 shifts the old index 2 to 1, and its new
    // button is connected to 1.
    for (int i = 0; i < m_pictures.size(); ++i) {
        QAbstractButton *remove = nullptr;
        QWidget *tile = pictureTile(m_pictures.at(i), &remove);
        connect(remove, &QAbstractButton::clicked, this, [this, i] { removePicture(i); });
        m_tileDeletes.append(remove);
        m_tiles->addWidget(tile);
    }
    // With no pictures the tile area is hidden, so it leaves no empty gap under the button.
    m_tilesBox->setVisible(!m_pictures.isEmpty());
}

QList<QAbstractButton *> RoomForm::pictureDeleteButtons() const
{
    return m_tileDeletes;
}

QCoro::Task<void> RoomForm::loadStoredPictures(QPointer<RoomForm> form, QString roomId)
{
    const auto provider = roomImagesProvider(roomId);
    // The form may close while this waits, which is why `form` is tested before use.
    const QList<RoomImageModel> stored = co_await appContainer().future(provider);
    if (form)
        form->appendPictures(stored);
}

void RoomForm::appendPictures(const QList<RoomImageModel> &pictures)
{
    m_pictures.append(pictures);
    showPictures();
}

void RoomForm::addPicture()
{
    // Nothing is added when the picker yields no bytes.
    const std::optional<QByteArray> picked = pickAcceptedPicture(this, maxPictureBytes, roomPictureKeep);
    if (!picked)
        return;
    RoomImageModel picture;
    picture.image = *picked;
    // Such a picture has bytes but no id, and removePicture uses the missing id to tell that it is
    // not stored.
    picture.roomId = m_room ? m_room->id : std::nullopt;
    m_pictures.append(picture);
    showPictures();
}

void RoomForm::removePicture(int index)
{
    // An index that is out of range, for example from a stale button, is ignored.
    if (index < 0 || index >= m_pictures.size())
        return;
    const std::optional<QString> id = m_pictures.at(index).id;
    if (!id) {
        // Added here and not stored yet: it simply goes.
        m_pictures.removeAt(index);
        showPictures();
        return;
    }
    // The callback can run after the form is gone, so it takes a guarded pointer and a copy of the
    // id rather than `this` and a reference.
    customConfirmDialog(this, deleteQuestion(), [form = QPointer<RoomForm>(this), pictureId = *id] {
        fireAndForget(deleteStoredPicture(form, pictureId));
    });
}

QCoro::Task<void> RoomForm::deleteStoredPicture(QPointer<RoomForm> form, QString pictureId)
{
    // The failure is kept and handled after the try block, because a co_await cannot appear inside
    // a catch handler.
    std::exception_ptr failure;
    try {
        co_await RoomImageDao::deleteRoomImage(pictureId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // On failure m_pictures is left as it was, so the tile stays.
        displayErrorToast(failure);
        co_return;
    }
    // The cards show their new first picture.
    appContainer().invalidate(roomImageProvider);
    // The storage delete and the success toast happen even when the form has closed in the
    // meantime. Only the form's own list update is skipped then.
    if (form)
        form->forgetPicture(pictureId);
    displayToast(deleteSuccess());
}

void RoomForm::forgetPicture(const QString &id)
{
    // Removes every entry with that id. If none is left, the list is unchanged and the tiles are
    // simply rebuilt.
    m_pictures.removeIf([&id](const RoomImageModel &picture) { return picture.id == id; });
    showPictures();
}

} // namespace quelmo
