#include "ui/common/preview_dialog.h"

#include "ui/common/dialog_fit.h"
#include "ui/common/user_avatar.h"
#include "platform/widgets/network_image_view.h"

#include <QDialog>
#include <QVBoxLayout>

namespace quelmo {

QDialog *previewDialog(QWidget *parent, const QString &link, const QByteArray &bytes)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("previewDialog"));
    keepCentredOverWindow(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 20, 20, 20);

    // The avatar's metrics stay those of a size-40 avatar (the stand-in icon or initials); the
    // picture itself fills the whole box.
    auto *picture = new UserAvatar(
        {.imageUrl = link, .bytes = bytes, .size = 40, .name = link, .isSquare = true}, dialog);
    picture->setFixedSize(500, 500);
    // A preview shows the whole picture rather than a crop of it.
    picture->imageView()->setFit(widgets::NetworkImageView::Fit::contain);
    layout->addWidget(picture);
    dialog->show();
    return dialog;
}

} // namespace quelmo
