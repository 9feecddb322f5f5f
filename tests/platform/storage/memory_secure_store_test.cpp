/*
 * Tests the in-memory secure store. Operations complete only on a later turn of the event loop and
 * take effect in the order they were called, even when awaited later. failNextOperation makes
 * exactly one following operation throw a SecureStoreError that names the operation and the key
 * but neither value, and it leaves the stored value as it was.
 */
#include "platform/storage/memory_secure_store.h"

#include "support/async_test.h"

#include <gtest/gtest.h>

using namespace quelmo;
using quelmo::storage::MemorySecureStore;
using quelmo::storage::SecureStoreError;
using quelmo::storage::SecureStoreOperation;

TEST(MemorySecureStore, keepsValuesAndCompletesOnlyOnALaterTurn)
{
    MemorySecureStore store;
    auto write = store.write(QStringLiteral("api_token_key"), QStringLiteral("access"));
    // The task is not ready straight after the call, so a write that is never awaited has not
    // taken effect.
    EXPECT_FALSE(write.isReady()); // a caller that forgets to await is not rescued
    test::await(std::move(write));
    EXPECT_EQ(test::await(store.read(QStringLiteral("api_token_key"))), QStringLiteral("access"));

    // Operations started together take effect in call order.
    auto first = store.write(QStringLiteral("api_token_key"), QStringLiteral("one"));
    auto second = store.write(QStringLiteral("api_token_key"), QStringLiteral("two"));
    // The read was started after both writes, so it sees "two" even though the tasks are awaited
    // one by one afterwards.
    auto read = store.read(QStringLiteral("api_token_key"));
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(test::await(std::move(read)), QStringLiteral("two"));

    test::await(store.remove(QStringLiteral("api_token_key")));
    // Removing a key that was never written succeeds.
    test::await(store.remove(QStringLiteral("never_written")));
    EXPECT_FALSE(test::await(store.read(QStringLiteral("api_token_key"))).has_value());
    // After the removal no keys are left.
    EXPECT_TRUE(store.keys().isEmpty());
}

TEST(MemorySecureStore, failsTheNextOperationOnlyAndChangesNothing)
{
    MemorySecureStore store;
    test::await(store.write(QStringLiteral("jwt_secret"), QStringLiteral("original")));

    struct Case
    {
        SecureStoreOperation operation;
        std::function<QCoro::Task<void>()> run;
    };
    // One case for each operation; the read is wrapped in a coroutine that drops its result, so
    // that all three cases fit one Task<void> signature.
    const Case cases[] = {
        {SecureStoreOperation::write,
         [&] { return store.write(QStringLiteral("jwt_secret"), QStringLiteral("replacement-value")); }},
        {SecureStoreOperation::remove, [&] { return store.remove(QStringLiteral("jwt_secret")); }},
        {SecureStoreOperation::read,
         [&]() -> QCoro::Task<void> { co_await store.read(QStringLiteral("jwt_secret")); }},
    };
    for (const Case &c : cases) {
        // The failure is armed again before each case, because each failing operation uses it up.
        store.failNextOperation(QStringLiteral("keyring locked"));
        try {
            test::await(c.run());
            ADD_FAILURE() << "no failure";
        } catch (const SecureStoreError &error) {
            EXPECT_EQ(error.operation(), c.operation);
            EXPECT_EQ(error.key(), QStringLiteral("jwt_secret"));
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(QStringLiteral("\"jwt_secret\": keyring locked")))
                << text.toStdString();
            // The error text must contain neither the stored value nor the value being written.
            EXPECT_FALSE(text.contains(QStringLiteral("original")));
            EXPECT_FALSE(text.contains(QStringLiteral("replacement-value")));
        }
        // value() reads the store at once, showing that the failed write or remove left "original"
        // in place.
        EXPECT_EQ(store.value(QStringLiteral("jwt_secret")), QStringLiteral("original"));
        // The switch is spent: the same store works again.
        EXPECT_EQ(test::await(store.read(QStringLiteral("jwt_secret"))), QStringLiteral("original"));
    }
}
