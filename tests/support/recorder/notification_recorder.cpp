// A stand-in for the desktop's notification service on a private session bus, for tests:
// it takes org.freedesktop.Notifications, prints each notification it is given as one JSON
// line, and on a line "click ID" on its input reports a click on that notification the way
// a notification daemon does. It reads no markup until a line "body-markup on" asks it to
// announce "body-markup" among its capabilities ("body-markup off" takes that back); it
// answers each such line with a line "capabilities" and what it now announces.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

class NotificationService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    using QObject::QObject;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(hints);
        const uint id = replacesId ? replacesId : ++m_lastId;
        const QJsonObject line{
            {u"id"_s, qint64(id)},        {u"app"_s, appName}, {u"icon"_s, appIcon},
            {u"summary"_s, summary},      {u"body"_s, body},   {u"actions"_s, QJsonArray::fromStringList(actions)},
            {u"timeout"_s, expireTimeout}};
        std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        std::fflush(stdout);
        return id;
    }

    QStringList GetCapabilities() const
    {
        QStringList capabilities{u"actions"_s, u"body"_s};
        if (m_bodyMarkup)
            capabilities << u"body-markup"_s;
        return capabilities;
    }

    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = u"orvika tests"_s;
        version = u"1"_s;
        specVersion = u"1.2"_s;
        return u"orvika-notification-recorder"_s;
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

public:
    void click(uint id)
    {
        emit ActionInvoked(id, u"default"_s);
        // Dismissed by the user, as a daemon closes a clicked notification.
        emit NotificationClosed(id, 2);
    }

    void announceBodyMarkup(bool on)
    {
        m_bodyMarkup = on;
        const QByteArray line = "capabilities " + GetCapabilities().join(u' ').toUtf8() + '\n';
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    }

private:
    uint m_lastId = 0;
    bool m_bodyMarkup = false;
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationService service;
    if (!bus.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(u"org.freedesktop.Notifications"_s)) {
        std::fputs("cannot take org.freedesktop.Notifications on the session bus\n", stderr);
        return 1;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 2 && words.at(0) == "click")
                service.click(words.at(1).toUInt());
            else if (words.size() == 2 && words.at(0) == "body-markup")
                service.announceBodyMarkup(words.at(1) == "on");
        }
    });
    return QCoreApplication::exec();
}

#include "notification_recorder.moc"
