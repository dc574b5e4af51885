#pragma once
// What the layers below the game controller ask of it: the UI layer, the busy indicator, an error
// notice, the player and the game server's HTTP. They are built before the controller, so they
// reach it through this interface, which the controller fills in by registering itself
// (GameController::setInstance). Null before start-up and once the controller is gone, so
// every caller checks. Main thread only.
#include <string>

#include "net/http_request.h"

namespace engine {
class Node;
}
class MyChar;

class GameHub {
public:
    static GameHub* sharedGameHub();
    static void setGameHub(GameHub* hub);

    virtual engine::Node* getUINode() const = 0;
    virtual bool isLoading() const = 0;
    virtual void increaseLoading() = 0;
    virtual void decreaseLoading() = 0;
    __attribute__((format(printf, 2, 3))) virtual void pushLogError(const char* format, ...) = 0;
    virtual std::string getUserRegister() const = 0;
    virtual MyChar* getMyChar() const = 0;
    virtual void connectGameWithID(const std::string& name) = 0;
    virtual void httpRequest(engine::Node* node, HttpCallback callback, const std::string& url, const std::string& tag,
                             const std::string& requestData, bool throughSocket, bool loading) = 0;

protected:
    ~GameHub() = default;
};
