#include "gui_test_main.h"
#include "local_test_site.h"
#include "notification_exchange.h"
#include "pane_waits.h"
#include "silent_server.h"
#include <browser/browser_pane.h>
#include <browser/profile_json_file.h>
#include <signin/credentials.h>
#include <signin/sign_in_chain.h>
#include <signin/sign_in_lock.h>
#include <signin/site.h>
#include <watcher/background_page.h>
#include <watcher/notification_watcher.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvika::browser::BrowserPane;
using orvika::watcher::NotificationWatcher;
using orvika::signin::SignInLock;
using orvika::signin::SignInChain;
using orvika::testing::LocalTestSite;
using orvika::testing::NotificationExchange;

namespace {

struct Announcement
{
    QString title;
    QString text;
    std::function<void()> onClick;
};

} // namespace

class NotificationWatcherTest final : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalTestSite> m_site;
    std::unique_ptr<NotificationExchange> m_exchange;
    QTemporaryDir m_profileFolder;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<BrowserPane> m_pane;
    std::shared_ptr<orvika::signin::Site> m_siteRule;
    std::unique_ptr<SignInChain> m_chain;
    std::unique_ptr<SignInLock> m_lock;
    std::unique_ptr<NotificationWatcher> m_watcher;
    QList<Announcement> m_announced;
    QList<qsizetype> m_roundsAnnounced;
    QList<QUrl> m_opened;
    QStringList m_projects; // the list of new projects at /projects/, newest first
    QString m_projectClass = u"project"_s;

    // A page of new projects, each a title link with a summary and a link to its client.
    void serveProjects()
    {
        m_site->setHandler(u"/projects/"_s, [this](const orvika::testing::Request&) {
            QString items;
            for (qsizetype i = 0; i < m_projects.size(); ++i) {
                const QStringList parts = m_projects.at(i).split(u'|');
                items += u"<article class='%1'><h3><a href='/projects/%2'>%3</a></h3><p>%4</p>"
                         "<a href='/clients/%2'>заказчик</a></article>"_s.arg(m_projectClass)
                             .arg(m_projects.size() - i)
                             .arg(parts.value(0), parts.value(1));
            }
            return orvika::testing::Response::html(
                u"<!doctype html><title>Новые заказы</title><div id='projects'>%1</div>"
                "<div id='side'><a href='/help'>Помощь</a></div>"_s.arg(items)
                    .toUtf8());
        });
    }

    QString watchProjects()
    {
        return m_watcher->lists()->add(m_site->url(u"/projects/"_s), u"Новые заказы"_s,
                                       {u"#projects > article.project"_s, u"#projects > article.project h3 > a"_s}, 0);
    }
    bool m_automatic = true;
    orvika::signin::Credentials m_credentials;

    // A profile that keeps its data in the test's folder, as the program's does in the
    // user's, so that a second one on the same folder is the program started again.
    void openProfile()
    {
        m_watcher.reset();
        m_chain.reset();
        m_pane.reset();
        m_profile = std::make_unique<QWebEngineProfile>(u"watcher-test"_s);
        m_profile->setPersistentStoragePath(m_profileFolder.filePath(u"profile"_s));
        m_pane = std::make_unique<BrowserPane>(m_profile.get());
        // A chain whose first step never ticks by itself in a test: armed, it stands for a
        // sign-in under way for as long as the test wants.
        orvika::signin::SignInSetup chain;
        chain.pane = m_pane.get();
        chain.site = m_siteRule;
        chain.credentials = &m_credentials;
        chain.siteAddressText = [this] { return m_site->url().toString(); };
        chain.isAutomatic = [] { return false; };
        m_chain = std::make_unique<SignInChain>(std::move(chain));
        m_chain->setStepDelay(SignInChain::Step::EntryLink, 100000);
    }

    NotificationWatcher* startWatcher(std::chrono::milliseconds interval = 300ms, bool on = true)
    {
        m_lock = std::make_unique<SignInLock>(
            [this](const QString& title, const QString& text, std::function<void()> onClick) {
                m_announced.append({title, text, std::move(onClick)});
            });
        orvika::watcher::WatcherSetup setup;
        setup.profile = m_profile.get();
        setup.pane = m_pane.get();
        setup.site = m_siteRule;
        setup.announce = [this](const orvika::watcher::Announcement& announcement) {
            m_announced.append({announcement.title, announcement.text, announcement.onClick});
        };
        setup.roundAnnounced = [this](qsizetype announced) { m_roundsAnnounced.append(announced); };
        setup.openInPane = [this](const QUrl& url) { m_opened.append(url); };
        setup.chain = m_chain.get();
        setup.automaticSignIn = [this] { return m_automatic; };
        setup.lock = m_lock.get();
        setup.credentials = &m_credentials;
        setup.seenFile = QDir(m_profile->persistentStoragePath()).filePath(u"seen-notifications.json"_s);
        setup.receivedFile = QDir(m_profile->persistentStoragePath()).filePath(u"received-notifications.json"_s);
        setup.watchedListsFile = QDir(m_profile->persistentStoragePath()).filePath(u"watched-lists.json"_s);
        m_watcher = std::make_unique<NotificationWatcher>(std::move(setup));
        m_watcher->configure(on, interval);
        return m_watcher.get();
    }

    // Waits for the next check to end and tells whether it succeeded.
    bool nextCheck()
    {
        QSignalSpy finished(m_watcher.get(), &NotificationWatcher::checkFinished);
        if (!finished.wait(orvika::testing::kPageTimeoutMs))
            return false;
        return finished.constFirst().constFirst().toBool();
    }

    int unread() const { return m_watcher->received()->unreadCount(); }

    QStringList texts() const
    {
        QStringList all;
        for (const Announcement& announcement : m_announced)
            all << announcement.text;
        return all;
    }

