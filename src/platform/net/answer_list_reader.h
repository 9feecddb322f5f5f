#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quelmo::net {

class AnswerFile;

// Reads the list under one key of a JSON object answer received into a file, one element at a
// time, so that only the element at hand (and a small read buffer) is in memory, whatever the
// answer's size. The element's bytes are handed over as they stand in the file, to be parsed on
// their own (QJsonDocument::fromJson of an object). The object's other keys are skipped.
// Throws std::runtime_error when the file cannot be read, and AnswerShapeError when the answer is
// not a JSON object, holds no list under the key, or ends before the list and the object close:
// a caller that stored what came before within one transaction rolls it back then.
//     AnswerListReader reader(*answer.bodyFile, u"result"_s);
//     while (const std::optional<QByteArray> record = reader.next()) ...
class AnswerListReader final
{
public:
    AnswerListReader(const AnswerFile &file, QString key);

    // The next element, or nothing once the list has ended (the rest of the object is then
    // checked). The bytes are a view into the reader's buffer, valid until the next call.
    std::optional<QByteArray> next();

    class AnswerShapeError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

private:
    // Reads more of the file into the buffer, keeping what is not read yet and the element being
    // read; false at the file's end.
    bool refill();
    // The byte at the read position, reading more of the file when needed; -1 at its end.
    int peek();
    char take();
    void skipBlanks();
    QByteArray readKey();
    void skipStringBody();
    void skipContainer();
    void skipValue();
    void openList();
    void closeObject();
    [[noreturn]] void fail(const char *what) const;

    const AnswerFile &m_file;
    QByteArray m_key;
    QByteArray m_buffer;   // m_buffer[m_at...] is not read yet
    qsizetype m_at = 0;    // within m_buffer
    qint64 m_offset = 0;   // the file offset of m_buffer's end
    qsizetype m_mark = -1; // the start of the element being read, within m_buffer, or -1
    bool m_inList = false;
    bool m_ended = false;
    bool m_first = true;
};

} // namespace quelmo::net
