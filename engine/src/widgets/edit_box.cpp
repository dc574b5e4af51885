/*
 * Runs a one-line text field that the player types into through SDL text input. Touch, key and
 * text listeners change the editing state or the stored text, and refresh() then rebuilds the
 * labels and the caret from that state. One file-wide pointer names the box being edited, so
 * opening one box closes the other. The delegate hears of typing, Enter and the start and end of
 * editing; setText() changes the text without telling it.
 */
#include "engine/widgets/edit_box.h"

#include <SDL_keyboard.h>

#include <algorithm>

#include "engine/input/event_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/sprites/layer_color.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"

namespace engine {
namespace {

// The box that has the keyboard, or null. It owns nothing, so the destructor and closeKeyboard()
// both clear it when it points at their box.
EditBox* editingBox = nullptr;

constexpr const char* kBlinkKey = "editBoxCaret";
constexpr const char* kPasswordDot = "\xE2\x80\xA2";
constexpr float kPadding = 10;
constexpr float kCaretWidth = 2;

// True for bytes of the form 10xxxxxx, which continue a UTF-8 character and never start one.
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Holds the text line and cuts off what runs past the box.
class TextLine : public Node {
public:
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override
    {
        // Leaves before the clip is pushed, so every push has its pop.
        if (!isVisible()) return;
        const AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
        renderer.pushClipRect(applyToRect(nodeToWorld, Rect(Vec2(), getContentSize())));
        Node::visit(renderer, parentToWorld);
        renderer.popClipRect();
    }
};

RefPtr<Label> lineLabel(const std::string& fontFile, float fontSize)
{
    auto label = Label::createWithTTF("", fontFile, fontSize, Size(0, 0), TextHAlignment::LEFT, TextVAlignment::CENTER);
    label->setAnchorPoint({0, 0.5f});
    return label;
}

// Each node's own flag is checked up to the root, because a box under a hidden parent can still be
// flagged visible itself.
bool visibleWithAncestors(const Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

} // namespace

// Counts code points by skipping continuation bytes: "é" is C3 A9, two bytes, and counts as 1.
size_t utf8Length(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if (!isContinuationByte(c)) ++count;
    return count;
}

RefPtr<EditBox> EditBox::create(const Size& size, Scale9Sprite* background)
{
    auto box = makeRef<EditBox>();
    if (!box->initWithSizeAndBackgroundSprite(size, background)) return nullptr;
    return box;
}

// Stops text input without going through closeKeyboard(), so the delegate gets no call from a box
// being destroyed.
EditBox::~EditBox()
{
    if (editingBox == this) {
        editingBox = nullptr;
        SDL_StopTextInput();
    }
}

EditBox* EditBox::getEditingBox() { return editingBox; }

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background)
{
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    if (background) {
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(size.width * 0.5f, size.height * 0.5f);
        background->setContentSize(size);
        addChild(background, -1);
        background_ = background;
    }
    auto line = makeRef<TextLine>();
    line->setContentSize(size);
    addChild(line, 1);
    line_ = line.get();
    // The height of 1 lasts only until the refresh() below sizes the caret.
    auto caret = LayerColor::create(Color4B(fontColor_, 255), kCaretWidth, 1);
    line_->addChild(caret, 2);
    caret_ = caret.get();
    registerListeners();
    refresh();
    return true;
}

void EditBox::registerListeners()
{
    EventDispatcher& dispatcher = *Director::getInstance().getEventDispatcher();
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](Touch* touch, Event*) {
        const bool mine = visibleWithAncestors(this) && isTouchInside(touch);
        // A touch elsewhere ends editing. Opening waits for the end of the touch, so a press that
        // slides off the box does not open it.
        if (!mine && editing_) closeKeyboard();
        return mine;
    };
    touchListener_->onTouchEnded = [this](Touch* touch, Event*) {
        if (isTouchInside(touch) && visibleWithAncestors(this)) openKeyboard();
    };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener_, this);

    keyListener_ = EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](KeyCode key, Event* event) {
        if (!editing_) return;
        // While editing, every key stops here, handled or not, so that typing does not also set
        // off listeners further on.
        event->stopPropagation();
        if (key == KeyCode::KEY_BACKSPACE) {
            deleteBackward();
        } else if (key == KeyCode::KEY_ENTER) {
            // The delegate may drop the last reference to this box; the hold keeps it alive for
            // the closeKeyboard() that follows.
            RefPtr<EditBox> hold = RefPtr<EditBox>::share(this);
            if (delegate_) delegate_->editBoxReturn(this);
            closeKeyboard();
        } else if (key == KeyCode::KEY_TAB && next_ && visibleWithAncestors(next_)) {
            // Closing calls the delegate too, and next_ is read from this box afterwards.
            RefPtr<EditBox> hold = RefPtr<EditBox>::share(this);
            closeKeyboard();
            next_->openKeyboard();
        }
    };
    keyListener_->onKeyReleased = [this](KeyCode, Event* event) {
        if (editing_) event->stopPropagation();
    };
    dispatcher.addEventListenerWithSceneGraphPriority(keyListener_, this);

    textListener_ = EventListenerTextInput::create();
    textListener_->onTextInput = [this](const std::string& utf8) {
        if (editing_) insertText(utf8);
    };
    dispatcher.addEventListenerWithSceneGraphPriority(textListener_, this);
}

bool EditBox::isTouchInside(const Touch* touch) const
{
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    return Rect(Vec2(), getContentSize()).containsPoint(p);
}

void EditBox::setText(const std::string& text)
{
    text_ = text;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text)
{
    placeholder_ = text;
    refresh();
}

