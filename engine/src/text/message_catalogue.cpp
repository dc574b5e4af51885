#include "engine/text/message_catalogue.h"

#include <gettext-po.h>

#include <csetjmp>
#include <cstring>

#include "engine/log.h"

namespace engine {
namespace {

// The library asks that its handler never return from a fatal error (it reports one after a
// file with syntax errors has been read through); the jump takes the read back to readPoFile.
thread_local std::jmp_buf* fatalJump = nullptr;

void onProblem(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text)
{
    if (severity == PO_SEVERITY_WARNING) return;
    engine::log("MessageCatalogue: %s:%zu: %s", filename ? filename : "?", line == size_t(-1) ? 0 : line,
                text ? text : "");
    if (severity == PO_SEVERITY_FATAL_ERROR && fatalJump) std::longjmp(*fatalJump, 1);
}

void onProblemPair(int severity, po_message_t message, const char* filename, size_t line, size_t column, int multiline,
                   const char* text, po_message_t, const char*, size_t, size_t, int, const char*)
{
    onProblem(severity, message, filename, line, column, multiline, text);
}

const po_xerror_handler kHandler = {onProblem, onProblemPair};

// No object with a destructor lives in this frame, so the jump out of the library skips none.
po_file_t readPoFile(const char* path)
{
    std::jmp_buf jump;
    fatalJump = &jump;
    po_file_t file = nullptr;
    if (setjmp(jump) == 0) file = po_file_read(path, &kHandler);
    fatalJump = nullptr;
    return file;
}

} // namespace

MessageCatalogue MessageCatalogue::loadPoFile(const std::string& path)
{
    MessageCatalogue catalogue;
    po_file_t file = readPoFile(path.c_str());
    if (!file) {
        engine::log("MessageCatalogue: %s could not be read", path.c_str());
        return catalogue;
    }
    po_message_iterator_t messages = po_message_iterator(file, nullptr);
    while (po_message_t message = po_next_message(messages)) {
        const char* id = po_message_msgid(message);
        const char* text = po_message_msgstr(message);
        // The entry with the empty msgid is the file's header, not a text of the game.
        if (!id || !*id || !text || !*text || po_message_is_obsolete(message) || po_message_is_fuzzy(message)) continue;
        catalogue.messages_[id] = text;
    }
    po_message_iterator_free(messages);
    po_file_free(file);
    return catalogue;
}

std::string MessageCatalogue::translate(const std::string& text) const
{
    auto found = messages_.find(text);
    return found == messages_.end() ? text : found->second;
}

} // namespace engine
