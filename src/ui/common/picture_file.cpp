/*
 * Picks a picture file, reads it under a byte limit, checks that it is a PNG or JPEG that decodes,
 * and turns it into the JPEG form that is kept and sent. pickAcceptedPicture runs the whole chain:
 * imageFileChooser() supplies the dialog or an installed chooser, readPictureFile reads the file
 * and applies pictureError, and storedPicture re-encodes it, with refusals shown as toasts. The
 * installed chooser is one file-wide pointer that ScopedImageFileChooser sets and restores, so
 * overrides must end in the reverse order they began.
 */
#include "ui/common/picture_file.h"

#include "ui/common/toasts.h"
#include "base/l10n/app_localizations.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QPainter>

namespace quelmo {
namespace {

// The size the check decodes a picture at: enough to prove the data sound, small in memory.
constexpr int checkSide = 64;

// The default chooser opens a dialog filtered to PNG and JPEG names; an empty path, which is what
// a cancel gives, becomes nothing.
class FileDialogChooser final : public ImageFileChooser
{
public:
    std::optional<QString> chooseImageFile(QWidget *parent) override
    {
        const AppLocalizations &loc = AppLocalizations::of();
        const QString path =
            QFileDialog::getOpenFileName(parent, loc.pick(u"Choisir une image", u"Choose a picture"),
                                         QString(), QStringLiteral("Images (*.png *.jpg *.jpeg)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

// Null unless a ScopedImageFileChooser is alive; otherwise it points at the innermost override's
// chooser.
ImageFileChooser *s_chooser = nullptr;

// A function-local static, so the dialog chooser is built only on first use.
ImageFileChooser &fileDialogChooser()
{
    static FileDialogChooser s_dialog;
    return s_dialog;
}

PictureFile refused(const QString &message)
{
    return {.bytes = {}, .error = message};
}

} // namespace

ImageFileChooser &imageFileChooser()
{
    return s_chooser ? *s_chooser : fileDialogChooser();
}

// Keeps the chooser it replaces so its destructor can put it back; `chooser` must outlive this
// object.
ScopedImageFileChooser::ScopedImageFileChooser(ImageFileChooser &chooser)
    : m_previous(s_chooser)
{
    s_chooser = &chooser;
}

ScopedImageFileChooser::~ScopedImageFileChooser()
{
    s_chooser = m_previous;
}

std::optional<QString> pictureError(const QByteArray &bytes, const AppLocalizations &loc)
{
    // QBuffer needs a QByteArray it can point at, so the const input is read through this copy.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The format comes from the content, so a PNG named .jpg passes and a text file named .png is
    // refused here.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return loc.pick(u"Choisissez une image PNG ou JPG", u"Choose a PNG or JPG image");
    // size() reads only the header, so a zero or invalid size is refused before any decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return loc.pick(u"Ce fichier n'est pas une image valide", u"This file is not a valid picture");
    // Decoded small: a JPEG is read straight at that size, whatever the photo's own.
    reader.setScaledSize(size.scaled(checkSide, checkSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // For example, a 4000x3000 photo is read at 64x48; a 1x1000 strip would scale to 0x64, which
    // expandedTo raises to 1x64.
    if (reader.read().isNull())
        return loc.pick(u"Ce fichier n'est pas une image valide", u"This file is not a valid picture");
    return std::nullopt;
}

PictureFile readPictureFile(const QString &path, qint64 maxBytes, const AppLocalizations &loc)
{
    // Built up front because two checks use it; 5 MiB shows as 5.
    const QString tooLarge =
        loc.pick(u"L'image dépasse %1 Mo", u"The picture is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(loc.pick(u"Impossible de lire ce fichier", u"This file cannot be read"));
    // The size is checked before anything is read, so a huge file is never loaded.
    if (file.size() > maxBytes)
        return refused(tooLarge);
    // Reading one byte past the limit catches a file whose contents exceed what size() reported.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refused(tooLarge);
    if (const std::optional<QString> error = pictureError(bytes, loc))
        return refused(*error);
    return {.bytes = std::move(bytes), .error = std::nullopt};
}

QByteArray storedPicture(const QByteArray &bytes, PictureKeep keep)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Any transformation means an orientation tag is set, so the JPEG is re-encoded upright rather
    // than kept as is.
    const bool upright = reader.transformation() == QImageIOHandler::TransformationNone;
    const bool fits = size.width() <= keep.maxSide && size.height() <= keep.maxSide;
    if (format == "jpeg" && upright && fits && bytes.size() <= keep.maxBytes)
        return bytes;
    // Decoded straight at the kept size: a JPEG is read reduced, never whole.
    if (!fits)
        reader.setScaledSize(
            size.scaled(keep.maxSide, keep.maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // JPEG holds no alpha, so the picture is first painted onto white and its see-through parts
    // come out white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    QByteArray encoded;
    // Qualities are tried from best down and the first encoding within maxBytes is kept; if none
    // fits, the quality-35 encoding is returned even though it is larger.
    for (const int quality : {85, 75, 65, 50, 35}) {
        encoded.clear();
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "JPEG", quality);
        if (encoded.size() <= keep.maxBytes)
            break;
    }
    return encoded;
}

std::optional<PictureFile> pickPicture(QWidget *parent, qint64 maxBytes)
{
    const std::optional<QString> path = imageFileChooser().chooseImageFile(parent);
    if (!path)
        return std::nullopt;
    return readPictureFile(*path, maxBytes, AppLocalizations::of());
}

std::optional<QByteArray> pickAcceptedPicture(QWidget *parent, qint64 maxBytes, PictureKeep keep)
{
    std::optional<PictureFile> picked = pickPicture(parent, maxBytes);
    if (!picked)
        return std::nullopt;
    const AppLocalizations &loc = AppLocalizations::of();
    // A refusal from reading shows its own message; an empty stored form means storedPicture could
    // not decode the bytes.
    if (picked->error) {
        displayToast(*picked->error, ToastKind::error);
        return std::nullopt;
    }
    QByteArray stored = storedPicture(picked->bytes, keep);
    if (stored.isEmpty()) {
        displayToast(loc.pick(u"Ce fichier n'est pas une image valide", u"This file is not a valid picture"),
                     ToastKind::error);
        return std::nullopt;
    }
    return stored;
}

} // namespace quelmo
