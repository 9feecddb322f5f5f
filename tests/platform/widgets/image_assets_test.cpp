#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

QStringList svgFilesUnder(const QString &root)
{
    QStringList names;
    QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Every image of the source folder is compiled in, parses, draws something and nothing outside
// its own box (Qt's renderer does not clip to the view box, so a stray shape would spill over
// whatever lies beside the picture).
TEST(ImageAssetsTest, everySvgIsCompiledInAndRendersInsideItsBox)
{
    const QStringList onDisk = svgFilesUnder(QStringLiteral(QUELMO_IMAGES_DIR));
    ASSERT_FALSE(onDisk.isEmpty());
    EXPECT_EQ(svgFilesUnder(QStringLiteral(":/assets/images")), onDisk);

    for (const QString &name : onDisk) {
        SCOPED_TRACE(name.toStdString());
        QSvgRenderer renderer(QStringLiteral(":/assets/images/") + name);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_FALSE(renderer.defaultSize().isEmpty());

        // Drawn at most 64 px wide or high, in the middle of a 128 px square.
        const QSizeF size = QSizeF(renderer.defaultSize()).scaled(64, 64, Qt::KeepAspectRatio);
        const QRectF box(QPointF(64 - size.width() / 2, 64 - size.height() / 2), size);
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, box);
        painter.end();

        const QRect allowed = box.toAlignedRect().adjusted(-1, -1, 1, 1);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 8)
                    ++(allowed.contains(x, y) ? inside : outside);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}

// The names the screens ask for.
TEST(ImageAssetsTest, theLogosAndMenuIconsArePresent)
{
    for (const char *name :
         {"app_logo.svg", "app_logo_2.svg", "app_logo_white.svg", "logo_name.svg", "logo_name_white.svg",
          "auth_background.svg", "header_texture_primary.svg", "sidebar_icons/home.svg",
          "sidebar_icons/home_active.svg", "sidebar_icons/finance.svg",
          "settings_navbar_icons/audit_and_logs_active.svg", "house_keeper/maintenance.svg"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/images/") + QLatin1String(name))) << name;
}

} // namespace
