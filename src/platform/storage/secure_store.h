#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quelmo::storage {

enum class SecureStoreOperation { read, write, remove };

// Why a secure store failed, as far as its user needs to know: the system offers none, or none
// answers (unavailable); or the system's store refused this program (refused).
enum class SecureStoreProblem { unavailable, refused };

// A failed operation of a secure store. Its text names the operation, the key and the store's
// reason, never a value:  Secure store: cannot write "jwt_secret": <reason>
class SecureStoreError : public std::runtime_error
{
public:
    SecureStoreError(SecureStoreOperation operation, QString key, QString reason,
                     SecureStoreProblem problem = SecureStoreProblem::unavailable);

    SecureStoreOperation operation() const { return m_operation; }
    const QString &key() const { return m_key; }
    const QString &reason() const { return m_reason; }
    SecureStoreProblem problem() const { return m_problem; }

private:
    SecureStoreOperation m_operation;
    QString m_key;
    QString m_reason;
    SecureStoreProblem m_problem;
};

// Texts by key, kept where the operating system protects them. Operations take effect in the
// order they are called and complete asynchronously; failures throw SecureStoreError. A store
// must outlive every operation started on it. Use it from the thread that created it.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // The value under `key`, or nothing when the key holds none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores `value` under `key`, replacing what was there.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removes the value under `key`; removing a key that holds none succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace quelmo::storage
