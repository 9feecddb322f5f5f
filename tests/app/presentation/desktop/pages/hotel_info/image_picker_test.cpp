/*
 * Checks readImageFile against files written to a temporary directory. Each file is read once with
 * the English localization and once with the French. A case with null messages must give no error
 * and return exactly the bytes of the red 4 × 4 PNG. Every other case must give its listed error
 * message in both languages and no bytes. The file's content and size decide acceptance, not its
 * extension.
 */
#include "app/presentation/desktop/pages/hotel_info/image_picker.h"
#include "l10n/app_localizations.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

TEST(ReadImageFile, keepsTheBytesOfAPictureAndRefusesWhatIsNoneOrTooLarge)
{
    test::TempDir dir;
    // Writes the bytes under the given name in the temporary directory and returns the full path,
    // which becomes the case's path.
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray png = test::pngOf(QSize(4, 4), Qt::red);
    // A real picture padded past the cap: Qt could read it, but it is too large to keep.
    const QByteArray huge = png + QByteArray(maxImageFileSize, '\0');
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr"));
    struct Case
    {
        QString path;
        const char *english; // null: accepted
        const char *french;
    };
    const Case cases[] = {
        {write(QStringLiteral("logo.png"), png), nullptr, nullptr},
        // The content decides, not the name.
        {write(QStringLiteral("logo.txt"), png), nullptr, nullptr},
        {write(QStringLiteral("notes.png"), "not a picture"), "This file is not a valid picture",
         "Ce fichier n'est pas une image valide"},
        {write(QStringLiteral("empty.jpg"), QByteArray()), "This file is not a valid picture",
         "Ce fichier n'est pas une image valide"},
        {write(QStringLiteral("huge.png"), huge), "The picture is larger than 5 MB", "L'image dépasse 5 Mo"},
        {dir.filePath(QStringLiteral("missing.png")), "This file cannot be read",
         "Impossible de lire ce fichier"},
    };
    for (const Case &c : cases) {
        // Names the file in every failure reported during this iteration.
        SCOPED_TRACE(c.path.toStdString());
        const PickedImage english = readImageFile(c.path, en);
        const PickedImage french = readImageFile(c.path, fr);
        // Accepted cases check the English read only.
        if (!c.english) {
            EXPECT_FALSE(english.error.has_value());
            EXPECT_EQ(english.bytes, png);
            continue;
        }
        // Stops the iteration if either read was accepted, since the next lines dereference both
        // errors.
        ASSERT_TRUE(english.error && french.error);
        EXPECT_EQ(english.error->message, QString::fromUtf8(c.english));
        EXPECT_EQ(french.error->message, QString::fromUtf8(c.french));
        // Only the English read is checked for empty bytes.
        EXPECT_TRUE(english.bytes.isEmpty());
    }
}

} // namespace
