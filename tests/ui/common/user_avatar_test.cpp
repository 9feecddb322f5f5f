/*
 * Checks what the avatar widget draws and in what order of preference. Picture bytes come first,
 * then a link, then the initials of a name, then a person icon. It also checks that unreadable
 * sources leave the default look, how initials are taken, the tap and edit callbacks with their
 * geometry, and the preview dialog. The fixture puts a blue picture both in a temporary file and
 * behind a local HTTP route, so a picture fetched from the link can be told apart by colour from
 * red bytes.
 */
#include "ui/common/preview_dialog.h"
#include "ui/common/user_avatar.h"
#include "components_fixture.h"
#include "platform/widgets/network_image_view.h"
#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QUuid>

using namespace quelmo;
using quelmo::test::spinUntil;
using Source = UserAvatar::Source;

namespace {

// Every pixel of the 8 × 8 picture has the one colour, so sampling pixel (0, 0) is enough to tell
// which source is on screen.
QByteArray pngOf(const QColor &color)
{
    return test::pngOf({8, 8}, color);
}

class UserAvatarTest : public test::ComponentsTest
{
protected:
    void SetUp() override
    {
        ComponentsTest::SetUp();
        // The file copy is used only by the unreadable-picture test, to show that a link to a
        // local path is not followed.
        pictureFile = folder.path() + QStringLiteral("/face.png");
        QFile file(pictureFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(Qt::blue));
        // The route matches the path alone, so the unique query added below still reaches this
        // handler on every request.
        server.route("/face.png", [] { return QHttpServerResponse("image/png", pngOf(Qt::blue)); });
        // Port 0 lets the system pick a free port; listen returns that port, or 0 on failure,
        // which the assertion stops on.
        const int port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_GT(port, 0);
        // A path of this test's own: the shared on-disk cache outlives the test.
        pictureLink = QStringLiteral("http://127.0.0.1:%1/face.png?t=%2")
                          .arg(port)
                          .arg(QUuid::createUuid().toString(QUuid::Id128));
    }

    QString pictureUrl() const { return pictureLink; }

    test::TempDir folder;
    QString pictureFile;
    QHttpServer server;
    QString pictureLink;
};

TEST_F(UserAvatarTest, picture_isTheBytesThenTheLinkThenTheInitials)
{
    UserAvatar both(
        {.imageUrl = pictureUrl(), .bytes = pngOf(Qt::red), .size = 40, .name = QStringLiteral("Ada")},
        &window);
    EXPECT_EQ(both.source(), Source::bytes);
    EXPECT_TRUE(both.isShowingPicture());
    EXPECT_EQ(both.imageView()->image().pixelColor(0, 0), QColor(Qt::red));
    // An empty URL on the image view proves that, once bytes are given, the link is never handed
    // over for fetching.
    EXPECT_TRUE(both.imageView()->url().isEmpty()); // the link is not even fetched

    UserAvatar link({.imageUrl = pictureUrl(), .size = 40, .name = QStringLiteral("Ada Lovelace")}, &window);
    EXPECT_EQ(link.source(), Source::url);
    // A picture from a link arrives only after the local server answers, so the event loop is spun
    // until it shows.
    EXPECT_TRUE(spinUntil([&] { return link.isShowingPicture(); }));
    EXPECT_EQ(link.imageView()->image().pixelColor(0, 0), QColor(Qt::blue));

    UserAvatar named({.size = 40, .name = QStringLiteral("Ada Lovelace")}, &window);
    EXPECT_EQ(named.source(), Source::initials);
    EXPECT_EQ(named.initials(), QStringLiteral("AL"));
    EXPECT_FALSE(named.isShowingPicture());

    // With no link, no bytes and no name, only the icon is left.
    UserAvatar nobody({.size = 40}, &window);
    EXPECT_EQ(nobody.source(), Source::personIcon);

    // The header changes its user in place.
    nobody.setPicture(QString(), pngOf(Qt::green), QStringLiteral("Bob"));
    EXPECT_EQ(nobody.source(), Source::bytes);
    EXPECT_TRUE(nobody.isShowingPicture());
    // Dropping the bytes while keeping the name falls back to initials, so each call weighs all
    // three arguments again rather than keeping the previous source.
    nobody.setPicture(QString(), QByteArray(), QStringLiteral("Bob"));
    EXPECT_EQ(nobody.source(), Source::initials);
    EXPECT_FALSE(nobody.isShowingPicture());
}

TEST_F(UserAvatarTest, unreadablePicture_leavesTheDefaultLookShowing)
{
    UserAvatar missing(
        {.imageUrl = QUrl::fromLocalFile(folder.path() + QStringLiteral("/none.png")).toString(),
         .name = QStringLiteral("Ada")},
        &window);
    // Loading a missing file fails asynchronously; the loop waits for the failed state before
    // checking that nothing is shown.
    EXPECT_TRUE(
        spinUntil([&] { return missing.imageView()->state() == widgets::NetworkImageView::State::failed; }));
    EXPECT_FALSE(missing.isShowingPicture());

    // A link from the server to a picture on this machine is not followed: the initials show.
    UserAvatar local({.imageUrl = QUrl::fromLocalFile(pictureFile).toString(), .name = QStringLiteral("Ada")},
                     &window);
    // Running the pending events is enough here: the local link is failed without any wait for a
    // loader.
    test::drainEvents();
    EXPECT_EQ(local.imageView()->state(), widgets::NetworkImageView::State::failed);
    EXPECT_FALSE(local.isShowingPicture());

    // Bytes that do not decode as an image are judged at construction, so no waiting is needed
    // before the check.
    UserAvatar garbage(
        {.bytes = QByteArrayLiteral("<html>not a picture</html>"), .name = QStringLiteral("Ada")}, &window);
    EXPECT_FALSE(garbage.isShowingPicture());
}

TEST_F(UserAvatarTest, initials_takeTheFirstTwoRealWords)
{
    // The word "null" is skipped, outer spaces are trimmed, a name of only spaces gives no
    // letters, and a lowercase accented first letter comes back as a capital.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("front desk team"), QStringLiteral("FD")},
        {QStringLiteral("null desk"), QStringLiteral("D")},
        {QStringLiteral("  desk  "), QStringLiteral("D")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("élodie"), QStringLiteral("É")},
    };
    for (const auto &[name, initials] : cases)
        EXPECT_EQ(UserAvatar::initialsOf(name), initials) << name.toStdString();

