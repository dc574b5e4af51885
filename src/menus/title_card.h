#pragma once
// The first screen while the full start screen and round map are not in the game: a night sky,
// falling snow and the game's name. A tap or Space opens the tutorial round, and the card comes
// back when the round is left or finished.
#include "engine/node.h"

class DrimoMain;

class TitleCard : public engine::Node {
public:
    static engine::RefPtr<TitleCard> create();
    bool init() override;

    // Opens the tutorial in a level session on the controller's UI layer.
    void playTutorial();
    DrimoMain* getSession() const { return session_; }

private:
    void buildScenery(const engine::Size& size);
    void listenForStart();
    void comeBack();

    DrimoMain* session_ = nullptr;
};
