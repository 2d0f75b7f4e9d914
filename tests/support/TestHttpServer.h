#pragma once

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

// A web server on the loopback for the update tests, and nothing else: each path answers as
// the test sets it, well or badly, and every request it got is kept.
class TestHttpServer : public QObject
{
public:
    enum class Manner
    {
        Whole,     // status, length and body as set
        Truncated, // tells the whole length, sends half the body and hangs up
        Silent,    // takes the request and never answers
        Chunked,   // a chunked body that goes on and on (up to StreamedBytes)
        Overlong,  // tells a length of a gigabyte and goes on sending (up to StreamedBytes)
    };
    // Where a streamed body ends all the same: far past every cap of the program.
    static constexpr qint64 StreamedBytes = qint64(64) << 20;
    struct Answer
    {
        int status = 200;
        QByteArray body;
        Manner manner = Manner::Whole;
        int delayMs = 0;
    };

    TestHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    quint16 port() const { return m_server.serverPort(); }
    void set(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    // Paths with their queries, as asked, in order.
    QStringList requests;
    // Connections the client has not closed yet (the server closes its own after an answer).
    int openConnections = 0;

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        ++openConnections;
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { --openConnections; });
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QString target = QString::fromLatin1(request->split(' ').value(1));
            requests.append(target);
            const Answer answer = m_answers.value(QUrl(target).path(), Answer{404, "not here"});
            QTimer::singleShot(answer.delayMs, socket, [socket, answer] { reply(socket, answer); });
        });
    }

    static void reply(QTcpSocket *socket, const Answer &answer)
    {
        if (answer.manner == Manner::Silent)
            return;
        if (answer.manner == Manner::Chunked || answer.manner == Manner::Overlong) {
            stream(socket, answer);
            return;
        }
        const QByteArray body = answer.manner == Manner::Truncated
                                    ? answer.body.left(answer.body.size() / 2)
                                    : answer.body;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                      " Answer\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // Sends the body's bytes again and again as fast as the client takes them.
    static void stream(QTcpSocket *socket, const Answer &answer)
    {
        const bool chunked = answer.manner == Manner::Chunked;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n" +
                      (chunked ? QByteArray("Transfer-Encoding: chunked")
                               : "Content-Length: " + QByteArray::number(qint64(1) << 30)) +
                      "\r\nConnection: close\r\n\r\n");
        const QByteArray piece =
            chunked ? QByteArray::number(answer.body.size(), 16) + "\r\n" + answer.body + "\r\n"
                    : answer.body;
        auto streamed = std::make_shared<qint64>(0);
        const auto more = [socket, piece, streamed] {
            while (socket->bytesToWrite() < 256 * 1024 && *streamed < StreamedBytes) {
                socket->write(piece);
                *streamed += piece.size();
            }
            if (*streamed >= StreamedBytes)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};
