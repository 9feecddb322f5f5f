#include "ui/common/picture_file.h"
#include "base/l10n/app_localizations.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QByteArray pictureAs(const char *format, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encoded(image, format);
}

class PictureFileTest : public testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    test::TempDir dir;
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr"));
};

// One check for logos, room pictures and user pictures: PNG or JPEG within the size cap, by
// content; every other format is refused, since the pictures are stored and sent to the server.
TEST_F(PictureFileTest, acceptsPngAndJpegWithinTheCapAndRefusesEverythingElse)
{
    const QByteArray png = test::pngOf(QSize(4, 4), Qt::red);
    const QByteArray jpeg = pictureAs("JPEG");
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>";
    const QByteArray cut = png.left(png.size() - 20); // the header, but not the whole picture
    const char *notPngOrJpeg[] = {"Choose a PNG or JPG image", "Choisissez une image PNG ou JPG"};
    const char *notValid[] = {"This file is not a valid picture", "Ce fichier n'est pas une image valide"};
    struct Case
    {
        QString path;
        qint64 cap;
        const char *const *message; // null: accepted
    };
    const char *tooLarge5[] = {"The picture is larger than 5 MB", "L'image dépasse 5 Mo"};
    const char *tooLarge2[] = {"The picture is larger than 2 MB", "L'image dépasse 2 Mo"};
    const char *unreadable[] = {"This file cannot be read", "Impossible de lire ce fichier"};
    const Case cases[] = {
        {write(QStringLiteral("logo.png"), png), maxPictureBytes, nullptr},
        {write(QStringLiteral("photo.jpg"), jpeg), maxUserPictureBytes, nullptr},
        // The content decides, not the name.
        {write(QStringLiteral("logo.txt"), png), maxPictureBytes, nullptr},
        {write(QStringLiteral("logo.png.svg"), svg), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("scan.bmp"), pictureAs("BMP")), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("icon.xpm"), pictureAs("XPM")), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("raw.ppm"), pictureAs("PPM")), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("notes.png"), "not a picture"), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("empty.jpg"), QByteArray()), maxPictureBytes, notPngOrJpeg},
        {write(QStringLiteral("cut.png"), cut), maxPictureBytes, notValid},
        // A real picture padded past the cap: Qt could read it, but it is too large to keep.
        {write(QStringLiteral("huge.png"), png + QByteArray(maxPictureBytes, '\0')), maxPictureBytes,
         tooLarge5},
        {write(QStringLiteral("big.png"), png + QByteArray(maxUserPictureBytes, '\0')), maxUserPictureBytes,
         tooLarge2},
        {dir.filePath(QStringLiteral("missing.png")), maxPictureBytes, unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PictureFile english = readPictureFile(c.path, c.cap, en);
        const PictureFile french = readPictureFile(c.path, c.cap, fr);
        if (!c.message) {
            EXPECT_FALSE(english.error.has_value()) << english.error.value_or(QString()).toStdString();
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(english.bytes, file.readAll()); // unchanged
            continue;
        }
        ASSERT_TRUE(english.error && french.error);
        EXPECT_EQ(*english.error, QString::fromUtf8(c.message[0]));
        EXPECT_EQ(*french.error, QString::fromUtf8(c.message[1]));
        EXPECT_TRUE(english.bytes.isEmpty());
    }
}

// A large phone photo is accepted: the check never decodes it at its full size. Qt refuses to
// decode a picture that needs more than its allocation limit (128 MB by default, which a 48 MP
// photo passes); the limit is lowered here so that a 4000 x 3000 photo (48 MB decoded) stands for one.
TEST_F(PictureFileTest, aPhotoLargerThanQtDecodesAtOnceIsAccepted)
{
    QImage photo(4000, 3000, QImage::Format_RGB888);
    photo.fill(QColor(30, 120, 200));
    const QByteArray jpeg = encoded(photo, "JPEG");
    ASSERT_LT(jpeg.size(), maxUserPictureBytes);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(16);
    {
        QByteArray data = jpeg;
        QBuffer buffer(&data);
        QImageReader whole(&buffer);
        EXPECT_TRUE(whole.read().isNull()) << "the full-size decoding is refused";
    }
    const PictureFile picked =
        readPictureFile(write(QStringLiteral("IMG_0001.JPG"), jpeg), maxUserPictureBytes, en);
    QImageReader::setAllocationLimit(limit);
    EXPECT_FALSE(picked.error.has_value()) << picked.error.value_or(QString()).toStdString();
    EXPECT_EQ(picked.bytes, jpeg);
}

// A chosen picture is kept at the size it is shown at: a large photo, a sideways photo, a PNG
// with transparency and a noisy photo that compresses badly all become upright JPEGs within the
// kept side and bytes; a small upright JPEG is kept as it came.
TEST_F(PictureFileTest, aChosenPictureIsKeptUprightAsAJpegWithinItsSideAndBytes)
{
    QImage noisy(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x)
            line[x] = qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256);
    }
    QByteArray sideways;
    {
        QImage portrait(1200, 800, QImage::Format_RGB32); // shown 800 wide, 1200 tall
        portrait.fill(Qt::darkGreen);
        QBuffer buffer(&sideways);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(portrait));
    }
    QImage clear(1000, 1000, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        PictureKeep keep;
        QSize shown; // the kept picture's size
    };
    const Case cases[] = {
        {"noisy photo", encoded(noisy, "JPEG"), userPictureKeep, QSize(512, 341)},
        {"noisy photo for a room", encoded(noisy, "PNG"), roomPictureKeep, QSize(1024, 682)},
        {"sideways photo", sideways, logoKeep, QSize(341, 512)},
        {"transparent PNG", encoded(clear, "PNG"), logoKeep, QSize(512, 512)},
        {"small PNG", encoded(QImage(200, 100, QImage::Format_RGB32), "PNG"), userPictureKeep, QSize(200, 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray kept = storedPicture(c.bytes, c.keep);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_LE(kept.size(), c.keep.maxBytes);
        QByteArray data = kept;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), c.shown);
        if (QByteArrayView(c.name) == "transparent PNG") {
            EXPECT_EQ(QColor(image.pixel(10, 10)).lightness(), 255) << "transparency laid on white";
        }
    }

    const QByteArray small = encoded(QImage(300, 300, QImage::Format_RGB32), "JPEG");
    EXPECT_EQ(storedPicture(small, userPictureKeep), small);
    EXPECT_TRUE(storedPicture(QByteArray("not a picture"), userPictureKeep).isEmpty());
}

} // namespace
