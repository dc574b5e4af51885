#pragma once
// Profile pictures for the development Facebook users: a coloured disc on the night sky with
// the name's initial in snow white. The colour follows the name, so a player keeps a face.
#include <string>

namespace server {

inline constexpr int kLargestAvatarSide = 512;

// A PNG of width × height pixels (each clamped to 1 … kLargestAvatarSide).
std::string avatarPng(const std::string& name, int width, int height);

}  // namespace server
