/*
 * Builds the sign-in lock, the watcher and the tray icon on top of the form's widgets. The watcher
 * and the lock announce through one shared callback, which feeds the optional echo and then the
 * desktop. A rejected sign-in closes the lock, and the watcher receives that same lock in its
 * setup. The constructor only connects the parts; applyOptions() then gives the watcher and the
 * tray their settings.
 */
#include "notification_wiring.h"

#include "browser_pane.h"
#include "credentials.h"
#include "desktop_notifications.h"
#include "error_box.h"
#include "link_retargeting.h"
#include "notice_text.h"
#include "notification_watcher.h"
#include "sign_in_sequence.h"
#include "sign_in_lock.h"
#include "submit_outcome.h"
#include "ta_form1.h"
#include "tray_icon.h"

#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWebEngineProfile>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

AnnouncementEcho& announcementEcho()
{
    // Created on first use and empty until set, which is why notify tests it before calling.
    static AnnouncementEcho echo;
    return echo;
}

} // namespace

void setAnnouncementEcho(AnnouncementEcho echo)
{
    announcementEcho() = std::move(echo);
}

NotificationWiring::NotificationWiring(TaForm1& form, QWebEngineProfile* profile)
    : QObject(&form)
    , m_form(form)
{
    DesktopNotifications* desktop = form.notifications();
    const automation::WatcherSetup::Notify notify =
        [desktop](const QString& title, const QString& text, std::function<void()> onClick) {
            // The echo goes first because show() is handed onClick by move, which may leave it
            // empty.
            if (announcementEcho()) {
                announcementEcho()(noticeText(title, NoticeTextForm::Plain), noticeText(text, NoticeTextForm::Plain),
                                   onClick);
            }
            desktop->show(title, text, std::move(onClick));
        };
    // The QPointer turns null if the sign-in object is destroyed first; from then on no address
    // counts as a site page.
    const automation::SitePredicate isSitePage = [signIn = QPointer(form.signIn())](const QUrl& url) {
        return signIn && signIn->siteOrigins().contains(url);
    };

    m_lock = new automation::SignInLock(notify, this);
    for (QPushButton* button : {form.BitBtn2, form.BitBtn4, form.BitBtn3, form.BitBtn5})
        connect(button, &QPushButton::clicked, m_lock, &automation::SignInLock::lift);
    auto* submitOutcome = new automation::SubmitOutcome(form.wb, form.signIn(), isSitePage, this);
    // The credentials are read when the rejection arrives, not when the connection is made.
    connect(submitOutcome, &automation::SubmitOutcome::signInRejected, m_lock,
            [this] { m_lock->reject(cur_login, cur_passwd); });

    automation::WatcherSetup setup;
    setup.profile = profile;
    setup.pane = form.wb;
    setup.notificationPage = form.linkRetargeting()->notificationPage();
    setup.isSitePage = isSitePage;
    setup.notify = notify;
    setup.openInPane = [this](const QUrl& address) {
        m_form.bringForward(true);
        runReportingErrors(&m_form, [this, address] { m_form.wb->navigate(address.toString()); });
    };
    setup.chain = {form.Timer_vhod, form.Timer_login, form.Timer_login2, form.Timer_work1, form.Timer_patch};
    // Reads the box at each call, so a tick counts even before applyOptions() runs.
    setup.automaticSignIn = [&form] { return form.chbx_auto->isChecked(); };
    setup.lock = m_lock;
    // Without persistent storage the path stays unset, as there is no profile folder to put the
    // file in.
    if (!profile->isOffTheRecord() && !profile->persistentStoragePath().isEmpty())
        setup.seenFile = QDir(profile->persistentStoragePath()).filePath(u"orvika-seen-notifications.json"_s);
    m_watcher = new automation::NotificationWatcher(std::move(setup), this);

    m_tray = new TrayIcon(this);
    connect(m_watcher, &automation::NotificationWatcher::unseenCountChanged, m_tray, &TrayIcon::setUnseen);
    connect(m_tray, &TrayIcon::clicked, this, [this] { m_form.bringForward(false); });
}

void NotificationWiring::applyOptions()
{
    const bool on = m_form.chbx_watch->isChecked();
    m_watcher->configure(on, std::chrono::minutes(m_form.SpinEdit_watch->value()));
    m_tray->setWanted(on);
    // The first call applies loaded options, not saved ones, so the lock hears of credentials from
    // the second call on.
    if (m_started)
        m_lock->credentialsSaved(cur_login, cur_passwd);
    m_started = true;
}

bool NotificationWiring::holdsAutomaticSubmit() const
{
    return m_lock->isLocked();
}

} // namespace orvika::app
