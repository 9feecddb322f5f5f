#include "platform/net/answer_file.h"

#include <QFile>

#include <stdexcept>
#include <utility>

namespace quelmo::net {

AnswerFile::AnswerFile(QString path, qint64 size)
    : m_path(std::move(path))
    , m_size(size)
{}

AnswerFile::~AnswerFile()
{
    QFile::remove(m_path);
}

QByteArray AnswerFile::readAll() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the answer's temporary file cannot be read");
    QByteArray bytes = file.readAll();
    if (bytes.size() != m_size)
        throw std::runtime_error("the answer's temporary file was cut short");
    return bytes;
}

} // namespace quelmo::net
