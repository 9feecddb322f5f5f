#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace quelmo::instance {

// One running copy of a program per user profile. The first start holds a lock file in a
// per-user folder and listens on a local socket, reachable by that user only, in a place where
// only that user can create it (the folder itself; the user's runtime folder when the folder's
// path is too long for a socket; on Windows a named pipe, which is the session's); a later start
// finds the lock held, asks the running copy to come forward, and is told to end.
//
// A lock file no process holds is taken over: one left by a copy that died (even when its process
// number now belongs to another program or another copy), one copied with its folder. The lock
// file carries an operating-system lock for the life of its holder, which the system releases
// when that process ends, however it ends; a lock file without it is no copy's.
//
// UI thread. Keep the object for the life of the program: the lock goes with it.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        first,          // this start holds the lock; activationRequested() reports later starts
        alreadyRunning, // another copy holds it and was asked to come forward
        noAnswer,       // another copy holds it but did not answer in time
        unavailable,    // no lock can be made in the folder (it cannot be created or written)
    };

    // `folder`: a per-user folder, made when missing; `name`: names the lock file and the socket.
    SingleInstance(QString folder, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // Takes the lock, or asks the copy that holds it to come forward, waiting up to `wait` for it
    // to answer (it may be starting: its socket follows its lock). Blocks; call it once, before
    // the program opens any of its files.
    Outcome acquire(std::chrono::milliseconds wait = std::chrono::seconds(5));

    // The socket's name (tests).
    const QString &serverName() const { return m_serverName; }
    // Empty while this copy, holding the lock, listens; otherwise why later starts cannot reach
    // it (English, for the log): they then say that it does not answer.
    const QString &serverProblem() const { return m_serverProblem; }
    // The lock file, for what a later start says when the running copy does not answer.
    QString lockFilePath() const;

Q_SIGNALS:
    // In the copy that holds the lock: a later start asked it to bring its window forward.
    void activationRequested();

private:
    bool listen();
    bool askRunningCopy(std::chrono::milliseconds wait);

    QString m_folder;
    QString m_name;
    QString m_serverName;
    QString m_serverProblem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quelmo::instance
