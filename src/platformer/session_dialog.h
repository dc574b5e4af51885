#pragma once
// The modal message boxes of the level session ("Failed", "Game Over", "Quit Game", ...): a
// title, a text and up to two buttons. A button first takes the dialog away, then runs its
// action. The presenter can be replaced (the headless runner answers dialogs itself).
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "ui/dialog_frame.h"

struct SessionDialogButton {
    std::string label;
    BT_TYPE place = BT_CENTER;
    BT_COLOR colour = BT_COLOR_GREEN;
    std::function<void()> onPress;
};

struct SessionDialog {
    std::string title;
    std::string text;
    float textScale = 0.45f;
    int textSize = 28;
    std::vector<SessionDialogButton> buttons;
};

using SessionDialogPresenter = std::function<void(engine::Node* parent, const SessionDialog& dialog)>;

// An empty presenter restores the on-screen one.
void setSessionDialogPresenter(SessionDialogPresenter presenter);
// Adds the dialog to parent at its centre, blocking the touches behind it.
void showSessionDialog(engine::Node* parent, const SessionDialog& dialog);
