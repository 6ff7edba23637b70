/*
 * Follows a watched list from the right click on a link to the announcement of a new entry. The
 * local site builds its projects page from m_projects at the time of the request, so a test
 * publishes a project by changing that list and then runs one round of the watcher. Announcements
 * are captured as strings through an echo, and the result is also read from the options tab's
 * table and the status label. A new form is made for each test, while the site and the echo are
 * set up once.
 */
#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include <app/list_watching.h>
#include <app/program_parts.h>
#include <app/watched_lists_table.h>
#include <app/window/elided_label.h>
#include <watcher/notification_watcher.h>

#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using orvika::app::ListWatching;
using orvika::app::WatchedListsTable;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;

// Watching a list of the site from the pane: the right click's item, the question with what
// the rule matches, the list on the options tab, and what the watcher then tells of it.
class WatchedListsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    QStringList m_projects; // newest first
    std::unique_ptr<FormFixture> m_fixture;
    // Borrowed from m_fixture, so it is valid only between init and cleanup.
    TaForm1* m_form = nullptr;
    // One "title: text" string for each announcement; emptied before each test.
    QStringList m_announced;

    // Looked up through the form on each call, because each test has a new form with its own
    // parts.
    orvika::watcher::NotificationWatcher* watcher() const { return m_form->parts().watcher(); }

    // The page's input is taken by a child widget inside the view, so mouse events have to be sent
    // to that child. It is found through the keyboard focus; null means the focus is not inside
    // the view yet.
    QWidget* pageWidget() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && m_form->wb->isAncestorOf(focus) ? focus : nullptr;
    }

    // Where a link is on the page, in the view's pixels.
    QPoint centreOf(const QString& selector) const
    {
        // A box with left 20 and width 100 gives x = 70. The rectangle is relative to the visible
        // area, so no scroll offset needs to be removed.
        const QVariantList at = orvika::testing::runStepAndWait(
                                    *m_form->wb,
                                    u"const box = document.querySelector(args.selector).getBoundingClientRect();"
                                    "return [box.left + box.width / 2, box.top + box.height / 2];"_s,
                                    {{u"selector"_s, selector}})
                                    .value.toList();
        // A script result without two numbers gives the null point, which is the view's top left
        // corner.
        return at.size() == 2 ? QPoint(at.at(0).toInt(), at.at(1).toInt()) : QPoint();
    }

    // Right-clicks into the page until its menu shows: the engine drops a click that comes
    // before the page's first frame.
    QMenu* openMenuAt(QPoint at)
    {
        // The window must be active and the view focused first, or pageWidget() would keep
        // returning null.
        m_form->activateWindow();
        m_form->wb->setFocus(Qt::OtherFocusReason);
        if (!QTest::qWaitFor([this] { return pageWidget() != nullptr; }, kPageTimeoutMs))
            return nullptr;
        QMenu* menu = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                // Each attempt waits up to a second for a popup before clicking again, and the
                // outer wait limits the attempts as a whole.
                QTest::mouseClick(pageWidget(), Qt::RightButton, {}, at);
                return QTest::qWaitFor(
                    [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                    1000);
            },
            kPageTimeoutMs);
        return opened ? menu : nullptr;
    }

    static QAction* watchItemOf(QMenu* menu)
    {
        // Null means the menu does not offer watching, which is an expected outcome for a foreign
        // link.
        for (QAction* action : menu->actions()) {
            if (action->text() == ListWatching::kMenuItem)
                return action;
        }
        return nullptr;
    }

    // Runs one check and waits for its end; false means no round finished within the page timeout.
    // The spy is connected before the check starts.
    bool nextRound()
    {
        QSignalSpy finished(watcher(), &orvika::watcher::NotificationWatcher::checkFinished);
        watcher()->checkNow();
        return finished.wait(kPageTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.setPage(u"/notification/"_s, "<!doctype html><h1>Уведомления</h1>");
        // Captures the test object and reads m_projects on each request, so later changes to the
        // list show up without setting the page again.
        m_site.setHandler(u"/projects/"_s, [this](const orvika::testing::Request&) {
            QString items;
            for (qsizetype i = 0; i < m_projects.size(); ++i) {
                // Addresses count down from the size: with three projects the newest is
                // /projects/3 and the last /projects/1. After a prepend the new one gets 4 and the
                // others keep their addresses, so exactly one link is new. Adding at the end
                // instead would shift them.
                items += u"<li class='project'><a class='title' href='/projects/%1'>%2</a>"
                         "<span>Описание</span> <a href='/clients/%1'>заказчик</a></li>"_s.arg(m_projects.size() - i)
                             .arg(m_projects.at(i));
            }
            // The foreign link uses the same port but the host name localhost, which makes it
            // another origin. The help link stands in a footer with no similar items around it.
            return orvika::testing::Response::html(
                u"<!doctype html><title>Новые заказы</title>"
                "<ul id='projects'>%1</ul><div><a id='foreign' "
                "href='http://localhost:%2/projects/1'>там</a></div>"
                "<footer><span>Вопросы?</span> <a href='/help'>Помощь</a></footer>"_s.arg(items)
                    .arg(m_site.port())
                    .toUtf8());
        });
        orvika::app::setAnnouncementEcho(
            [this](const QString& title, const QString& text, const auto&) { m_announced << title + u": "_s + text; });
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        m_form->bringForward(true);
        m_announced.clear();
        // Restored for each test, because the first test adds projects to it.
        m_projects = {u"Логотип для пекарни"_s, u"Вёрстка лендинга"_s, u"Тексты для магазина"_s};
    }

    void cleanup() { m_fixture.reset(); }

    void rightClickOnAListLink_watchesItsList_whoseNewLinksAreThenAnnounced()
    {
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/projects/"_s)));
        QMenu* menu = openMenuAt(centreOf(u"#projects li:nth-of-type(2) a.title"_s));
        QVERIFY(menu);
        QAction* watch = watchItemOf(menu);
        QVERIFY(watch);

        // Both this and the spy have to be in place before the trigger, as that is what brings up
        // the question.
        orvika::testing::MessageBoxWatcher boxes(u"Следить"_s);
        QSignalSpy done(m_form->parts().listWatching(), &ListWatching::done);
        watch->trigger();
        menu->close();
        QVERIFY(done.wait(kPageTimeoutMs));
        QVERIFY(!done.constFirst().constFirst().toString().isEmpty());
        QCOMPARE(boxes.boxes.size(), 1);
        // The page's list has six links, a title and a client for each of three projects; three
        // found means the rule took the titles only.
        QVERIFY2(boxes.boxes.constFirst().text.contains(u"в нём 3 ссылки, например:\n• Логотип для пекарни"_s),
                 qPrintable(boxes.boxes.constFirst().text));
        QCOMPARE(m_form->lbl_status->fullText(), u"Список под наблюдением: 3 ссылки"_s);
        const QList<orvika::watcher::WatchedList>& lists = watcher()->lists()->all();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.constFirst().page, m_site.url(u"/projects/"_s));
        QCOMPARE(lists.constFirst().title, u"Новые заказы"_s);

        // The options tab lists it with what its rule found.
        QTableWidget* table = m_form->tbl_lists->table();
        // The table is filled from a look at the page, so its contents are polled for.
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, WatchedListsTable::Page)->text(), u"Новые заказы"_s);
        QCOMPARE(table->item(0, WatchedListsTable::Found)->text(), u"3"_s);

        // What the user saw when they asked is no news; what came since is, the clients' links
        // beside the titles never.
        watcher()->configure(true, std::chrono::hours(1));
        m_projects.prepend(u"Баннер для кафе"_s);
        QVERIFY(nextRound());
        // Comparing the whole list also shows that the three older projects and the new project's
        // client link were not announced.
        QCOMPARE(m_announced, QStringList{u"Новое в списке «Новые заказы»: Баннер для кафе"_s});
        QTRY_COMPARE(table->item(0, WatchedListsTable::Found)->text(), u"4"_s);

        // Switched off in the table, the list is not looked at; "Убрать" forgets it.
        table->item(0, WatchedListsTable::On)->setCheckState(Qt::Unchecked);
        // Checked without waiting: unticking the box changes the stored list at once.
        QVERIFY(!watcher()->lists()->all().constFirst().on);
        m_projects.prepend(u"Иконки"_s);
        // Earlier rounds have already requested the page, so without clearing them the check for
        // no requests would fail.
        m_site.clearRequests();
        QVERIFY(nextRound());
        QVERIFY(m_site.requestsFor(u"/projects/"_s).isEmpty());
        QTRY_COMPARE(table->rowCount(), 1);
        // The button acts on the selected row, so one has to be selected first.
        table->selectRow(0);
        m_form->tbl_lists->removeButton()->click();
        QVERIFY(watcher()->lists()->all().isEmpty());
        QTRY_COMPARE(table->rowCount(), 0);
    }

    void onlyALinkOfTheSite_inAList_isOffered()
    {
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/projects/"_s)));
        // Another origin, even on the same server: not the site's, not offered.
        QMenu* menu = openMenuAt(centreOf(u"#foreign"_s));
        // The menu itself opens as usual for a foreign link; only the item for watching is absent.
        QVERIFY(menu);
        QVERIFY(!watchItemOf(menu));
        menu->close();

        // A link of the site in no list: said, nothing watched.
        QSignalSpy done(m_form->parts().listWatching(), &ListWatching::done);
        // Called directly and not through the menu, so the refusal tested here comes from the
        // search for a list around the link.
        m_form->parts().listWatching()->watchListOf(m_site.url(u"/help"_s));
        QVERIFY(done.wait(kPageTimeoutMs));
        QCOMPARE(m_form->lbl_status->fullText(), u"Список не добавлен: ссылка не входит в список"_s);
        // A refusal is reported in the status label and leaves no half-made entry behind.
        QVERIFY(watcher()->lists()->all().isEmpty());
    }
};

ORVIKA_GUI_TEST_MAIN(WatchedListsTest)
#include "tst_watched_lists.moc"
