/*
 * Shows one room's pictures in a fixed-size modal dialog. The constructor builds a StatusStack
 * around a large RoomPicture and a flow of thumbnails, then watches roomImagesProvider and passes
 * each value to showPictures, including the current one. showPictures rebuilds the thumbnails and
 * clamps the selection; select and showSelection move the large picture and the highlight.
 * Loading, errors and messages are shown by the StatusStack in place of the content.
 */
#include "ui/pages/inventory/images_gallery.h"

#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/pages/hotel_info/status_stack.h"
#include "ui/pages/inventory/room_picture.h"
#include "state/providers/app_container.h"
#include "state/providers/room_image_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/network_image_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {

ImagesGallery::ImagesGallery(QString roomId, QWidget *parent)
    : QDialog(parent)
    , m_roomId(std::move(roomId))
{
    setObjectName(QStringLiteral("imagesGallery"));
    keepCentredOverWindow(this);
    setFixedSize(800, 700);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new DecoratedBox(this);
    panel->setFill(Qt::white);
    panel->setRadius(10);
    panel->setPadding(QMargins(15, 15, 15, 15));
    outer->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    column->addStretch(1);
    // The width of 770 is the dialog's 800 minus the panel's padding of 15 on each side.
    m_large = new RoomPicture(QSize(770, 300), true, content);
    m_large->setObjectName(QStringLiteral("selectedPicture"));
    m_large->view()->setCornerRadius(0);
    column->addWidget(m_large, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_thumbsBox = new QWidget;
    m_thumbsLayout = new widgets::FlowLayout(m_thumbsBox, 10, 10);
    m_thumbsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainScrollArea(m_thumbsBox, content));
    m_stack = new StatusStack(content, panel);
    panelLayout->addWidget(m_stack);

    auto *watch = appContainer().watch(roomImagesProvider(m_roomId), this,
                                       [this](const auto &pictures) { showPictures(pictures); });
    // Calling this now shows a value that is already there without waiting for a change.
    showPictures(watch->value());
}

ImagesGallery *ImagesGallery::open(const QString &roomId, QWidget *parent)
{
    auto *gallery = new ImagesGallery(roomId, parent);
    gallery->setAttribute(Qt::WA_DeleteOnClose);
    gallery->setWindowModality(Qt::ApplicationModal);
    gallery->show();
    return gallery;
}

void ImagesGallery::showPictures(const state::AsyncValue<QList<RoomImageModel>> &pictures)
{
    // When the StatusStack keeps showing a state instead of the content, the previous pictures and
    // thumbnails are left as they are.
    if (!m_stack->showState(pictures))
        return;
    m_pictures = pictures.value();
    for (RoomPicture *thumb : std::as_const(m_thumbs)) {
        m_thumbsLayout->removeWidget(thumb);
        // deleteLater is used because a thumbnail's own tap can lead here through a change of
        // pictures.
        thumb->deleteLater();
    }
    m_thumbs.clear();
    if (m_pictures.isEmpty()) {
        // The room's pictures were all deleted since its card showed one.
        m_stack->showMessage(AppLocalizations::of().pick(u"Aucune donnée trouvée", u"No data found"));
        return;
    }
    for (int i = 0; i < m_pictures.size(); ++i) {
        auto *thumb = new RoomPicture(QSize(50, 50), false, m_thumbsBox);
        thumb->setObjectName(QStringLiteral("thumbnail"));
        thumb->setTappable(true);
        thumb->setPicture(m_pictures.at(i));
        // Each thumbnail captures its own index i to pass to select().
        connect(thumb, &TappableWidget::tapped, this, [this, i] { select(i); });
        m_thumbsLayout->addWidget(thumb);
        m_thumbs.append(thumb);
    }
    // The selection is clamped to the new list. For example, with 4 selected and the list shrunk
    // to 3 pictures, the selection becomes 2; a new dialog starts at 0.
    m_selected = qBound(0, m_selected, int(m_pictures.size()) - 1);
    m_stack->showContent();
    showSelection();
}

void ImagesGallery::select(int index)
{
    // An index outside the current pictures is ignored.
    if (index < 0 || index >= m_pictures.size())
        return;
    m_selected = index;
    showSelection();
}

void ImagesGallery::showSelection()
{
    m_large->setPicture(m_pictures.at(m_selected));
    for (int i = 0; i < m_thumbs.size(); ++i) {
        m_thumbs.at(i)->setHighlighted(i == m_selected);
    }
}

QString ImagesGallery::messageText() const
{
    return m_stack->message();
}

bool ImagesGallery::isLoading() const
{
    return m_stack->isLoading();
}

} // namespace quelmo
