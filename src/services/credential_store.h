#pragma once
// The place for secrets the player asks the game to remember (the account password). On a phone
// it is the platform's protected store. A desktop has none the game can rely on, so there the
// secret is kept in memory for the running game only, obscured, and never written to a file: the
// login panel fills the password in again until the game quits.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/protected_value.h"

class CredentialStore {
public:
    // The installed store; the desktop one until another is installed.
    static CredentialStore& shared();
    // Replaces the store; nullptr goes back to a fresh desktop store.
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
