#include <browser/browser_pane.h>
#include <browser/russian_language.h>
#include "form_fixture.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QWebEnginePage>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;

namespace {

bool hasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(u"[а-яёА-ЯЁ]"_s);
    return text.contains(cyrillic);
}

} // namespace

// The browser tab as the program shows it: Qt and the engine speak Russian.
class BrowserTabTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;

private slots:
    void initTestCase() { QVERIFY(m_site.start()); }

    void init() { m_site.clearRequests(); }

    void pages_areAskedForInRussianFirst_thenEnglish()
    {
        m_site.setPage(u"/language"_s, "<p>язык</p>");
        FormFixture fixture(m_site);
        QVERIFY(loadAndWait(*fixture.form->wb, m_site.url(u"/language"_s)));

        const QList<orvika::testing::Request> requests = m_site.requestsFor(u"/language"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.constFirst().header("accept-language"), QByteArray("ru-RU,ru;q=0.9,en;q=0.8"));
        QCOMPARE(fixture.read(u"return navigator.languages.join(' ');"_s).toString(), u"ru-RU ru en"_s);
    }

    void enginesOwnErrorPage_isInRussian()
    {
        // A port that nobody listens on, in a bare pane: no site rule, no habits.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QWebEngineProfile profile;
        auto pane = std::make_unique<BrowserPane>(&profile);
        pane->resize(800, 600);
        pane->show();
        QSignalSpy finished(pane.get(), &QWebEngineView::loadFinished);
        pane->navigate(u"http://127.0.0.1:%1/"_s.arg(closedPort));
        QVERIFY(finished.wait(kPageTimeoutMs));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);

        // Each read answers later, perhaps after the test has moved on: it writes to a shared
        // string, never to one on the stack.
        const auto shown = std::make_shared<QString>();
        const auto readShown = [&pane, shown] {
            pane->page()->runJavaScript(u"document.documentElement.lang + '|' + document.body.innerText"_s,
                                        [shown](const QVariant& text) { *shown = text.toString(); });
            return shown->startsWith(u"ru|"_s) && hasCyrillic(*shown);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(readShown(), qPrintable(*shown), kPageTimeoutMs);
        pane.reset();
    }

    void qtsOwnTexts_areInRussian_data()
    {
        QTest::addColumn<QStringList>("texts");
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList menuTexts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                menuTexts << action->text();
        }
        QTest::newRow("a line's context menu") << menuTexts;
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("a box's buttons") << QStringList{box.button(QMessageBox::Cancel)->text()};
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QStringList engineTexts;
        for (QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
                                                 QWebEnginePage::Copy, QWebEnginePage::Paste,
                                                 QWebEnginePage::SelectAll, QWebEnginePage::SavePage})
            engineTexts << page.action(action)->text();
        QTest::newRow("the engine's context menu") << engineTexts;
    }

    void qtsOwnTexts_areInRussian()
    {
        QFETCH(QStringList, texts);
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(hasCyrillic(text), qPrintable(text));
    }

    void laidOutTexts_stayAsTheyAre()
    {
        FormFixture fixture(m_site);
        TaForm1* form = fixture.form.get();
        QCOMPARE(form->windowTitle(), u"orvika"_s);
        QCOMPARE(form->PageControl1->tabText(0), u"Браузер"_s);
        QCOMPARE(form->PageControl1->tabText(1), u"Опции"_s);
        QCOMPARE(form->grp2->title(), u"Login"_s);
        QCOMPARE(form->btn_patch->text(), u"патчим ссылки"_s);
        QCOMPARE(form->BitBtn2->text(), u"Сайт"_s);
        QCOMPARE(form->Label3->text(), u"url"_s);
        QCOMPARE(form->grp8->title(), u"Задержка таймера (ms)"_s);
    }
};

// As the program does, Russian before the engine starts.
int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    orvika::browser::useRussianLanguage();
    BrowserTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_tab.moc"
