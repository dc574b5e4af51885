#pragma once
// The desktop's protected store: the freedesktop Secret Service (the keyring of the player's
// desktop session), reached through libsecret. Without a Secret Service that answers (no desktop
// session, no keyring daemon) the secrets are kept in memory for the run instead, and the log
// says so once. Nothing here ever writes a secret to a file of the game's.
#include <string>

#include "services/credential_store.h"

class SecretServiceCredentialStore : public CredentialStore {
public:
    SecretServiceCredentialStore();
    ~SecretServiceCredentialStore() override;

    std::optional<std::string> load(const std::string& key) override;
    bool save(const std::string& key, const std::string& secret) override;
    void remove(const std::string& key) override;

    // False once the Secret Service failed to answer and the memory took over.
    bool usesSecretService() const { return available_; }

private:
    // Logs the reason once and switches to memory for the rest of the run.
    void fallBack(const char* reason);

    bool available_ = true;
    bool connected_ = false;
    MemoryCredentialStore memory_;
};
