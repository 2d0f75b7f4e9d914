#pragma once

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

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
    };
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

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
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
        const QByteArray body = answer.manner == Manner::Truncated
                                    ? answer.body.left(answer.body.size() / 2)
                                    : answer.body;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                      " Answer\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};
