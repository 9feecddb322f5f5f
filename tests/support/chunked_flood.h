#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <thread>

namespace quelmo::test {

// A hostile server on a thread of its own: it answers one request with a chunked answer that
// repeats `chunk` without end, written as fast as the connection takes it, as another machine
// would, without waiting for the client's event loop (the loopback server, on the test's thread,
// cannot: it writes only when the client's thread lets it). It stops when the client hangs up,
// when the connection takes nothing for five seconds, or once `limit` bytes are out.
//     ChunkedFlood flood(256 * megabyte, QByteArray(64 * 1024, 'x'));
//     client.get(flood.url() + "anything");
//     EXPECT_LT(flood.finish(), 64 * megabyte);
class ChunkedFlood
{
public:
    ChunkedFlood(qint64 limit, const QByteArray &chunk)
        : m_thread([this, limit, chunk] { run(limit, chunk); })
    {
        m_port = m_ready.get_future().get();
    }
    ~ChunkedFlood() { finish(); }
    ChunkedFlood(const ChunkedFlood &) = delete;
    ChunkedFlood &operator=(const ChunkedFlood &) = delete;

    // "http://127.0.0.1:<port>/"
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Waits until the server stops; how many bytes of the answer's body it sent.
    qint64 finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_sent;
    }

private:
    void run(qint64 limit, const QByteArray &body)
    {
        QTcpServer server;
        m_ready.set_value(server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0);
        if (!server.waitForNewConnection(30000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        while (!socket->canReadLine() && socket->waitForReadyRead(10000)) {
        }
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
        int stalls = 0;
        while (m_sent < limit && socket->state() == QAbstractSocket::ConnectedState && stalls < 5) {
            socket->write(chunk);
            if (socket->waitForBytesWritten(1000))
                m_sent += body.size();
            else
                ++stalls;
        }
        socket->abort();
    }

    std::promise<quint16> m_ready;
    quint16 m_port = 0;
    qint64 m_sent = 0;
    std::thread m_thread;
};

} // namespace quelmo::test
