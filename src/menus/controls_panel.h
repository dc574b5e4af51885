#pragma once
// The controls panel of the start screen's settings corner: the four actions with their keys.
// Tapping an action's keys waits for the next key pressed, which becomes that action's key
// (Escape while waiting gives up); a key another action had swaps over. "DEFAULTS" restores the
// keys the game came with. Every change is stored in the user defaults and heard at once.
#include <array>
#include <optional>

#include "ui/dialog_frame.h"
#include "ui/key_bindings.h"

namespace engine {
class Label;
class Texture2D;
} // namespace engine

class ControlsPanel : public DialogFrame {
public:
    static constexpr const char* kWaitingText = "press a key";

    // Over the blurred screen, on the controller's UI layer; null without a controller.
    static ControlsPanel* show(engine::Texture2D* screen);

    ~ControlsPanel() override;

    bool initWithBindings(const KeyBindings& bindings);
    // The next key pressed becomes the action's key.
    void chooseKey(PlayerAction action);
    void restoreDefaults();

    std::optional<PlayerAction> getWaitingAction() const { return waiting_; }
    const KeyBindings& getBindings() const { return bindings_; }
    PictureButton* getKeyButton(PlayerAction action) const { return rows_[size_t(action)].button; }
    engine::Label* getKeyLabel(PlayerAction action) const { return rows_[size_t(action)].keys; }

private:
    struct Row {
        PictureButton* button = nullptr;
        engine::Label* keys = nullptr;
    };

    void addRow(PlayerAction action, float y);
    void keyChosen(engine::KeyboardKey key);
    void keep();
    void showKeys();

    KeyBindings bindings_;
    std::array<Row, kPlayerActions.size()> rows_;
    std::optional<PlayerAction> waiting_;
};
