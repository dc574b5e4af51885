#pragma once
// The client of the external account service: registration, login with a password or a social
// token, connecting a social identity to an account, and the game's progress kept with the
// account. It holds the account session; the service "has a session" exactly while that text is
// non-empty. Every operation answers later, on the main thread, through the handler slot it names;
// whatever handler the slot holds when an answer arrives receives it.
#include <functional>
#include <memory>
#include <string>

#include "data/protected_value.h"
#include "services/account_results.h"
#include "services/account_types.h"

namespace account {

class WWW;
class WWWForm;

// Owns the one instance of T, made on first use.
template <class T> class Singleton {
public:
    static T* GetInstance()
    {
        if (!instance()) instance().reset(new T());
        return instance().get();
    }
    // Tests start from a fresh client; answers still on their way are dropped first by the test.
    static void destroyForTests() { instance().reset(); }

    virtual ~Singleton() = default;

private:
    static std::unique_ptr<T>& instance()
    {
        static std::unique_ptr<T> single;
        return single;
    }
};

class AccountClient : public Singleton<AccountClient> {
public:
    using Handler = std::function<void(IResult*)>;

    // Each sends only when its handler slot is set; the progress calls also need a session.
    void registerWith(const std::string& username, const std::string& password, const std::string& gameId,
                      const std::string& email, const std::string& nickname, Gender gender,
                      const std::string& referralCode);
    void login(const std::string& username, const std::string& password, const std::string& gameId);
    void login(SocialPlatforms service, const std::string& token, const std::string& gameId);
    void getProgress(const std::string& gameId, bool sendData);
    void saveProgress(const std::string& gameId, const std::string& data, const std::string& meta);

    // The same requests without testing the needs.
    void registerAsync(const std::string& username, const std::string& password, const std::string& gameId,
                       const std::string& email, const std::string& nickname, Gender gender,
                       const std::string& referralCode);
    void loginAsync(const std::string& username, const std::string& password, const std::string& gameId);
    void loginAsync(SocialPlatforms service, const std::string& token, const std::string& gameId);
    void getProgressAsync(const std::string& gameId, bool sendData);
    void saveProgressAsync(const std::string& gameId, const std::string& data, const std::string& meta);
    // Connects the identity to the account of the current session; the identity takes the answer.
    void connectOauthAsync(const std::string& gameId, std::shared_ptr<OAuthDataObject> oauthData, Handler handler);

    bool hasSession() const { return session.length() > 0; }
    void clearSession() { session = std::string(); }
    void removePendingOAuth() { pendingOAuth.reset(); }

    bool useLiveServer = true;
    ProtectedString session;
    // Shared with a connect request in flight, so replacing it never pulls the answer's target away.
    std::shared_ptr<OAuthDataObject> pendingOAuth;
    Handler onLogin;
    Handler onRegister;
    Handler onGetProgress;
    Handler onSaveProgress;

private:
    // After a password login or a registration: the session is taken and a pending identity
    // is connected to it, whose answer then goes to the slot instead.
    void finishAccountAnswer(RegisterResult& result, const std::string& gameId, Handler AccountClient::*slot);
    void send(const char* action, const WWWForm& form, std::function<void(WWW*)> onAnswer);
};

} // namespace account
