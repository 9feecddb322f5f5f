#pragma once

#include <QByteArray>
#include <QString>

namespace quelmo::net {

// An answer's body that the client wrote to a temporary file as it arrived, because it grew past
// what is held in memory. The file is readable by its user only and is removed with this object.
// Any thread may read it (the database worker decodes pull answers from it); nothing writes it
// once the client has handed it over.
class AnswerFile final
{
public:
    explicit AnswerFile(QString path, qint64 size);
    ~AnswerFile();
    AnswerFile(const AnswerFile &) = delete;
    AnswerFile &operator=(const AnswerFile &) = delete;

    const QString &path() const { return m_path; }
    qint64 size() const { return m_size; }

    // The whole body in memory (for the small answers that a caller decodes whole). Throws
    // std::runtime_error when the file cannot be read.
    QByteArray readAll() const;

private:
    QString m_path;
    qint64 m_size;
};

} // namespace quelmo::net
