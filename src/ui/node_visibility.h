#pragma once
// Whether a node is really on screen: it and every ancestor up to the root are visible. Touch
// handlers ask this, because a hidden parent hides a widget without changing the widget's own flag.
namespace engine {
class Node;
}

bool isVisibleWithAncestors(const engine::Node* node);
