/*
 * Checks how a failed load is put into words: loadFailureReason() turns the engine's error domain
 * and code into an optional text, and siteUnreachableText() builds the full sentence around such a
 * text. No page is loaded; the table feeds in the pairs directly.
 */
#include <browser/load_failure_reason.h>

#include <QTest>

using namespace Qt::StringLiterals;
using Domain = QWebEngineLoadingInfo::ErrorDomain;

// The words the window finds for the engine's failures: a few causes by name, the rest by
// their code, and nothing where the page is not at fault or has a page of its own.
class LoadFailureReasonTest final : public QObject
{
    Q_OBJECT

private slots:
    // The negative codes are Chromium's network errors, and the row with 503 carries an HTTP
    // status instead. Three groups are expected: causes with words of their own, other failures
    // shown by number, and cases that must give no text.
    void reason_namesTheCommonCausesAndTheCodeOfTheRest_data()
    {
        QTest::addColumn<Domain>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason"); // empty: nothing to say

        const QString noConnection = u"нет соединения"_s;
        QTest::newRow("internet disconnected") << Domain::ConnectionErrorDomain << -106 << noConnection;
        QTest::newRow("address unreachable") << Domain::ConnectionErrorDomain << -109 << noConnection;
        QTest::newRow("connection failed") << Domain::ConnectionErrorDomain << -104 << noConnection;
        QTest::newRow("connection reset") << Domain::ConnectionErrorDomain << -101 << noConnection;
        QTest::newRow("connection closed") << Domain::ConnectionErrorDomain << -100 << noConnection;
        QTest::newRow("connection aborted") << Domain::ConnectionErrorDomain << -103 << noConnection;
        // This row and the next come in the internal domain, yet must read like the connection
        // errors above, so the domain alone does not decide the words.
        QTest::newRow("network changed") << Domain::InternalErrorDomain << -21 << noConnection;
        QTest::newRow("socket not connected") << Domain::InternalErrorDomain << -15 << noConnection;
        QTest::newRow("name not resolved") << Domain::ConnectionErrorDomain << -105 << u"имя сайта не найдено"_s;
        QTest::newRow("name resolution failed") << Domain::ConnectionErrorDomain << -137 << u"имя сайта не найдено"_s;
        QTest::newRow("connection refused") << Domain::ConnectionErrorDomain << -102 << u"соединение отклонено"_s;
        QTest::newRow("connection timed out") << Domain::ConnectionErrorDomain << -118 << u"время ожидания истекло"_s;
        QTest::newRow("timed out") << Domain::InternalErrorDomain << -7 << u"время ожидания истекло"_s;
        QTest::newRow("name lookup timed out") << Domain::DnsErrorDomain << -803 << u"время ожидания истекло"_s;
        // An unnamed code keeps its sign, so -107 is shown as it is.
        QTest::newRow("another connection error") << Domain::ConnectionErrorDomain << -107 << u"ошибка -107"_s;
        QTest::newRow("an empty answer") << Domain::HttpErrorDomain << -324 << u"ошибка -324"_s;
        QTest::newRow("another internal error") << Domain::InternalErrorDomain << -2 << u"ошибка -2"_s;
        QTest::newRow("another lookup error") << Domain::DnsErrorDomain << -800 << u"ошибка -800"_s;
        QTest::newRow("a server's failing status") << Domain::HttpStatusCodeDomain << 503 << u"ошибка 503"_s;
        // From here on the result must be absent. Rows above with the same domain do give a text:
        // internal -2 is shown by number, while internal -3 is not.
        QTest::newRow("cut short by a newer load") << Domain::InternalErrorDomain << -3 << QString();
        QTest::newRow("turned away by the program") << Domain::InternalErrorDomain << -20 << QString();
        QTest::newRow("a posted page again, not from the cache") << Domain::HttpErrorDomain << -400 << QString();
        QTest::newRow("a refused certificate") << Domain::CertificateErrorDomain << -202 << QString();
        QTest::newRow("no error") << Domain::NoErrorDomain << 0 << QString();
    }

    // An empty reason in the table stands for no value at all.
    void reason_namesTheCommonCausesAndTheCodeOfTheRest()
    {
        QFETCH(Domain, domain);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const std::optional<QString> said = orvika::browser::loadFailureReason(domain, code);
        // Compares presence apart from the text, because value_or() below would make an empty
        // string and a missing one look the same.
        QCOMPARE(said.has_value(), !reason.isEmpty());
        QCOMPARE(said.value_or(QString()), reason);
    }

    // The reason is passed in as finished text and must appear unchanged after the prefix.
    void siteUnreachableText_prefixesTheReason()
    {
        QCOMPARE(orvika::browser::siteUnreachableText(u"соединение отклонено"_s),
                 u"Сайт недоступен: соединение отклонено"_s);
    }
};

QTEST_APPLESS_MAIN(LoadFailureReasonTest)
#include "tst_load_failure_reason.moc"
