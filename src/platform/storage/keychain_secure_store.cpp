#include "platform/storage/keychain_secure_store.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace quelmo::storage {

namespace {

// QtKeychain jobs may still be inside their own code when `finished` returns.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<class JobType>
using JobPtr = std::unique_ptr<JobType, DeleteLater>;

template<class JobType>
JobPtr<JobType> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    // Without a system store QtKeychain could keep the value in a plain settings file; never.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts a job and resumes when it has finished. The wait is in place before the start, since a
// job that fails at once reports before start() returns.
QCoro::Task<void> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

QString errorName(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QStringLiteral("NoError");
    case QKeychain::EntryNotFound:
        return QStringLiteral("EntryNotFound");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("CouldNotDeleteEntry");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("AccessDeniedByUser");
    case QKeychain::AccessDenied:
        return QStringLiteral("AccessDenied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("NoBackendAvailable");
    case QKeychain::NotImplemented:
        return QStringLiteral("NotImplemented");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("OtherError");
}

// QtKeychain reports a missing Secret Service (no daemon on the session bus) as OtherError within
// milliseconds, like any other failure of the bus: only a refusal is told apart.
SecureStoreProblem problemOf(QKeychain::Error error)
{
    return error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser
               ? SecureStoreProblem::refused
               : SecureStoreProblem::unavailable;
}

// "the system's secure store refused access (AccessDeniedByUser: <QtKeychain's text>)": what went
// wrong in plain words first, then QtKeychain's own diagnosis for whoever reads the log.
SecureStoreError failure(SecureStoreOperation operation, const QString &key, const QKeychain::Job &job)
{
    QString text = job.errorString();
    if (text.isEmpty())
        text = QStringLiteral("no details");
    const SecureStoreProblem problem = problemOf(job.error());
    const QString plain = problem == SecureStoreProblem::refused
                              ? QStringLiteral("the system's secure store refused access")
                              : QStringLiteral("the system's secure store is missing or does not answer");
    return SecureStoreError(operation, key,
                            QStringLiteral("%1 (%2: %3)").arg(plain, errorName(job.error()), text), problem);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failure(SecureStoreOperation::read, key, *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure(SecureStoreOperation::write, key, *job);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(SecureStoreOperation::remove, key, *job);
}

} // namespace quelmo::storage
