#include "local_test_site.h"

#include <watcher/phone_push.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
using orvika::testing::Request;
using orvika::testing::Response;
using orvika::watcher::PhonePush;

namespace {

const QString kTopic = u"/orvika-topic"_s;
const QByteArray kIvansToken = "Basic " + QByteArray("ivan:tk_secret").toBase64();

// What ntfy makes of a header value: RFC 2047 encoded words decoded and joined, the blanks
// between them dropped; any other value as it stands.
QString decodedHeader(const QByteArray& value)
{
    if (!value.startsWith("=?"))
        return QString::fromLatin1(value);
    static const QRegularExpression encodedWord(u"^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=$"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    QByteArray utf8;
    for (const QByteArray& word : value.split(' ')) {
        const QRegularExpressionMatch match = encodedWord.match(QString::fromLatin1(word));
        if (!match.hasMatch() || word.size() > 75)
            return u"<not an encoded word: %1>"_s.arg(QString::fromLatin1(word));
        utf8 += QByteArray::fromBase64(match.captured(1).toLatin1());
    }
    return QString::fromUtf8(utf8);
}

bool isPrintableAscii(const QByteArray& value)
{
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

QStringList bodies(const QList<Request>& requests)
{
    QStringList texts;
    for (const Request& request : requests)
        texts.append(QString::fromUtf8(request.body));
    return texts;
}

Response answer(int status)
{
    return {status, {{"Content-Type", "application/json"}}, "{}"};
}

QString withIvansToken(const QUrl& address)
{
    QUrl withCredentials = address;
    withCredentials.setUserName(u"ivan"_s);
    withCredentials.setPassword(u"tk_secret"_s);
    return withCredentials.toString();
}

// "failed: <why>" and "delivered" in the order the push says them; `said` outlives the push.
void recordWhatItSays(PhonePush& push, QStringList& said)
{
    QObject::connect(&push, &PhonePush::failed, &push,
                     [&said](const QString& why) { said.append(u"failed: "_s + why); });
    QObject::connect(&push, &PhonePush::delivered, &push, [&said] { said.append(u"delivered"_s); });
}

} // namespace

class PhonePushTest final : public QObject
{
    Q_OBJECT

private slots:
    void post_carriesTheTextTheTitleAndTheLink_andNeverACookie_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("titleShown");
        QTest::addColumn<bool>("encoded");
        const QString russian = u"Новый заказ: перевести каталог оборудования с немецкого на русский"_s;
        QTest::newRow("Russian, over several encoded words") << russian << russian << true;
        const QString pairs = u"Срочно "_s + QString(u"🚀я"_s).repeated(30);
        QTest::newRow("a pair of surrogates never split between words") << pairs << pairs << true;
        QTest::newRow("plain ASCII as it stands") << u"New order 42"_s << u"New order 42"_s << false;
        QTest::newRow("ASCII that reads as an encoded word") << u"=?UTF-8?B?0J8=?="_s << u"=?UTF-8?B?0J8=?="_s << true;
        QTest::newRow("a line break adds no header") << u"Заказ\r\nX-Injected: 1"_s << u"Заказ X-Injected: 1"_s << true;
    }

    void post_carriesTheTextTheTitleAndTheLink_andNeverACookie()
    {
        QFETCH(QString, title);
        QFETCH(QString, titleShown);
        QFETCH(bool, encoded);
        LocalTestSite site;
        QVERIFY(site.start());
        site.setHandler(kTopic, [](const Request&) {
            return Response{200, {{"Set-Cookie", "sid=site-session; Path=/"}}, "{}"};
        });
        PhonePush push;
        push.setAddress(site.url(kTopic).toString());
        QVERIFY(push.isOn());

        const QString text = u"Бюджет 5000 ₽, срок — неделя"_s;
        const QUrl link(u"https://orvika.example/job/7?from=уведомления"_s);
        push.send(title, text, link);
        push.send(title, text, link);

        QTRY_COMPARE(site.requestsFor(kTopic).size(), 2);
        for (const Request& request : site.requestsFor(kTopic)) {
            QCOMPARE(request.method, "POST");
            QCOMPARE(request.header("content-type"), "text/plain; charset=utf-8");
            QCOMPARE(QString::fromUtf8(request.body), text);
            const QByteArray titleHeader = request.header("title");
            QVERIFY2(isPrintableAscii(titleHeader), titleHeader.constData());
            QCOMPARE(decodedHeader(titleHeader), titleShown);
            if (!encoded)
                QCOMPARE(titleHeader, titleShown.toLatin1());
            QVERIFY(!request.hasHeader("x-injected"));
            // The test site's HTTP library decodes percent escapes in header values.
            QCOMPARE(request.header("click"), QByteArray::fromPercentEncoding(link.toEncoded()));
            QVERIFY(!request.hasHeader("authorization"));
        }
        // The first answer set a cookie; the next post does not carry it back.
        QVERIFY(!site.requestsFor(kTopic).last().hasHeader("cookie"));
    }

    void items_goOneAtATimeInOrder_andTheOldestWaitingDropBeyondTheLimit()
    {
        LocalTestSite site;
        QVERIFY(site.start());
        site.setHandler(kTopic, [](const Request&) { return answer(200); });
        PhonePush push;
        push.setAddress(site.url(kTopic).toString());

        QStringList expected{u"item 1"_s};
        for (int i = 1; i <= 25; ++i) {
            push.send(u"Заказ"_s, u"item %1"_s.arg(i), {});
            if (i > 25 - PhonePush::kQueueLimit)
                expected.append(u"item %1"_s.arg(i));
        }
        // The first is on its way at once; of the 24 behind it the newest 20 wait.
        QTRY_COMPARE(site.requestsFor(kTopic).size(), 21);
        push.send(u"Заказ"_s, u"last"_s, {});
        expected.append(u"last"_s);
        QTRY_COMPARE(site.requestsFor(kTopic).size(), 22);
        QCOMPARE(bodies(site.requestsFor(kTopic)), expected);
    }

    void failures_areToldOncePerRun_andTheFirstSuccessAfterThem()
    {
        LocalTestSite site;
        QVERIFY(site.start());
        const QList<int> statuses{500, 500, 200, 200, 503};
        site.setHandler(kTopic, [&site, statuses](const Request&) {
            return answer(statuses.value(site.requestsFor(kTopic).size() - 1, 200));
        });
        QStringList said;
        PhonePush push;
        recordWhatItSays(push, said);
        push.setAddress(withIvansToken(site.url(kTopic)));

        for (int i = 1; i <= statuses.size(); ++i)
            push.send(u"Заказ"_s, u"item %1"_s.arg(i), {});

        QTRY_COMPARE(said.size(), 3);
        QCOMPARE(said.at(0), u"failed: Телефон: не отправлено — сервер ответил 500"_s);
        QCOMPARE(said.at(1), u"delivered"_s);
        QCOMPARE(said.at(2), u"failed: Телефон: не отправлено — сервер ответил 503"_s);
        // Each item was tried once, none again by itself, and the token went as Basic authorization.
        QCOMPARE(bodies(site.requestsFor(kTopic)),
                 (QStringList{u"item 1"_s, u"item 2"_s, u"item 3"_s, u"item 4"_s, u"item 5"_s}));
        for (const Request& request : site.requestsFor(kTopic))
            QCOMPARE(request.header("authorization"), kIvansToken);
    }

    void refusedConnection_isToldOnce_andTheNextItemIsTriedAnyway()
    {
        quint16 closedPort = 0;
        {
            LocalTestSite gone;
            QVERIFY(gone.start());
            closedPort = gone.port();
        }
        LocalTestSite site;
        QVERIFY(site.start());
        site.setHandler(kTopic, [](const Request&) { return answer(200); });
        QStringList said;
        PhonePush push;
        recordWhatItSays(push, said);

        push.setAddress(u"http://127.0.0.1:%1/orvika-topic"_s.arg(closedPort));
        push.send(u"Заказ"_s, u"item 1"_s, {});
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0), u"failed: Телефон: не отправлено — сервер отклонил соединение"_s);
        // The second goes out at once, to the closed port; the third waits behind it. The
        // address changes meanwhile: the old one's answer is no news of the new one.
        push.send(u"Заказ"_s, u"item 2"_s, {});
        push.setAddress(site.url(kTopic).toString());
        push.send(u"Заказ"_s, u"item 3"_s, {});

