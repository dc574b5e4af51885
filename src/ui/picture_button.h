#pragma once
// The buttons of menus, dialogs and the level screen: the touch logic of Button with a look.
// A background shrinks slightly while pressed and a glow fades in with it, or a pressed picture
// replaces the normal one; captions go on top, optionally with a countdown that presses the
// button when it runs out. Each constructor operation refuses a button that already has a
// background, and all of them switch touch on.
#include <string>

#include "ui/button.h"

namespace engine {
class Label;
}

class PictureButton : public Button {
public:
    static engine::RefPtr<PictureButton> create() { return engine::makeRef<PictureButton>(); }

    // The pressed node sits below the normal one and replaces it while pressed.
    bool initWithTwoPath(engine::Node* normal, engine::Node* pressed);
    bool initWithTwoPath(const std::string& normalFile, const std::string& pressedFile);
    // The pressed node sits above the normal one and shows on top of it while pressed.
    bool initWithTwoPath2(engine::Node* normal, engine::Node* pressed);
    // The pressed look is the same frame with an additive copy over it, so it looks lit.
    bool initWithLightFromSpriteFrame(const std::string& frameName);
    // One picture that shrinks while pressed, with a soft glow behind it.
    bool initWithOneSprite(const std::string& file);

    engine::Label* addText(const std::string& text, float fontSize, const engine::Color3B& color, int outlineWidth);
    void addTextNoelStyle(const std::string& text, const std::string& iconFrameName);
    // Shows "text (n)" and counts n down once a second; at 0 the button presses itself.
    // Spelling kept: the dialogs whose buttons count down call it so.
    engine::Label* addTextAndClickAffterTime(const std::string& text, int32_t seconds, float fontSize,
                                             const engine::Color3B& color, int outlineWidth);

    engine::Node* getBackGround() const { return background_; }
    engine::Node* getHighlight() const { return highlight_; }

    void beforeVisit() override;

    float pressScale = 0.96f;
    bool swapOnPress = false;

private:
    void placeLooks(engine::Node* normal, engine::Node* pressed, int pressedZ);
    void tickCountdown();

    engine::Node* background_ = nullptr;
    engine::Node* highlight_ = nullptr;
    int32_t countdown_ = 0;
    std::string countdownText_;
    engine::Label* countdownLabel_ = nullptr;
};
