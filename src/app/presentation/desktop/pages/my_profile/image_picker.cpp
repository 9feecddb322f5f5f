/*
 * Provides the process-wide image picker, a file dialog unless an override is installed. Each
 * ScopedImagePickerOverride installs one and restores the previous one when destroyed, so
 * overrides nest. readPictureFile opens a chosen path and rejects files that are unreadable, over
 * the size limit, not PNG or JPEG by content, or undecodable. Otherwise it returns the bytes it
 * read.
 */
#include "app/presentation/desktop/pages/my_profile/image_picker.h"

#include "l10n/app_localizations.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>

namespace quelmo {
namespace {

class FileDialogPicker final : public ImagePicker
{
public:
    std::optional<QString> pickImage(QWidget *parent) override
    {
        const AppLocalizations &loc = AppLocalizations::of();
        const QString path =
            QFileDialog::getOpenFileName(parent, loc.pick(u"Importer une image", u"Upload an image"),
                                         QString(), QStringLiteral("Images (*.png *.jpg *.jpeg)"));
        // Cancelling the dialog returns an empty path, reported as no choice.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

ImagePicker *s_override = nullptr;

} // namespace

ImagePicker &imagePicker()
{
    static FileDialogPicker s_fileDialog;
    // An installed override always wins over the file dialog.
    return s_override ? *s_override : s_fileDialog;
}

// The previous override is stored, so nested overrides unwind in reverse order.
ScopedImagePickerOverride::ScopedImagePickerOverride(ImagePicker &picker)
    : m_previous(s_override)
{
    s_override = &picker;
}

ScopedImagePickerOverride::~ScopedImagePickerOverride()
{
    s_override = m_previous;
}

PictureFile readPictureFile(const QString &path, const AppLocalizations &loc)
{
    const QString notAPicture = loc.pick(u"Choisissez une image PNG ou JPG", u"Choose a PNG or JPG image");
    const QString tooLarge =
        loc.pick(u"L'image est trop volumineuse (2 Mo au maximum)", u"The image is too large (2 MB at most)");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {.error = loc.pick(u"Le fichier n'a pas pu être lu", u"The file could not be read")};
    // The size first, so that a huge file is never read into memory.
    if (file.size() > maxPictureFileBytes)
        return {.error = tooLarge};
    // Reading one byte past the limit catches a file that grew after the size check.
    QByteArray bytes = file.read(maxPictureFileBytes + 1);
    if (bytes.size() > maxPictureFileBytes)
        return {.error = tooLarge};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is read from the content, not from the file's name.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // The reader guesses the format from the bytes, and only PNG and JPEG pass.
    if (format != "png" && format != "jpeg")
        return {.error = notAPicture};
    // Decoding the whole image rejects truncated or corrupt data that still carries a valid
    // header.
    if (reader.read().isNull())
        return {.error = notAPicture};
    return {.bytes = std::move(bytes)};
}

} // namespace quelmo
