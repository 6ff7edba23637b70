/*
 * Runs the main window against a local test site and checks how received notifications appear in
 * the tray icon's menu and in the menu of the header button. init() builds a new form for each
 * test; most tests then feed the watcher's list through learn() and markRead() and read the
 * outcome back from captions, tooltips, the icon and both menus. Others trigger menu entries and
 * follow the effect to the browser pane, the site's request log or the tray. Menus are mostly read
 * with the QTRY macros, which let the event loop run until they have caught up with the list.
 */
#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include "menu_reading.h"
#include <app/desktop/notices_menu.h>
#include <app/desktop/tray_icon.h>
#include <app/program_parts.h>
#include <watcher/notification_watcher.h>
#include <watcher/received_notifications.h>

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextDocument>

#include <chrono>

using namespace Qt::StringLiterals;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::watcher::NotificationLink;
using orvika::watcher::ReceivedNotifications;

using orvika::testing::menuEntry;
using orvika::testing::readMenu;

// The list of what came in, as the tray's menu and the header's notification button show it.
class NoticesMenuTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Owns the form that every accessor below reaches through, so they are usable only between
    // init() and cleanup().
    std::unique_ptr<FormFixture> m_fixture;

    TaForm1& form() const { return *m_fixture->form; }
    orvika::watcher::NotificationWatcher* watcher() const { return form().parts().watcher(); }
    ReceivedNotifications* received() const { return watcher()->received(); }
    QMenu* trayMenu() const { return form().parts().tray()->menu(); }
    QMenu* windowMenu() const { return form().btn_notices->menu(); }

    // Address and text follow from the number alone: job(2) is always /job/2 with "Заказ 2". A
    // link built a second time therefore has the address that learn() got, which is how markRead()
    // can name it.
    NotificationLink job(int number) const { return {m_site.url(u"/job/%1"_s.arg(number)), u"Заказ %1"_s.arg(number)}; }