        QTRY_COMPARE(bodies(site.requestsFor(kTopic)), QStringList{u"item 3"_s});
        QCOMPARE(said.size(), 1);
    }

    void redirect_withCredentials_isFollowedOnlyOnTheSameServer_data()
    {
        QTest::addColumn<bool>("toAnotherServer");
        QTest::newRow("the same server") << false;
        QTest::newRow("another server") << true;
    }

    void redirect_withCredentials_isFollowedOnlyOnTheSameServer()
    {
        QFETCH(bool, toAnotherServer);
        LocalTestSite site;
        LocalTestSite other;
        QVERIFY(site.start());
        QVERIFY(other.start());
        LocalTestSite& target = toAnotherServer ? other : site;
        const QUrl moved = target.url(u"/moved"_s);
        site.setHandler(kTopic, [moved](const Request&) { return Response::redirect(moved.toString(), 307); });
        target.setHandler(u"/moved"_s, [](const Request&) { return answer(200); });
        QStringList said;
        PhonePush push;
        recordWhatItSays(push, said);
        push.setAddress(withIvansToken(site.url(kTopic)));

        push.send(u"Заказ"_s, u"item 1"_s, {});

        if (toAnotherServer) {
            QTRY_COMPARE(said.size(), 1);
            QCOMPARE(said.at(0),
                     u"failed: Телефон: не отправлено — сервер перенаправил на другой сервер (%1), "
                     "имя и токен туда не отправлены"_s.arg(moved.toString()));
            QVERIFY(other.requests().isEmpty());
        } else {
            QTRY_COMPARE(site.requestsFor(u"/moved"_s).size(), 1);
            const Request arrived = site.requestsFor(u"/moved"_s).constFirst();
            QCOMPARE(arrived.method, "POST");
            QCOMPARE(arrived.body, "item 1");
            QCOMPARE(arrived.header("authorization"), kIvansToken);
        }
    }

    void addressProblem_isSaidInRussian_andNeverShowsTheToken_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("problem");
        const QString scheme = u"адрес для телефона должен начинаться с http:// или https://"_s;
        QTest::newRow("empty: no phone") << QString() << QString();
        QTest::newRow("blanks: no phone") << u"   "_s << QString();
        QTest::newRow("https") << u" https://ntfy.example/orvika-7f3k "_s << QString();
        QTest::newRow("http with a port") << u"http://192.168.1.20:8080/orvika"_s << QString();
        QTest::newRow("a user and a token") << u"https://ivan:tk_secret@ntfy.example/orvika"_s << QString();
        QTest::newRow("ftp") << u"ftp://ivan:tk_secret@ntfy.example/orvika"_s << scheme;
        QTest::newRow("file") << u"file:///home/ivan/orvika"_s << scheme;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << scheme;
        QTest::newRow("no scheme") << u"ntfy.example/orvika"_s << scheme;
        QTest::newRow("no host") << u"https:///orvika"_s << u"в адресе для телефона нет сервера"_s;
        QTest::newRow("a fragment") << u"https://ntfy.example/orvika#x"_s
                                    << u"в адресе для телефона не должно быть «#»"_s;
        QTest::newRow("garbage") << u"http://[tk_secret/orvika"_s << u"адрес для телефона не читается как адрес"_s;
    }

    void addressProblem_isSaidInRussian_andNeverShowsTheToken()
    {
        QFETCH(QString, address);
        QFETCH(QString, problem);
        QCOMPARE(PhonePush::addressProblem(address), problem);
        PhonePush push;
        push.setAddress(address);
        QCOMPARE(push.isOn(), problem.isEmpty() && !address.trimmed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PhonePushTest)
#include "tst_phone_push.moc"
