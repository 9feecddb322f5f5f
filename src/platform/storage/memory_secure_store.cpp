/*
 * Keeps the secure store's values in a hash and lets tests inject failures. Each operation first
 * asks takeFailure for a pending failure, applies its change only when there is none, then awaits
 * complete, which resumes on a later event-loop turn and throws the failure there. A lasting
 * failure from failEveryOperation takes precedence over a one-shot failure from failNextOperation
 * and leaves it pending. stopFailing clears both.
 */
#include "platform/storage/memory_secure_store.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>

namespace quelmo::storage {

namespace {

// Completes an operation on a later turn of the event loop, with its failure if it has one.
QCoro::Task<void> complete(std::optional<SecureStoreError> failure)
{
    // A zero-interval single-shot timer fires only once control is back in the event loop. So even
    // a successful operation never completes before its caller's co_await suspends.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    if (failure)
        throw *failure;
}

} // namespace

std::optional<SecureStoreError> MemorySecureStore::takeFailure(SecureStoreOperation operation,
                                                               const QString &key)
{
    // The lasting failure is copied, not taken, so every operation sees it.
    if (m_lasting)
        return SecureStoreError(operation, key, m_lasting->reason, m_lasting->problem);
    if (!m_failure)
        return std::nullopt;
    // A one-shot failure always reports the constructor's default problem, unavailable. It is
    // moved out and reset, so exactly one operation fails with it.
    SecureStoreError error(operation, key, std::move(*m_failure));
    m_failure.reset();
    return error;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    auto failure = takeFailure(SecureStoreOperation::read, key);
    std::optional<QString> result = failure ? std::nullopt : value(key);
    co_await complete(std::move(failure));
    co_return result;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    auto failure = takeFailure(SecureStoreOperation::write, key);
    if (!failure)
        m_values.insert(key, value);
    co_await complete(std::move(failure));
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    auto failure = takeFailure(SecureStoreOperation::remove, key);
    if (!failure)
        m_values.remove(key);
    co_await complete(std::move(failure));
}

void MemorySecureStore::failNextOperation(QString reason)
{
    m_failure = std::move(reason);
}

void MemorySecureStore::failEveryOperation(SecureStoreProblem problem, QString reason)
{
    m_lasting = LastingFailure{problem, std::move(reason)};
}

void MemorySecureStore::stopFailing()
{
    m_lasting.reset();
    m_failure.reset();
}

std::optional<QString> MemorySecureStore::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QStringList MemorySecureStore::keys() const
{
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace quelmo::storage
