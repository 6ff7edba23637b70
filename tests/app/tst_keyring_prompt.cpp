// Runs under run_with_secret_service.sh: a private D-Bus session with its own GNOME Keyring,
// in a throwaway home folder, on the test's display.

// GLib's headers first: they use a name that Qt defines as a keyword.
#include "keyring_daemon.h"

#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "settings_folder.h"
#include "settings_window.h"
#include "stored_sign_in.h"
#include <app/window/elided_label.h>
#include <local_test_site.h>
#include <settings/core/key_file_key_store.h>
#include <settings/core/secret_service_key_store.h>
#include <settings/options_file.h>

#include <QLineEdit>
#include <QProcess>
#include <QUrlQuery>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
namespace keyring = orvika::settings::test;

namespace {

bool succeeds(const std::string& shellCommand)
{
    return QProcess::execute(u"sh"_s, {u"-c"_s, QString::fromStdString(shellCommand)}) == 0;
}

} // namespace

// A keyring locked at login, as automatic login leaves it: the program asks it to unlock
// through the keyring's own prompt, goes on while the prompt is up, and signs in once the
// user has answered it, without a restart; the phone's address comes with it.
class KeyringPromptTest final : public QObject
{
    Q_OBJECT

    orvika::testing::SettingsFolder m_settings;
    QWebEngineProfile m_profile;
    std::unique_ptr<TaForm1> m_form;

private slots:
    void lockedKeyring_isAskedThroughItsPrompt_andTheSignInGoesOnOnceUnlocked()
    {
        if (!keyring::can_answer_unlock_prompts())
            QSKIP("the keyring's prompt needs a display and xdotool");
        QTRY_VERIFY_WITH_TIMEOUT(orvika::settings::SecretServiceKeyStore::service_running(), 30000);
        LocalTestSite site;
        QVERIFY(site.start());
        orvika::testing::serveSignIn(site);
        orvika::settings::Options options = orvika::testing::automaticSignInOptions(site);
        // The phone's address with a token is kept behind the same key, and read with it.
        const QString phone = u"https://alice:tk_secret@ntfy.example/jobs"_s;
        options.alerts.phone = phone;
        orvika::settings::OptionsFile(m_settings.locator()).save(options);
        // The key went into the keyring, not into a file.
        QVERIFY(!QFile::exists(QString::fromStdString(orvika::settings::KeyFileKeyStore::default_path().string())));

        QVERIFY(keyring::stop_keyring_daemon());
        {
            orvika::testing::MessageBoxWatcher atStart;
            orvika::testing::reopenWindow(m_form, site.url(), m_profile, m_settings);
            QTRY_VERIFY(!atStart.texts().isEmpty());
        }
        // The window is open and answering while the prompt is up.
        QTRY_VERIFY_WITH_TIMEOUT(succeeds(keyring::unlock_prompt_shown_command()), 30000);
        QCOMPARE(m_form->lbl_status->fullText(), orvika::settings::OptionsFile::kPasswordUnreadText.toString());
        QVERIFY(site.requestsFor(u"/signin"_s).isEmpty());

        QVERIFY(succeeds(keyring::answer_unlock_prompt_command()));
        QTRY_COMPARE_WITH_TIMEOUT(site.requestsFor(u"/signin"_s).size(), 1, 30000);
        const QUrlQuery posted = site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s), u"hunter2"_s);
        QCOMPARE(m_form->e_passwd->text(), u"hunter2"_s);
        QCOMPARE(m_form->e_phone->text(), phone);
        m_form.reset();
    }
};

ORVIKA_GUI_TEST_MAIN(KeyringPromptTest)
#include "tst_keyring_prompt.moc"
