#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace orvika::testing {

// A server on 127.0.0.1 that takes every connection and never answers: a page, or one
// resource of a page, that never finishes loading.
class SilentServer final : public QObject
{
public:
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // How many connections it holds.
    qsizetype held() const { return m_held.size(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_held;
};

} // namespace orvika::testing
