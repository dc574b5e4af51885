#pragma once
// The place for secrets the player asks the game to remember (the account password): the
// platform's protected store, which the game installs at start-up (on Linux the Secret Service,
// services/secret_service_store.h). Until then, and in tests, the secret is kept in memory for
// the running game only, obscured, and never written to a file.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/protected_value.h"

class CredentialStore {
public:
    // The installed store; the memory one until another is installed.
    static CredentialStore& shared();
    // Replaces the store; nullptr goes back to a fresh memory store.
    static void install(std::unique_ptr<CredentialStore> store);

    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> load(const std::string& key) = 0;
    // False when the secret could not be kept.
    virtual bool save(const std::string& key, const std::string& secret) = 0;
    virtual void remove(const std::string& key) = 0;
};

class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> load(const std::string& key) override;
    bool save(const std::string& key, const std::string& secret) override;
    void remove(const std::string& key) override;

private:
    std::map<std::string, ProtectedString> secrets_;
};
