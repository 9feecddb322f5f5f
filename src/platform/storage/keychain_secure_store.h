#pragma once

#include "platform/storage/secure_store.h"

namespace quelmo::storage {

// The operating system's secure store through QtKeychain: the Secret Service on Linux, the
// Credential Manager on Windows, the Keychain on macOS. Values are kept under the service name
// and their key. When the system offers no secure store every operation fails with
// SecureStoreError; nothing is ever written anywhere else in its place.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Quelmo"));

    const QString &service() const { return m_service; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

} // namespace quelmo::storage
