/*
 * Tests the clock offset notice: clockOffsetText's wording in English and French, and
 * noticeClockOffsetOnce's rule of a single warning toast. The fixture installs a toast overlay and
 * resets the once-only state before each test. Afterwards it dismisses the toasts, forgets the
 * shared offset and resets again, because all three outlast a single test.
 */
#include "ui/common/clock_notice.h"
#include "ui/common/toasts.h"
#include "components_fixture.h"
#include "platform/clock.h"

using namespace quelmo;

namespace {

class ClockNoticeTest : public test::ComponentsTest
{
protected:
    void SetUp() override
    {
        ComponentsTest::SetUp();
        installToastOverlay(&window);
        resetClockNoticeForTesting();
    }

    void TearDown() override
    {
        toastOverlay()->dismissAll();
        setSharedClockOffset(std::nullopt);
        resetClockNoticeForTesting();
        ComponentsTest::TearDown();
    }
};

TEST_F(ClockNoticeTest, sayingHowFarThisClockIsOffTheServersInBothLanguages)
{
    // Each case pairs an offset with text expected in each language. A negative offset reads as
    // this clock ahead of the server, a positive one as behind.
    struct Case
    {
        qint64 offsetMSecs;
        const char *english;
        const char *french;
    };
    const Case cases[] = {
        {-86'400'000, "This computer's clock is 1 day ahead of the server's", "avance de 1 jour sur"},
        {-3 * 86'400'000LL, "is 3 days ahead of", "avance de 3 jours sur"},
        {600'000, "This computer's clock is 10 min behind the server's", "retarde de 10 min sur"},
        {(2 * 60 + 5) * 60'000, "is 2 h 05 min behind", "retarde de 2 h 05 min sur"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offsetMSecs);
        EXPECT_TRUE(clockOffsetText(english, c.offsetMSecs).contains(QString::fromUtf8(c.english)))
            << clockOffsetText(english, c.offsetMSecs).toStdString();
        EXPECT_TRUE(clockOffsetText(french, c.offsetMSecs).contains(QString::fromUtf8(c.french)))
            << clockOffsetText(french, c.offsetMSecs).toStdString();
    }
}

TEST_F(ClockNoticeTest, aClockMoreThanFiveMinutesOffIsToldOnceAndAClockCloseToTheServersNever)
{
    // With no offset shared yet there is nothing to report.
    EXPECT_FALSE(noticeClockOffsetOnce()); // nothing learned yet
    setSharedClockOffset(4 * 60'000);
    // Four minutes off stays within the five minutes the test name allows, so no toast shows.
    EXPECT_FALSE(noticeClockOffsetOnce());
    EXPECT_TRUE(toastOverlay()->toasts().isEmpty());

    setSharedClockOffset(-86'400'000);
    ASSERT_TRUE(noticeClockOffsetOnce());
    ASSERT_EQ(toastOverlay()->toasts().size(), 1);
    EXPECT_EQ(toastOverlay()->toasts().front()->kind(), ToastKind::warning);
    EXPECT_EQ(toastOverlay()->toasts().front()->message(), clockOffsetText(english, -86'400'000));
    // The next runs say nothing more.
    EXPECT_FALSE(noticeClockOffsetOnce());
    EXPECT_EQ(toastOverlay()->toasts().size(), 1);
}

} // namespace
