/*
 * Tests the demo data and the demo server program. One test seeds the fixture's server and signs
 * in as the administrator. It then checks that every pulled record reads with the client's models,
 * and that rooms, types, categories, amenities, the hotel and the group refer to one another
 * consistently. The other test runs the built demo program three times on one data file. The first
 * run prints a new administrator password. The second run reuses the file, prints no password and
 * mentions the reset option. The third run, with that option, prints a new password that replaces
 * the old one. DemoProgram starts the child process, collects its standard output until the banner
 * appears, and stops it.
 */
#include "demo_server/demo_data.h"
#include "server/client_models.h"
#include "server/server_fixture.h"

#include "platform/crypto/bcrypt.h"
#include "support/temp_dir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

// A set, because these checks only test whether an id is present.
QSet<QString> idsOf(const QJsonArray &records)
{
    QSet<QString> ids;
    for (const QJsonValue &record : records)
        ids.insert(record.toObject().value("id").toString());
    return ids;
}

TEST_F(ServerFixture, theDemoDataSetReadsWithEveryClientModelAndTheAdministratorSignsIn)
{
    // A low bcrypt cost keeps the hashing quick in the test.
    demo::seedDemoData(server, crypto::bcryptHash("demo-password", 4), serverTime);

    const auto anonymous = makeClient({});
    const QJsonObject signedIn =
        await(anonymous->post("auth/login",
                              QJsonObject{{"email", demo::adminEmail()}, {"password", "demo-password"}}))
            .data.toObject();
    EXPECT_EQ(UserModel::fromJson(signedIn.value("user").toObject()).role, UserRole::admin);
    // Every later pull in this test goes through a client that carries the administrator's token.
    client = makeClient(signedIn.value("accessToken").toString());

    std::map<QString, QJsonArray> pulled;
    for (const QString &collection : syncCollections()) {
        SCOPED_TRACE(collection.toStdString());
        pulled[collection] = pull(collection);
        for (const QJsonValue &record : pulled[collection])
            EXPECT_NO_THROW(clientModelReaders().value(collection)(record.toObject()));
    }

    ASSERT_EQ(pulled["hotels"].size(), 1);
    const HotelModel hotel = HotelModel::fromJson(pulled["hotels"][0].toObject());
    EXPECT_EQ(hotel.currency, "XAF");
    EXPECT_EQ(pulled["groups"].size(), 1);
    EXPECT_EQ(hotel.groupId, pulled["groups"][0].toObject().value("id").toString());
    EXPECT_EQ(pulled["payment-methods"].size(), 3);
    EXPECT_GE(pulled["extras"].size(), 3);
    EXPECT_TRUE(pulled["clients"].isEmpty());

    // Twelve priced rooms over two floors, every reference naming a record that is there.
    const QSet<QString> types = idsOf(pulled["room-types"]);
    const QSet<QString> categories = idsOf(pulled["room-categories"]);
    const QSet<QString> rooms = idsOf(pulled["rooms"]);
    const QSet<QString> amenities = idsOf(pulled["amenities"]);
    EXPECT_EQ(rooms.size(), 12);
    QSet<qint64> floors;
    for (const QJsonValue &record : pulled["rooms"]) {
        const RoomModel room = RoomModel::fromJson(record.toObject());
        // A room without a floor adds -1, which makes the set differ from {1, 2}.
        floors.insert(room.floor.value_or(-1));
        EXPECT_GT(room.price.value_or(0), 0);
        // A missing type id becomes an empty string, which is never in the set, so the check fails
        // for it.
        EXPECT_TRUE(types.contains(room.typeId.value_or(QString())));
        EXPECT_EQ(room.hotelId, hotel.id);
    }
    EXPECT_EQ(floors, QSet<qint64>({1, 2}));
    for (const QJsonValue &record : pulled["room-types"])
        EXPECT_TRUE(
            categories.contains(RoomTypeModel::fromJson(record.toObject()).categoryId.value_or(QString())));
    EXPECT_FALSE(pulled["room-amenities"].isEmpty());
    for (const QJsonValue &record : pulled["room-amenities"]) {
        const RoomAmenityModel link = RoomAmenityModel::fromJson(record.toObject());
        EXPECT_TRUE(rooms.contains(link.roomId.value_or(QString())));
        EXPECT_TRUE(amenities.contains(link.amenityId.value_or(QString())));
    }
    ASSERT_EQ(pulled["users"].size(), 1);
    EXPECT_EQ(UserModel::fromJson(pulled["users"][0].toObject()).hotelId, hotel.id);
}

