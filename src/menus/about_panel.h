#pragma once
// The credits panel of the start screen: the game's logo, who made it, over a blurred picture of
// the screen. A tap outside the panel closes it.
namespace engine {
class Texture2D;
}
class DialogFrame;

// Builds the panel over the captured screen (null: no backdrop) on the controller's UI layer.
DialogFrame* showAboutPanel(engine::Texture2D* screen);