// slot is the member itself, passed by reference, so the new label takes the old one's place. It
// starts empty, and refresh() gives it its text and position.
void EditBox::replaceLabel(Label*& slot, const std::string& fontFile, float fontSize, const Color3B& color)
{
    if (slot) slot->removeFromParent();
    auto label = lineLabel(fontFile, fontSize);
    label->setColor(color);
    line_->addChild(label, 1);
    slot = label.get();
    refresh();
}

void EditBox::setFont(const std::string& fontFile, float fontSize)
{
    replaceLabel(textLabel_, fontFile, fontSize, fontColor_);
}

void EditBox::setFontColor(const Color3B& color)
{
    fontColor_ = color;
    if (textLabel_) textLabel_->setColor(color);
    caret_->setColor(color);
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float fontSize)
{
    replaceLabel(placeholderLabel_, fontFile, fontSize, placeholderColor_);
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    placeholderColor_ = color;
    if (placeholderLabel_) placeholderLabel_->setColor(color);
}

void EditBox::setInputFlag(InputFlag flag)
{
    inputFlag_ = flag;
    refresh();
}

bool EditBox::isShowingPlaceholder() const { return text_.empty(); }

std::string EditBox::getDisplayedText() const
{
    if (text_.empty()) return placeholder_;
    if (inputFlag_ != InputFlag::PASSWORD) return text_;
    std::string dots;
    // One dot per code point, not per byte: "é1" is three bytes and shows two dots.
    for (size_t i = utf8Length(text_); i > 0; --i) dots += kPasswordDot;
    return dots;
}

bool EditBox::isCaretVisible() const { return editing_ && caretOn_; }

void EditBox::openKeyboard()
{
    if (editing_) return;
    // The other box closes first, so its delegate hears the end before this one's hears the
    // beginning, and its SDL_StopTextInput() cannot cancel the start below.
    if (editingBox && editingBox != this) editingBox->closeKeyboard();
    editing_ = true;
    editingBox = this;
    caretOn_ = true;
    schedule([this](float) {
        caretOn_ = !caretOn_;
        refresh();
    }, CARET_BLINK_SECONDS, kBlinkKey);
    SDL_StartTextInput();
    refresh();
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard()
{
    if (!editing_) return;
    // Cleared before the delegate is called, so a nested closeKeyboard() returns at once.
    editing_ = false;
    if (editingBox == this) {
        editingBox = nullptr;
        SDL_StopTextInput();
    }
    unschedule(kBlinkKey);
    refresh();
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& utf8)
{
    std::string accepted;
    size_t length = utf8Length(text_);
    for (size_t i = 0; i < utf8.size();) {
        // Takes a whole character, lead byte and continuation bytes, so the limit never splits
        // one.
        size_t next = i + 1;
        while (next < utf8.size() && isContinuationByte(static_cast<unsigned char>(utf8[next]))) ++next;
        const std::string character = utf8.substr(i, next - i);
        i = next;
        // A single line: line breaks typed or pasted are dropped.
        if (character == "\n" || character == "\r") continue;
        // The limit counts characters, and 0 or less means none. With a limit of 5 and 4
        // characters present, "éa" adds only "é".
        if (maxLength_ > 0 && length >= size_t(maxLength_)) break;
        accepted += character;
        ++length;
    }
    if (accepted.empty()) return;
    text_ += accepted;
    caretOn_ = true;
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward()
{
    if (text_.empty()) return;
    // Steps back to the last character's first byte. For "aé" (61 C3 A9) end goes from 2 to 1, and
    // the erase leaves "a".
    size_t end = text_.size() - 1;
    while (end > 0 && isContinuationByte(static_cast<unsigned char>(text_[end]))) --end;
    text_.erase(end);
    caretOn_ = true;
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::refresh()
{
    // Setters may run before the caret exists; initialisation ends with a refresh that catches up.
    if (!caret_) return;
    const Size& size = getContentSize();
    const bool empty = isShowingPlaceholder();
    float width = 0, x = kPadding, caretHeight = 0;
    if (textLabel_) {
        textLabel_->setString(empty ? "" : getDisplayedText());
        // A text longer than the box slides left, so the end being typed stays in view.
        const float room = size.width - 2 * kPadding - kCaretWidth;
        width = textLabel_->getContentSize().width;
        // In a box 200 wide, room is 178. A text 250 wide starts at -62, which puts the caret at
        // 188 and its right edge at 190, the padding's edge.
        if (width > room) x = kPadding + room - width;
        textLabel_->setPosition(x, size.height * 0.5f);
        caretHeight = textLabel_->getLineHeight();
    }
    if (placeholderLabel_) {
        placeholderLabel_->setString(placeholder_);
        placeholderLabel_->setVisible(empty);
        placeholderLabel_->setPosition(kPadding, size.height * 0.5f);
        caretHeight = std::max(caretHeight, placeholderLabel_->getLineHeight());
    }
    // Without a label the caret takes 0.6 of the box: 30 in a box 50 high, placed at y = 10.
    caret_->setContentSize(Size(kCaretWidth, caretHeight > 0 ? caretHeight : size.height * 0.6f));
    caret_->setPosition(empty ? kPadding : x + width, (size.height - caret_->getContentSize().height) * 0.5f);
    caret_->setVisible(isCaretVisible());
}

void EditBox::setVisible(bool visible)
{
    // A hidden box must not go on receiving what is typed.
    if (!visible) closeKeyboard();
    Node::setVisible(visible);
}

void EditBox::onExit()
{
    // Also ends the blink timer and text input when the box leaves the scene.
    closeKeyboard();
    Node::onExit();
}

} // namespace engine
