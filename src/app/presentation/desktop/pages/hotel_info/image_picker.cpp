/*
 * Reads a chosen picture file into checked bytes, with a swappable way of choosing the file.
 * imageFileChooser returns the chooser installed by the innermost ScopedImageFileChooser, or a
 * file dialog when none is installed. pickImage asks that chooser for a path and passes it to
 * readImageFile, which refuses files over maxImageFileSize, unreadable files and data Qt cannot
 * decode, each with a message in the language of the given localizations.
 */
#include "app/presentation/desktop/pages/hotel_info/image_picker.h"

#include "l10n/app_localizations.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace quelmo {
namespace {

class FileDialogChooser final : public ImageFileChooser
{
public:
    std::optional<QString> chooseImageFile(QWidget *parent) override
    {
        const AppLocalizations &loc = AppLocalizations::of();
        const QString path =
            QFileDialog::getOpenFileName(parent, loc.pick(u"Choisir une image", u"Choose a picture"),
                                         QString(), QStringLiteral("Images (*.png *.jpg *.jpeg)"));
        // An empty path is what the dialog returns when the user cancels.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

// Null means the file dialog is used; only ScopedImageFileChooser sets it.
ImageFileChooser *s_chooser = nullptr;

ImageFileChooser &fileDialogChooser()
{
    static FileDialogChooser s_dialog;
    return s_dialog;
}

PickedImage refused(QStringView french, QStringView english, const AppLocalizations &loc)
{
    return {.bytes = {}, .error = ImageFileError{loc.pick(french, english)}};
}

} // namespace

ImageFileChooser &imageFileChooser()
{
    return s_chooser ? *s_chooser : fileDialogChooser();
}

// Keeping the previous chooser lets overrides nest: each destructor puts back the one it replaced.
ScopedImageFileChooser::ScopedImageFileChooser(ImageFileChooser &chooser)
    : m_previous(s_chooser)
{
    s_chooser = &chooser;
}

ScopedImageFileChooser::~ScopedImageFileChooser()
{
    s_chooser = m_previous;
}

PickedImage readImageFile(const QString &path, const AppLocalizations &loc)
{
    const QFileInfo info(path);
    // The size is checked before anything is read, so a huge file is never loaded.
    if (info.exists() && info.size() > maxImageFileSize)
        return refused(u"L'image dépasse 5 Mo", u"The picture is larger than 5 MB", loc);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(u"Impossible de lire ce fichier", u"This file cannot be read", loc);
    // One byte past the limit is read so an oversized file is still caught here, even if its size
    // was unknown or changed: exactly 5 MiB passes, 5 MiB + 1 byte is refused.
    QByteArray bytes = file.read(maxImageFileSize + 1);
    if (bytes.size() > maxImageFileSize)
        return refused(u"L'image dépasse 5 Mo", u"The picture is larger than 5 MB", loc);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged from the bytes, not the file name's extension.
    reader.setDecideFormatFromContent(true);
    // canRead looks only at the header; decoding the whole image also refuses truncated files. The
    // decoded image is dropped and the original bytes are returned.
    if (!reader.canRead() || reader.read().isNull())
        return refused(u"Ce fichier n'est pas une image valide", u"This file is not a valid picture", loc);
    return {.bytes = bytes, .error = std::nullopt};
}

std::optional<PickedImage> pickImage(QWidget *parent)
{
    const std::optional<QString> path = imageFileChooser().chooseImageFile(parent);
    if (!path)
        return std::nullopt;
    return readImageFile(*path, AppLocalizations::of());
}

} // namespace quelmo