private slots:
    void init()
    {
        m_site = std::make_unique<LocalTestSite>();
        QVERIFY(m_site->start());
        m_exchange = std::make_unique<NotificationExchange>(*m_site);
        m_siteRule = std::make_shared<orvika::signin::Site>(m_site->url());
        m_projects.clear();
        m_projectClass = u"project"_s;
        m_announced.clear();
        m_opened.clear();
        m_automatic = true;
        m_credentials.cur_login = QString::fromLatin1(NotificationExchange::kLogin);
        m_credentials.cur_passwd = QString::fromLatin1(NotificationExchange::kPassword);
        openProfile();
    }

    void cleanup()
    {
        m_watcher.reset();
        m_lock.reset();
        m_chain.reset();
        m_pane.reset();
        m_profile.reset();
        QDir(m_profileFolder.filePath(u"profile"_s)).removeRecursively();
    }

    void newNotification_isAnnouncedOnce_andKeptInTheReceivedList_acrossARestartToo()
    {
        m_exchange->addNotification(u"/job/1"_s, u"Заказчик ответил"_s);
        startWatcher();
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 1); // the first check signed in by itself
        QCOMPARE(texts(), QStringList{u"Заказчик ответил"_s});
        QCOMPARE(m_announced.constFirst().title, u"Новое уведомление"_s);
        QCOMPARE(unread(), 1);

        QVERIFY(nextCheck());
        m_exchange->addNotification(u"/job/2"_s, u"Новое сообщение"_s);
        QVERIFY(nextCheck());
        QCOMPARE(texts(), (QStringList{u"Заказчик ответил"_s, u"Новое сообщение"_s}));

        // A click opens the link in the pane, and it is no longer waiting for the user.
        QCOMPARE(unread(), 2);
        m_announced.constLast().onClick();
        QCOMPARE(m_opened, QList<QUrl>{m_site->url(u"/job/2"_s)});
        QCOMPARE(unread(), 1);
        const QList<orvika::watcher::ReceivedNotification> received = m_watcher->received()->all();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).address, m_site->url(u"/job/2"_s));
        QCOMPARE(received.at(0).text, u"Новое сообщение"_s);
        QVERIFY(received.at(0).read);
        QVERIFY(!received.at(1).read);

        // The program starts again on the same profile folder: nothing is new, and what came
        // in is still there, read or not.
        m_announced.clear();
        openProfile();
        startWatcher();
        QCOMPARE(m_watcher->received()->all(), received);
        QVERIFY(nextCheck());
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList());
        QCOMPARE(m_watcher->received()->all(), received);

        // Opening one from the program marks it read.
        m_watcher->open(m_site->url(u"/job/1"_s));
        QCOMPARE(m_opened.constLast(), m_site->url(u"/job/1"_s));
        QCOMPARE(unread(), 0);
    }

    void watchedList_newLinksThatPassTheWordsAreAnnounced_theRestKeptRead()
    {
        m_exchange->setOpenToAll(true);
        m_projects = {u"Тексты для магазина|Сорок карточек"_s, u"Вёрстка лендинга|Макет готов"_s};
        serveProjects();
        startWatcher(1h);
        m_watcher->setWordsForEveryList(orvika::watcher::WordFilter(u"логотип"_s, u"срочно"_s));
        const QString id = watchProjects();
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        // What the list held at the first look was there before: no news, but seen.
        QCOMPARE(texts(), QStringList());
        QCOMPARE(m_watcher->lists()->find(id)->matched, 2);

        m_projects.prepend(u"Перевод инструкции|Двенадцать страниц"_s);
        m_projects.prepend(u"Фирменный стиль кафе|Нужны логотипы и меню"_s); // the word in the summary
        m_projects.prepend(u"Срочно логотип|Сегодня"_s);                     // a word to skip wins
        m_watcher->checkNow();
        QVERIFY(nextCheck());

        QCOMPARE(texts(), QStringList{u"Фирменный стиль кафе\nНайдено: «логотип»"_s});
        QCOMPARE(m_announced.constFirst().title, u"Новое в списке «Новые заказы»"_s);
        QCOMPARE(m_roundsAnnounced.constLast(), 1); // one sound for the round
        QCOMPARE(m_watcher->lists()->find(id)->matched, 5);
        // The others came in all the same, as read.
        QStringList received;
        for (const orvika::watcher::ReceivedNotification& item : m_watcher->received()->all())
            received << u"%1 %2"_s.arg(item.read ? u"read"_s : u"unread"_s, item.text);
        QCOMPARE(
            received,
            (QStringList{u"unread Фирменный стиль кафе"_s, u"read Срочно логотип"_s, u"read Перевод инструкции"_s}));
        m_announced.constFirst().onClick();
        QCOMPARE(m_opened, QList<QUrl>{m_site->url(u"/projects/4"_s)});

        // Nothing is new twice, nor after the list's own words change.
        m_watcher->lists()->setWords(id, u"перевод"_s, {});
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QCOMPARE(m_announced.size(), 1);
        QCOMPARE(m_roundsAnnounced.constLast(), 0);
    }

    void watchedList_whoseMarkupChanged_isSaidOnce_notTakenForNothingNew()
    {
        m_exchange->setOpenToAll(true);
        m_projects = {u"Логотип|для пекарни"_s};
        serveProjects();
        startWatcher(1h);
        const QString id = watchProjects();
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QVERIFY(!m_watcher->noteTellsOfAFailure());

        m_projectClass = u"job-card"_s;
        m_projects.prepend(u"Логотип для кафе|новый"_s);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QCOMPARE(m_watcher->note(),
                 u"Список «Новые заказы» больше не находит ссылок: сайт изменил разметку страницы"_s);
        QVERIFY(m_watcher->noteTellsOfAFailure());
        QCOMPARE(m_watcher->lists()->find(id)->matched, 0);
        QCOMPARE(texts(), QStringList());

        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QVERIFY2(m_watcher->note().startsWith(u"Новых уведомлений нет"_s), qPrintable(m_watcher->note()));
    }

    // A list empty at the first look (its items drawn later by a script, or none yet) takes
    // its first look when it shows links; a project in two lists is told of once.
    void watchedList_firstLookWithLinks_andAProjectInTwoLists_toldOnce()
    {
        m_exchange->setOpenToAll(true);
        serveProjects();
        startWatcher(1h);
        watchProjects();
        m_watcher->lists()->add(m_site->url(u"/projects/?sort=new"_s), u"Свежие"_s,
                                {u"#projects > article.project"_s, u"#projects > article.project h3 > a"_s}, 0);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        m_projects = {u"Вёрстка лендинга|Макет готов"_s, u"Тексты|Сорок карточек"_s};
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList());

        m_projects.prepend(u"Логотип|для кафе"_s);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList{u"Логотип"_s});
        QCOMPARE(m_watcher->received()->all().size(), 1);
    }

    void watchedList_ofAnotherSite_isNeverLoaded()
    {
        m_exchange->setOpenToAll(true);
        serveProjects();
        startWatcher(1h);
        QUrl elsewhere = m_site->url(u"/projects/"_s);
        elsewhere.setHost(u"localhost"_s); // the same server, but another origin
        m_watcher->lists()->add(elsewhere, u"Чужой"_s, {u"#projects > article"_s, u"#projects > article a"_s}, 1);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        for (const orvika::testing::Request& request : m_site->requests())
            QVERIFY2(request.path != u"/projects/"_s, qPrintable(request.path));
    }

    void manyNewNotifications_fiveAnnouncedThenOneForTheRest()
    {
        for (int i = 1; i <= 8; ++i)
            m_exchange->addNotification(u"/job/%1"_s.arg(i), u"Уведомление %1"_s.arg(i));
        startWatcher();
        QVERIFY(nextCheck());
        QCOMPARE(texts(),
                 (QStringList{u"Уведомление 1"_s, u"Уведомление 2"_s, u"Уведомление 3"_s, u"Уведомление 4"_s,
                              u"Уведомление 5"_s, u"И ещё 3 новых уведомления"_s}));
        QCOMPARE(m_announced.constLast().title, u"Новые уведомления: 8"_s);
        QCOMPARE(unread(), 8);
        m_announced.constLast().onClick(); // the rest are on the notification page
        QCOMPARE(m_opened, QList<QUrl>{m_site->url(u"/notification/"_s)});
        QCOMPARE(unread(), 8);
        QVERIFY(nextCheck());
        QCOMPARE(m_announced.size(), 6);

        // Once the pane shows the page (the pane shares the check's session), all eight are read.
        QSignalSpy changed(m_watcher->received(), &orvika::watcher::ReceivedNotifications::changed);
        QVERIFY(orvika::testing::loadAndWait(*m_pane, m_site->url(u"/notification/"_s)));
        QVERIFY(changed.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(unread(), 0);
        QCOMPARE(m_watcher->received()->all().size(), 8);
    }

    void notificationsSeenInThePane_areNeverAnnounced()
    {
        m_exchange->setOpenToAll(true);
        m_exchange->addNotification(u"/job/1"_s, u"первое"_s);
        m_exchange->addNotification(u"/job/2"_s, u"второе"_s);
        startWatcher(300ms, false);
        QVERIFY(orvika::testing::loadAndWait(*m_pane, m_site->url(u"/notification/"_s)));
        // Steps in the pane answer in order: once this one has, the listing has been taken.
        QVERIFY(orvika::testing::runStepAndWait(*m_pane, u"return 1;"_s).ok);
        m_watcher->configure(true, 300ms);
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList());
        m_exchange->addNotification(u"/job/3"_s, u"третье"_s);
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList{u"третье"_s});
        // What the pane showed came in too, read.
        QCOMPARE(m_watcher->received()->all().size(), 3);
        QCOMPARE(unread(), 1);

        // Opening the notification page in the pane shows the user everything there.
        QSignalSpy changed(m_watcher->received(), &orvika::watcher::ReceivedNotifications::changed);
        QVERIFY(orvika::testing::loadAndWait(*m_pane, m_site->url(u"/notification/?page=1"_s)));
        QVERIFY(changed.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(unread(), 0);
    }

    void seenList_isReadUpToOneMebibyte_setAsideBeyond_andWrittenForTheUserAlone_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("exactly 1 MiB") << orvika::browser::kProfileJsonFileLimit;
        QTest::newRow("a byte more") << orvika::browser::kProfileJsonFileLimit + 1;
    }

    void seenList_isReadUpToOneMebibyte_setAsideBeyond_andWrittenForTheUserAlone()
    {
        QFETCH(qint64, size);
        const bool tooBig = size > orvika::browser::kProfileJsonFileLimit;
        m_exchange->addNotification(u"/job/1"_s, u"Заказчик ответил"_s);
        // A seen list from an earlier run that names the notification, padded to the size.
        const QString seenFile = QDir(m_profile->persistentStoragePath()).filePath(u"seen-notifications.json"_s);
        const QString aside = seenFile + u".too-big"_s;
        QVERIFY(QDir().mkpath(m_profile->persistentStoragePath()));
        const QJsonArray seen{m_site->url(u"/job/1"_s).toString(QUrl::FullyEncoded)};
        QByteArray content = QJsonDocument(QJsonObject{{u"seen"_s, seen}}).toJson();
        content.append(QByteArray(size - content.size(), ' '));
        {
            QFile file(seenFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), size);
        }

        // One line about it and no other.
        QTest::failOnWarning(QRegularExpression(u"МиБ"_s));
        if (tooBig) {
            const QString line = u"orvika: \"%1\" больше 1 МиБ и не прочитан; он переименован в \"%2\""_s.arg(
                QDir::toNativeSeparators(seenFile), QDir::toNativeSeparators(aside));
            QTest::ignoreMessage(QtWarningMsg, line.toUtf8().constData());
        }
        startWatcher();
        QVERIFY(nextCheck());
        QCOMPARE(texts(), tooBig ? QStringList{u"Заказчик ответил"_s} : QStringList());
        QCOMPARE(QFile::exists(aside), tooBig);
        if (!tooBig)
            return;
        QFile setAside(aside);
        QVERIFY(setAside.open(QIODevice::ReadOnly));
        QCOMPARE(setAside.size(), size);
        // The list begun anew is the user's alone.
        QVERIFY(QFile::exists(seenFile));
