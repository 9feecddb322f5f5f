#include "platform/instance/single_instance.h"

#include "platform/files/private_files.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

namespace quelmo::instance {
namespace {

const QByteArray s_request = QByteArrayLiteral("raise\n");
const QByteArray s_answer = QByteArrayLiteral("ok\n");

// The running copy may only bring its window forward when the start that asks (which the user
// has just launched, so it may take the foreground) lets it; elsewhere any window may be raised.
void letTheRunningCopyComeForward()
{
#ifdef Q_OS_WIN
    AllowSetForegroundWindow(ASFW_ANY);
#endif
}

} // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath())
    , m_name(std::move(name))
{
    // Per user: the folder is the user's own. A socket name is short and holds no separator.
    const QByteArray digest =
        QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_serverName = m_name + QLatin1Char('-') + QString::fromLatin1(digest);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Outcome SingleInstance::acquire(std::chrono::milliseconds wait)
{
    if (files::preparePrivateFolder(m_folder))
        return Outcome::unavailable;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_name + QStringLiteral(".lock")));
    // Held as long as the program runs: never stale by age, only when its process is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        listen();
        return Outcome::first;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return Outcome::unavailable;
    return askRunningCopy(wait) ? Outcome::alreadyRunning : Outcome::noAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left by a copy that died: ours now, since we hold the lock.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray request = socket->readLine();
                if (request != s_request) {
                    socket->disconnectFromServer();
                    return;
                }
                socket->write(s_answer);
                socket->flush();
                Q_EMIT activationRequested();
            });
        }
    });
    return true;
}

bool SingleInstance::askRunningCopy(std::chrono::milliseconds wait)
{
    letTheRunningCopyComeForward();
    const QDeadlineTimer deadline(wait);
    const auto remaining = [&deadline] { return int(std::max<qint64>(1, deadline.remainingTime())); };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (!socket.waitForConnected(remaining())) {
            // Not listening yet: the copy that holds the lock is still starting.
            QThread::msleep(50);
            continue;
        }
        socket.write(s_request);
        socket.waitForBytesWritten(remaining());
        while (!socket.canReadLine() && !deadline.hasExpired() && socket.waitForReadyRead(remaining())) {
        }
        return socket.canReadLine() && socket.readLine() == s_answer;
    }
    return false;
}

} // namespace quelmo::instance
