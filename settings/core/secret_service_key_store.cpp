/*
 * Keeps the password key as an item in the desktop keyring through libsecret, and asks for an
 * unlock when the keyring is locked. Questions to the session bus tell whether a keyring runs or
 * can be started, and connect() then supplies the service object. load() searches without a
 * prompt, and load_or_create() builds on it, storing a random key when none was found.
 * KeyringUnlock works asynchronously: ask() hands a Pending record to libsecret, unlock_settled()
 * frees it, and withdraw() cuts its tie to the owner.
 */
#include "secret_service_key_store.h"

#include "base64.h"
#include "keyring_unlock.h"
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
        // Zeroing the whole struct leaves a null name after the one attribute, which is how
        // libsecret finds the end of the list.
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

// Takes ownership of the error: its text is copied into the message and it is freed before the
// throw, so callers must not touch it afterwards. A null error gives the message without details.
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
    // libsecret keeps one connection with its session for the whole program. A keyring that
    // has gone since (ended, or to be started on request) would not know that session, so
    // the old connection goes and the next one opens a session with the service that runs.
    if (!SecretServiceKeyStore::service_running())
        secret_service_disconnect();
    GError* error = nullptr;
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        fail("недоступен", error);
    return service;
}

} // namespace

namespace {

constexpr const char* service_name = "org.freedesktop.secrets";

// The session bus, or null without one.
GObjectPtr<GDBusConnection> session_bus()
{
    // Checked first so that without a bus address the answer comes at once, before GLib tries to
    // find or launch a bus by itself.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        g_clear_error(&error);
        return nullptr;
    }
    // The shared bus connection would otherwise end the whole program when
    // the bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

// One question to the bus itself, which never starts a service to answer.
GVariant* ask_bus(GDBusConnection* bus, const char* method, GVariant* arguments, const GVariantType* reply_type)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, arguments, reply_type,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, bus_timeout_ms, nullptr, &error);
    // A failed call leaves the reply null, which is all the callers look at, so the error's
    // details are dropped. A reply that did come belongs to the caller, who must unref it.
    g_clear_error(&error);
    return reply;
}

bool name_has_owner(GDBusConnection* bus)
{
    GVariant* reply = ask_bus(bus, "NameHasOwner", g_variant_new("(s)", service_name), G_VARIANT_TYPE("(b)"));
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

bool name_activatable(GDBusConnection* bus)
{
    GVariant* reply = ask_bus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!reply)
        return false;
    bool found = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    // The "&s" format borrows each name from the reply instead of copying it, so the comparison
    // has to happen before the reply is released below.
    while (!found && g_variant_iter_next(names, "&s", &name))
        found = std::string_view(name) == service_name;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

} // namespace

bool SecretServiceKeyStore::service_running()
{
    const auto bus = session_bus();
    return bus && name_has_owner(bus.get());
}

bool SecretServiceKeyStore::service_available()
{
    const auto bus = session_bus();
    // A running service settles the question; the list of startable names is requested only when
    // nobody owns the name yet.
    return bus && (name_has_owner(bus.get()) || name_activatable(bus.get()));
}

bool SecretServiceKeyStore::can_store()
{
    const auto service = connect();
    GError* error = nullptr;
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                             SECRET_COLLECTION_NONE, nullptr, &error));
    // A failed lookup and a missing default collection both leave the pointer null and count as
    // "cannot store". A failing connect() still throws.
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
    // Stops at the first item that yields a usable key. A locked item is just remembered: if a
    // readable one follows it, that key is returned and the lock is not reported.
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
        // The secret must decode to exactly SecretKey::size bytes; a shorter or malformed one is
        // passed over as if the item were not there. The text points into the value, so decoding
        // comes before the unref.
        if (detail::base64_decode(std::string_view(text, length), key.data(), SecretKey::size, decoded)
            && decoded == SecretKey::size)
            found = std::move(key);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    // Throwing here rather than returning nullopt keeps load_or_create() from taking a locked key
    // for an absent one and storing a second key beside it.
    if (!found && locked)
        throw KeyStoreError(
            "Связка ключей рабочего стола заблокирована: ключ пароля из неё не прочитать. Разблокируйте её");
    return found;
}

