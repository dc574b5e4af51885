#pragma once
// The single-line text input of the account login panel: the engine's edit box with the game's
// background and font. It hides itself while the busy indicator is up or while any ancestor is
// hidden, so an input field never floats above another screen, and shows itself again on the
// next drawing once neither holds. Its editing events are passed on to an outer delegate.
#include "engine/widgets/edit_box.h"

class TextBoxEx : public engine::EditBox, public engine::EditBoxDelegate {
public:
    static engine::RefPtr<TextBoxEx> create(const engine::Size& size);
    bool initWith(const engine::Size& size);

    // The outer delegate, which hears the box's own editing events; not owned.
    void setDelegate(engine::EditBoxDelegate* delegate) { outer_ = delegate; }
    engine::EditBoxDelegate* getOuterDelegate() const { return outer_; }

    void enableKeyboard(bool enable);
    bool isShown() const { return shown_; }
    void runCheckVisible();
    void checkVisible(float dt);

    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

private:
    engine::EditBoxDelegate* outer_ = nullptr;
    bool checkScheduled_ = false;
    bool shown_ = true;
};
