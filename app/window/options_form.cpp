/*
 * Copies option values into the window's controls with show() and collects them again with read().
 * The single-group methods let a caller refresh the password, phone, watcher or session part
 * without touching the rest. The form does not own the controls, which must outlive it. The
 * foreign-sites switch and the alert controls may be absent; the other pointers are used unchecked
 * and have to be set.
 */
#include "options_form.h"

#include "quiet_schedule_field.h"
#include "sound_choice_field.h"
#include "window_frame.h"

#include <secrets/secret_text.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvika::app {

OptionsForm::OptionsForm(OptionsFields fields)
    : m_fields(fields)
{
    // Gives the phone field its ordinary hint before any options are shown.
    showStoredPhoneUnread(false);
}

OptionsForm::~OptionsForm() = default;

void OptionsForm::show(const settings::Options& options)
{
    // One coordinate at a time, as the file gives them.
    QWidget& window = *m_fields.window;
    // A missing coordinate is filled from the window itself: with left 40 and no top, a window at
    // (10, 20) moves to (40, 20).
    const settings::WindowPlace& place = options.window;
    if (place.left)
        window.move(*place.left, window.y());
    if (place.top)
        window.move(window.x(), *place.top);
    if (place.width)
        m_fields.frame->setOuterWidth(*place.width);
    if (place.height)
        m_fields.frame->setOuterHeight(*place.height);
    if (place.maximized)
        m_fields.frame->openMaximized();

    m_fields.login->setText(options.login);
    m_fields.password->setText(options.password);
    m_fields.url->setText(options.url);
    for (std::size_t step = 0; step < m_fields.delays.size(); ++step)
        m_fields.delays[step]->setValue(options.delays[step].milliseconds);
    m_fields.automatic->setChecked(options.automatic);
    showWatcher(options);
    showSession(options.session);
    if (m_fields.foreignSitesInProgram)
        m_fields.foreignSitesInProgram->setChecked(options.foreignSitesInProgram);
    // lookFor stands for the whole alert group: when it is set, skip, sound, quiet and phone must
    // be set too. alerts() relies on the same rule.
    if (m_fields.lookFor) {
        const settings::AlertOptions& alerts = options.alerts;
        m_fields.lookFor->setText(alerts.lookFor);
        m_fields.skip->setText(alerts.skip);
        m_fields.sound->setValue(alerts.sound);
        m_fields.quiet->setValue(alerts.quiet);
        m_fields.phone->setText(alerts.phone);
    }
}

void OptionsForm::showSession(const settings::SessionOptions& session)
{
    m_fields.autostart->setChecked(session.autostart);
    m_fields.startMinimized->setChecked(session.startMinimized);
    m_fields.closeToTray->setChecked(session.closeToTray);
}

void OptionsForm::showPassword(const QString& password)
{
    m_fields.password->setText(password);
}

void OptionsForm::showStoredPasswordUnread(bool unread)
{
    // A placeholder shows only in an empty field and is not part of its text, so read() still
    // finds an empty password and not this notice.
    m_fields.password->setPlaceholderText(unread ? u"не расшифрован; пустое поле сохранит прежний"_s : QString());
}

void OptionsForm::showStoredPhoneUnread(bool unread)
{
    // Unlike the password's, this placeholder goes back to a hint on the address format when
    // nothing is unread.
    if (m_fields.phone)
        m_fields.phone->setPlaceholderText(unread ? u"не расшифрован; пустое поле сохранит прежний"_s
                                                  : u"https://сервер/тема — пусто: не отправлять"_s);
}

void OptionsForm::showPhone(const QString& address)
{
    if (m_fields.phone)
        m_fields.phone->setText(address);
}

void OptionsForm::showWatcher(const settings::Options& options)
{
    m_fields.watch->setChecked(options.watch);
    m_fields.watchMinutes->setValue(options.watchMinutes);
}

settings::Options OptionsForm::read() const
{
    settings::Options options;
    // A maximized window keeps the place it goes back to, as the system keeps it.
    const QRect frame = m_fields.frame->normalFrame();
    // The values are matched by position, so their order must follow the members of WindowPlace.
    options.window = {frame.x(), frame.y(), frame.width(), frame.height(), m_fields.frame->isMaximized()};
    options.url = m_fields.url->text();
    options.login = m_fields.login->text();
    secrets::keepSecret(options.password, m_fields.password->text());
    options.automatic = m_fields.automatic->isChecked();
    // Both the text and the number are taken, since they can differ while a number is still being
    // typed. show() uses only the milliseconds.
    for (std::size_t step = 0; step < m_fields.delays.size(); ++step)
        options.delays[step] = {m_fields.delays[step]->text(), m_fields.delays[step]->value()};
    options.watch = m_fields.watch->isChecked();
    options.watchMinutes = m_fields.watchMinutes->value();
    options.session = {m_fields.autostart->isChecked(), m_fields.startMinimized->isChecked(),
                       m_fields.closeToTray->isChecked()};
    // Without the switch this reads as false, whatever value show() was given.
    options.foreignSitesInProgram = m_fields.foreignSitesInProgram && m_fields.foreignSitesInProgram->isChecked();
    options.alerts = alerts();
    return options;
}

QString OptionsForm::siteAddressText() const
{
    return m_fields.url->text();
}

bool OptionsForm::automaticSignIn() const
{
    return m_fields.automatic->isChecked();
}

bool OptionsForm::watchOn() const
{
    return m_fields.watch->isChecked();
}

int OptionsForm::watchMinutes() const
{
    return m_fields.watchMinutes->value();
}

settings::AlertOptions OptionsForm::alerts() const
{
    // Without the alert controls the result is a default AlertOptions, and read() then carries
    // that instead of the alerts last shown.
    if (!m_fields.lookFor)
        return {};
    return {m_fields.lookFor->text(), m_fields.skip->text(), m_fields.sound->value(), m_fields.quiet->value(),
            m_fields.phone->text()};
}

} // namespace orvika::app
