#pragma once
// The pages of the stand-in's device login: the form where a developer types the code the game
// shows and the name to play under, and the page that says it worked. Everything shown is
// escaped, so a name or code can never become markup.
#include <string>

namespace server {

// The form, pre-filled with userCode; notice (may be empty) says why the last try failed.
std::string deviceConfirmPage(const std::string& userCode, const std::string& notice);

std::string deviceConfirmedPage(const std::string& name);

std::string escapeHtml(const std::string& text);

}  // namespace server
