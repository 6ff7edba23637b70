/*
 * Passes new items to a desktop notice and the phone, and plays one sound when a round of checks
 * ends. Quiet hours are asked first: while they hold, an item is only counted, and the summary
 * goes out through the same notice callback when they end. Failures of the sound and the phone
 * share one note, where the sound's prefix tells the two apart.
 */
#include "new_item_alerts.h"

#include <app/desktop/new_item_sound.h>
#include <app/desktop/quiet_hours.h>
#include <watcher/phone_push.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::app {

NewItemAlerts::NewItemAlerts(Notice notice, const QString& quietStateFile, browser::ProfileFileNotes* fileNotes,
                             QObject* parent)
    : QObject(parent)
    , m_notice(std::move(notice))
    , m_quiet(new QuietHours(quietStateFile, fileNotes, {}, this))
    , m_sound(new NewItemSound(this))
    , m_phone(new watcher::PhonePush(this))
{
    connect(m_phone, &watcher::PhonePush::failed, this, &NewItemAlerts::setNote);
    connect(m_phone, &watcher::PhonePush::delivered, this, [this] { setNote({}); });
    connect(m_sound, &NewItemSound::failed, this, [this](const QString& why) { setNote(u"Звук: %1"_s.arg(why)); });
    // A sound that plays proves nothing about the phone, so only a note with the sound's prefix is
    // cleared.
    connect(m_sound, &NewItemSound::played, this, [this] {
        if (m_note.startsWith(u"Звук: "_s))
            setNote({});
    });
    // What came in meanwhile, in one notice once the quiet is over.
    connect(m_quiet, &QuietHours::ended, this, [this](const QString& summary) {
        if (!summary.isEmpty())
            m_notice(u"Не беспокоить: выключено"_s, summary, {});
    });
}

NewItemAlerts::~NewItemAlerts() = default;

void NewItemAlerts::apply(const settings::AlertOptions& options)
{
    // A sound that failed is tried again before it is said again.
    if (m_note.startsWith(u"Звук: "_s))
        setNote({});
    setPhoneAddress(options.phone);
    m_sound->setOptions(options.sound);
    m_quiet->setSchedule(options.quiet);
}

void NewItemAlerts::setPhoneAddress(const QString& address)
{
    // The phone's failure is said until a post gets through, or the address changes.
    if (address != m_phoneAddress && !m_note.startsWith(u"Звук: "_s))
        setNote({});
    m_phoneAddress = address;
    m_phone->setAddress(address);
}

void NewItemAlerts::announce(const watcher::Announcement& announcement)
{
    if (m_quiet->isQuiet()) {
        const int count = int(announcement.count);
        // List items go in the first count and other kinds in the second: three list items give
        // (3, 0), three others (0, 3).
        if (announcement.kind == watcher::Announcement::Kind::ListItem)
            m_quiet->countMissed(count, 0);
        else
            m_quiet->countMissed(0, count);
        return;
    }
    m_notice(announcement.title, announcement.text, announcement.onClick);
    m_phone->send(announcement.title, announcement.text, announcement.link);
    ++m_shownInRound;
}

void NewItemAlerts::announceSiteNotice(const QString& title, const QString& text, std::function<void()> onClick)
{
    if (m_quiet->isQuiet()) {
        m_quiet->countMissed(0, 1);
        return;
    }
    m_notice(title, text, std::move(onClick));
}

// The argument is ignored in favour of the count announce() keeps, which leaves out held-back
// items. The exchange comes before the quiet check, so a round that ends in quiet hours still
// resets the count and adds no sound to a later round.
void NewItemAlerts::roundEnded(qsizetype)
{
    // Not for what quiet hours held back, even when they have ended since.
    if (std::exchange(m_shownInRound, 0) > 0 && !m_quiet->isQuiet())
        m_sound->play();
}

void NewItemAlerts::setNote(const QString& note)
{
    // An unchanged note emits nothing, so a failure that repeats with the same text is signalled
    // once.
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged(m_note);
}

} // namespace orvika::app
