#pragma once
// Escape, the pad's B and Back and the phone's back key all mean "back" to a screen. The
// listener hears in drawing order, so the screen or dialog on top answers first and keeps the
// key from the ones below: one press closes one thing.
#include <functional>

#include "engine/input/event_listener.h"
#include "engine/input/key_code.h"
#include "engine/scene/node.h"

bool isBackKey(engine::KeyCode key);

// Calls onBack when a back key is let go while node is running and shown, and stops the key
// there; a hidden node lets the key go on to the screens below.
engine::RefPtr<engine::EventListenerKeyboard> listenForBack(engine::Node* node, std::function<void()> onBack);

// As listenForBack, for a parent whose own children answer the back key (dialog frames inside a
// panel): a plain child drawn over all of them hears the key first.
void listenForBackBeforeChildren(engine::Node* parent, std::function<void()> onBack);
