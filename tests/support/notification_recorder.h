#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace orvika::testing {

// Runs the test stand-in for the desktop's notification service on the test's session bus
// (the test runs under dbus-run-session) and reads back what it was given.
class NotificationRecorder
{
public:
    NotificationRecorder()
    {
        m_process.setProgram(QStringLiteral(ORVIKA_NOTIFICATION_RECORDER));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }

    ~NotificationRecorder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    bool waitUntilReady()
    {
        return QTest::qWaitFor([this] { return (read(), m_ready); }, 30000);
    }

    // Every notification so far: id, app, summary, body, actions.
    QList<QJsonObject> notifications()
    {
        read();
        return m_notifications;
    }

    void click(qint64 id) { m_process.write("click " + QByteArray::number(id) + '\n'); }

    // Whether the service announces "body-markup", as most desktops' services do; it starts
    // without. Returns once the service says it has changed.
    bool announceBodyMarkup(bool on)
    {
        m_process.write(on ? "body-markup on\n" : "body-markup off\n");
        return QTest::qWaitFor([this, on] { return (read(), m_capabilities.contains("body-markup") == on); }, 30000);
    }

private:
    void read()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "ready")
                m_ready = true;
            else if (line.startsWith("capabilities "))
                m_capabilities = line.split(' ').mid(1);
            else
                m_notifications.append(QJsonDocument::fromJson(line).object());
        }
    }

    QProcess m_process;
    bool m_ready = false;
    QList<QByteArray> m_capabilities;
    QList<QJsonObject> m_notifications;
};

} // namespace orvika::testing
