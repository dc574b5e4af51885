#include "menus/about_panel.h"

#include "app/game_controler.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "ui/dod_irura.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
constexpr const char* kCredits = "Fourteen rounds of\nsnow and chimneys";
constexpr const char* kMakerCredits = "Made with care\nby the Norrik team";
constexpr const char* kMakerIcon = "drimo_save_velk.png";
constexpr float kLogoWidth = 140;
const engine::Color3B kTextColor{139, 139, 139};

engine::RefPtr<engine::Label> creditsLabel(const char* text, float size, engine::TextHAlignment alignment)
{
    auto label = engine::Label::createWithTTF(text, kFont, size, engine::Size(0, 0), alignment);
    label->setColor(kTextColor);
    return label;
}

} // namespace

DodIrura* showAboutPanel(engine::Texture2D* screen)
{
    GameControler* controler = GameControler::sharedGameControler();
    if (!controler) return nullptr;
    auto panel = engine::makeRef<DodIrura>();
    panel->initWith();
    panel->setTile("\nABOUT")->setCenterDirectorAddBack(screen, false)->createTouchTouchOutToRemove();
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;

    auto logo = engine::Sprite::create("norrik_back/norrik_menu_logo.png");
    if (logo->getContentSize().width > 0) logo->setScale(kLogoWidth / logo->getContentSize().width);
    logo->setAnchorPoint({0, 1});
    logo->setPosition(24, h - 64);
    panel->addChild(logo);

    auto credits = creditsLabel(kCredits, 26, engine::TextHAlignment::LEFT);
    credits->setAnchorPoint({0, 1});
    credits->setPosition(w * 0.36f, h - 76);
    panel->addChild(credits);

    auto icon = engine::Sprite::createWithSpriteFrameName(kMakerIcon);
    icon->setAnchorPoint({1, 0});
    icon->setPosition(w - 32, 32);
    auto maker = creditsLabel(kMakerCredits, 22, engine::TextHAlignment::RIGHT);
    maker->setAnchorPoint({1, 1});
    maker->setPosition(-10, icon->getContentSize().height);
    icon->addChild(maker);
    panel->addChild(icon);

    controler->getUINode()->addChild(panel);
    return panel.get();
}