SecretKey SecretServiceKeyStore::load_or_create()
{
    if (auto key = load())
        return std::move(*key);
    // Checked before storing, because libsecret may put up a prompt when the target collection is
    // locked.
    if (!can_store())
        throw KeyStoreError("Связка ключей рабочего стола заблокирована или в ней нет связки по умолчанию, поэтому "
                            "ключ пароля не сохранить");

    auto key = SecretKey::random();
    std::string text = detail::base64_encode(key.data(), SecretKey::size);
    SecretValue* value = secret_value_new(text.c_str(), static_cast<gssize>(text.size()), "text/plain");
    // The secret value holds its own copy by now, so the Base64 text of the key can be wiped
    // before the calls below, which may throw.
    wipe(text);

    const auto service = connect();
    const auto attributes = key_attributes();
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(service.get(), key_schema(), attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, "orvika password key", value, nullptr,
                                                      &error);
    // Released before the result is checked, since fail() leaves by an exception.
    secret_value_unref(value);
    if (!stored)
        fail("не удаётся сохранить", error);
    return key;
}

// The state of one unlock request. It lives on the heap apart from its KeyringUnlock because the
// answer may arrive after that object is gone; unlock_settled() is what deletes it.
struct KeyringUnlock::Pending
{
    // Where the asking KeyringUnlock keeps this; null once it has withdrawn.
    Pending** owner_slot;
    std::function<void()> settled;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

namespace {

// What holds the key and is locked, or else the default collection when it is locked: a
// keyring that has just started lets no search see into a locked collection.
GList* locked_key_holders(SecretService* service)
{
    GList* locked = nullptr;
    const auto attributes = key_attributes();
    GError* error = nullptr;
    GList* items = secret_service_search_sync(service, key_schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr,
                                              &error);
    // Besides freeing the error, this resets the pointer to null, as the collection lookup below
    // needs when it reuses it. A failed search simply leads on to that lookup.
    g_clear_error(&error);
    for (GList* node = items; node; node = node->next) {
        // Takes a reference of its own, since freeing the search results drops theirs. The caller
        // owns the returned list and its references.
        if (secret_item_get_locked(static_cast<SecretItem*>(node->data)))
            locked = g_list_prepend(locked, g_object_ref(node->data));
    }
    g_list_free_full(items, g_object_unref);
    if (locked)
        return locked;
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    g_clear_error(&error);
    // The collection's reference moves into the list here, so it is not released on this path.
    if (collection && secret_collection_get_locked(collection))
        return g_list_prepend(nullptr, collection);
    if (collection)
        g_object_unref(collection);
    return nullptr;
}

void unlock_settled(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes the record back from libsecret's user data, so it is freed on both ways out of this
    // function.
    std::unique_ptr<KeyringUnlock::Pending> pending(static_cast<KeyringUnlock::Pending*>(data));
    GError* error = nullptr;
    // The outcome is not examined: unlocking, dismissal and failure all lead to the same
    // notification, and whoever is told has to try reading the key again.
    secret_service_unlock_finish(SECRET_SERVICE(source), result, nullptr, &error);
    g_clear_error(&error);
    // After withdraw() the owner may no longer exist, so neither its slot nor the callback may be
    // used.
    if (!pending->owner_slot)
        return;
    *pending->owner_slot = nullptr;
    // The owner's slot is already null, so the callback sees asking() as false and can call ask()
    // again. It may also destroy the KeyringUnlock, as nothing of that object is used afterwards.
    pending->settled();
}

} // namespace

bool KeyringUnlock::ask(std::function<void()> settled)
{
    if (pending_ || !SecretServiceKeyStore::service_available())
        return false;
    GObjectPtr<SecretService> service;
    try {
        // An unreachable keyring is an ordinary "no" for ask(), so the exception stops here.
        service = connect();
    } catch (const KeyStoreError&) {
        return false;
    }
    GList* locked = locked_key_holders(service.get());
    if (!locked)
        return false;
    // The record keeps the address of this member, which holds because KeyringUnlock can be
    // neither copied nor moved.
    pending_ = new Pending{&pending_, std::move(settled)};
    // libsecret shows the keyring's prompt and answers through the main loop; the window
    // goes on meanwhile.
    secret_service_unlock(service.get(), locked, pending_->cancellable.get(), unlock_settled, pending_);
    g_list_free_full(locked, g_object_unref);
    return true;
}

void KeyringUnlock::withdraw() noexcept
{
    if (!pending_)
        return;
    // The answer still comes, and frees what is pending; it just tells no one.
    pending_->owner_slot = nullptr;
    // The slot is cleared before cancelling, so the answer that the cancellation brings finds no
    // owner to notify. The record is not deleted here, because libsecret still holds it as user
    // data.
    g_cancellable_cancel(pending_->cancellable.get());
    pending_ = nullptr;
}

KeyringUnlock::~KeyringUnlock()
{
    // Without this, a late answer would write through the slot into a destroyed object.
    withdraw();
}

} // namespace orvika::settings
