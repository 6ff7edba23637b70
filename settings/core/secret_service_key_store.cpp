#include "secret_service_key_store.h"

#include "base64.h"
#include <secrets/secret_wipe.h>

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orvika::settings {

using secrets::wipe;

namespace {

constexpr const char* purpose = "settings-password-key";
constexpr int bus_timeout_ms = 1000;

const SecretSchema* key_schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.orvika.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct GObjectUnref final
{
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree final
{
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref final
{
    void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

AttributesPtr key_attributes()
{
    return AttributesPtr(secret_attributes_build(key_schema(), "purpose", purpose, nullptr));
}

[[noreturn]] void fail(std::string_view what, GError* error)
{
    std::string message = "Ключ пароля в связке ключей рабочего стола " + std::string(what);
    if (error) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    throw KeyStoreError(message);
}

GObjectPtr<SecretService> connect()
{
    GError* error = nullptr;
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        fail("недоступен", error);
    return service;
}

} // namespace

bool SecretServiceKeyStore::service_running()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // The shared bus connection would otherwise end the whole program when
    // the bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        bus_timeout_ms, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

bool SecretServiceKeyStore::can_store()
{
    const auto service = connect();
    GError* error = nullptr;
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                             SECRET_COLLECTION_NONE, nullptr, &error));
    g_clear_error(&error);
    return collection && !secret_collection_get_locked(collection.get());
}

std::optional<SecretKey> SecretServiceKeyStore::load()
{
    const auto service = connect();
    const auto attributes = key_attributes();
    GError* error = nullptr;
    // Without SECRET_SEARCH_UNLOCK the search never prompts; locked items come
    // back without their secret.
    GList* items = secret_service_search_sync(
        service.get(), key_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    if (error)
        fail("не удаётся найти", error);

    std::optional<SecretKey> found;
    bool locked = false;
    for (GList* node = items; node && !found; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        SecretValue* value = secret_item_get_secret(item);
        if (!value)
            continue;
        gsize length = 0;
        const gchar* text = secret_value_get(value, &length);
        SecretKey key;
        std::size_t decoded = 0;
        if (detail::base64_decode(std::string_view(text, length), key.data(), SecretKey::size, decoded)
            && decoded == SecretKey::size)
            found = std::move(key);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    if (!found && locked)
        throw KeyStoreError(
            "Связка ключей рабочего стола заблокирована: ключ пароля из неё не прочитать. Разблокируйте её");
    return found;
}

SecretKey SecretServiceKeyStore::load_or_create()
{
    if (auto key = load())
        return std::move(*key);
    if (!can_store())
        throw KeyStoreError("Связка ключей рабочего стола заблокирована или в ней нет связки по умолчанию, поэтому "
                            "ключ пароля не сохранить");

    auto key = SecretKey::random();
    std::string text = detail::base64_encode(key.data(), SecretKey::size);
    SecretValue* value = secret_value_new(text.c_str(), static_cast<gssize>(text.size()), "text/plain");
    wipe(text);

    const auto service = connect();
    const auto attributes = key_attributes();
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(service.get(), key_schema(), attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, "orvika password key", value, nullptr,
                                                      &error);
    secret_value_unref(value);
    if (!stored)
        fail("не удаётся сохранить", error);
    return key;
}

} // namespace orvika::settings
