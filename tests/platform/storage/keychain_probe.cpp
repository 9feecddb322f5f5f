// Writes, reads and removes one value through the system's secure store and prints one line per
// operation: "<operation>: ok", "<operation>: <value>" or "<operation>: <error>".
//     keychain_probe <service> <key> <value>

#include "platform/storage/keychain_secure_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTextStream>

#include <exception>

namespace {

QCoro::Task<void> probe(QString service, QString key, QString value)
{
    quelmo::storage::KeychainSecureStore store(service);
    QTextStream out(stdout);
    try {
        co_await store.write(key, value);
        out << "write: ok\n";
    } catch (const std::exception &error) {
        out << "write: " << error.what() << '\n';
    }
    try {
        const std::optional<QString> read = co_await store.read(key);
        out << "read: " << read.value_or(QStringLiteral("(absent)")) << '\n';
    } catch (const std::exception &error) {
        out << "read: " << error.what() << '\n';
    }
    try {
        co_await store.remove(key);
        out << "remove: ok\n";
    } catch (const std::exception &error) {
        out << "remove: " << error.what() << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Where QtKeychain's plain-text fallback would write, if it were ever used: inside the
    // configuration folder that the calling test inspects.
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmo"));
    QCoreApplication::setApplicationName(QStringLiteral("KeychainProbe"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 64;
    QCoro::waitFor(probe(args[1], args[2], args[3]));
    return 0;
}
