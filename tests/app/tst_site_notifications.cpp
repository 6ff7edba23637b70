/*
 * Sends desktop notifications and permission questions through the real layers and checks both
 * ends: a local site serves the pages, a polling helper answers the modal boxes, and a recorder on
 * the session bus reports what the notification service received. The site and the recorder must
 * be up before the tests run, and the tests share both. Because the recorder's list carries over
 * between tests, a test that shows something first notes the list's size, waits for one entry more
 * and reads the last one. Clicks go back through the recorder by the recorded id.
 */
#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include "notification_recorder.h"
#include <app/desktop/desktop_notifications.h>
#include <app/program_parts.h>
#include <app/window/permission_question.h>
#include <browser/permission_policy.h>
#include <watcher/notification_check.h>
#include <watcher/notification_watcher.h>

#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::NotificationRecorder;
using orvika::browser::PermissionAnswer;

namespace {

// Held as copied strings, since the box has been closed, and may be destroyed, by the time a test
// compares them.
struct SeenBox
{
    QString caption;
    QString text;
    // Captions of the buttons that were on screen, in the order the box returns them.
    QStringList buttons;
    // Stays empty when the box has no default button.
    QString defaultButton;
};

// Answers every modal box as the user would, with a key press or otherwise, remembering what
// it showed.
class BoxAnswerer final : public QObject
{
public:
    using Answer = std::function<void(QMessageBox* box)>;

    // The key is captured by value, because the answer runs long after this constructor has
    // returned.
    explicit BoxAnswerer(Qt::Key key)
        : BoxAnswerer([key](QMessageBox* box) { QTest::keyClick(box, key); })
    {
    }

    // A modal box holds up the code that opened it while a nested event loop runs, so a test
    // cannot answer it from its next line. Timers still fire in that loop, and that is how the
    // answer gets in. The answerer therefore has to be created before the code that brings up the
    // box.
    explicit BoxAnswerer(Answer answer)
        : m_answer(std::move(answer))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            // With no modal widget, or with a modal dialog of another type, the cast gives null
            // and this tick does nothing.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A child widget counts as invisible while its window is hidden, so reading the
            // buttons before the box is on screen would record none of them.
            if (!box || !box->isVisible())
                return;
            SeenBox seen{box->windowTitle(), box->text(), {}, {}};
            for (QAbstractButton* button : box->buttons()) {
                // A button that the box owns but hides is left out, so the list holds what a user
                // could press.
                if (button->isVisible())
                    seen.buttons << button->text();
            }
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text();
            // Recorded before the answer runs, because the answer closes the box. A box that
            // stayed open would be found again on the next tick and recorded twice, which the
            // tests' checks on the number of boxes would show.
            boxes.append(seen);
            m_answer(box);
        });
        // The interval is in milliseconds, short against the page timeout, so a box is answered
        // soon after it appears.
        m_poll.start(10);
    }

    // In the order they were answered, and never cleared: a test that causes two questions expects
    // two entries.
    QList<SeenBox> boxes;

private:
    Answer m_answer;
    // Stops when the answerer is destroyed, so boxes opened after that get no answer from it.
    QTimer m_poll;
};

} // namespace

class SiteNotificationsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Created in initTestCase and released in cleanupTestCase, so it does not live as long as the
    // test object.
    std::unique_ptr<NotificationRecorder> m_recorder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_recorder = std::make_unique<NotificationRecorder>();
        QVERIFY2(m_recorder->waitUntilReady(), "the notification recorder did not take the session bus");
    }

    void cleanupTestCase() { m_recorder.reset(); }

    void desktopNotification_reachesTheService_andItsClickRunsTheAction()
    {
        orvika::app::DesktopNotifications notifications;
        // Earlier tests may have left entries, so the check below is for one more than this and
        // not for a fixed number.
        const qsizetype before = m_recorder->notifications().size();
        int clicks = 0;
        notifications.show(u"Новый заказ"_s, u"Перевести каталог"_s, [&clicks] { ++clicks; });
        // The notification travels over the bus, so its arrival is polled for while the event loop
        // runs.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        QCOMPARE(shown.value(u"summary"_s).toString(), u"Новый заказ"_s);
        QCOMPARE(shown.value(u"body"_s).toString(), u"Перевести каталог"_s);
        // In the desktop notification protocol "default" is the action invoked by clicking the
        // notification itself; without it the service would have no click to report.
        QVERIFY(shown.value(u"actions"_s).toArray().contains(u"default"_s));

        m_recorder->click(shown.value(u"id"_s).toInteger());
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, kPageTimeoutMs);
    }

    // Makes six rows: the same hostile-looking title and text for both kinds of service, then a
    // length case and a control character case, again for both kinds.
    void desktopNotification_isCleanedAndCut_andItsBodyEscapedOnlyWhereTheServiceReadsMarkup_data()
    {
        QTest::addColumn<bool>("bodyMarkup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");

        // What other users can put in a link's text on the notification page.
        const QString title = u"Q&A <a href=\"file:///etc/passwd\">x</a>"_s;
        // Body markup can include links and images, so unescaped this would become a working link
        // and a picture taken from a local file.
        const QString text = u"Q&A <a href=\"https://elsewhere.example/\">сюда</a><img src=\"file:///tmp/x.png\"/>"_s;
        // The expected summary equals the title in both rows: only the body is subject to markup,
        // so escaping the summary would show the user a literal &amp;.
        QTest::newRow("a service that reads markup gets an escaped body and the summary as text")
            << true << title << text << title
            << u"Q&amp;A &lt;a href=&quot;https://elsewhere.example/&quot;&gt;сюда&lt;/a&gt;"
               u"&lt;img src=&quot;file:///tmp/x.png&quot;/&gt;"_s;
        QTest::newRow("a service that reads no markup gets both as text") << false << title << text << title << text;

        // 199 letters and one ellipsis make 200 characters, so the ellipsis counts towards the
        // limit.
        const QString cut = QString(QString(199, u'я') + u'…');
        for (const bool markup : {true, false}) {
            const char* service = markup ? "markup" : "plain text";
            // The service's name is part of the row's name, which keeps the names from both passes
            // of the loop distinct.
            QTest::addRow("a hundred thousand characters reach the service as 200, %s service", service)
                << markup << QString(100000, u'я') << QString(100000, u'я') << cut << cut;
            // Only the control character itself goes: of the sequence \x1b[0m the visible "[0m"
            // remains. In the text \r, \x07 and the U+2066 mark vanish, while \n still separates
            // the two lines.
            QTest::addRow("control characters and direction overrides are gone, line feeds stay, %s service", service)
                << markup << u"счёт\u202Egpj.exe\x1b[0m"_s << u"строка 1\r\nстрока 2\x07\u2066"_s << u"счётgpj.exe[0m"_s
                << u"строка 1\nстрока 2"_s;
        }
    }

    // Through the one notification layer every caller uses, to the service on the bus.
    void desktopNotification_isCleanedAndCut_andItsBodyEscapedOnlyWhereTheServiceReadsMarkup()
    {
        QFETCH(bool, bodyMarkup);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Set for each row because the recorder is shared, and before the notification is shown,
        // because the form of the body depends on it.
        QVERIFY(m_recorder->announceBodyMarkup(bodyMarkup));
        orvika::app::DesktopNotifications notifications;
        const qsizetype before = m_recorder->notifications().size();
        notifications.show(title, text);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        // QTEST compares with the named column of the current row, which is why summary and body
        // are not fetched above.
        QTEST(shown.value(u"summary"_s).toString(), "summary");
        QTEST(shown.value(u"body"_s).toString(), "body");
    }

    // An answer is stored in the row as a function, so keys, a mouse click and closing the window
    // all go through the same test body.
    void permissionQuestion_namesTheOriginAndWhat_andTellsTheAnswer_data()
    {
        QTest::addColumn<BoxAnswerer::Answer>("answer");
        QTest::addColumn<PermissionAnswer>("expected");
        QTest::newRow("Enter presses Разрешить")
            << BoxAnswerer::Answer([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); })
            << PermissionAnswer::Allow;
        // The button is looked up by its caption, so the row does not depend on the order of the
        // buttons.
        QTest::newRow("a click on Запретить refuses") << BoxAnswerer::Answer([](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == u"Запретить"_s)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }) << PermissionAnswer::Refuse;
        QTest::newRow("Esc is not now") << BoxAnswerer::Answer([](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_Escape);
        }) << PermissionAnswer::NotNow;
        // close() takes the route of the window's close button, with no key press involved.
        QTest::newRow("closing the box is not now")
            << BoxAnswerer::Answer([](QMessageBox* box) { box->close(); }) << PermissionAnswer::NotNow;
    }

    void permissionQuestion_namesTheOriginAndWhat_andTellsTheAnswer()
    {
        QFETCH(BoxAnswerer::Answer, answer);
        QFETCH(PermissionAnswer, expected);
        // Has to exist before askPermission is called, since that call returns only with the
        // answer.
        BoxAnswerer answerer{answer};
        QCOMPARE(orvika::app::askPermission(nullptr, u"https://orvika.example"_s, u"камера"_s), expected);
        QCOMPARE(answerer.boxes.size(), 1);
        const SeenBox& box = answerer.boxes.constFirst();
        QCOMPARE(box.caption, u"Окно orvika"_s);
        QCOMPARE(box.text, u"Сайт https://orvika.example просит разрешения: камера."_s);
        // "Not now" has no visible button of its own; it is reached by Esc or by closing the box.
        QCOMPARE(box.buttons, (QStringList{u"Разрешить"_s, u"Запретить"_s}));
        QCOMPARE(box.defaultButton, u"Разрешить"_s);
    }

    // "Not now" is no answer to remember: the same page asks again once it is loaded again.
    void permissionQuestion_answeredByEsc_isAskedAgainAfterAReload()
    {
        // performance.now() counts from the start of the page load, so the title tells one load's
        // answer from the next one's.
        m_site.setPage(u"/ask"_s,
                       "<script>Notification.requestPermission().then(answer => {"
                       "  document.title = answer + ' ' + performance.now(); });</script>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        BoxAnswerer answerer{Qt::Key_Escape};

        QVERIFY(orvika::testing::loadAndWait(*form.wb, m_site.url(u"/ask"_s)));
        // The page is told "denied" even though the user only put the question off.
        QTRY_VERIFY_WITH_TIMEOUT(form.wb->title().startsWith(u"denied "_s), kPageTimeoutMs);
        QCOMPARE(answerer.boxes.size(), 1);
        const QString firstAnswer = form.wb->title();

        form.wb->triggerPageAction(QWebEnginePage::Reload);
        // The old title also starts with "denied " and stays until the page has run again, so only
        // a changed title proves a second answer.
        QTRY_VERIFY_WITH_TIMEOUT(form.wb->title().startsWith(u"denied "_s) && form.wb->title() != firstAnswer,
                                 kPageTimeoutMs);
        // The count includes the box from the first load, so two means the reload asked once more.
        QCOMPARE(answerer.boxes.size(), 2);
    }

    void siteNotification_isAskedFor_shown_andItsClickBringsThePaneAndReachesThePage()
    {
        m_site.setPage(u"/notify"_s,
                       "<script>Notification.requestPermission().then(answer => {"
                       "  if (answer === 'granted') {"
                       "    const shown = new Notification('Новый ответ <b>',"
                       "                                    { body: 'Заказчик <b>ответил</b> на Q&A' });"
                       "    shown.onclick = () => fetch('/clicked');"
                       "  }"
                       "  document.title = answer;"
                       "});</script>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The form starts on the other tab, so finding TabSheet1 in front at the end shows that
        // the click switched it.
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
        const qsizetype before = m_recorder->notifications().size();
        QVERIFY(m_recorder->announceBodyMarkup(true));

        BoxAnswerer answerer{Qt::Key_Return};
        form.wb->navigate(m_site.url(u"/notify"_s).toString());
        // The script sets the title after constructing the notification, so by now it has been
        // created, though it may not have reached the service yet.
        QTRY_COMPARE_WITH_TIMEOUT(form.wb->title(), u"granted"_s, kPageTimeoutMs);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.constFirst().text,
                 u"Сайт http://127.0.0.1:%1 просит разрешения: показывать уведомления."_s.arg(m_site.port()));

        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        QCOMPARE(shown.value(u"summary"_s).toString(), u"Новый ответ <b>"_s);
        QCOMPARE(shown.value(u"body"_s).toString(), u"Заказчик &lt;b&gt;ответил&lt;/b&gt; на Q&amp;A"_s);

        m_recorder->click(shown.value(u"id"_s).toInteger());
        // The page's onclick handler fetches this address, so one request here shows that the
        // click went from the service all the way into the page.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/clicked"_s).size(), 1, kPageTimeoutMs);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

        // A hidden page of the same site that refuses everything shows nothing, though the
        // site's origin may show notifications, and asks nothing.
        QWebEnginePage hidden(fixture.profile.get());
        // Applied before the load, so the page's script already runs under it. The page shares the
        // form's profile, where the origin was granted notifications just above.
        orvika::browser::PermissionPolicy::refuseEverything(&hidden);
        m_site.setPage(u"/hidden"_s,
                       "<script>let outcome = typeof Notification;"
                       "try { new Notification('Тайком'); } catch (error) { outcome += ' refused'; }"
                       "document.title = outcome;</script>");
        hidden.load(m_site.url(u"/hidden"_s));
        // typeof gives "undefined" for the missing constructor, and using it throws, which appends
        // " refused".
        QTRY_COMPARE_WITH_TIMEOUT(hidden.title(), u"undefined refused"_s, kPageTimeoutMs);
        QCOMPARE(answerer.boxes.size(), 1);
        // Still the one notification from the visible page.
        QCOMPARE(m_recorder->notifications().size(), before + 1);
    }

    // The notification watcher tells of a new notification through the same service, the
    // link's text as text; a click on it opens that notification in the pane, with the
    // browser tab in front.
    void watcherAnnouncement_reachesTheService_andItsClickOpensTheLinkInThePane()
    {
        // The entities turn into plain angle brackets in the link's text, so the watcher reads
        // what looks like an image tag and the body has to be escaped again for the service.
        m_site.setPage(u"/notification/"_s,
                       "<a href=\"/job/7\" target=\"_blank\">"
                       "Новый заказ №7 &lt;img src=\"file:///etc/passwd\"&gt;</a>");
        m_site.setPage(u"/job/7"_s, "<title>Заказ №7</title>");
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const qsizetype before = m_recorder->notifications().size();
        QVERIFY(m_recorder->announceBodyMarkup(true));

        orvika::watcher::NotificationWatcher* watcher = form.parts().watcher();
        // With an hour between checks, a repeated one does not fall into the test; the check that
        // counts is started by hand.
        watcher->configure(true, std::chrono::minutes(60));
        watcher->check()->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->notifications().size(), before + 1, kPageTimeoutMs);
        const QJsonObject shown = m_recorder->notifications().constLast();
        QCOMPARE(shown.value(u"summary"_s).toString(), u"Новое уведомление"_s);
        QCOMPARE(shown.value(u"body"_s).toString(), u"Новый заказ №7 &lt;img src=&quot;file:///etc/passwd&quot;&gt;"_s);
        // The announcement alone leaves the user's tab in front; only the click below changes it.
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);

        m_recorder->click(shown.value(u"id"_s).toInteger());
        QTRY_COMPARE_WITH_TIMEOUT(form.wb->url(), m_site.url(u"/job/7"_s), kPageTimeoutMs);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    }
};

ORVIKA_GUI_TEST_MAIN(SiteNotificationsTest)
#include "tst_site_notifications.moc"
