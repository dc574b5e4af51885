#pragma once
// The process-wide controller: one node under the root scene that owns the screen layers
// (UI, hub, notification), the busy indicator and its counter, the queue of on-screen notices,
// the play-time bookkeeping and the session with the game server (its socket, the login, the
// player's data kept on the server). Screens come and go on the UI layer; the controller stays.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/notification_manager.h"
#include "data/protected_value.h"
#include "engine/scene/node.h"
#include "net/game_hub.h"
#include "net/game_socket_delegate.h"
#include "net/http_request.h"
#include "net/reconnect_backoff.h"
#include "net/server_requests.h"

namespace base {
class Data;
class Dictionary;
class Message;
class GameSocket;
} // namespace base
namespace engine {
class Action;
}
class AdsHelper;
class LoadingNode;
class MyChar;

// Handed to the controller by nothing in the game yet; kept because scripted game definitions
// fill it in other builds of the game.
class GameDefine : public engine::Ref {
public:
    int32_t value = 0;
};

// Every screen and level object reaches the controller directly; the layers built before it reach
// it as their GameHub (net/game_hub.h).
class GameController : public engine::Node,
                       public base::GameSocketDelegate,
                       public NotificationListener,
                       public GameHub {
public:
    static engine::RefPtr<GameController> create();
    GameController();
    ~GameController() override;
    bool init() override;

    static void setInstance(GameController* controller);
    static GameController* getInstance();

    engine::Node* getUINode() const override { return uiNode_; }
    engine::Node* getHubNode() const { return hubNode_; }
    engine::Node* getNotificationNode() const { return notificationNode_; }

    // --- busy indicator -------------------------------------------------------------------
    void increaseLoading() override;
    void decreaseLoading() override;
    void needLayoutLoading();
    bool isLoading() const override { return countLoading_ > 0; }
    int32_t getCountLoading() const { return countLoading_; }
    LoadingNode* getLoadingNode() const { return loadingNode_; }

    // --- notices --------------------------------------------------------------------------
    void runOnNotificationNode(engine::Node* node, engine::Action* action);
    void checkRunOnNotification();
    void pushLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    __attribute__((format(printf, 2, 3))) void pushLogError(const char* format, ...) override;
    size_t getPendingNotificationCount() const { return pendingNotifications_.size(); }

    // --- play time ------------------------------------------------------------------------
    void update(float dt) override;
    // Spelling kept: the play-time bookkeeping is known by this name.
    void calculatorTime();
    void processTime();
    void willBeSaveData() { willSave_ = true; }
    void loadGame(base::Dictionary* dictionary);
    void saveGame(base::Dictionary* dictionary) const;
    int64_t getServerTime() const { return timeServer_ / 1000; }
    // A ping answer from the game server: its time, and the start of play-time counting.
    void onPingAnswer(int64_t serverTimeMs);

    int64_t getTickStamp() const { return tickStamp_; }
    int64_t getTimeCurrent() const { return timeCurrent_; }
    int64_t getTimeServer() const { return timeServer_; }
    int64_t getTimePlayed() const { return timePlayed_; }

    // --- user -----------------------------------------------------------------------------
    bool isLogin() const { return userRegister_.length() > 0; }
    std::string getUserRegister() const override { return userRegister_.getString(); }
    void setUserRegister(const std::string& name) { userRegister_ = name; }
    base::Dictionary* getDataUser() const { return dataUser_; }
    void setDataUser(base::Dictionary* dictionary);
    void logOut();

    void forcePing();
    MyChar* getMyChar() const override { return myChar_.get(); }

    // --- game server session (controller/server_session.cpp, controller/server_files.cpp) ----------------
    static constexpr int kGameServerPort = 12145;
    // A short answer to the user-data load is retried after this long, not at once, so that a
    // server that keeps sending short answers is not asked in a loop.
    static constexpr const char* kReloadUserDataKey = "reloadUserData";
    static constexpr float kReloadUserDataAfterSeconds = 5.0f;
    // Server times outside these bounds (milliseconds since 1970: the years 2000 and 2200) are
    // damage or malice, and arithmetic on them could overflow.
    static constexpr int64_t kEarliestServerTimeMs = 946'684'800'000;
    static constexpr int64_t kLatestServerTimeMs = 7'258'118'400'000;
    static bool isPlausibleServerTime(int64_t ms) { return ms >= kEarliestServerTimeMs && ms <= kLatestServerTimeMs; }
    // An existing socket, or a new one; withLogin logs a known user in again on a new one.
    base::GameSocket* connectSocket(bool withLogin = true);
    void connectGameWithID(const std::string& name) override;
    // Closes and forgets the socket; pending tunnelled requests fail, file requests are dropped.
    void clearSocket();
    // Schedules the next attempt after the back-off's wait (net/reconnect_backoff.h).
    void reconnect();
    void reConnectSocket(float dt);
    bool isConnecting() const { return connected_; }
    base::GameSocket* getSocket() const { return socket_; }
    void sendMessage(base::Message* message);
    void sendDataToServer(DATA_RESPONSE_COMMAND kind, base::Data* data);
    void sendDataToUser(const std::string& receiver, DATA_RESPONSE_COMMAND kind, base::Data* data, bool flag = false);
    void saveFileToServer(const std::string& path, base::Data* data, ObjSaveFileRequest::Callback callback,
                          engine::Node* node);
    void getFileToServer(const std::string& path, ObjLoadFileRequest::Callback callback, engine::Node* node);
    void loadGameFromServer();
    void processLoadGameFromServer(base::Message* message);
    void saveGameToServer();
    void update_data_to_server();
    void processSaveFileCallback(int32_t index, bool success);
    void processFileToServer(int32_t index, base::Data* data);
    void clearStackMessageWait();
    int32_t getServerStatus() const { return serverStatus_; }
    int32_t getLoadGameIndex() const { return loadGameIndex_; }

    // Version check and the session's dialogs (controller/server_dialogs.cpp).
    void checkConnection();
    void showDialogCheckConnection();
    void showFrameReconnect(const std::string& name, const std::string& text);
    bool isReconnectShown() const { return reconnectShown_; }

    void connectSuccess(base::GameSocket* socket) override;
    void connectFailed(base::GameSocket* socket) override;
    void onClose(base::GameSocket* socket) override;
    void connectTimeOut(base::GameSocket* socket, long elapsedMs) override;
    void receiveMessage(base::GameSocket* socket, base::Message* message) override;
    void receivePing(int64_t serverTimeMs) override;

    GameDefine* getGameDefine() const { return gameDefine_; }
    void setGameDefine(GameDefine* define);
    engine::Ref* getLuaLogic() const { return luaLogic_; }
    void setLuaLogic(engine::Ref* logic);

    // --- game server over HTTP (direct, or tunnelled through the socket) -------------------
    void httpRequest(engine::Node* node, HttpCallback callback, const std::string& url, const std::string& tag,
                     const std::string& requestData, bool throughSocket, bool loading) override;

    // --- banner ads -----------------------------------------------------------------------
    void setEnableAds(bool enable);
    void showAds();
    void hideAds();
    AdsHelper* getAdsHelper() const { return adsHelper_; }

    void applicationWillEnterForeground();
    bool isVersionChecking() const { return versionChecking_; }
    // The version check calls this when it ends without a dialog.
    void versionCheckFinished();

private:
    engine::Node* makeLayer();
    void postLogin(int32_t state);
    void onLoginAnswer(base::Message* message);
    void onLoggedOnElsewhere();
    void onDataResponse(base::Message* message);
    void onFileLoadAnswer(base::Message* message);
    void onTunnelAnswer(base::Message* message);
    int32_t sendTunnelledRequest(const std::string& url, const std::string& requestData);
    void showUpdateDialog(const std::string& link);
    void onVersionAnswer(HttpResult* result);
    engine::Vec2 noticePosition() const;

    ProtectedString userRegister_;
    base::Dictionary* dataUser_ = nullptr;
    engine::Node* uiNode_ = nullptr;
    engine::Node* hubNode_ = nullptr;
    engine::Node* notificationNode_ = nullptr;
    std::deque<engine::RefPtr<engine::Node>> pendingNotifications_;
    int32_t countLoading_ = 0;
    LoadingNode* loadingNode_ = nullptr;
    int64_t tickStamp_ = -1;
    int64_t timeCurrent_ = -1;
    int64_t timeServer_ = -1;
    int64_t timePlayed_ = 0;
    bool willSave_ = false;
    bool versionChecking_ = false;
    // A check for a player not logged in: the game went on at once, and only a newer version is
    // told.
    bool quietVersionCheck_ = false;
    AdsHelper* adsHelper_ = nullptr;
    engine::RefPtr<GameDefine> gameDefine_;
    engine::RefPtr<engine::Ref> luaLogic_;

    base::GameSocket* socket_ = nullptr;
    bool connected_ = false;
    int32_t loadGameIndex_ = -1;
    int32_t dataFingerprint_ = -1;
    std::string lastUserSummary_;
    bool reconnectShown_ = false;
    base::ReconnectBackoff reconnectBackoff_;
    int32_t serverStatus_ = 0;
    engine::RefPtr<MyChar> myChar_;
    std::vector<engine::RefPtr<ObjSaveFileRequest>> pendingSaves_;
    std::vector<engine::RefPtr<ObjLoadFileRequest>> pendingLoads_;
};
