#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

class QFile;

namespace quelmo::net {

// An answer's body that the client wrote to a temporary file as it arrived, because it grew past
// what is held in memory. The file has no name in its folder (files::createUnnamedFile): no other
// process can open it, and nothing of it outlives this object, nor the process however it ends.
// One thread at a time may read it (the database worker decodes pull answers from it); nothing
// writes it once the client has handed it over.
class AnswerFile final
{
public:
    AnswerFile(std::unique_ptr<QFile> file, qint64 size);
    ~AnswerFile();
    AnswerFile(const AnswerFile &) = delete;
    AnswerFile &operator=(const AnswerFile &) = delete;

    qint64 size() const { return m_size; }

    // The whole body in memory (for the small answers that a caller decodes whole). Throws
    // std::runtime_error when the file cannot be read.
    QByteArray readAll() const;
    // The whole body mapped into memory without a copy, valid while this object lives; or a null
    // array when the system cannot map it (read it then).
    QByteArray mapped() const;
    // Up to `max` bytes from `offset` into `data`; how many were read (0 at the end). Throws
    // std::runtime_error when the file cannot be read.
    qint64 readAt(qint64 offset, char *data, qint64 max) const;

private:
    std::unique_ptr<QFile> m_file;
    qint64 m_size;
};

// The temporary folder could not take an answer's body: it is full (the disk, or what it may
// still give without leaving the machine short), or it refuses to be written. The request fails
// with this as its cause; the folder is named for the person who must free it.
class SpillError : public std::runtime_error
{
public:
    enum class Problem { full, notWritable };

    SpillError(Problem problem, QString folder, const QString &cause);

    Problem problem() const { return m_problem; }
    const QString &folder() const { return m_folder; }

private:
    Problem m_problem;
    QString m_folder;
};

} // namespace quelmo::net
