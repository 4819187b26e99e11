#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::test {

// A local TCP relay in front of the Firebird server, run by the test's own event loop.
// freeze() stops relaying in both directions while keeping every socket open, which is what
// a server that stops answering looks like to the client. With a zero upstream port it is a
// black hole: it accepts connections and never answers.
class TcpProxy : public QObject {
public:
    explicit TcpProxy(quint16 upstreamPort)
        : m_upstreamPort(upstreamPort) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~TcpProxy() override { closeAll(); }

    quint16 port() const { return m_server.serverPort(); }
    void freeze() { m_frozen = true; }
    int acceptedCount() const { return m_accepted; }

    // Drops every connection: a client blocked on one of them gets an error at once.
    void closeAll() {
        m_server.close();
        for (const auto &pair : m_pairs) {
            if (pair.first)
                pair.first->abort();
            if (pair.second)
                pair.second->abort();
        }
        m_pairs.clear();
    }

private:
    void acceptAll() {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            ++m_accepted;
            QTcpSocket *upstream = nullptr;
            if (m_upstreamPort != 0) {
                upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
                QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                    if (!m_frozen)
                        upstream->write(client->readAll());
                });
                QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                    if (!m_frozen)
                        client->write(upstream->readAll());
                });
                QObject::connect(upstream, &QTcpSocket::disconnected, client,
                                 [client] { client->disconnectFromHost(); });
                QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
            }
            m_pairs.append(qMakePair(QPointer<QTcpSocket>(client), QPointer<QTcpSocket>(upstream)));
        }
    }

    quint16 m_upstreamPort;
    QTcpServer m_server;
    bool m_frozen = false;
    int m_accepted = 0;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

} // namespace corvane::test
