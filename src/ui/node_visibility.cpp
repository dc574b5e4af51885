/*
 * Walks up the parent chain and stops at the first hidden node; a null node counts as visible.
 */
#include "ui/node_visibility.h"

#include "engine/scene/node.h"

bool isVisibleWithAncestors(const engine::Node* node)
{
    for (; node != nullptr; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