// The demo server run as a child process on a free port.
class DemoProgram
{
public:
    // Starts the program and waits for its banner; returns the banner, or nothing on failure.
    std::optional<QString> start(const QStringList &arguments)
    {
        m_output.clear();
        // The path to the built program is set at compile time.
        m_process.setProgram(QString::fromUtf8(QUELMO_DEMO_SERVER));
        // Port 0 lets the system pick a free port, which the banner then reports.
        m_process.setArguments(QStringList{"--port", "0"} + arguments);
        // Standard error goes to the test's own output, so that only standard output is searched
        // for the banner.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // Reads output as it arrives for up to 30 seconds. It stops early once the banner shows or
        // the process has exited.
        const bool ready = spinUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                return m_output.contains("Listening") || m_process.state() == QProcess::NotRunning;
            },
            30s);
        // A timeout, or an exit without the banner, gives no result.
        if (!ready || !m_output.contains("Listening"))
            return std::nullopt;
        return m_output;
    }

    void stop()
    {
        // Asks the process to end, then waits up to ten seconds so the data file is released
        // before the next run.
        m_process.terminate();
        m_process.waitForFinished(10000);
    }

    static QString field(const QString &banner, const QString &pattern)
    {
        // MultilineOption makes ^ and $ match at each line of the banner. captured(1) is empty
        // when nothing matches.
        return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(banner).captured(1);
    }

private:
    QProcess m_process;
    QString m_output;
};

TEST(DemoServerProgram, printsTheAdministratorOnceReusesItsFileAndResetsThePasswordOnRequest)
{
    TempDir dir;
    const QStringList data{"--data", dir.filePath("demo.sqlite")};
    const auto signIn = [](const QString &baseUrl, const QString &email, const QString &password) {
        // A new client for each sign-in, because the port changes between runs.
        net::HttpClient client({.baseUrl = baseUrl, .connectTimeout = 10s, .receiveTimeout = 10s});
        // refusalOf gives status 0 when the request was not refused. A successful sign-in
        // therefore reads as 0, and a rejected one as 401.
        return refusalOf(client.post("auth/login", QJsonObject{{"email", email}, {"password", password}}))
            .status;
    };

    DemoProgram program;
    const std::optional<QString> first = program.start(data);
    ASSERT_TRUE(first) << "the demo server did not start";
    const QString baseUrl = DemoProgram::field(*first, R"(^BASE_URL=(http://127\.0\.0\.1:\d+/api/)$)");
    const QString email = DemoProgram::field(*first, R"(^Administrator e-mail: (\S+)$)");
    // The password must be exactly 16 characters with no spaces.
    const QString password = DemoProgram::field(*first, R"(^Administrator password: (\S{16})$)");
    ASSERT_FALSE(baseUrl.isEmpty()) << first->toStdString();
    EXPECT_EQ(email, demo::adminEmail());
    ASSERT_FALSE(password.isEmpty()) << first->toStdString();
    EXPECT_EQ(signIn(baseUrl, email, password), 0);
    program.stop();

    const std::optional<QString> again = program.start(data);
    ASSERT_TRUE(again);
    // Running again on the same file prints no password and points to the reset option instead.
    EXPECT_FALSE(again->contains(password));
    EXPECT_TRUE(again->contains("--reset-admin-password"));
    // The first password still works, which shows the data file was reused and not seeded again.
    EXPECT_EQ(signIn(DemoProgram::field(*again, R"(^BASE_URL=(\S+)$)"), email, password), 0);
    program.stop();

    const std::optional<QString> reset = program.start(data + QStringList{"--reset-admin-password"});
    ASSERT_TRUE(reset);
    const QString newPassword = DemoProgram::field(*reset, R"(^Administrator password: (\S{16})$)");
    const QString resetUrl = DemoProgram::field(*reset, R"(^BASE_URL=(\S+)$)");
    ASSERT_FALSE(newPassword.isEmpty());
    // The reset produces a different password, and only that one is accepted from then on.
    EXPECT_NE(newPassword, password);
    EXPECT_EQ(signIn(resetUrl, email, newPassword), 0);
    EXPECT_EQ(signIn(resetUrl, email, password), 401);
    program.stop();
}

} // namespace
} // namespace quelmo::test
