#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include "notification_recorder.h"
#include <app/window/elided_label.h>
#include <browser/browser_pane.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::NotificationRecorder;
using orvika::testing::Response;

namespace {

// Stands in for the desktop's handler of local folders: keeps what it was asked to open.
class FolderCatcher final : public QObject
{
    Q_OBJECT

public:
    FolderCatcher() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
    ~FolderCatcher() override { QDesktopServices::unsetUrlHandler(u"file"_s); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class DownloadsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    std::unique_ptr<NotificationRecorder> m_recorder;
    // A home of the test's own, whose Downloads folder does not exist yet.
    QTemporaryDir m_home;
    QByteArray m_previousHome;

    // The site's home page links to a text file that the site offers as a download.
    void serveReportLink()
    {
        m_site.setHandler(u"/report.txt"_s, [](const orvika::testing::Request&) {
            return Response{
                200,
                {{"Content-Type", "text/plain"}, {"Content-Disposition", "attachment; filename=\"report.txt\""}},
                "the report"};
        });
        m_site.setPage(u"/"_s, "<a href=/report.txt>report</a>");
    }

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
        serveReportLink();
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

        FolderCatcher desktop;
        m_recorder->click(shown.value(u"id"_s).toInteger());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(downloads.path())}, kPageTimeoutMs);
    }

    void failedDownload_isSaidInTheStatusLineAndOnTheDesktop()
    {
        serveReportLink();
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A place in a folder that cannot be made: a file has its name.
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(u"not-a-folder"_s);
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        form.wb->setSaveLocationChooser([&](const QString&) -> QString { return notAFolder + u"/report.txt"_s; });
        const qsizetype before = m_recorder->notifications().size();
        QSignalSpy failed(form.wb, &BrowserPane::downloadFailed);

        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url()));
        QVERIFY(orvika::testing::runStepAndWait(*form.wb, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QVERIFY(failed.wait(kPageTimeoutMs));
        const QString reason = u"папку не удалось создать"_s;
        QCOMPARE(failed.constFirst(), (QVariantList{u"report.txt"_s, reason}));
        QCOMPARE(form.lbl_status->fullText(), u"Файл не загружен: report.txt (%1)"_s.arg(reason));
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        QCOMPARE(shown.value(u"summary"_s).toString(), u"Файл не загружен: report.txt"_s);
        QCOMPARE(shown.value(u"body"_s).toString(), reason);
    }

    void pageStartingManyDownloads_isAskedAboutOnce_data()
    {
        QTest::addColumn<bool>("answerAtOnce");
        QTest::newRow("the next ones come while the user is asked") << false;
        QTest::newRow("the next ones come after the answer") << true;
    }

    void pageStartingManyDownloads_isAskedAboutOnce()
    {
        QFETCH(bool, answerAtOnce);
        m_site.setHandler(u"/file"_s, [](const orvika::testing::Request&) {
            return Response{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"file.bin\""}},
                            "content"};
        });
        // Forty downloads started by the page's script as soon as it is told to.
        m_site.setPage(u"/"_s,
                       "<script>function many() { for (let i = 0; i < 40; ++i) {"
                       " const a = document.createElement('a'); a.href = '/file?' + i; a.download = 'f' + i;"
                       " document.body.appendChild(a); a.click(); } }</script><button onclick=many()>many</button>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy refused(form.wb, &BrowserPane::downloadsRefused);
        QTemporaryDir folder;
        int questions = 0;
        form.wb->setSaveLocationChooser([&](const QString& offered) {
            ++questions;
            // A dialog runs its own event loop, in which the page's next downloads come.
            while (!answerAtOnce && refused.size() < 5 && refused.wait(kPageTimeoutMs)) {
            }
            return folder.filePath(QFileInfo(offered).fileName());
        });
        QSignalSpy finished(form.wb, &BrowserPane::downloadFinished);

        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url()));
        QVERIFY(orvika::testing::runStepAndWait(*form.wb, u"dom.click(dom.item(dom.elements('button'), 0));"_s).ok);
        QTRY_VERIFY_WITH_TIMEOUT(refused.size() >= 5 && finished.size() >= 1, kPageTimeoutMs);
        QCOMPARE(questions, 1);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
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
