/*
 * Keeps an answer's bytes in an open temporary file together with their size, and serves them
 * whole, memory-mapped, or from a given offset. readAll calls readAt repeatedly until the recorded
 * size is reached.
 */
#include "platform/net/answer_file.h"

#include <QFile>

#include <utility>

namespace quelmo::net {

AnswerFile::AnswerFile(std::unique_ptr<QFile> file, qint64 size)
    : m_file(std::move(file))
    , m_size(size)
{}

AnswerFile::~AnswerFile() = default; // closing the file is what removes it

QByteArray AnswerFile::readAll() const
{
    QByteArray bytes(m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        // A read of zero before the recorded size means the file is shorter than expected, so this
        // throws instead of returning part of the answer.
        const qint64 read = readAt(done, bytes.data() + done, m_size - done);
        if (read <= 0)
            throw std::runtime_error("the answer's temporary file was cut short");
        done += read;
    }
    return bytes;
}

QByteArray AnswerFile::mapped() const
{
    if (m_size == 0)
        return {};
    // The array borrows the mapping without copying it. A failed mapping gives an empty array,
    // just as an empty file does.
    const uchar *map = m_file->map(0, m_size);
    return map ? QByteArray::fromRawData(reinterpret_cast<const char *>(map), m_size) : QByteArray();
}

qint64 AnswerFile::readAt(qint64 offset, char *data, qint64 max) const
{
    if (offset >= m_size || max <= 0)
        return 0;
    if (!m_file->seek(offset))
        throw std::runtime_error("the answer's temporary file cannot be read");
    // The read never goes past the recorded size: with m_size 100, offset 90 and max 50, at most
    // 10 bytes are read.
    const qint64 read = m_file->read(data, std::min(max, m_size - offset));
    if (read < 0)
        throw std::runtime_error("the answer's temporary file cannot be read");
    return read;
}

SpillError::SpillError(Problem problem, QString folder, const QString &cause)
    : std::runtime_error(cause.toStdString())
    , m_problem(problem)
    , m_folder(std::move(folder))
{}

} // namespace quelmo::net
