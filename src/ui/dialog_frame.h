#pragma once
// The modal frame of every message box: a fixed background with a title, a text and one or two
// buttons, over a blurred copy of the screen. While it is up, the other visible content of the
// controller's UI layer is hidden and a swallowing listener keeps taps from anything below; when
// the frame is destroyed that content comes back. Configuration calls return the frame, so a
// dialog is built as one chain:
//
//     CaptureScreen::create([](engine::Texture2D* screen) {
//         auto dialog = engine::makeRef<DialogFrame>();
//         dialog->initWith();
//         dialog->setTitle("LOAD DATA")->setCenterDirectorAddBack(screen, true)->setText(text, 0.38f, 22)
//             ->createBt("OK", BT_CENTER, BT_COLOR_GREEN, [](DialogFrame* d) { d->removeFromParent(); }, 0);
//         GameController::getInstance()->getUINode()->addChild(dialog);
//     });
#include <functional>
#include <string>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {
class Label;
}
class PictureButton;

enum BT_TYPE : int32_t { BT_LEFT = 1, BT_RIGHT = 2, BT_CENTER = 3 };
// Passed along by callers; the dialog buttons all look the same.
enum BT_COLOR : int32_t { BT_COLOR_RED = 1, BT_COLOR_GREEN = 2, BT_COLOR_BLUE = 3 };

class DialogFrame : public engine::Node {
public:
    using Callback = std::function<void(DialogFrame*)>;

    ~DialogFrame() override;

    bool initWith();
    DialogFrame* setTitle(const std::string& title);
    DialogFrame* setText(const std::string& text, float yFactor, float fontSize);
    DialogFrame* createLineRed() { return this; }
    // The first left or centre button is the dialog's answer to a back key ("NO", "OK"); a
    // dialog without one closes if a tap outside would close it, otherwise it stays up and only
    // keeps the key from the screen below.
    // autoClickSeconds >= 1 puts a countdown in the caption; the button presses itself at 0.
    DialogFrame* createBt(const std::string& text, BT_TYPE type, BT_COLOR color, Callback callback,
                          int32_t autoClickSeconds);
    DialogFrame* setCenter();
    // Centres the frame, puts the blurred screen behind it, hides the rest of the UI layer and,
    // with blockTouches, swallows every touch that nothing above the frame claims.
    DialogFrame* setCenterDirectorAddBack(engine::Texture2D* screen, bool blockTouches);
    DialogFrame* createTouch();
    // As createTouch; a tap that starts outside the panel also closes it.
    DialogFrame* createTouchTouchOutToRemove();

    engine::Label* getTitleLabel() const { return title_; }
    engine::Label* getTextLabel() const { return text_; }
    const std::vector<PictureButton*>& getButtons() const { return buttons_; }
    size_t getHiddenNodeCount() const { return hiddenNodes_ ? hiddenNodes_->size() : 0; }

private:
    void makeListener(bool closeOnTapOutside);
    void pressBackButton();

    std::unique_ptr<std::vector<engine::RefPtr<engine::Node>>> hiddenNodes_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    bool beganOutside_ = false;
    bool closesOnTapOutside_ = false;
    engine::Label* title_ = nullptr;
    engine::Label* text_ = nullptr;
    std::vector<PictureButton*> buttons_;
    PictureButton* backButton_ = nullptr;
};
