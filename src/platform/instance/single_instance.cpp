#include "platform/instance/single_instance.h"

#include "platform/files/private_files.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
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

#ifndef Q_OS_WIN
// Beyond this, a socket's path does not fit the system's address (about 104 to 108 bytes), with
// the room that the server needs to make it under a temporary name first.
constexpr qsizetype s_socketPathLimit = 90;
#endif

// Where the socket of the copy that holds `folder` lives. On Unix a socket's name is a file's: in
// the shared temporary folder any local user could bind it first and receive the raise requests,
// so it lies in the private folder itself, or in the user's runtime folder (its own, and private)
// when the folder's path is too long. Empty when neither fits. Named pipes on Windows belong to
// the session and the server restricts them to the user.
QString socketName(const QString &folder, const QString &name)
{
    const QString hashed =
        name + QLatin1Char('-') +
        QString::fromLatin1(
            QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_WIN
    return hashed;
#else
    const QString inFolder = QDir(folder).filePath(name + QStringLiteral(".socket"));
    if (QFile::encodeName(inFolder).size() <= s_socketPathLimit)
        return inFolder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString inRuntime = QDir(runtime).filePath(hashed);
    return QFile::encodeName(inRuntime).size() <= s_socketPathLimit ? inRuntime : QString();
#endif
}

} // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath())
    , m_name(std::move(name))
{
    m_serverName = socketName(m_folder, m_name);
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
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
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Held as long as the program runs: never stale by age, only when its process is gone.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    // Refused on the word of the file alone (it names a live process of this program): taken
    // over when no process holds its operating-system lock. A file whose content is not complete
    // yet is a copy's that is starting, which takes that lock before it writes.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!locked && lock->error() == QLockFile::LockFailedError &&
        lock->getLockInfo(&pid, &host, &application) && lock->removeStaleLockFile())
        locked = lock->tryLock(0);
    if (locked) {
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
    if (m_serverName.isEmpty()) {
        m_serverProblem = QStringLiteral("no private place for the single-instance socket: the folder %1 has "
                                         "too long a path and there is no runtime folder that fits")
                              .arg(m_folder);
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left by a copy that died: ours now, since we hold the lock.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            m_serverProblem = QStringLiteral("cannot listen on the single-instance socket %1: %2")
                                  .arg(m_serverName, m_server->errorString());
            delete m_server;
            m_server = nullptr;
            return false;
        }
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
    if (m_serverName.isEmpty())
        return false;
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