    // Spaces alone are a name: the coloured disc with no letters, not the person icon.
    UserAvatar blank({.name = QStringLiteral("   ")});
    EXPECT_EQ(blank.source(), Source::initials);
}

TEST_F(UserAvatarTest, tapAndEdit_callTheirActions)
{
    int taps = 0;
    int edits = 0;
    auto *avatar = new UserAvatar(
        {.size = 80, .onTap = [&] { ++taps; }, .onEdit = [&] { ++edits; }, .isSquare = true}, &window);
    avatar->move(10, 10);
    avatar->show();
    // 80 px picture + 10 px overhang of the edit button = 90 × 90, with the button's corner on the
    // widget's corner.
    EXPECT_EQ(avatar->size(), QSize(90, 90)); // the edit button reaches 10 px beyond the picture
    ASSERT_NE(avatar->editButton(), nullptr);
    EXPECT_EQ(avatar->editButton()->geometry().bottomRight(), avatar->rect().bottomRight());

    // The point (20, 20) lies on the picture, well away from the button in the bottom-right
    // corner, so this click is a tap.
    QTest::mouseClick(avatar, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(avatar->editButton(), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    // The count of taps stays at 1, so a click on the edit button is not passed on as a tap as
    // well.
    EXPECT_EQ(taps, 1);

    // Without onEdit there is no button and so no 10 px overhang.
    UserAvatar plain({.size = 40});
    EXPECT_EQ(plain.size(), QSize(40, 40));
    EXPECT_EQ(plain.editButton(), nullptr);
}

TEST_F(UserAvatarTest, previewDialog_showsTheBytesElseTheLinkElseThePersonIcon)
{
    const std::tuple<QString, QByteArray, Source> cases[] = {
        {pictureUrl(), pngOf(Qt::red), Source::bytes},
        {pictureUrl(), QByteArray(), Source::url},
        {QString(), QByteArray(), Source::personIcon},
    };
    for (const auto &[link, bytes, expected] : cases) {
        // The QPointer turns null once the closed dialog is destroyed; the loop waits for that, so
        // each case starts with no earlier dialog left.
        QPointer<QDialog> dialog = previewDialog(&window, link, bytes);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        const auto *picture = dialog->findChild<UserAvatar *>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->source(), expected);
        // Whatever the source, the preview shows the picture at 500 × 500.
        EXPECT_EQ(picture->size(), QSize(500, 500));
        dialog->close();
        EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
    }
}

} // namespace
