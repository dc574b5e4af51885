#pragma once
// A message box on X11 shows its text as one line however long it is, cut at the screen's edge,
// so a message is broken into lines between words before it is shown.
#include <cstddef>
#include <string>

namespace engine {

// Lines of at most `columns` characters (UTF-8 counted by characters), broken at spaces; the
// text's own line breaks stay and a word longer than a line stands alone on its line.
std::string wrapForMessageBox(const std::string& text, size_t columns = 64);

} // namespace engine
