#include "platform/widgets/network_image_cache.h"
#include "platform/widgets/network_image_view.h"

#include "support/async_test.h"
#include "support/chunked_flood.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

using quelmo::test::spinUntil;
using quelmo::test::TempDir;
using quelmo::widgets::NetworkImageCache;
using quelmo::widgets::NetworkImageView;
using State = quelmo::widgets::NetworkImageView::State;
using quelmo::test::pngOf;

namespace {

// A loopback server with a picture, a page that is not a picture and a missing path; it counts
// the requests of each path.
class NetworkImageViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        server.route("/avatar.png", [this] {
            ++requests["/avatar.png"];
            return QHttpServerResponse("image/png", picture);
        });
        server.route("/page.html", [this] {
            ++requests["/page.html"];
            return QHttpServerResponse("text/html", QByteArrayLiteral("<html>not found</html>"));
        });
        server.route("/missing.png", [this] {
            ++requests["/missing.png"];
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        const int port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_GT(port, 0);
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    QUrl url(const QString &path) const { return QUrl(base + path); }

    QByteArray picture = pngOf({30, 20}, Qt::red);
    QHttpServer server;
    QString base;
    QHash<QString, int> requests;
    TempDir folder;
    NetworkImageCache cache{folder.filePath(QStringLiteral("images"))};
};

TEST_F(NetworkImageViewTest, secondLoad_isServedFromTheDiskCacheWithoutARequest)
{
    // Two views asking at the same time share one download.
    NetworkImageView first;
    NetworkImageView second;
    first.setCache(&cache);
    second.setCache(&cache);
    first.setUrl(url("/avatar.png"));
    second.setUrl(url("/avatar.png"));
    EXPECT_EQ(first.state(), State::loading);
    ASSERT_TRUE(
        spinUntil([&] { return first.state() != State::loading && second.state() != State::loading; }));
    EXPECT_EQ(first.state(), State::ready);
    EXPECT_EQ(second.state(), State::ready);
    EXPECT_EQ(first.image().size(), QSize(30, 20));
    EXPECT_EQ(requests.value("/avatar.png"), 1);
    EXPECT_EQ(cache.cached(url("/avatar.png")), picture);
    EXPECT_EQ(QDir(cache.directory()).entryList(QDir::Files).size(), 1);

    // A later view, even through another cache object on the same folder: no request at all.
    NetworkImageCache reopened(cache.directory());
    NetworkImageView later;
    later.setCache(&reopened);
    later.setUrl(url("/avatar.png"));
    EXPECT_EQ(later.state(), State::ready);
    EXPECT_EQ(later.image().pixelColor(0, 0), QColor(Qt::red));
    quelmo::test::drainEvents();
    EXPECT_EQ(requests.value("/avatar.png"), 1);
}

TEST_F(NetworkImageViewTest, failedLoads_showTheFallbackAndStoreNothing)
{
    for (const QString &path : {QStringLiteral("/missing.png"), QStringLiteral("/page.html")}) {
        SCOPED_TRACE(path.toStdString());
        NetworkImageView view;
        view.setCache(&cache);
        view.setUrl(url(path));
        ASSERT_TRUE(spinUntil([&] { return view.state() != State::loading; }));
        EXPECT_EQ(view.state(), State::failed);
        EXPECT_FALSE(cache.cached(url(path)).has_value());
    }
    // An address of another kind is refused without a request.
    NetworkImageView view;
    view.setCache(&cache);
    view.setUrl(QUrl(QStringLiteral("ftp://127.0.0.1/a.png")));
    EXPECT_TRUE(spinUntil([&] { return view.state() == State::failed; }));
}

TEST_F(NetworkImageViewTest, rawBytes_showWithoutTheCache)
{
    NetworkImageView view;
    view.setCache(&cache);
    view.setImageData(pngOf({8, 8}, Qt::blue));
    EXPECT_EQ(view.state(), State::ready);
    EXPECT_EQ(view.image().size(), QSize(8, 8));
    view.setImageData(QByteArrayLiteral("not a picture"));
    EXPECT_EQ(view.state(), State::failed);
}

// Links come from the server: only http and https are fetched. A picture that exists on this
// machine, in the resources or inside the link itself still gives the fallback.
TEST_F(NetworkImageViewTest, linksOfAnyOtherScheme_failWithoutReadingAnything)
{
    const QString file = folder.filePath(QStringLiteral("local.png"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pngOf({12, 6}, Qt::green));
    out.close();
    const QString inlined =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf({4, 4}, Qt::green).toBase64());
    const QUrl links[] = {
        QUrl::fromLocalFile(file),
        QUrl(QStringLiteral("file://127.0.0.1/share/local.png")),
        QUrl(QStringLiteral("FILE:") + file),
        QUrl(inlined),
        QUrl(QStringLiteral("qrc:/images/edit_image.png")),
        QUrl(QStringLiteral("ftp://127.0.0.1/a.png")),
        QUrl(QStringLiteral("http:local.png")),
    };
    for (const QUrl &link : links) {
        SCOPED_TRACE(link.toString().left(60).toStdString());
        NetworkImageView view;
        view.setCache(&cache);
        view.setUrl(link);
        quelmo::test::drainEvents();
        EXPECT_EQ(view.state(), State::failed);
        EXPECT_TRUE(view.image().isNull());
    }
    EXPECT_FALSE(QDir(cache.directory()).exists() && !QDir(cache.directory()).isEmpty());
}

// An answer past the size cap is cut off while it arrives, and nothing is stored.
TEST_F(NetworkImageViewTest, answerOverTheSizeCap_failsAndStoresNothing)
{
    QByteArray large = pngOf({16, 16}, Qt::red);
    large.append(QByteArray(2 * 1024 * 1024, '\0'));
    server.route("/large.png", [large] { return QHttpServerResponse("image/png", large); });
    cache.setMaxBytes(256 * 1024);
    NetworkImageView view;
    view.setCache(&cache);
    view.setUrl(url("/large.png"));
    ASSERT_TRUE(spinUntil([&] { return view.state() != State::loading; }));
    EXPECT_EQ(view.state(), State::failed);
    EXPECT_FALSE(cache.cached(url("/large.png")).has_value());
}

// A link to a server that floods the connection with an answer without end: the download stops
// at the cap, neither the process nor the server getting far past it.
TEST_F(NetworkImageViewTest, floodingAnswer_isCutOffAtTheCapAndFails)
{
    constexpr qint64 megabyte = 1024 * 1024;
    quelmo::test::ChunkedFlood flood(256 * megabyte, QByteArray(1024 * 1024, '\x7f'));
    cache.setMaxBytes(8 * megabyte);
    NetworkImageView view;
    view.setCache(&cache);
    view.setUrl(QUrl(flood.url() + QStringLiteral("flood.png")));
    ASSERT_TRUE(spinUntil([&] { return view.state() != State::loading; }, std::chrono::seconds(60)));
    EXPECT_EQ(view.state(), State::failed);
    EXPECT_LT(flood.finish(), 64 * megabyte);
}

// A photo is decoded at the size it is shown, not at its own: a 4000 x 3000 photo on a 110 px
// tile holds about 60 KB of pixels instead of 48 MB, and is decoded again when the tile grows.
TEST_F(NetworkImageViewTest, aLargePhotoIsDecodedAtTheSizeItIsShown)
{
    QImage photo(4000, 3000, QImage::Format_RGB888);
    photo.fill(QColor(200, 40, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));

    NetworkImageView view;
    view.setFixedSize(110, 110);
    view.setImageData(jpeg);
    EXPECT_EQ(view.state(), State::ready);
    EXPECT_EQ(view.pictureSize(), QSize(4000, 3000));
    const qreal dpr = view.devicePixelRatioF();
    EXPECT_EQ(view.image().size(), (QSizeF(147, 110) * dpr).toSize()); // covers the tile
    EXPECT_LT(view.image().sizeInBytes(), 100 * 1024 * dpr * dpr);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(55, 55).red() > 150, true);

    view.setFit(NetworkImageView::Fit::contain);
    EXPECT_EQ(view.image().size(), (QSizeF(110, 83) * dpr).toSize());
    view.setFixedSize(400, 300);
    EXPECT_EQ(view.image().size(), (QSizeF(400, 300) * dpr).toSize());
}

// A photo taken sideways is shown upright, as its orientation tag says.
TEST_F(NetworkImageViewTest, aPhotoIsTurnedUprightAsItsOrientationTagSays)
{
    QImage photo(40, 20, QImage::Format_RGB888);
    photo.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(photo));
    NetworkImageView view;
    view.setFixedSize(100, 100);
    view.setImageData(jpeg);
    EXPECT_EQ(view.pictureSize(), QSize(20, 40));
    EXPECT_EQ(view.image().size(), QSize(20, 40) * view.devicePixelRatioF());
}

TEST_F(NetworkImageViewTest, circularView_coversItsBoxAndClipsTheCorners)
{
    NetworkImageView view;
    view.resize(40, 40);
    view.setCircular(true);
    view.setImageData(pngOf({80, 40}, Qt::red));
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(20, 1), QColor(Qt::red)); // covered top to bottom
    EXPECT_NE(drawn.pixelColor(1, 1), QColor(Qt::red));  // the corner lies outside the circle

    view.setCircular(false);
    view.setFit(NetworkImageView::Fit::contain);
    const QImage contained = view.grab().toImage();
    EXPECT_EQ(contained.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_NE(contained.pixelColor(20, 2), QColor(Qt::red)); // letterboxed: 40 x 20 in the middle
}

} // namespace
