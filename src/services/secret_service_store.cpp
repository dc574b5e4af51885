#include "services/secret_service_store.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace {

// The attribute names the game's entries in the keyring; the label is what the desktop's
// keyring manager shows the player.
const SecretSchema kSchema = {
    "org.norrik.Norrik.Credential",
    SECRET_SCHEMA_NONE,
    {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
constexpr const char* kLabel = "Norrik account password";

struct ErrorHolder {
    ~ErrorHolder()
    {
        if (error) g_error_free(error);
    }
    GError* error = nullptr;
};

// A desktop session announces its bus; without one, asking libsecret would make D-Bus start a
// bus of its own that outlives the game.
bool hasSessionBus()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

} // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore()
{
    if (!hasSessionBus()) fallBack("no desktop session bus");
}

SecretServiceCredentialStore::~SecretServiceCredentialStore()
{
    // The connection is cached process-wide; a store that goes leaves no bus behind.
    if (connected_) secret_service_disconnect();
}

void SecretServiceCredentialStore::fallBack(const char* reason)
{
    if (!available_) return;
    available_ = false;
    // The reason comes from D-Bus and names the bus or the service, never the secret.
    engine::log("credentials: no Secret Service answers (%s); secrets are kept in memory for this run", reason);
}

std::optional<std::string> SecretServiceCredentialStore::load(const std::string& key)
{
    if (!available_) return memory_.load(key);
    connected_ = true;
    ErrorHolder holder;
    gchar* secret = secret_password_lookup_sync(&kSchema, nullptr, &holder.error, "key", key.c_str(), nullptr);
    if (holder.error) {
        fallBack(holder.error->message);
        return memory_.load(key);
    }
    if (!secret) return std::nullopt;
    std::string text = secret;
    secret_password_free(secret);
    return text;
}

bool SecretServiceCredentialStore::save(const std::string& key, const std::string& secret)
{
    if (available_) {
        connected_ = true;
        ErrorHolder holder;
        const gboolean stored = secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, kLabel, secret.c_str(),
                                                           nullptr, &holder.error, "key", key.c_str(), nullptr);
        if (stored) return true;
        fallBack(holder.error ? holder.error->message : "the secret was not stored");
    }
    return memory_.save(key, secret);
}

void SecretServiceCredentialStore::remove(const std::string& key)
{
    memory_.remove(key);
    if (!available_) return;
    connected_ = true;
    ErrorHolder holder;
    secret_password_clear_sync(&kSchema, nullptr, &holder.error, "key", key.c_str(), nullptr);
    if (holder.error) fallBack(holder.error->message);
}
