#include "platform/net/answer_list_reader.h"

#include "platform/net/answer_file.h"

#include <utility>

namespace quelmo::net {
namespace {

// How much of the file is read at a time.
constexpr qint64 s_readSize = qint64(1) << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

AnswerListReader::AnswerListReader(const AnswerFile &file, QString key)
    : m_file(file)
    , m_key(std::move(key).toUtf8())
{}

void AnswerListReader::fail(const char *what) const
{
    throw AnswerShapeError(what);
}

bool AnswerListReader::refill()
{
    // Only the element being read (from m_mark) and what follows the read position are kept.
    const qsizetype keep = m_mark >= 0 ? m_mark : m_at;
    if (keep > 0) {
        m_buffer.remove(0, keep);
        m_at -= keep;
        if (m_mark >= 0)
            m_mark = 0;
    }
    if (m_offset >= m_file.size())
        return false;
    const qsizetype had = m_buffer.size();
    const qint64 wanted = std::min(s_readSize, m_file.size() - m_offset);
    m_buffer.resize(had + wanted);
    const qint64 read = m_file.readAt(m_offset, m_buffer.data() + had, wanted);
    m_buffer.resize(had + std::max<qint64>(read, 0));
    m_offset += std::max<qint64>(read, 0);
    return read > 0;
}

int AnswerListReader::peek()
{
    if (m_at >= m_buffer.size() && !refill())
        return -1;
    return static_cast<unsigned char>(m_buffer.at(m_at));
}

char AnswerListReader::take()
{
    const int c = peek();
    if (c < 0)
        fail("the answer ends before its list does");
    ++m_at;
    return char(c);
}

void AnswerListReader::skipBlanks()
{
    for (int c = peek(); c >= 0 && isBlank(char(c)); c = peek())
        ++m_at;
}

QByteArray AnswerListReader::readKey()
{
    if (take() != '"')
        fail("the answer is not a JSON object");
    const qsizetype start = m_at;
    const qsizetype mark = m_mark;
    m_mark = start; // keep the key's bytes through a refill
    skipStringBody();
    const QByteArray key = m_buffer.mid(m_mark, m_at - 1 - m_mark);
    m_mark = mark;
    return key;
}

void AnswerListReader::skipStringBody()
{
    // After the opening quote, up to and past the closing one.
    for (;;) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        while (m_at < size) {
            const char c = data[m_at];
            if (c == '"') {
                ++m_at;
                return;
            }
            if (c == '\\') {
                if (m_at + 1 >= size)
                    break; // the escaped character is in the next part: read it with it
                m_at += 2;
            } else {
                ++m_at;
            }
        }
        if (!refill())
            fail("the answer ends inside a text");
    }
}

void AnswerListReader::skipContainer()
{
    // After the opening bracket, up to and past the matching closing one. The brackets' pairing is
    // left to the parser the element goes to.
    int depth = 1;
    for (;;) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        while (m_at < size) {
            const char c = data[m_at++];
            if (c == '"') {
                skipStringBody();
                break; // the buffer may have moved
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return;
            }
        }
        if (m_at >= m_buffer.size() && !refill())
            fail("the answer ends before its list does");
    }
}

void AnswerListReader::skipValue()
{
    const int c = peek();
    if (c < 0)
        fail("the answer ends before its list does");
    if (c == '"') {
        ++m_at;
        skipStringBody();
        return;
    }
    if (c == '{' || c == '[') {
        ++m_at;
        skipContainer();
        return;
    }
    // A number, true, false or null: up to the next separator.
    bool any = false;
    for (int d = peek(); d >= 0 && d != ',' && d != ']' && d != '}' && !isBlank(char(d)); d = peek()) {
        ++m_at;
        any = true;
    }
    if (!any)
        fail("the answer holds a value that is not JSON");
}

void AnswerListReader::openList()
{
    skipBlanks();
    if (take() != '{')
        fail("the answer is not a JSON object");
    for (;;) {
        skipBlanks();
        if (peek() == '}')
            fail("the answer holds no list under its key");
        const QByteArray key = readKey();
        skipBlanks();
        if (take() != ':')
            fail("the answer is not a JSON object");
        skipBlanks();
        if (key == m_key) {
            if (take() != '[')
                fail("the answer holds no list under its key");
            m_inList = true;
            return;
        }
        skipValue();
        skipBlanks();
        const char separator = take();
        if (separator == '}')
            fail("the answer holds no list under its key");
        if (separator != ',')
            fail("the answer is not a JSON object");
    }
}

void AnswerListReader::closeObject()
{
    // After the list: the object's other keys, its end, and nothing after it.
    for (;;) {
        skipBlanks();
        const char c = take();
        if (c == '}')
            break;
        if (c != ',')
            fail("the answer is not a JSON object");
        skipBlanks();
        readKey();
        skipBlanks();
        if (take() != ':')
            fail("the answer is not a JSON object");
        skipBlanks();
        skipValue();
    }
    skipBlanks();
    if (peek() >= 0)
        fail("the answer goes on after its object");
    m_ended = true;
}

std::optional<QByteArray> AnswerListReader::next()
{
    if (m_ended)
        return std::nullopt;
    if (!m_inList)
        openList();
    skipBlanks();
    if (peek() == ']') {
        ++m_at;
        closeObject();
        return std::nullopt;
    }
    if (!m_first) {
        if (take() != ',')
            fail("the answer's list is not JSON");
        skipBlanks();
    }
    m_first = false;
    m_mark = m_at;
    skipValue();
    // A view into the buffer, not a copy: an element may be tens of megabytes (a picture).
    const QByteArray element = QByteArray::fromRawData(m_buffer.constData() + m_mark, m_at - m_mark);
    m_mark = -1;
    return element;
}

} // namespace quelmo::net
