#pragma once

// The private keyring of run_with_secret_service.sh, as a user's desktop has it: a daemon that
// can end and be started again by D-Bus, coming back locked, and its own unlock prompt on the
// test's display.

#include <settings/core/secret_service_key_store.h>

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace orvika::settings::test {

// The password run_with_secret_service.sh gives the keyring it creates.
inline constexpr const char* kKeyringPassword = "orvika-test";

// Ends the running keyring daemon and waits until it has left the bus; D-Bus starts it again,
// locked, when it is next asked for.
inline bool stop_keyring_daemon()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
        nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SecretServiceKeyStore::service_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !SecretServiceKeyStore::service_running();
}

// The keyring's prompt (gcr-prompter) can be seen and answered: a display, and xdotool.
inline bool can_answer_unlock_prompts()
{
    return std::getenv("DISPLAY") && std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// A shell command that answers the prompt as a user would, once it shows: the window gets the
// focus and the keyring's password is typed into it. `type` takes every word after it as
// text, so the Return key is a second command.
inline std::string answer_unlock_prompt_command()
{
    return std::string("xdotool search --sync --onlyvisible --class gcr-prompter windowfocus --sync %1 "
                       "type --delay 30 '")
        + kKeyringPassword + "' && xdotool key Return";
}

// A shell command that succeeds while the prompt is on the display.
inline std::string unlock_prompt_shown_command()
{
    return "xdotool search --onlyvisible --class gcr-prompter >/dev/null";
}

} // namespace orvika::settings::test
