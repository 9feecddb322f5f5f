/*
 * Builds the message of a SecureStoreError from its operation, key and reason, and also keeps each
 * part separately for callers to inspect.
 */
#include "platform/storage/secure_store.h"

namespace quelmo::storage {

namespace {

QString message(SecureStoreOperation operation, const QString &key, const QString &reason)
{
    QString verb;
    switch (operation) {
    case SecureStoreOperation::read:
        verb = QStringLiteral("read");
        break;
    case SecureStoreOperation::write:
        verb = QStringLiteral("write");
        break;
    case SecureStoreOperation::remove:
        verb = QStringLiteral("remove");
        break;
    }
    // For example, a write of key "token" failing with reason "denied" reads: Secure store: cannot
    // write "token": denied.
    return QStringLiteral("Secure store: cannot %1 \"%2\": %3").arg(verb, key, reason);
}

} // namespace

SecureStoreError::SecureStoreError(SecureStoreOperation operation, QString key, QString reason,
                                   SecureStoreProblem problem)
    : std::runtime_error(message(operation, key, reason).toStdString())
    , m_operation(operation)
    , m_key(std::move(key))
    , m_reason(std::move(reason))
    , m_problem(problem)
{}

} // namespace quelmo::storage
