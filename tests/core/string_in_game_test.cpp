// The languages: both catalogues know the same texts, every round's signs among them, and the
// shipped font draws every letter they use.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <tinyxml2.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/string_in_game.h"
#include "engine/io/file_utils.h"
#include "engine/text/message_catalogue.h"

namespace {

namespace fs = std::filesystem;

engine::MessageCatalogue shippedCatalogue(const char* code)
{
    return engine::MessageCatalogue::loadPoFile(
        engine::FileUtils::getInstance().fullPathForFilename(std::string("locale/") + code + ".po"));
}

// Dropping the translations and the order leaves sets that can be compared directly between two
// languages.
std::set<std::string> keysOf(const engine::MessageCatalogue& catalogue)
{
    std::set<std::string> keys;
    for (const auto& [key, text] : catalogue.messages()) keys.insert(key);
    return keys;
}

// The texts the rounds show: their signs, log lines and message boxes.
std::set<std::string> textsOfTheRounds()
{
    std::set<std::string> texts;
    // Three steps up from this source file's own path lead out of tests/core to the folder that
    // holds levels, so the source tree must be present when the test runs.
    const fs::path levels = fs::path(__FILE__).parent_path().parent_path().parent_path() / "levels";
    for (const auto& entry : fs::directory_iterator(levels)) {
        if (entry.path().extension() != ".tmx") continue;
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.LoadFile(entry.path().string().c_str()), tinyxml2::XML_SUCCESS) << entry.path();
        for (auto* group = doc.RootElement()->FirstChildElement("objectgroup"); group;
             group = group->NextSiblingElement("objectgroup"))
            for (auto* object = group->FirstChildElement("object"); object;
                 object = object->NextSiblingElement("object")) {
                // An object without properties gives null here, which ends the inner loop before
                // it starts.
                auto* properties = object->FirstChildElement("properties");
                for (auto* p = properties ? properties->FirstChildElement("property") : nullptr; p;
                     p = p->NextSiblingElement("property")) {
                    if (std::string(p->Attribute("name")) != "code" || !p->Attribute("value")) continue;
                    json_error_t error;
                    json_t* code = json_loads(p->Attribute("value"), 0, &error);
                    // A value that is not valid JSON leaves code null, and one that is not an
                    // object has no keys; both simply add no text.
                    for (const char* key : {"c", "t"}) {
                        const json_t* text = json_is_object(code) ? json_object_get(code, key) : nullptr;
                        if (json_is_string(text)) texts.insert(json_string_value(text));
                    }
                    // json_loads hands over a reference that must be given back. The strings read
                    // above belong to it, so they are copied into the set first.
                    if (code) json_decref(code);
                }
            }
    }
    return texts;
}

// Decodes the UTF-8 sequence that starts at the given offset and moves the offset past it, so the
// offset must stand on a lead byte. For "ơ", bytes C6 A1, the length is 2, the lead keeps 0xC6 &
// 0x1F = 6, and (6 << 6) | 0x21 gives U+01A1.
char32_t nextCodePoint(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    // The size check keeps a sequence cut off at the end from reading past the string. The offset
    // may then land beyond the end, which still stops the caller's loop.
    for (int i = 1; i < length && at + size_t(i) < text.size(); ++i)
        point = (point << 6) | (byte(at + size_t(i)) & 0x3F);
    at += size_t(length);
    return point;
}

TEST(Languages, BothCataloguesTranslateTheSameTextsAndEveryTextOfTheRounds)
{
    const auto english = keysOf(shippedCatalogue("en"));
    const auto vietnamese = keysOf(shippedCatalogue("vi"));
    // Two catalogues that failed to load would both be empty and compare equal, so a minimum size
    // is checked as well.
    EXPECT_GT(english.size(), 100u);
    EXPECT_EQ(english, vietnamese);
    // Looking in one catalogue is enough, because the line above has compared the two key sets.
    for (const std::string& text : textsOfTheRounds()) EXPECT_TRUE(vietnamese.count(text)) << text;
}

TEST(Languages, TheShippedFontDrawsEveryLetterOfEveryTranslation)
{
    // TTF_Init returns 0 on success and is called only when the library is not yet running.
    ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true);
    const std::string font = engine::FileUtils::getInstance().fullPathForFilename("fonts/myriadprobold.ttf");
    TTF_Font* face = TTF_OpenFont(font.c_str(), 26);
    ASSERT_NE(face, nullptr) << font;
    for (const char* code : {"en", "vi"}) {
        const engine::MessageCatalogue catalogue = shippedCatalogue(code);
        for (const auto& [key, text] : catalogue.messages())
            for (size_t at = 0; at < text.size();) {
                const char32_t point = nextCodePoint(text, at);
                // A newline breaks the line and is never drawn, so the font needs no glyph for it.
                if (point == U'\n') continue;
                EXPECT_TRUE(TTF_GlyphIsProvided32(face, point))
                    << code << ": U+" << std::hex << unsigned(point) << " in " << text;
            }
    }
    TTF_CloseFont(face);
}

TEST(Languages, TheChosenLanguageTranslatesAndNotesTheTextsItLacks)
{
    StringInGame* strings = StringInGame::sharedStringInGame();
    strings->setLanguage(StringInGame::kVietnamese);
    EXPECT_EQ(tr("Retry"), "Chơi lại");
    // The number goes into the translated pattern, so one entry serves every round.
    EXPECT_EQ(strings->format("PASS ROUND %d", 5), "QUA VÒNG 5");
    // Texts already translated, and texts without a letter, need no entry.
    for (const char* text : {"QUA VÒNG 5", "Chơi lại", "01:23", "3 / 10"}) EXPECT_EQ(tr(text), text);
    EXPECT_TRUE(strings->missingTexts().empty());
    // A text without an entry comes back unchanged and is noted as missing.
    EXPECT_EQ(tr("Never written"), "Never written");
    EXPECT_EQ(strings->missingTexts(), std::set<std::string>{"Never written"});

    // The text noted under Vietnamese must not show up as missing after the switch. English has
    // its own catalogue too, so the text shown can differ from its key.
    strings->setLanguage(StringInGame::kEnglish);
    EXPECT_EQ(tr("Current Life and Coin will be lose"), "The lives and coins of this round will be lost.");
    EXPECT_TRUE(strings->missingTexts().empty());
    EXPECT_EQ(StringInGame::languageOfCode(StringInGame::languageCode(StringInGame::kVietnamese)),
              StringInGame::kVietnamese);
    // An unknown language code falls back to English.
    EXPECT_EQ(StringInGame::languageOfCode("klingon"), StringInGame::kEnglish);
}

} // namespace
