// Message catalogues: what a .po file gives, what it leaves to the game's own text, broken files.
#include <gtest/gtest.h>

#include <fstream>

#include "../../support/log_lines.h"
#include "../../support/test_folder.h"
#include "engine/text/message_catalogue.h"

namespace {

using engine::MessageCatalogue;

// The temporary stream is closed at the end of its statement, so the text is on disk before it is
// loaded. Each call replaces the file of the call before.
MessageCatalogue catalogueOf(const test_support::TestFolder& folder, const std::string& text)
{
    const std::string path = (folder / "texts.po").string();
    std::ofstream(path) << text;
    return MessageCatalogue::loadPoFile(path);
}

TEST(MessageCatalogue, TakesConfirmedTranslationsAndLeavesTheRestToTheGame)
{
    test_support::TestFolder folder("message_catalogue");
    const MessageCatalogue catalogue = catalogueOf(folder, R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

# a plain entry
msgid "Quit Game"
msgstr "Thoát trò chơi"

msgid "Two\nlines"
msgstr ""
"Hai\n"
"dòng"

#, fuzzy
msgid "Retry"
msgstr "Chơi lại"

msgid "Back"
msgstr ""

#~ msgid "Gone"
#~ msgstr "Đã bỏ"
)");
    // Only "Quit Game" and the two-line entry count; the header, the fuzzy, the empty and the
    // obsolete entry do not.
    EXPECT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue.translate("Quit Game"), "Thoát trò chơi");
    // The empty first string and the two below it are joined, and each written \n becomes a real
    // line break.
    EXPECT_EQ(catalogue.translate("Two\nlines"), "Hai\ndòng");
    // The empty id belongs to the header, whose text must not come back as a translation.
    for (const char* untaken : {"Retry", "Back", "Gone", "Never listed", ""}) {
        EXPECT_EQ(catalogue.translate(untaken), untaken);
        EXPECT_FALSE(catalogue.contains(untaken)) << untaken;
    }
}

TEST(MessageCatalogue, BrokenFilesAreReportedAndGiveWhatCouldBeRead)
{
    test_support::TestFolder folder("message_catalogue");
    const struct {
        const char* text;
        // What "a" must translate to: itself when no entry was taken, "b" when the first of two
        // entries with the same id is kept.
        const char* a;
    } cases[] = {
        {"msgid \"open\nmsgstr \"x\"\n", "a"},
        {"msgstr \"no id\"\n", "a"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", "b"},
    };
    for (const auto& c : cases) {
        test_support::LogLines log;
        EXPECT_EQ(catalogueOf(folder, c.text).translate("a"), c.a) << c.text;
        EXPECT_TRUE(log.containsPart("MessageCatalogue")) << c.text;
    }
    test_support::LogLines log;
    EXPECT_EQ(engine::MessageCatalogue::loadPoFile((folder / "absent.po").string()).size(), 0u);
    EXPECT_TRUE(log.containsPart("absent.po"));
}

} // namespace