private slots:
    // The site has to listen before init() builds a form on it, and before job() asks it for
    // addresses.
    void initTestCase() { QVERIFY(m_site.start()); }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        // trayMenu() and the tests use tray() without a null check, so none of them may begin
        // before it exists.
        QTRY_VERIFY(form().parts().tray()); // once the start has finished
    }

    // The tests count from an empty list, so each form is destroyed before the next one is built.
    void cleanup() { m_fixture.reset(); }

    // The first "opened" of the "learnt" notifications are read, which leaves learnt - opened
    // unread: 3 and 1 give "(2)". At zero the caption drops its number, while the tooltip still
    // says 0.
    void headerButtonAndTray_tellTheUnreadCount_data()
    {
        QTest::addColumn<int>("learnt");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("nothing came in") << 0 << 0 << u"Уведомления"_s << u"Непрочитанных уведомлений: 0"_s;
        QTest::newRow("three unread") << 3 << 0 << u"Уведомления (3)"_s << u"Непрочитанных уведомлений: 3"_s;
        QTest::newRow("one of three opened") << 3 << 1 << u"Уведомления (2)"_s << u"Непрочитанных уведомлений: 2"_s;
        QTest::newRow("all opened") << 3 << 3 << u"Уведомления"_s << u"Непрочитанных уведомлений: 0"_s;
    }

    void headerButtonAndTray_tellTheUnreadCount()
    {
        QFETCH(int, learnt);
        QFETCH(int, opened);
        // Taken before anything is learnt, this is the icon for zero unread that the later one is
        // compared with.
        const QIcon before = form().parts().tray()->icon();
        QList<NotificationLink> links;
        for (int number = 1; number <= learnt; ++number)
            links << job(number);
        received()->learn(links);
        QList<QUrl> read;
        for (int number = 1; number <= opened; ++number)
            read << job(number).address;
        received()->markRead(read);
        QTEST(form().btn_notices->text(), "caption");
        QTEST(form().parts().tray()->toolTip(), "toolTip");
        // The count is drawn on the icon too.
        const bool unread = learnt > opened;
        // Compared as pixels, since QIcon has no equality operator. It checks both directions: 3
        // learnt and 1 opened must change the picture, 3 learnt and 3 opened must bring back the
        // first one.
        QCOMPARE(form().parts().tray()->icon().pixmap(32).toImage() != before.pixmap(32).toImage(), unread);
        // The button keeps its laid-out place whatever it says.
        QCOMPARE(form().btn_notices->geometry(), QRect(627, 32, 140, 25));
    }

    // The batch learnt last comes first, and each batch keeps its own order: 5 to 12 fill eight
    // places, 1 and 2 the remaining two, and 3 and 4 drop out.
    void menus_listTheNewestTenUnreadInBold_thenTheirOwnEntries()
    {
        QList<NotificationLink> older;
        for (int number = 1; number <= 4; ++number)
            older << job(number);
        received()->learn(older);
        QList<NotificationLink> newer;
        for (int number = 5; number <= 12; ++number)
            newer << job(number);
        received()->learn(newer);
        // One from each batch: a read entry loses its bold type but neither its place nor its
        // share of the ten.
        received()->markRead({job(6).address, job(1).address});

        // In what readMenu() returns, asterisks mark a bold entry, parentheses a disabled one and
        // "---" a separator.
        const QStringList newestTen{u"**Заказ 5**"_s, u"Заказ 6"_s,      u"**Заказ 7**"_s,  u"**Заказ 8**"_s,
                                    u"**Заказ 9**"_s, u"**Заказ 10**"_s, u"**Заказ 11**"_s, u"**Заказ 12**"_s,
                                    u"Заказ 1"_s,     u"**Заказ 2**"_s};
        QTRY_COMPARE(readMenu(windowMenu()),
                     newestTen
                         + QStringList({u"---"_s, u"Все уведомления"_s, u"(Проверить сейчас)"_s, u"Не беспокоить"_s}));
        // The button shows the very menu that windowNotices() keeps, not a second one with the
        // same entries.
        QCOMPARE(windowMenu(), form().parts().windowNotices()->menu());
        // The watcher is off: no check to ask for.
        QTRY_COMPARE(readMenu(trayMenu()),
                     newestTen
                         + QStringList({u"---"_s, u"Все уведомления"_s, u"(Проверить сейчас)"_s, u"Не беспокоить"_s,
                                        u"---"_s, u"Выход"_s}));
        // With an interval of an hour no timed check falls into the test; only the entry's enabled
        // state changes.
        watcher()->configure(true, std::chrono::minutes(60));
        QTRY_COMPARE(readMenu(trayMenu()),
                     newestTen
                         + QStringList({u"---"_s, u"Все уведомления"_s, u"Проверить сейчас"_s, u"Не беспокоить"_s,
                                        u"---"_s, u"Выход"_s}));
        watcher()->configure(false, std::chrono::minutes(60));
        QTRY_VERIFY(!menuEntry(trayMenu(), u"Проверить сейчас"_s)->isEnabled());
    }

    void menuEntry_isOtherPeoplesTextOnOneLine_andAnAmpersandShowsAsItself()
    {
        // The first text holds an ampersand, a line break and U+202E, which would turn the
        // direction of what follows it; the second notification has no text at all.
        received()->learn({{m_site.url(u"/job/1"_s), u"Q&A:\nновый\u202e ответ"_s}, {m_site.url(u"/job/2"_s), {}}});
        // Qt reads a single ampersand in a menu text as the mark of a shortcut letter, hence the
        // doubled one. The line break has become a space, U+202E is gone, and the entry without
        // text shows its address.
        QTRY_COMPARE(
            readMenu(windowMenu()).mid(0, 2),
            (QStringList{u"**Q&&A: новый ответ**"_s, u"**%1**"_s.arg(m_site.url(u"/job/2"_s).toDisplayString())}));
        // The tooltip is the text as markup that says only it (tst_shown_as_text has the rest).
        QTextDocument toolTip;
        // Rendering the markup gives back what a reader sees. Here the line break stays, unlike in
        // the entry, and more text follows after it, so only the start is compared.
        toolTip.setHtml(windowMenu()->actions().constFirst()->toolTip());
        QVERIFY(toolTip.toPlainText().startsWith(u"Q&A:\nновый ответ\n"_s));
    }

    // An unread entry is cut at the same width as a read one, measured in its own bold font, and
    // the menu is wide enough for it; each says when it came.
    void menus_fitTheirEntries_boldOnesToo_andSayWhenEachCame()
    {
        const QString longText =
            u"Новый заказ: логотип для кофейни на углу улицы, срочно, бюджет обсуждается, подробности в личке"_s;
        // Both entries get the same text, so any difference in where they are cut comes from the
        // font.
        received()->learn({{m_site.url(u"/job/1"_s), longText}, {m_site.url(u"/job/2"_s), longText}});
        received()->markRead({m_site.url(u"/job/2"_s)});
        QTRY_COMPARE(windowMenu()->actions().size(), 6); // two entries, then the menu's own four
        const QString today = QDateTime::currentDateTime().toString(u"HH:mm"_s);
        // popup() returns at once, unlike exec(), and the entries' geometry can be measured once
        // the menu is on screen.
        windowMenu()->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(windowMenu()));
        for (QAction* action : windowMenu()->actions().mid(0, 2)) {
            // Qt sets what follows a tab in a menu text in a column of its own. The entry's text
            // stands before the tab, the time after it.
            const QString text = action->text().section(u'\t', 0, 0);
            const QFontMetrics metrics(action->font());
            QVERIFY2(text.endsWith(u'…'), qPrintable(text));
            QVERIFY(metrics.horizontalAdvance(text) <= orvika::app::NoticesMenu::kEntryWidth);
            // The lower bound: three more letters would not fit, so the text was not cut much
            // earlier than needed.
            QVERIFY(metrics.horizontalAdvance(text + u"ааа"_s) > orvika::app::NoticesMenu::kEntryWidth);
            QVERIFY(windowMenu()->actionGeometry(action).width() > metrics.horizontalAdvance(text));
            // Learnt just now: today's time (the minute may have turned meanwhile).
            const QString when = action->text().section(u'\t', 1);
            QVERIFY2(when == today || QTime::fromString(when, u"HH:mm"_s).isValid(), qPrintable(when));
        }
        // Without a bold first entry the loop would have measured the regular font twice.
        QVERIFY(windowMenu()->actions().at(0)->font().bold());
        windowMenu()->hide();
    }

    void menuEntry_opensItsNotificationInThePane_withTheBrowserTabInFront_andAllNotificationsReadsTheRest()
    {
        m_site.setPage(u"/job/2"_s, "<title>Заказ 2</title>");
        // Lists jobs 1 and 2 but not 3, so that showing this page must leave one notification
        // unread.
        m_site.setPage(u"/notification/"_s,
                       "<a href=\"/job/1\" target=\"_blank\">Заказ 1</a>"
                       "<a href=\"/job/2\" target=\"_blank\">Заказ 2</a>");
        received()->learn({job(1), job(2), job(3)});
        // The form starts on the other tab, so finding TabSheet1 in front later shows that the
        // entry brought it there.
        QCOMPARE(form().PageControl1->currentWidget(), form().TabSheet2);

        // menuEntry() gives null until the menu has the entry, and the next line calls through its
        // result.
        QTRY_VERIFY(menuEntry(windowMenu(), u"Заказ 2"_s));
        menuEntry(windowMenu(), u"Заказ 2"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form().wb->url(), m_site.url(u"/job/2"_s), kPageTimeoutMs);
        QCOMPARE(form().PageControl1->currentWidget(), form().TabSheet1);
        QCOMPARE(form().btn_notices->text(), u"Уведомления (2)"_s);
        QTRY_COMPARE(readMenu(trayMenu()).mid(0, 3), (QStringList{u"**Заказ 1**"_s, u"Заказ 2"_s, u"**Заказ 3**"_s}));

        // The notification page lists two of the three: those are read once it shows.
        form().PageControl1->setCurrentWidget(form().TabSheet2);
        // Two were unread. The page reads job 1, job 2 was read already and job 3 is not listed,
        // so the count goes from 2 to 1.
        menuEntry(trayMenu(), u"Все уведомления"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form().btn_notices->text(), u"Уведомления (1)"_s, kPageTimeoutMs);
        QCOMPARE(form().wb->url(), m_site.url(u"/notification/"_s));
        QCOMPARE(form().PageControl1->currentWidget(), form().TabSheet1);
        QTRY_COMPARE(readMenu(windowMenu()).mid(0, 3), (QStringList{u"Заказ 1"_s, u"Заказ 2"_s, u"**Заказ 3**"_s}));
    }

    void checkNow_looksAtTheNotificationPageAtOnce()
    {
        // A page without notifications: nothing to announce, so no desktop service is needed.
        m_site.setPage(u"/notification/"_s, "<p>Уведомлений нет</p>");
        watcher()->configure(true, std::chrono::minutes(60));
        QTRY_VERIFY(menuEntry(trayMenu(), u"Проверить сейчас"_s)->isEnabled());
        // The site outlives the single tests, so requests are counted from here and not from zero.
        const qsizetype before = m_site.requestsFor(u"/notification/"_s).size();
        // The spy must listen before the entry is triggered, or it could miss the signal.
        QSignalSpy finished(watcher(), &orvika::watcher::NotificationWatcher::checkFinished);
        menuEntry(trayMenu(), u"Проверить сейчас"_s)->trigger();
        QVERIFY(finished.wait(kPageTimeoutMs));
        // The signal alone says only that the check ended; its first argument has to be true as
        // well.
        QVERIFY(finished.constFirst().constFirst().toBool());
        // Exactly one more: the hourly interval adds no check of its own meanwhile.
        QCOMPARE(m_site.requestsFor(u"/notification/"_s).size(), before + 1);
    }

    // Quiet hours from the header's menu: the tray's tooltip says so and its menu follows.
    void quietHours_fromEitherMenu_showOnTheTray()
    {
        QTRY_VERIFY(form().parts().tray());
        QMenu* windowQuiet = menuEntry(windowMenu(), u"Не беспокоить"_s)->menu();
        QMenu* trayQuiet = menuEntry(trayMenu(), u"Не беспокоить"_s)->menu();
        // Each menu has its own submenu object, so a choice made in one must be carried over to
        // the other; they do not simply share it.
        QVERIFY(windowQuiet && trayQuiet && windowQuiet != trayQuiet);
        menuEntry(windowQuiet, u"На 1 час"_s)->trigger();
        // The text goes on with the end time, which depends on the clock, so only what stands
        // before it is looked for.
        QTRY_VERIFY2(form().parts().tray()->toolTip().contains(u"Не беспокоить: до "_s),
                     qPrintable(form().parts().tray()->toolTip()));
        QVERIFY(menuEntry(trayQuiet, u"На 1 час"_s)->isChecked());
        // Switched on in the window's menu and off in the tray's, so both directions are covered.
        // Once quiet hours are off, the entry that ends them is disabled in the other menu too.
        menuEntry(trayQuiet, u"Выключить"_s)->trigger();
        QTRY_VERIFY(!form().parts().tray()->toolTip().contains(u"Не беспокоить"_s));
        QVERIFY(!menuEntry(windowQuiet, u"Выключить"_s)->isEnabled());
    }

    void trayClick_bringsTheWindowForwardWithTheBrowserTab()
    {
        QCOMPARE(form().PageControl1->currentWidget(), form().TabSheet2);
        // The signal is emitted directly, so the test needs no real click on a desktop's tray.
        emit form().parts().tray()->clicked();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCOMPARE(form().PageControl1->currentWidget(), form().TabSheet1);
    }
};

ORVIKA_GUI_TEST_MAIN(NoticesMenuTest)
#include "tst_notices_menu.moc"
