#include "local_test_site.h"
#include <app/desktop/new_item_sound.h>
#include <app/desktop/quiet_hours.h>
#include <app/new_item_alerts.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::app::NewItemAlerts;
using orvika::app::QuietHours;
using orvika::testing::LocalTestSite;
using orvika::watcher::Announcement;

Announcement item(const QString& title, const QString& text, Announcement::Kind kind = Announcement::Kind::Notification,
                  qsizetype count = 1)
{
    Announcement announcement;
    announcement.kind = kind;
    announcement.title = title;
    announcement.text = text;
    announcement.count = count;
    return announcement;
}

// What the user gets for what the watcher announces: a notice and the same on the phone, one
// sound a round; while quiet, none of it, and one notice of what came meanwhile at the end.
class NewItemAlertsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_phone; // stands in for the ntfy server
    QTemporaryDir m_profile;
    QStringList m_notices;
    QStringList m_sounds;

    QStringList postedTitles() const
    {
        QStringList titles;
        for (const orvika::testing::Request& request : m_phone.requestsFor(u"/orvika"_s))
            titles << QString::fromUtf8(request.body);
        return titles;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_phone.start());
        m_phone.setHandler(u"/orvika"_s,
                           [](const orvika::testing::Request&) { return orvika::testing::Response::html("{}"); });
        orvika::app::setSoundEcho([this](const QString& what) { m_sounds << what; });
    }

    void init()
    {
        m_notices.clear();
        m_sounds.clear();
        m_phone.clearRequests();
    }

    void announcements_goToTheDesktopAndThePhone_withOneSoundARound_butNotWhileQuiet()
    {
        NewItemAlerts alerts([this](const QString& title, const QString& text,
                                    const std::function<void()>&) { m_notices << title + u": "_s + text; },
                             m_profile.filePath(u"quiet.json"_s), nullptr);
        orvika::settings::AlertOptions options;
        options.sound.kind = orvika::settings::SoundOptions::Kind::Desktop;
        options.phone = m_phone.url(u"/orvika"_s).toString();
        alerts.apply(options);

        Announcement project = item(u"Новое в списке «Заказы»"_s, u"Логотип"_s, Announcement::Kind::ListItem);
        project.link = m_phone.url(u"/p/1"_s);
        alerts.announce(project);
        alerts.announce(item(u"Новое уведомление"_s, u"Ответ заказчика"_s));
        alerts.roundEnded(2);
        alerts.roundEnded(0);
        QCOMPARE(m_notices,
                 (QStringList{u"Новое в списке «Заказы»: Логотип"_s, u"Новое уведомление: Ответ заказчика"_s}));
        QCOMPARE(m_sounds, QStringList{u"message-new-instant"_s});
        QTRY_COMPARE(postedTitles(), (QStringList{u"Логотип"_s, u"Ответ заказчика"_s}));

        // Quiet: counted, nothing shown, played or sent.
        alerts.quietHours()->turnOn(QuietHours::Manual::UntilTurnedOff);
        alerts.announce(
            item(u"Новое в списке «Заказы»: 7"_s, u"И ещё 2 новые ссылки"_s, Announcement::Kind::ListItem, 2));
        alerts.announce(item(u"Новое в списке «Заказы»"_s, u"Баннер"_s, Announcement::Kind::ListItem));
        alerts.announce(item(u"Новое уведомление"_s, u"Сообщение"_s));
        alerts.announceSiteNotice(u"Чат"_s, u"Сообщение в чате"_s, {}); // the site's own, from a page
        QCOMPARE(m_notices.size(), 2);

        // Its end says what came meanwhile, once; what follows goes out as before, and the
        // phone has had nothing in between.
        alerts.quietHours()->turnOff();
        QTRY_COMPARE(m_notices.mid(2),
                     QStringList{u"Не беспокоить: выключено: Пока было тихо: 3 новых заказа и 2 новых "
                                 u"уведомления"_s});
        // The round that was under way when quiet ended has shown nothing: no sound for it.
        alerts.roundEnded(3);
        QCOMPARE(m_sounds.size(), 1);
        alerts.announce(item(u"Новое уведомление"_s, u"После"_s));
        QTRY_COMPARE(postedTitles(), (QStringList{u"Логотип"_s, u"Ответ заказчика"_s, u"После"_s}));
    }

    void aPhoneThatFails_isSaidOnce_untilAnotherAddressIsSaved()
    {
        NewItemAlerts alerts([](const QString&, const QString&, const std::function<void()>&) {}, QString(), nullptr);
        QSignalSpy notes(&alerts, &NewItemAlerts::noteChanged);
        orvika::settings::AlertOptions options;
        options.phone = m_phone.url(u"/missing"_s).toString();
        alerts.apply(options);
        alerts.announce(item(u"Новое уведомление"_s, u"Раз"_s));
        alerts.announce(item(u"Новое уведомление"_s, u"Два"_s));
        QTRY_COMPARE(m_phone.requestsFor(u"/missing"_s).size(), 2);
        QTRY_VERIFY(alerts.note().startsWith(u"Телефон: не отправлено"_s));
        QCOMPARE(notes.size(), 1);

        // Other options saved: still said. Another address: said again once it fails too.
        alerts.apply(options);
        QVERIFY(alerts.note().startsWith(u"Телефон: не отправлено"_s));
        options.phone = m_phone.url(u"/missing-too"_s).toString();
        alerts.apply(options);
        QCOMPARE(alerts.note(), QString());
        alerts.announce(item(u"Новое уведомление"_s, u"Три"_s));
        QTRY_VERIFY(alerts.note().startsWith(u"Телефон: не отправлено"_s));
    }
};

QTEST_MAIN(NewItemAlertsTest)
#include "tst_new_item_alerts.moc"
