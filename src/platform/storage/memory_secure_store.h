#pragma once

#include "platform/storage/secure_store.h"

#include <QHash>
#include <QStringList>

namespace quelmo::storage {

// A secure store held in memory, for tests of the code above the secure store. Like the system
// store, an operation takes effect when it is called and completes on a later turn of the event
// loop, so callers must really await it.
class MemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Makes the next operation, whichever it is, fail with SecureStoreError carrying `reason`
    // and change nothing; later operations work again.
    void failNextOperation(QString reason = QStringLiteral("simulated failure"));
    // Makes every operation fail so, changing nothing, until stopFailing(): a system store that is
    // missing or refuses this program.
    void failEveryOperation(SecureStoreProblem problem, QString reason = QStringLiteral("simulated failure"));
    void stopFailing();

    // What the store holds now, without going through the event loop (assertions).
    std::optional<QString> value(const QString &key) const;
    QStringList keys() const;

private:
    // The pending failure, if any, for this operation; clears it.
    std::optional<SecureStoreError> takeFailure(SecureStoreOperation operation, const QString &key);

    QHash<QString, QString> m_values;
    std::optional<QString> m_failure;
    struct LastingFailure
    {
        SecureStoreProblem problem;
        QString reason;
    };
    std::optional<LastingFailure> m_lasting;
};

} // namespace quelmo::storage
