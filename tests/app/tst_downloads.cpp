#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include "notification_recorder.h"
#include "url_catcher.h"
#include <app/window/elided_label.h>
#include <browser/browser_pane.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::NotificationRecorder;
using orvika::testing::Response;

using orvika::testing::UrlCatcher;

class DownloadsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    std::unique_ptr<NotificationRecorder> m_recorder;
    // A home of the test's own, whose Downloads folder does not exist yet.
    QTemporaryDir m_home;
    QByteArray m_previousHome;

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_recorder = std::make_unique<NotificationRecorder>();
        QVERIFY2(m_recorder->waitUntilReady(), "the notification recorder did not take the session bus");
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    void cleanupTestCase()
    {
        qputenv("HOME", m_previousHome);
        m_recorder.reset();
    }

    void download_landsInTheDownloadsFolder_andItsNoticeOpensTheFolder()
    {
        m_site.setHandler(u"/report.txt"_s, [](const orvika::testing::Request&) {
            return Response{
                200,
                {{"Content-Type", "text/plain"}, {"Content-Disposition", "attachment; filename=\"report.txt\""}},
                "the report"};
        });
        m_site.setPage(u"/"_s, "<a href=/report.txt>report</a>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The user takes the place the save dialog offers.
        form.wb->setSaveLocationChooser([](const QString& offered) { return offered; });
        const qsizetype before = m_recorder->notifications().size();
        QSignalSpy finished(form.wb, &BrowserPane::downloadFinished);

        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url()));
        QVERIFY(orvika::testing::runStepAndWait(*form.wb, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPageTimeoutMs);

        const QDir downloads(m_home.filePath(u"Downloads"_s));
        QFile saved(downloads.filePath(u"report.txt"_s));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("the report"));
        QCOMPARE(form.lbl_status->fullText(), QString());

        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        QCOMPARE(shown.value(u"summary"_s).toString(), u"Загружено: report.txt"_s);
        QCOMPARE(shown.value(u"body"_s).toString(), QDir::toNativeSeparators(downloads.path()));

        UrlCatcher desktop({u"file"_s});
        m_recorder->click(shown.value(u"id"_s).toInteger());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(downloads.path())}, kPageTimeoutMs);
    }

    void downloadProgress_borrowsTheStatusLineOnlyWhileNothingElseIsOnIt()
    {
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        BrowserPane* pane = form.wb;

        emit pane->downloadProgress(u"report.pdf"_s, -1);
        QCOMPARE(form.lbl_status->fullText(), u"Загрузка файла: report.pdf"_s);
        emit pane->downloadProgress(u"report.pdf"_s, 45);
        QCOMPARE(form.lbl_status->fullText(), u"Загрузка файла: report.pdf 45 %"_s);
        emit pane->downloadFinished(u"/tmp/report.pdf"_s, false);
        QCOMPARE(form.lbl_status->fullText(), QString());

        // Something else on the line stays there, before, while and after a download.
        form.lbl_status->setFullText(u"Вход выполнен"_s);
        emit pane->downloadProgress(u"report.pdf"_s, 60);
        QCOMPARE(form.lbl_status->fullText(), u"Вход выполнен"_s);
        emit pane->downloadFinished(u"/tmp/report.pdf"_s, false);
        QCOMPARE(form.lbl_status->fullText(), u"Вход выполнен"_s);

        // A file name that turns text around shows as it reads.
        form.lbl_status->setFullText(QString());
        emit pane->downloadProgress(u"счёт\u202Efdp.exe"_s, 10);
        QCOMPARE(form.lbl_status->fullText(), u"Загрузка файла: счётfdp.exe 10 %"_s);
    }
};

ORVIKA_GUI_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
