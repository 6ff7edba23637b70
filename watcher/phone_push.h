#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orvika::watcher {

// Sends each announced item to the user's phone as ntfy takes it: the text as the body of a
// POST to the topic's address, the title and the link in the "Title" and "Click" headers. A
// self-hosted ntfy, or any service that takes the same form, will do.
//
// It has a network manager of its own, never the browser's profile: no cookie, cache or
// credential of the site goes out, only what send() is given. A user name and password in the
// address (https://user:token@host/topic, as ntfy's access tokens go) become HTTP Basic
// authorization for that server alone and are never shown.
//
// Posts go one at a time, in the order sent. A failure is told once, until a post gets
// through again; a failed post is not tried again by itself, the next item is.
class PhonePush final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhonePush)

public:
    // Items waiting behind the one on its way; the oldest drop out, so that an outage of the
    // phone's server never piles up a backlog that floods the phone once it is back.
    static constexpr qsizetype kQueueLimit = 20;
    // Without a byte either way for this long, a post gives up.
    static constexpr std::chrono::seconds kTransferTimeout{30};

    explicit PhonePush(QObject* parent = nullptr);
    ~PhonePush() override;

    // Empty when the text is blank (no phone) or an address the posts can go to; otherwise
    // why not, in Russian, for the options' save to show. It never repeats the address.
    static QString addressProblem(const QString& text);

    // The topic's address as the options hold it. A blank or unusable one turns the push off
    // and forgets what was waiting; another address takes the items still waiting.
    void setAddress(const QString& text);
    bool isOn() const { return m_topic.isValid(); }

    // Nothing while off.
    void send(const QString& title, const QString& text, const QUrl& link);

Q_SIGNALS:
    // "Телефон: не отправлено — <reason>", at the first failure after a success (or start).
    void failed(const QString& why);
    // The first success after a failure.
    void delivered();

private:
    struct Item
    {
        QString title;
        QString text;
        QUrl link;
    };

    void sendNext();
    QNetworkRequest requestFor(const Item& item) const;
    void followOrRefuse(QNetworkReply* reply, QUrl& from, const QUrl& to);
    void finish(QNetworkReply* reply);
    void dropTheOneOnItsWay();

    QNetworkAccessManager* m_network; // a child: no other part's cookies, cache or credentials
    QUrl m_topic;                     // without the user name and password
    QByteArray m_authorization;       // "Basic …", or empty
    std::deque<Item> m_waiting;       // oldest first
    QPointer<QNetworkReply> m_onItsWay;
    QString m_refusedRedirect; // why the post on its way was stopped at a redirect
    bool m_failing = false;
    bool m_onItsWayToAnother = false; // the post on its way went to the address before the last change
};

} // namespace orvika::watcher
