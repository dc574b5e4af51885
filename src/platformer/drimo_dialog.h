#pragma once
// The modal message boxes of the level session ("Failed", "Game Over", "Quit Game", ...): a
// title, a text and up to two buttons. A button first takes the dialog away, then runs its
// action. The presenter can be replaced (the headless runner answers dialogs itself).
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "ui/dod_irura.h"

struct DrimoDialogButton {
    std::string label;
    BT_TYPE place = BT_CENTER;
    BT_COLOR colour = BT_COLOR_GREEN;
    std::function<void()> onPress;
};

struct DrimoDialog {
    std::string title;
    std::string text;
    float textScale = 0.45f;
    int textSize = 28;
    std::vector<DrimoDialogButton> buttons;
};

using DrimoDialogPresenter = std::function<void(engine::Node* parent, const DrimoDialog& dialog)>;

// An empty presenter restores the on-screen one.
void setDrimoDialogPresenter(DrimoDialogPresenter presenter);
// Adds the dialog to parent at its centre, blocking the touches behind it.
void showDrimoDialog(engine::Node* parent, const DrimoDialog& dialog);
