#include "options.h"

#include <secrets/secret_text.h>

#include <utility>

namespace orvika::settings {

Options::Options(const Options& other)
    : window(other.window)
    , url(other.url)
    , login(other.login)
    , storedPasswordUnread(other.storedPasswordUnread)
    , automatic(other.automatic)
    , delays(other.delays)
    , watch(other.watch)
    , watchMinutes(other.watchMinutes)
    , session(other.session)
    , foreignSitesInProgram(other.foreignSitesInProgram)
    , alerts(other.alerts)
{
    secrets::keepSecret(password, other.password);
}

// A moved string takes its characters with it and leaves nothing behind to wipe.
Options::Options(Options&& other) noexcept
    : window(std::move(other.window))
    , url(std::move(other.url))
    , login(std::move(other.login))
    , password(std::move(other.password))
    , storedPasswordUnread(other.storedPasswordUnread)
    , automatic(other.automatic)
    , delays(std::move(other.delays))
    , watch(other.watch)
    , watchMinutes(other.watchMinutes)
    , session(other.session)
    , foreignSitesInProgram(other.foreignSitesInProgram)
    , alerts(std::move(other.alerts))
{
}

Options& Options::operator=(const Options& other)
{
    if (this == &other)
        return *this;
    window = other.window;
    url = other.url;
    login = other.login;
    secrets::keepSecret(password, other.password);
    storedPasswordUnread = other.storedPasswordUnread;
    automatic = other.automatic;
    delays = other.delays;
    watch = other.watch;
    watchMinutes = other.watchMinutes;
    session = other.session;
    foreignSitesInProgram = other.foreignSitesInProgram;
    alerts = other.alerts;
    return *this;
}

Options& Options::operator=(Options&& other) noexcept
{
    if (this == &other)
        return *this;
    window = std::move(other.window);
    url = std::move(other.url);
    login = std::move(other.login);
    secrets::wipe(password);
    password = std::move(other.password);
    storedPasswordUnread = other.storedPasswordUnread;
    automatic = other.automatic;
    delays = std::move(other.delays);
    watch = other.watch;
    watchMinutes = other.watchMinutes;
    session = other.session;
    foreignSitesInProgram = other.foreignSitesInProgram;
    alerts = std::move(other.alerts);
    return *this;
}

Options::~Options()
{
    secrets::wipe(password);
}

bool Options::sameOptionsAs(const Options& other) const
{
    return sameOptionsBesidesSecrets(other) && password == other.password && alerts.phone == other.alerts.phone;
}

bool Options::sameOptionsBesidesSecrets(const Options& other) const
{
    for (std::size_t step = 0; step < delays.size(); ++step) {
        if (delays[step].text != other.delays[step].text)
            return false;
    }
    return url == other.url && login == other.login && automatic == other.automatic && watch == other.watch
        && watchMinutes == other.watchMinutes && session == other.session
        && foreignSitesInProgram == other.foreignSitesInProgram && alerts.lookFor == other.alerts.lookFor
        && alerts.skip == other.alerts.skip && alerts.sound == other.alerts.sound && alerts.quiet == other.alerts.quiet;
}

OptionsSnapshot::OptionsSnapshot(const Options& options)
    : m_options(options)
    , m_password(options.password)
    , m_phone(options.alerts.phone)
{
    secrets::wipe(m_options.password);
    secrets::wipe(m_options.alerts.phone);
}

void OptionsSnapshot::setPassword(QStringView password)
{
    m_password = secrets::SecretFingerprint(password);
}

void OptionsSnapshot::setPhone(const QString& address)
{
    m_phone = secrets::SecretFingerprint(address);
}

bool OptionsSnapshot::sameOptionsAs(const Options& now) const
{
    return m_options.sameOptionsBesidesSecrets(now) && m_password == secrets::SecretFingerprint(now.password)
        && m_phone == secrets::SecretFingerprint(now.alerts.phone);
}

bool optionsChangedSince(const std::optional<OptionsSnapshot>& loadedOrSaved, const Options& now)
{
    return !loadedOrSaved || !loadedOrSaved->sameOptionsAs(now);
}

} // namespace orvika::settings
