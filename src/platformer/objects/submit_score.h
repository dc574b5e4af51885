#pragma once
// The "SYNC SCORE" box of a score-sync event: it pauses the level until the player has synced.
// "SYNC" logs the player in (through Facebook when the game server does not know them yet),
// waits for the next ping answer of the game server, sends the round and its play time, and
// whatever the server says, resumes the level and goes on to the event's target map.
#include <cstdint>
#include <string>

#include "core/notification_manager.h"
#include "engine/scene/node.h"

namespace base {
class Data;
}
class DialogFrame;
class LevelSession;
class FBLogin;
class MyChar;

class SubmitScore : public engine::Node, public NotificationListener {
public:
    SubmitScore();
    ~SubmitScore() override;

    // codeText: the event's JSON command; its "round" (a number in a string) is the round sent.
    bool initWith(LevelSession* session, const std::string& codeText);
    void checkLogin();
    void processSubmitToServer();
    void unPauseAndGoToNextRound();
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    // The game server's score address. The texts have their spaces made '_' and are
    // percent-encoded, so a name cannot add or change query keys.
    static std::string scoreRequestUrl(const std::string& playerId, const std::string& facebookId,
                                       const std::string& playerName, int round, int64_t timeCreate,
                                       long timePlay);
    // The score record that the game server passes on to the players online: who passed which
    // round in how many seconds.
    static engine::RefPtr<base::Data> scoreRecord(const MyChar& player, int round, int64_t seconds);

    int getRound() const { return round_; }
    bool isWaiting() const { return waiting_; }
    DialogFrame* getDialog() const { return dialog_; }
    FBLogin* getLogin() const { return login_.get(); }

    std::string targetMap;
    int targetX = 0;
    int targetY = 0;

private:
    void startWaiting();
    void stopWaiting();
    void onLoginFinished(FBLogin* login, bool succeeded);

    LevelSession* session_ = nullptr;
    int round_ = -1;
    bool waiting_ = false;
    DialogFrame* dialog_ = nullptr;
    engine::RefPtr<FBLogin> login_;
};
