/*
 * Runs the steps that put a list of links under watch. A menu click or a direct call enters
 * watchListOf(), which has the page derive a rule; ask() puts the result to the user and adds the
 * list; takeFirstLook() then hands the watcher the links already on the page. The page steps
 * answer through callbacks, so the page's address is taken at the start and passed along. Once the
 * page has answered, a run ends in one done(), with an empty id unless the list was added.
 */
#include "list_watching.h"

#include <app/window/question_box.h>
#include <browser/browser_pane.h>
#include <browser/page_context_menu.h>
#include <browser/russian_plural.h>
#include <browser/text_cut.h>
#include <signin/site.h>
#include <watcher/list_rule.h>
#include <watcher/notification_watcher.h>

#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>

#include <variant>

using namespace Qt::StringLiterals;

namespace orvika::app {

ListWatching::ListWatching(browser::BrowserPane* pane, std::shared_ptr<const signin::Site> site,
                           watcher::NotificationWatcher* watcher, QWidget* window,
                           std::function<void(const QString&, bool)> showStatus, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_site(std::move(site))
    , m_watcher(watcher)
    , m_window(window)
    , m_showStatus(std::move(showStatus))
{
    // A pane without this menu gets no entry, but watchListOf() can still be called directly.
    if (auto* menu = pane->findChild<browser::PageContextMenu*>())
        connect(menu, &browser::PageContextMenu::aboutToShow, this, &ListWatching::addMenuItem);
}

void ListWatching::addMenuItem(QMenu* menu, const QWebEngineContextMenuRequest* request)
{
    // Only a list of the site, on a page of the site: the watcher never looks elsewhere.
    const QUrl link = request->linkUrl();
    if (link.isEmpty() || !m_site->contains(link) || !m_site->contains(m_pane->url()))
        return;
    // The click's position grows with the zoom, while the step wants CSS pixels: at zoom 1.5 a
    // click at (300, 150) becomes (200, 100). A factor of zero or less counts as 1, so the
    // division holds.
    const qreal zoom = m_pane->zoomFactor() > 0 ? m_pane->zoomFactor() : 1.0;
    const QPoint point = (QPointF(request->position()) / zoom).toPoint();
    menu->addSeparator();
    // Link and point are captured by value: the action fires after this method has returned.
    menu->addAction(kMenuItem.toString(), this, [this, link, point] { watchListOf(link, point); });
}

void ListWatching::watchListOf(const QUrl& link, std::optional<QPoint> point)
{
    // Address and title are read before the step starts, because the pane may show another page by
    // the time the user answers.
    const QUrl page = m_pane->url();
    const QString title = m_pane->title();
    m_pane->runStep(
        watcher::deriveListRuleStep(), watcher::deriveListRuleArguments(link, point), this,
        [this, page, title](const browser::StepOutcome& outcome) {
            // A failed step becomes the same kind of value as a rule that could not be read, a
            // text with the reason, so one branch reports both.
            const auto derived = outcome.ok ? watcher::readDerivedRule(outcome.value)
                                            : std::variant<watcher::DerivedRule, QString>(u"страница не ответила"_s);
            if (const QString* why = std::get_if<QString>(&derived)) {
                m_showStatus(u"Список не добавлен: %1"_s.arg(*why), true);
                emit done({});
                return;
            }
            // Asked once the engine's answer has returned: the question waits for the user.
            QMetaObject::invokeMethod(
                this, [this, page, title, rule = std::get<watcher::DerivedRule>(derived)] { ask(page, title, rule); },
                Qt::QueuedConnection);
        });
}

void ListWatching::ask(const QUrl& page, const QString& title, const watcher::DerivedRule& rule)
{
    const QString links = browser::russianPlural(rule.count, u"ссылка", u"ссылки", u"ссылок");
    QStringList examples;
    for (const QString& text : rule.texts)
        examples << u"• "_s + browser::cutText(text.simplified(), 80);
    const QString question =
        u"Следить за новыми ссылками этого списка?\n\nНа странице «%1» в нём %2 %3, например:\n%4\n\n"
        "Новые ссылки будут приходить уведомлениями при каждой проверке."_s.arg(
            browser::cutText(title.simplified(), 80), QString::number(rule.count), links, examples.join(u'\n'));
    const int answer = askQuestion(
        m_window, question, {{u"Следить"_s, QMessageBox::AcceptRole}, {u"Отмена"_s, QMessageBox::RejectRole}}, 0, 1);
    // Only 0, the first button, goes on; any other answer counts as a refusal and nothing is
    // added.
    if (answer != 0) {
        emit done({});
        return;
    }
    const QString id = m_watcher->lists()->add(page, title, rule.rule, rule.count);
    // An empty id means that no list was added, so there is nothing to take a first look for.
    if (id.isEmpty()) {
        m_showStatus(u"Список не добавлен: под наблюдением уже %1 списков"_s.arg(watcher::WatchedLists::kCapacity),
                     true);
        emit done({});
        return;
    }
    m_showStatus(u"Список под наблюдением: %1 %2"_s.arg(rule.count).arg(links), false);
    takeFirstLook(id, page, rule.rule);
}

void ListWatching::takeFirstLook(const QString& listId, const QUrl& page, const watcher::ListRule& rule)
{
    // What the user has in front of them now was there before they asked: not news. Failing
    // that, the watcher's first look at the page takes its place.
    m_pane->runStep(watcher::listWatchedLinksStep(), watcher::listWatchedLinksArguments(*m_site, rule), this,
                    [this, listId, page](const browser::StepOutcome& outcome) {
                        const watcher::WatchedListing listing = outcome.ok ? watcher::readWatchedListing(outcome.value)
                                                                           : watcher::WatchedListing{};
                        // The pane may have moved on while the question was open.
                        if (listing.matched > 0 && watcher::isTheListPage(listing.page, page)) {
                            QList<QUrl> links;
                            for (const watcher::WatchedItem& item : listing.items)
                                links.append(item.address);
                            m_watcher->takeFirstLook(listId, links, listing.matched);
                        }
                        // Sent even when the look failed or was skipped, since the list has been
                        // added by then.
                        emit done(listId);
                    });
}

} // namespace orvika::app
