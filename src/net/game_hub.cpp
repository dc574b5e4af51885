/*
 * Holds the registered hub as a plain pointer, never deleting it.
 */
#include "net/game_hub.h"

namespace {

GameHub* sharedHub = nullptr;

} // namespace

GameHub* GameHub::sharedGameHub() { return sharedHub; }

void GameHub::setGameHub(GameHub* hub) { sharedHub = hub; }
