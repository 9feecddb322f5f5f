#pragma once

// The application's services over test stand-ins, for the tests of the core, the services and
// the providers: a database file, a preferences file and the in-memory secure store in a fresh
// folder, the HTTP client pointed at the loopback server, and connectivity set by hand.
// Header-only: the test executables that include it link quelmo_app_state.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/user_table.h"
#include "data/local_storage/storage_service.h"
#include "state/app_connectivity.h"
#include "state/config.h"
#include "state/http.h"
#include "platform/clock.h"
#include "platform/net/connectivity.h"
#include "platform/storage/memory_secure_store.h"
#include "support/async_test.h"
#include "support/builders.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quelmo::test {

class AppFixture : public ::testing::Test
{
protected:
    // Runs `f` as one job on the application's database and returns its result.
    template<class F>
    static auto job(F f)
    {
        return test::job(std::move(f));
    }

    void SetUp() override
    {
        setSharedClockOffset(std::nullopt); // what another test's server taught is not this one's
        ASSERT_TRUE(server.start());
        AppDatabase::resetForTesting(dir.path());
        StorageService::setSecureStoreForTesting(secure);
        await(StorageService::init(dir.filePath(QStringLiteral("preferences.ini"))));
        await(Http::init({.baseUrl = server.baseUrl(),
                          .connectTimeout = std::chrono::seconds(10),
                          .receiveTimeout = std::chrono::seconds(10)}));
    }

    void TearDown() override
    {
        Http::resetForTesting();
        StorageService::resetForTesting();
        Config::resetForTesting();
        drainEvents();
        setSharedClockOffset(std::nullopt);
    }

    // A row of the local users table, as the synchronisation leaves it.
    void insertLocalUser(const QString &id, const QString &email, const QString &passwordHash,
                         bool deleted = false)
    {
        const UsersTable users = db().users();
        await(db().transaction([=](sql::Connection &c) {
            UsersCompanion row{.name = Value(QStringLiteral("Local ") + id),
                               .role = Value(UserRole::reception),
                               .email = Value(email),
                               .password = Value(passwordHash),
                               .isActive = Value(true),
                               .hotelId = Value(QStringLiteral("h1"))};
            row.id = Value(id);
            if (deleted)
                row.deletedAt = Value(std::optional<QDateTime>(QDateTime::currentDateTimeUtc()));
            insert(c, row);
        }));
    }

    TempDir dir;
    LoopbackServer server;
    std::shared_ptr<storage::MemorySecureStore> secure = std::make_shared<storage::MemorySecureStore>();
    net::ManualConnectivity connectivity{true};
    ScopedConnectivityOverride connectivityOverride{connectivity};
};

} // namespace quelmo::test
