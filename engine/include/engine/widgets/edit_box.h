#pragma once
// A single-line text field drawn by the engine itself, on the platform's text input: a tap on the
// box gives it the keyboard (and takes it from any other box), typed text is appended at the end,
// Backspace removes the last character, Return ends editing, and a tap elsewhere ends it too.
// Text shows once a font is set (setFont, setPlaceholderFont); it is white unless set, for the
// dark fields of the game, and the caret takes the text's colour.
// While editing a caret blinks after the text and the box keeps the keys to itself. An empty box
// shows its placeholder; a password box shows one dot per character.
#include <string>

#include "engine/input/event_listener.h"
#include "engine/scene/node.h"

namespace engine {

class EditBox;
class Label;
class LayerColor;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) {}
};

class EditBox : public Node {
public:
    enum class InputFlag { INITIAL, PASSWORD };
    static constexpr float CARET_BLINK_SECONDS = 0.5f;

    static RefPtr<EditBox> create(const Size& size, Scale9Sprite* background);
    ~EditBox() override;
    // The background is stretched to the size; it may be null.
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontFile, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& fontFile, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setInputFlag(InputFlag flag);
    // In characters (UTF-8 sequences); 0 is no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    // Where Tab takes the keyboard from this box; not owned, so it must live as long as this
    // box (the boxes of one form). Tab does nothing without one, or while it is hidden.
    void setNextEditBox(EditBox* next) { next_ = next; }
    // The box that has the keyboard, if any.
    static EditBox* getEditingBox();

    Scale9Sprite* getBackground() const { return background_; }
    // What the box shows in its text line: the text, masked for a password, or the placeholder.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const;
    bool isCaretVisible() const;

    // Hiding the box takes the keyboard away from it.
    void setVisible(bool visible) override;
    void onExit() override;

private:
    void insertText(const std::string& utf8);
    void deleteBackward();
    void refresh();
    bool isTouchInside(const Touch* touch) const;
    void registerListeners();
    void replaceLabel(Label*& slot, const std::string& fontFile, float fontSize, const Color3B& color);

    std::string text_;
    std::string placeholder_;
    InputFlag inputFlag_ = InputFlag::INITIAL;
    int maxLength_ = 0;
    bool editing_ = false;
    bool caretOn_ = false;
    EditBoxDelegate* delegate_ = nullptr;
    EditBox* next_ = nullptr;
    Scale9Sprite* background_ = nullptr;
    Node* line_ = nullptr;
    Color3B fontColor_ = Color3B::WHITE;
    Color3B placeholderColor_{160, 160, 160};
    Label* textLabel_ = nullptr;
    Label* placeholderLabel_ = nullptr;
    LayerColor* caret_ = nullptr;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
    RefPtr<EventListenerKeyboard> keyListener_;
    RefPtr<EventListenerTextInput> textListener_;
};

// Characters of a UTF-8 text (sequences, not bytes).
size_t utf8Length(const std::string& text);

} // namespace engine
