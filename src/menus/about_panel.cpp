/*
 * Builds the credits panel in one pass and puts it on the controller's UI node. Logo and credits
 * text hang from the top edge, while an icon and a second text stand on the bottom edge. Positions
 * and wrapping widths come from the frame's content size, so the frame is initialised before
 * anything is placed. Nothing is kept between calls.
 */
#include "menus/about_panel.h"

#include "controller/game_controller.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "ui/dialog_frame.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr const char* kCredits = "A Christmas platformer\nby the Norrik team\n"
                                 "Font: DejaVu Sans Bold\n(Bitstream Vera licence)";
constexpr const char* kMakerCredits = "Made with SDL2, SDL_image, SDL_ttf, SDL_mixer, tinyxml2 and zlib "
                                      "(zlib licence), jansson (MIT), libcurl (curl licence), "
                                      "OpenSSL (Apache 2.0), libsecret (LGPL 2.1+)";
constexpr const char* kMakerIcon = "drimo_save_velk.png";
constexpr float kLogoWidth = 140;
const engine::Color3B kTextColor{139, 139, 139};

// Wrapped to the width it has on the panel, so a long credit never runs off it.
engine::RefPtr<engine::Label> creditsLabel(const char* text, float size, float width, engine::TextHAlignment alignment)
{
    auto label = engine::Label::createWithTTF(text, kFont, size, engine::Size(width, 0), alignment);
    label->setColor(kTextColor);
    return label;
}

} // namespace

DialogFrame* showAboutPanel(engine::Texture2D* screen)
{
    GameController* controller = GameController::getInstance();
    // Checked before anything is built, since the finished panel needs the controller's UI node as
    // its parent.
    if (!controller) return nullptr;
    auto panel = engine::makeRef<DialogFrame>();
    panel->initWith();
    panel->setTitle("\nABOUT")->setCenterDirectorAddBack(screen, false)->createTouchTouchOutToRemove();
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;

    auto logo = engine::Sprite::create("norrik_back/norrik_menu_logo.png");
    // Brings a picture of any width to kLogoWidth: one 280 wide gets scale 0.5. The test keeps an
    // empty picture from dividing by zero.
    if (logo->getContentSize().width > 0) logo->setScale(kLogoWidth / logo->getContentSize().width);
    logo->setAnchorPoint({0, 1});
    logo->setPosition(24, h - 64);
    panel->addChild(logo);

    // Starts at 36% of the width and ends 24 before the right edge: with w = 600 it runs from 216
    // to 576.
    auto credits = creditsLabel(kCredits, 22, w * 0.64f - 24, engine::TextHAlignment::LEFT);
    credits->setAnchorPoint({0, 1});
    credits->setPosition(w * 0.36f, h - 70);
    panel->addChild(credits);

    auto icon = engine::Sprite::createWithSpriteFrameName(kMakerIcon);
    icon->setAnchorPoint({1, 0});
    icon->setPosition(w - 32, 32);
    panel->addChild(icon);
    // 56 is the left margin of 24 plus the icon's 32, and 10 is the gap between them. With w = 600
    // and an icon 90 wide, the text ends at 468 and the icon starts at 478.
    auto maker = creditsLabel(kMakerCredits, 22, w - 56 - 10 - icon->getContentSize().width,
                              engine::TextHAlignment::LEFT);
    maker->setAnchorPoint({0, 0});
    maker->setPosition(24, 24);
    panel->addChild(maker);

    controller->getUINode()->addChild(panel);
    return panel.get();
}
