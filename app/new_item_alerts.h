#pragma once

#include <settings/options.h>
#include <watcher/notification_watcher.h>

#include <QObject>
#include <QString>

#include <functional>

namespace orvika::browser {
class ProfileFileNotes;
} // namespace orvika::browser

namespace orvika::watcher {
class PhonePush;
} // namespace orvika::watcher

namespace orvika::app {

class NewItemSound;
class QuietHours;

// How the user learns of what the watcher brought: a desktop notice for each announcement,
// the same on the phone when the options name one, and a sound once a round of checks. While
// quiet hours hold, none of it: what came in is counted, and told in one notice when they end.
class NewItemAlerts final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewItemAlerts)

public:
    using Notice = std::function<void(const QString& title, const QString& text, std::function<void()> onClick)>;

    // `quietStateFile` keeps quiet hours across restarts; empty: for this run only.
    NewItemAlerts(Notice notice, const QString& quietStateFile, browser::ProfileFileNotes* fileNotes,
                  QObject* parent = nullptr);
    ~NewItemAlerts() override;

    // At start-up once the options are loaded, then after every save.
    void apply(const settings::AlertOptions& options);
    // The phone's address alone, as when the stored one could be read only later.
    void setPhoneAddress(const QString& address);

    void announce(const watcher::Announcement& announcement);
    // A notice of the site's own pages (a chat message): shown unless it is quiet, when it is
    // counted among the notifications that came meanwhile.
    void announceSiteNotice(const QString& title, const QString& text, std::function<void()> onClick);
    // A round of checks has ended with `announced` announcements: one sound for all of them.
    void roundEnded(qsizetype announced);

    QuietHours* quietHours() const { return m_quiet; }
    NewItemSound* sound() const { return m_sound; }
    watcher::PhonePush* phone() const { return m_phone; }

    // What the status line says of the sound and the phone when they fail; empty otherwise.
    const QString& note() const { return m_note; }

signals:
    void noteChanged(const QString& note);

private:
    void setNote(const QString& note);

    Notice m_notice;
    QuietHours* m_quiet;
    NewItemSound* m_sound;
    watcher::PhonePush* m_phone;
    QString m_note;
    qsizetype m_shownInRound = 0; // the sound is for what the user was shown
    QString m_phoneAddress;
};

} // namespace orvika::app
