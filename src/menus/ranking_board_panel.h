#pragma once
// The ranking board as the trophy buttons open it: the board over a dark veil, in the middle of
// the controller's UI layer. A tap that begins outside the board, or the back key, closes it.
// A player not yet logged in to the game server gets the Facebook button under the board: the
// login sends the times that waited for it, and the board shows them.
#include "engine/input/event_listener.h"
#include "engine/scene/node.h"

class FBLogin;
class RankingBoard;
class PictureButton;

class RankingBoardPanel : public engine::Node {
public:
    static constexpr float kBoardHeight = 478;

    // Opens the board for the round whose trophy was pressed; a board already open stays as it
    // is rather than stacking a second one on it. Null without a controller.
    static RankingBoardPanel* open(int round);
    static RankingBoardPanel* current();

    ~RankingBoardPanel() override;

    RankingBoard* getBoard() const { return board_; }
    // Null once the player is logged in.
    PictureButton* getLoginButton() const { return loginButton_; }
    void logIn();
    int getRound() const { return round_; }
    void close();

private:
    bool build();
    void onLoginFinished(bool succeeded);

    RankingBoard* board_ = nullptr;
    PictureButton* loginButton_ = nullptr;
    engine::RefPtr<FBLogin> login_;
    int round_ = 0;
    bool beganOutside_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
    engine::RefPtr<engine::EventListenerKeyboard> keys_;
};
