/*
 * Drives a real browser pane over fixture pages served by a local site, to test how a watched
 * list's rule is derived from one link and then used to read the list. A link's address, with or
 * without the point clicked, goes through the deriving step and comes back as a rule or a reason
 * in words; the rule then goes through the listing step, which gives the page, a match count and
 * the items. Both steps act on whatever page the pane holds, so a test loads its page first. The
 * site, profile and pane are shared by the tests, and the last test needs no page.
 */
#include "gui_test_main.h"
#include "local_test_site.h"
#include "pane_waits.h"
#include <browser/browser_pane.h>
#include <signin/site.h>
#include <watcher/list_rule.h>

#include <QJsonArray>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::browser::StepOutcome;
using orvika::testing::LocalTestSite;
using orvika::testing::runStepAndWait;
using orvika::watcher::DerivedRule;
using orvika::watcher::ListRule;
using orvika::watcher::WatchedItem;
using orvika::watcher::WatchedListing;

// Each fixture page under tests/site/fixtures/lists/ marks the links of the list a click must
// find with data-expect="<list>", an attribute the rule never reads: the rule is judged by
// which elements it matches, not by its text.
class ListRuleTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Made in initTestCase from the address of the started site, and handed to the listing step by
    // listWith.
    std::unique_ptr<orvika::signin::Site> m_siteRule;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<orvika::browser::BrowserPane> m_pane;

    QUrl fixture(const QString& name) const { return m_site.url(u"/lists/"_s + name); }

    // The body is JavaScript run in the pane's current page; it reads what it is given through
    // `args`, as in args.expected.
    StepOutcome run(const QString& body, const QJsonObject& args = {}) { return runStepAndWait(*m_pane, body, args); }

    // Without a point the step has just the address to find the link by. A step that fails is
    // turned into a reason too, so callers look in one place, the QString side of the result, for
    // whatever went wrong.
    std::variant<DerivedRule, QString> derive(const QUrl& link, std::optional<QPoint> point)
    {
        const StepOutcome outcome = run(orvika::watcher::deriveListRuleStep(),
                                        orvika::watcher::deriveListRuleArguments(link, point));
        if (!outcome.ok)
            return u"the step failed: "_s + outcome.error;
        return orvika::watcher::readDerivedRule(outcome.value);
    }

    // A failed step yields a default listing and loses its error. A test that expects few or no
    // links should therefore compare `page` as well, to be sure the step answered.
    WatchedListing listWith(const ListRule& rule)
    {
        const StepOutcome outcome = run(orvika::watcher::listWatchedLinksStep(),
                                        orvika::watcher::listWatchedLinksArguments(*m_siteRule, rule));
        return outcome.ok ? orvika::watcher::readWatchedListing(outcome.value) : WatchedListing{};
    }

    // Addresses are built from the running site. That works in the _data slots because Qt Test
    // calls initTestCase before them.
    WatchedItem item(const QString& path, const QString& text, const QString& context) const
    {
        return {m_site.url(path), text, context};
    }

    // A fixture page, the name its links of the list are marked with, and what the listing step
    // finds of them there.
    static void addList(const char* name, const QString& page, const QString& list, const QList<WatchedItem>& listing)
    {
        // The values must follow the order and the exact types of the columns the caller added:
        // page, list, listing.
        QTest::newRow(name) << page << list << listing;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.servePagesFrom(QStringLiteral(ORVIKA_SITE_FIXTURES));
        m_siteRule = std::make_unique<orvika::signin::Site>(m_site.url());
        // A profile made without a name is off the record, so cookies and cache of one run don't
        // reach the next.
        m_profile = std::make_unique<QWebEngineProfile>();
        m_pane = std::make_unique<orvika::browser::BrowserPane>(m_profile.get());
        // Shown, so that the points clicked fall on the page's elements.
        m_pane->resize(1000, 700);
        m_pane->show();
    }

    // The pane goes before the profile it was built on: a web engine profile has to outlive the
    // pages that use it.
    void cleanupTestCase()
    {
        m_pane.reset();
        m_profile.reset();
    }

    // Qt Test calls this first, then runs the slot of the same name without _data once for each
    // row.
    void everyLinkOfAList_derivesTheRuleOfThatListAlone_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<WatchedItem>>("listing");

        addList("list items, a raised one twice, and links to nowhere", u"plain_list.html"_s, u"list"_s,
                {
                    item(u"/projects/7"_s, u"Лендинг для кафе"_s, u"Лендинг для кафе 5 000 ₽"_s),
                    item(u"/projects/6"_s, u"Парсер цен"_s, u"Парсер цен 12 000 ₽"_s),
                });
        // The context is the text of the whole row, with the date, customer and category in it,
        // while the item's text is the title link's alone.
        addList("table rows: the title links, not the customers' or the categories'", u"table_rows.html"_s, u"list"_s,
                {
                    item(u"/projects/31"_s, u"Вёрстка макета"_s, u"12.03 Вёрстка макета Три страницы anna, Сайты"_s),
                    item(u"/projects/30"_s, u"Перевод статьи"_s, u"11.03 Перевод статьи С английского oleg, Тексты"_s),
                    item(u"/projects/29"_s, u"Иконки"_s, u"10.03 Иконки Набор из 20 ivan, Дизайн"_s),
                });
        addList("cards with generated and state classes", u"cards.html"_s, u"list"_s,
                {
                    item(u"/projects/41"_s, u"Логотип студии"_s, u"Логотип студии Нужен простой знак"_s),
                    item(u"/projects/40"_s, u"Бот для Telegram"_s, u"Бот для Telegram Запись клиентов"_s),
                    item(u"/projects/39"_s, u"Сайт на Tilda"_s, u"Сайт на Tilda Перенос с WordPress"_s),
                });
        addList("a pinned item, and an ad between the items", u"ad_between.html"_s, u"list"_s,
                {
                    item(u"/projects/52"_s, u"Сайт-визитка"_s, u"Сайт-визитка"_s),
                    item(u"/projects/51"_s, u"Монтаж ролика"_s, u"Монтаж ролика"_s),
                    item(u"/projects/50"_s, u"Озвучка"_s, u"Озвучка"_s),
                    item(u"/projects/49"_s, u"Субтитры"_s, u"Субтитры"_s),
                });
        addList("two lists of one markup: the new projects", u"two_lists.html"_s, u"new"_s,
                {
                    item(u"/projects/62"_s, u"Настройка CRM"_s, u"Настройка CRM"_s),
                    item(u"/projects/5"_s, u"Интернет-магазин"_s, u"Интернет-магазин"_s),
                    item(u"/projects/61"_s, u"Чат-бот"_s, u"Чат-бот"_s),
                });
        // /projects/5 is in this row and in the one above, so an address alone can't tell which of
        // the two lists was meant; the point clicked can.
        addList("two lists of one markup: the popular ones, which share a link with the new", u"two_lists.html"_s,
                u"popular"_s,
                {
                    item(u"/projects/5"_s, u"Интернет-магазин"_s, u"Интернет-магазин"_s),
                    item(u"/projects/3"_s, u"Редизайн"_s, u"Редизайн"_s),
                    item(u"/projects/2"_s, u"SEO-аудит"_s, u"SEO-аудит"_s),
                });
        // The replies' words stay in the context of the comment they belong to, but the replies
        // give no items of their own: the addresses go 1, 4, 6.
        addList("a thread: the comments, not their replies", u"thread.html"_s, u"list"_s,
                {
                    item(u"/comments/1"_s, u"Сколько стоит?"_s, u"ivan Сколько стоит? anna От 5 000 ivan Подходит"_s),
                    item(u"/comments/4"_s, u"Какие сроки?"_s, u"oleg Какие сроки? anna Неделя"_s),
                    item(u"/comments/6"_s, u"Беру"_s, u"pavel Беру"_s),
                });
    }

    void everyLinkOfAList_derivesTheRuleOfThatListAlone()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QList<WatchedItem>, listing);
        QVERIFY(orvika::testing::loadAndWait(*m_pane, fixture(page)));

        // Where the user would right-click each link of the list: its middle, scrolled into view.
        const QString pointAt = u"const link = document.querySelectorAll(args.expected)[args.index];\n"
                                "link.scrollIntoView({ block: 'center' });\n"
                                "const box = link.getBoundingClientRect();\n"
                                "return { href: link.href, x: Math.round(box.left + box.width / 2),\n"
                                "         y: Math.round(box.top + box.height / 2) };"_s;
        // Whether the rule matches the marked links, no more and no fewer, leaving aside links to
        // nowhere (a "more" link in an item of the list); and the first texts.
        const QString judge =
            u"const expected = Array.from(document.querySelectorAll(args.expected));\n"
            "const matched = Array.from(document.querySelectorAll(args.links)).filter(\n"
            "    link => link.protocol.startsWith('http') && !link.getAttribute('href').startsWith('#'));\n"
            "return { same: matched.length === expected.length\n"
            "                   && matched.every((element, i) => element === expected[i]),\n"
            "         texts: expected.slice(0, 3).map(link => link.innerText.trim()) };"_s;
        // ~= matches one word of a space-separated attribute, so a single link can be marked for
        // several lists.
        const QString expected = u"[data-expect~=\""_s + list + u"\"]"_s;

        const int size = run(u"return document.querySelectorAll(args.expected).length;"_s, {{u"expected"_s, expected}})
                             .value.toInt();
        // Guards the rest of the test: with no marked links the loop would not run and `first`
        // would be read while empty. Two is also the least that lets one link's rule be compared
        // with another's.
        QVERIFY(size >= 2);
        std::optional<DerivedRule> first;
        for (int index = 0; index < size; ++index) {
            // Each turn scrolls the page, so the point is measured anew: it is relative to the
            // visible area and holds only until the next scroll.
            const QVariantMap target = run(pointAt, {{u"expected"_s, expected}, {u"index"_s, index}}).value.toMap();
            const QUrl href(target.value(u"href"_s).toString());
            const QPoint point(target.value(u"x"_s).toInt(), target.value(u"y"_s).toInt());
            const auto derived = derive(href, point);
            if (const QString* why = std::get_if<QString>(&derived))
                QFAIL(qPrintable(href.toString() + u": "_s + *why));
            const DerivedRule& rule = std::get<DerivedRule>(derived);

            // Both queries give elements in document order, so the script can compare them index
            // by index. An answer that is no map makes `same` false and fails the check below.
            const QVariantMap judged =
                run(judge, {{u"expected"_s, expected}, {u"links"_s, rule.rule.links}}).value.toMap();
            QVERIFY2(judged.value(u"same"_s).toBool(), qPrintable(href.toString() + u": "_s + rule.rule.links));
            // The judge dropped links to nowhere before comparing, so the step's own count has to
            // leave them out as well to equal the marked ones.
            QCOMPARE(rule.count, size);
            QCOMPARE(rule.texts, judged.value(u"texts"_s).toStringList());
            // Any link of the list stands for all of it.
            if (!first)
                first = rule;
            // The first turn compares the rule with itself; the later ones do the real work.
            QCOMPARE(rule.rule, first->rule);
        }

        const WatchedListing found = listWith(first->rule);
        QCOMPARE(found.page, fixture(page));
        QVERIFY(!found.hasPasswordInput);
        // `matched` is held against the number of marked elements and `items` against the row's
        // own listing, so the two may differ in size, as when a page shows one project twice.
        QCOMPARE(found.matched, size);
        QCOMPARE(found.items, listing);
    }

    void aLinkInNoList_isRefusedWithTheReason_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("why");

        QTest::newRow("a link alone") << u"/projects"_s << u"ссылка не входит в список"_s;
        // The path is that of the page loaded by the test, so the address differs from it by the
        // fragment alone.
        QTest::newRow("a link to a place in the page")
            << u"/lists/lone_link.html#top"_s << u"ссылка не ведёт на другую страницу"_s;
        QTest::newRow("no link to the address") << u"/projects/1"_s << u"ссылка не найдена на странице"_s;
    }

    void aLinkInNoList_isRefusedWithTheReason()
    {
        QFETCH(QString, href);
        QFETCH(QString, why);
        QVERIFY(orvika::testing::loadAndWait(*m_pane, fixture(u"lone_link.html"_s)));
        const auto derived = derive(m_site.url(href), std::nullopt);
        // Checked before std::get, which would throw if a rule had been derived; a failed QVERIFY
        // leaves the test at once.
        QVERIFY(std::holds_alternative<QString>(derived));
        QCOMPARE(std::get<QString>(derived), why);
    }

    // A site built again gives its classes new hashes, and the rule still fits; a site whose
    // markup changed matches nothing, which the watcher tells from a rule that is no selector.
    // An item's long text reaches the words filter cut.
    void listing_ofARebuiltPageFits_ofAChangedOneMatchesNothing_ofABrokenRuleMinusOne()
    {
        // Six characters 200 times make 1200, twice the 600 at which the context is expected to be
        // cut.
        const QString summary = u"слово "_s.repeated(200);
        // Puts a page with the given item classes at the same address and loads it again, so that
        // a rule derived from one version can be tried on the next.
        const auto serve = [&](const QString& classes) {
            m_site.setPage(u"/offers"_s,
                           (u"<!doctype html><meta charset=\"utf-8\"><ul class=\"offers\"><li class=\""_s + classes
                            + u"\"><a href=\"/offers/2\">Вторая</a> "_s + summary + u"</li><li class=\""_s + classes
                            + u"\"><a href=\"/offers/1\">Первая</a></li></ul>"_s)
                               .toUtf8());
            return orvika::testing::loadAndWait(*m_pane, m_site.url(u"/offers"_s));
        };
        QVERIFY(serve(u"offer sc-9f3k2"_s));
        const auto derived = derive(m_site.url(u"/offers/1"_s), std::nullopt);
        QVERIFY(std::holds_alternative<DerivedRule>(derived));
        // Kept as a copy for the later versions of the page; it is not derived again.
        const ListRule rule = std::get<DerivedRule>(derived).rule;

        // `offer` stays and just the hash differs. Both links must still be found, which fails if
        // the rule holds on to the hash.
        QVERIFY(serve(u"offer sc-4q7w1"_s));
        const WatchedListing rebuilt = listWith(rule);
        QCOMPARE(rebuilt.matched, 2);
        QCOMPARE(rebuilt.items.size(), 2);
        const QString context = rebuilt.items.constFirst().context;
        QCOMPARE(context.size(), 600);
        QVERIFY(context.startsWith(u"Вторая слово слово"_s));

        // Now the hash stays as it was and `offer` becomes `bid`, so the loss of the matches comes
        // from the lasting class alone.
        QVERIFY(serve(u"bid sc-4q7w1"_s));
        const WatchedListing changed = listWith(rule);
        // Shows that the step did answer from this page, so the zero below is a real count and not
        // the default of a failed step.
        QCOMPARE(changed.page, m_site.url(u"/offers"_s));
        QCOMPARE(changed.matched, 0);
        QVERIFY(changed.items.isEmpty());

        // A selector can't end in a combinator, so the browser refuses both of these. The page is
        // still the changed one, where a valid rule gave 0; -1 keeps the two cases apart.
        const WatchedListing broken = listWith({u"ul >"_s, u"ul > li >"_s});
        QCOMPARE(broken.matched, -1);
        QVERIFY(broken.items.isEmpty());
    }

    // What a store reads back, and what a page that went away answers.
    void answersOfAnotherShape_holdNoRule()
    {
        const ListRule rule{u"#l > li.i"_s, u"#l > li.i > a"_s};
        QCOMPARE(ListRule::fromJson(rule.toJson()), rule);
        // A stored rule needs both selectors: a missing one, a blank one, or an array in place of
        // a string gives no rule at all, never half of one.
        QCOMPARE(ListRule::fromJson({{u"item"_s, rule.item}}), std::nullopt);
        QCOMPARE(ListRule::fromJson({{u"item"_s, u" "_s}, {u"links"_s, rule.links}}), std::nullopt);
        QCOMPARE(ListRule::fromJson({{u"item"_s, rule.item}, {u"links"_s, QJsonArray{rule.links}}}), std::nullopt);

        QCOMPARE(std::get<QString>(orvika::watcher::readDerivedRule(QVariant())), u"страница не ответила"_s);
        QCOMPARE(orvika::watcher::readWatchedListing(QVariant()).matched, -1);
        // An empty list of links without the other fields is not taken for a page with nothing in
        // its list: it gives -1, not 0.
        QCOMPARE(orvika::watcher::readWatchedListing(QVariantMap{{u"links"_s, QVariantList{}}}).matched, -1);
    }
};

ORVIKA_GUI_TEST_MAIN(ListRuleTest)
#include "tst_list_rule.moc"
