/*
 * Keeps one owned store for the whole process and fills the slot with a memory store on first use
 * if it is empty.
 */
#include "services/credential_store.h"

namespace {

std::unique_ptr<CredentialStore>& installed()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

} // namespace

CredentialStore& CredentialStore::shared()
{
    if (!installed()) installed() = std::make_unique<MemoryCredentialStore>();
    return *installed();
}

// The previous store is destroyed here, so a reference taken from shared() earlier must not be
// used afterwards.
void CredentialStore::install(std::unique_ptr<CredentialStore> store) { installed() = std::move(store); }

std::optional<std::string> MemoryCredentialStore::load(const std::string& key)
{
    auto it = secrets_.find(key);
    if (it == secrets_.end()) return std::nullopt;
    return it->second.getString();
}

bool MemoryCredentialStore::save(const std::string& key, const std::string& secret)
{
    secrets_[key] = secret;
    return true;
}

void MemoryCredentialStore::remove(const std::string& key) { secrets_.erase(key); }
