#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include "notification_recorder.h"
#include "url_catcher.h"
#include <app/window/downloads_button.h>
#include <app/window/elided_label.h>
#include <browser/browser_pane.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::NotificationRecorder;
using orvika::testing::Response;

using orvika::testing::UrlCatcher;

namespace {

// A server on 127.0.0.1 that offers one file of kSize bytes as a download and sends it only
// as far as the test lets it: a download that runs for as long as the test wants.
class HeldDownload final : public QObject
{
public:
    static constexpr qsizetype kSize = 1'000'000;

    HeldDownload()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_request += socket->readAll();
                    if (m_sentHeader || !m_request.contains("\r\n\r\n"))
                        return;
                    m_sentHeader = true;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Content-Disposition: attachment; filename=\"offer.bin\"\r\nContent-Length: "
                                  + QByteArray::number(kSize) + "\r\n\r\n");
                    sendUpTo(m_allowed);
                });
            }
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/offer.bin"_s.arg(m_server.serverPort())); }

    // Lets the file go out as far as `bytes`.
    void sendUpTo(qsizetype bytes)
    {
        m_allowed = bytes;
        if (!m_sentHeader || !m_socket)
            return;
        m_socket->write(QByteArray(m_allowed - m_sent, 'x'));
        m_sent = m_allowed;
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_request;
    bool m_sentHeader = false;
    qsizetype m_allowed = 0;
    qsizetype m_sent = 0;
};

// The entries of the downloads button's menu as the user reads them.
QStringList downloadsMenu(const TaForm1& form)
{
    QStringList entries;
    for (const QAction* action : form.btn_downloads->menu()->actions())
        entries << action->text();
    return entries;
}

QAction* menuAction(const TaForm1& form, qsizetype entry, const QString& text)
{
    QMenu* actions = form.btn_downloads->menu()->actions().at(entry)->menu();
    for (QAction* action : actions ? actions->actions() : QList<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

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

        UrlCatcher desktop({u"file"_s});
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

    // The header's downloads button: hidden until the first download, its progress on the
    // caption as it goes, a list with what can be done with each; a cancelled download leaves
    // no file, a saved one opens and shows its folder through the desktop.
    void downloadsButton_showsProgress_cancels_andOpensWhatWasSaved()
    {
        HeldDownload held;
        held.sendUpTo(300'000);
        serveReportLink();
        // The site's own link, which the site redirects to the file's server: a redirect the
        // site starts stays in the pane, where a link to another site would leave for the
        // desktop's browser.
        m_site.setHandler(u"/offer.bin"_s, [url = held.url().toEncoded()](const orvika::testing::Request&) {
            return Response{302, {{"Location", url}}, {}};
        });
        m_site.setPage(u"/offer"_s, "<a href=\"/offer.bin\">offer</a>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.btn_downloads->isHidden());
        QTemporaryDir folder;
        QString saved; // the name of the last file saved, as the engine offered it
        form.wb->setSaveLocationChooser([&folder, &saved](const QString& offered) {
            saved = QFileInfo(offered).fileName();
            return QDir(folder.path()).filePath(saved);
        });

        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url(u"/offer"_s)));
        QVERIFY(orvika::testing::runStepAndWait(*form.wb, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QTRY_COMPARE_WITH_TIMEOUT(form.btn_downloads->text(), u"Загрузки 30 %"_s, kPageTimeoutMs);
        QVERIFY(!form.btn_downloads->isHidden());
        held.sendUpTo(600'000);
        QTRY_COMPARE_WITH_TIMEOUT(form.btn_downloads->text(), u"Загрузки 60 %"_s, kPageTimeoutMs);
        QCOMPARE(downloadsMenu(form), QStringList{u"offer.bin — 585,9 КБ из 976,6 КБ (60 %)"_s});

        QAction* cancel = menuAction(form, 0, u"Отменить"_s);
        QVERIFY(cancel);
        cancel->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(downloadsMenu(form), QStringList{u"offer.bin — отменён"_s}, kPageTimeoutMs);
        QCOMPARE(form.btn_downloads->text(), u"Загрузки"_s);
        QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // The user's own click on the next link is asked about, however soon it comes.
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url()));
        const QVariantList middle = orvika::testing::runStepAndWait(
                                        *form.wb,
                                        u"const r = dom.item(dom.elements('a'), 0).getBoundingClientRect();"
                                        "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];"_s)
                                        .value.toList();
        QCOMPARE(middle.size(), 2);
        const QPoint link(middle.at(0).toInt(), middle.at(1).toInt());
        QTest::mouseClick(form.wb->focusProxy(), Qt::LeftButton, {}, link);
        QTRY_COMPARE_WITH_TIMEOUT(downloadsMenu(form),
                                  (QStringList{saved + u" — 10 байт, загружен"_s, u"offer.bin — отменён"_s}),
                                  kPageTimeoutMs);
        UrlCatcher desktop({u"file"_s});
        menuAction(form, 0, u"Открыть"_s)->trigger();
        menuAction(form, 0, u"Показать в папке"_s)->trigger();
        QCOMPARE(desktop.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(QDir(folder.path()).filePath(saved)),
                              QUrl::fromLocalFile(folder.path())}));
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
