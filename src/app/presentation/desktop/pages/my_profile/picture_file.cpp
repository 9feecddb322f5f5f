#include "app/presentation/desktop/pages/my_profile/picture_file.h"

#include "l10n/app_localizations.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace quelmo {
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
    QByteArray bytes = file.read(maxPictureFileBytes + 1);
    if (bytes.size() > maxPictureFileBytes)
        return {.error = tooLarge};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is read from the content, not from the file's name.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return {.error = notAPicture};
    if (reader.read().isNull())
        return {.error = notAPicture};
    return {.bytes = std::move(bytes)};
}

} // namespace quelmo