#ifndef Q_OS_WIN
        // The owner's bits alone, the current user's (the same person) left out.
        const QFileDevice::Permissions granted = QFileInfo(seenFile).permissions()
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(int(granted), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#endif
    }

    void expiredSession_isSignedInAgainAndTheCheckGoesOn()
    {
        m_exchange->addNotification(u"/job/1"_s, u"первое"_s);
        startWatcher();
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 1);

        m_exchange->expireSessions();
        m_exchange->addNotification(u"/job/2"_s, u"второе"_s);
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 2);
        QCOMPARE(texts(), (QStringList{u"первое"_s, u"второе"_s}));
        const QUrlQuery posted = m_site->requestsFor(u"/signin"_s).constLast().form();
        QCOMPARE(posted.queryItemValue(u"login"_s), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s), u"hunter2"_s);

        // Without automatic sign-in the check only looks.
        m_automatic = false;
        m_exchange->expireSessions();
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 2);
    }

    void rejectedPassword_isSubmittedOnceAndAnnounced()
    {
        m_exchange->setRejectPasswords(true);
        startWatcher();
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 1);
        QVERIFY(m_lock->isLocked());
        QCOMPARE(texts(), QStringList{SignInLock::kRejectedText.toString()});
        QVERIFY(nextCheck());
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 1);

        // Saving the same credentials again keeps the lock; the user's own request lifts it.
        m_lock->credentialsSaved(m_credentials.cur_login, m_credentials.cur_passwd);
        QVERIFY(m_lock->isLocked());
        m_exchange->setRejectPasswords(false);
        m_lock->credentialsSaved(m_credentials.cur_login, u"new password"_s);
        QVERIFY(!m_lock->isLocked());
        QVERIFY(nextCheck());
        QCOMPARE(m_exchange->signInsReceived(), 2);
    }

    void failingCheck_makesTheNextWaitTwiceAsLong()
    {
        m_exchange->setOpenToAll(true);
        m_exchange->setNotificationStatus(500);
        startWatcher(40min);
        QCOMPARE(m_watcher->currentWait(), 40min);
        m_watcher->check()->start();
        QVERIFY(!nextCheck());
        QCOMPARE(m_watcher->currentWait(), 60min); // twice as long, but never over an hour

        m_exchange->setNotificationStatus(0);
        m_watcher->check()->start();
        QVERIFY(nextCheck());
        QCOMPARE(m_watcher->currentWait(), 40min);

        m_watcher->configure(true, 2min);
        m_exchange->setNotificationStatus(404);
        m_watcher->check()->start();
        QVERIFY(!nextCheck());
        QCOMPARE(m_watcher->currentWait(), 4min);
        m_site->stop(); // nobody answers at all
        m_watcher->check()->start();
        QVERIFY(!nextCheck());
        QCOMPARE(m_watcher->currentWait(), 8min);
    }

    // Checks that fail say so, why, and when the next comes; once a page of the site loads in
    // the pane again, the next check comes within seconds rather than after the doubled wait.
    void outage_isSaid_andItsEndBringsTheNextCheckForward()
    {
        m_exchange->setOpenToAll(true);
        m_exchange->addNotification(u"/job/1"_s, u"Заказчик ответил"_s);
        m_site->setPage(u"/other"_s, "<p>the site is back</p>");
        const quint16 port = m_site->port();
        m_site->stop();
        startWatcher(30min);
        m_watcher->check()->start();
        QVERIFY(!nextCheck());
        QCOMPARE(m_watcher->currentWait(), 60min);
        const QRegularExpression failing(u"^Уведомления не проверены: (нет соединения|соединение отклонено); "
                                         "следующая проверка в \\d\\d:\\d\\d$"_s);
        QVERIFY2(failing.match(m_watcher->note()).hasMatch(), qPrintable(m_watcher->note()));
        QVERIFY(m_watcher->noteTellsOfAFailure());

        QVERIFY(m_site->start(port));
        QVERIFY(orvika::testing::loadAndWait(*m_pane, m_site->url(u"/other"_s)));
        // Far sooner than the hour the doubled wait would take.
        QVERIFY(nextCheck());
        QCOMPARE(texts(), QStringList{u"Заказчик ответил"_s});
        QVERIFY(m_watcher->note().isEmpty());
    }

    // "Проверить сейчас" always answers, also when nothing is new.
    void checkNow_answersWithWhatItFound()
    {
        m_exchange->setOpenToAll(true);
        startWatcher(30min);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QVERIFY2(
            QRegularExpression(u"^Новых уведомлений нет \\(\\d\\d:\\d\\d\\)$"_s).match(m_watcher->note()).hasMatch(),
            qPrintable(m_watcher->note()));
        QVERIFY(!m_watcher->noteTellsOfAFailure());

        m_exchange->addNotification(u"/job/1"_s, u"Один"_s);
        m_exchange->addNotification(u"/job/2"_s, u"Два"_s);
        m_watcher->checkNow();
        QVERIFY(nextCheck());
        QVERIFY2(
            QRegularExpression(u"^Новые уведомления: 2 \\(\\d\\d:\\d\\d\\)$"_s).match(m_watcher->note()).hasMatch(),
            qPrintable(m_watcher->note()));
    }

    // One resource of the notification page that never answers: the check reads the page as it
    // is once its time is up, rather than failing on it.
    void check_readsAPageHeldOpenByAResource()
    {
        orvika::testing::SilentServer silent;
        const auto heldSite = std::make_shared<orvika::signin::Site>(m_site->url(u"/held/"_s));
        // The hidden page loads no images: a frame holds it open instead.
        m_site->setPage(u"/held/notification/"_s,
                        "<a href=/job/1 target=_blank>Заказ</a><iframe src=\"" + silent.url(u"/frame"_s).toEncoded()
                            + "\"></iframe>");
        orvika::watcher::NotificationCheck check(
            m_profile.get(), heldSite, [] { return false; }, m_credentials);
        check.setDocumentTimeout(2s);
        QSignalSpy finished(&check, &orvika::watcher::NotificationCheck::finished);
        check.start();
        QVERIFY(finished.wait(orvika::testing::kPageTimeoutMs));
        const auto result = finished.constFirst().constFirst().value<orvika::watcher::NotificationCheck::Result>();
        QVERIFY2(result.listed, qPrintable(result.failure));
        QCOMPARE(result.links.size(), 1);
        QVERIFY(silent.held() > 0);
    }

    void check_withoutADocumentInTime_fails()
    {
        // A server that takes the request and never answers.
        orvika::testing::SilentServer silent;
        QVERIFY(silent.isListening());
        const auto silentSite = std::make_shared<orvika::signin::Site>(silent.url());
        orvika::watcher::NotificationCheck check(
            m_profile.get(), silentSite, [] { return false; }, m_credentials);
        check.setDocumentTimeout(2s);
        QSignalSpy finished(&check, &orvika::watcher::NotificationCheck::finished);
        check.start();
        QVERIFY(finished.wait(orvika::testing::kPageTimeoutMs));
        QVERIFY(!finished.constFirst().constFirst().value<orvika::watcher::NotificationCheck::Result>().ok);
        QVERIFY(silent.held() > 0);
        QVERIFY(!check.isRunning());
    }

    void check_waitsForTheChainAndDiscardsItsPage()
    {
        m_exchange->setOpenToAll(true);
        m_chain->entryLinkTimer()->arm();
        startWatcher(200ms);
        QSignalSpy finished(m_watcher.get(), &NotificationWatcher::checkFinished);
        QVERIFY(!finished.wait(1500));
        QVERIFY(m_site->requestsFor(u"/notification/"_s).isEmpty());
        m_chain->entryLinkTimer()->disarm(); // the start-up sign-in is over
        QVERIFY(finished.wait(orvika::testing::kPageTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->check()->page()->lifecycleState(),
                                  QWebEnginePage::LifecycleState::Discarded, orvika::testing::kPageTimeoutMs);
        QVERIFY(nextCheck()); // and it comes back for the next one
        QCOMPARE(m_site->requestsFor(u"/notification/"_s).size(), 2);

        m_watcher->configure(false, 200ms);
        QVERIFY(!finished.wait(1500));
        QCOMPARE(m_site->requestsFor(u"/notification/"_s).size(), 2);
    }

    void hiddenPage_refusesEveryPermission()
    {
        m_site->setPage(u"/ask/"_s, R"(<script>
            (window.Notification ? Notification.requestPermission() : Promise.resolve('unavailable'))
                .then(answer => fetch('/answer?notifications=' + answer));
            </script>)");
        orvika::watcher::BackgroundPage page(m_profile.get());
        page.load(m_site->url(u"/ask/"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(u"/answer"_s).size(), 1, orvika::testing::kPageTimeoutMs);
        // The page has no notification API at all, so it cannot even ask.
        QCOMPARE(m_site->requestsFor(u"/answer"_s).constFirst().query.toString(), u"notifications=unavailable"_s);
    }
};

ORVIKA_GUI_TEST_MAIN(NotificationWatcherTest)
#include "tst_notification_watcher.moc"
