#pragma once
// The ranking board as the trophy buttons open it: the board over a dark veil, in the middle of
// the controller's UI layer. A tap that begins outside the board, or the back key, closes it.
#include "engine/event_listener.h"
#include "engine/node.h"

class UiListPlayerDrimo;

class RankingBoardPanel : public engine::Node {
public:
    static constexpr float kBoardHeight = 478;

    // Opens the board for the round whose trophy was pressed; a board already open stays as it
    // is rather than stacking a second one on it. Null without a controller.
    static RankingBoardPanel* open(int round);
    static RankingBoardPanel* current();

    ~RankingBoardPanel() override;

    UiListPlayerDrimo* getBoard() const { return board_; }
    int getRound() const { return round_; }
    void close();

private:
    bool build();

    UiListPlayerDrimo* board_ = nullptr;
    int round_ = 0;
    bool beganOutside_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
    engine::RefPtr<engine::EventListenerKeyboard> keys_;
};
