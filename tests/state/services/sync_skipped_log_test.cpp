#include "state/services/sync_service.h"

#include "base/log_service.h"
#include "data/dao/sync_dao.h"

#include "support/sync_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

class SyncSkippedLogTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        LogService::setDocumentsFolderOverride(m_documents.path());
        await(LogService::init());
    }
    void TearDown() override
    {
        LogService::setDocumentsFolderOverride(QString());
        SyncFixture::TearDown();
    }

    // Every pull of the amenities is answered with these records, as a server that keeps sending
    // what the application could not store.
    void answerAmenities(const QJsonArray &records)
    {
        server.clearFaults();
        server.addFault(QStringLiteral("amenities/sync"),
                        {.times = 0, .status = 200, .body = QJsonObject{{"result", records}}});
    }

    static QJsonObject amenity(const QString &id, const QString &updatedAt)
    {
        return QJsonObject{{"id", id}, {"label", "Sauna"}, {"updatedAt", updatedAt}};
    }

    static int pullAmenities() { return await(SyncService::syncCollection(QStringLiteral("amenities"))); }

    static QString log()
    {
        QFile file(LogService::instance().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempDir m_documents;
};

} // namespace

// A record whose "updatedAt" is a megabyte of text that is no time, sent again at every run: it is
// logged once, by collection, id and a short reason, never its value; again when it changes, and
// again when it breaks anew after having been stored.
TEST_F(SyncSkippedLogTest, anUnreadableRecordIsLoggedOnceShortlyUntilItChanges)
{
    const QString huge(1 << 20, u'x');
    const QString id = QStringLiteral("amenity-unreadable");
    answerAmenities({amenity(id, huge)});
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(pullAmenities(), 1);

    QString text = log();
    EXPECT_LT(text.size(), 2000);
    EXPECT_EQ(text.count(id), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("\"amenities\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"updatedAt\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("(1048576 characters) is not an ISO-8601 time")));
    EXPECT_FALSE(text.contains(QString(64, u'x')));

    const QString other(1 << 20, u'y');
    answerAmenities({amenity(id, other)});
    EXPECT_EQ(pullAmenities(), 1);
    EXPECT_EQ(pullAmenities(), 1);
    EXPECT_EQ(log().count(id), 2);

    // Stored once readable, then broken as at first: that is news again.
    answerAmenities({amenity(id, QStringLiteral("2024-01-05T09:00:00.000Z"))});
    EXPECT_EQ(pullAmenities(), 0);
    answerAmenities({amenity(id, huge)});
    EXPECT_EQ(pullAmenities(), 1);
    text = log();
    EXPECT_EQ(text.count(id), 3);
    EXPECT_LT(text.size(), 6000);
}

// A refused record is logged with the version it came in. A record held for days, which the
// server sends again in a new version at every run for the same reason, adds nothing to the log
// (the newest copy is kept to be tried); a new reason is logged again.
TEST_F(SyncSkippedLogTest, aHeldRecordIsLoggedAgainOnlyWhenItsReasonChanges)
{
    const QString id = QStringLiteral("amenity-without-label");
    const auto refused = [&id](const QString &stamp, const QJsonValue &label = QJsonValue::Null) {
        return QJsonObject{{"id", id}, {"label", label}, {"updatedAt", stamp}};
    };
    answerAmenities({refused(QStringLiteral("2024-01-05T09:00:00.000Z"))});
    EXPECT_EQ(pullAmenities(), 1);
    EXPECT_EQ(pullAmenities(), 1); // the same answer again: still held, not logged again
    EXPECT_EQ(log().count(id), 1);
    EXPECT_TRUE(log().contains(id + QStringLiteral(" (updatedAt 2024-01-05T09:00:00.000Z): ")));
    const qsizetype size = log().size();
    for (int run = 1; run <= 5; ++run) {
        answerAmenities({refused(QStringLiteral("2024-01-05T1%1:00:00.000Z").arg(run))});
        EXPECT_EQ(pullAmenities(), 1);
    }
    EXPECT_EQ(log().size(), size) << "a record held for the same reason is not logged at every run";
    const QList<HeldEntry> held = await(SyncMetaDao::allHeldRecords());
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.front().held.record.value("updatedAt").toString(), "2024-01-05T15:00:00.000Z")
        << "the newest copy is the one kept";

    answerAmenities({refused(QStringLiteral("2024-01-05T16:00:00.000Z"), 42)});
    EXPECT_EQ(pullAmenities(), 1);
    EXPECT_EQ(log().count(id), 2);
    EXPECT_TRUE(log().contains(id + QStringLiteral(" (updatedAt 2024-01-05T16:00:00.000Z): ")));
}
