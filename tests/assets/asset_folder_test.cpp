// Checks the asset folder the build lays out: the atlas opens with the key the game is built with,
// the pictures and sounds the screens ask for are there, and none of them came out empty.
#include <gtest/gtest.h>

#include "engine/render/texture_container.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A frame's place on the atlas page in pixels, with y counting rows from the start of the decoded
// image.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};

std::filesystem::path assetDir()
{
    // The build can point the tests at its asset folder through the environment. Without that,
    // "assets" is looked up from the working directory.
    const char* dir = std::getenv("NORRIK_ASSET_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("assets");
}

// Returns no value when the file cannot be opened, but an empty vector for an empty file, so
// callers check the size as well before they index.
std::optional<std::vector<uint8_t>> readAsset(const std::string& name)
{
    std::ifstream in(assetDir() / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads the atlas frame list once and shares it among the tests of the suite. If the list cannot
// be read the map stays empty, which the atlas test reports first of all.
class AssetFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        frames_ = new std::map<std::string, FrameRect>;
        tinyxml2::XMLDocument plist;
        if (plist.LoadFile((assetDir() / "spriteframecache/rozuv_1.plist").string().c_str()) != tinyxml2::XML_SUCCESS)
            return;
        const auto* root = plist.FirstChildElement("plist");
        const auto* top = root ? root->FirstChildElement("dict") : nullptr;
        // Takes the first dictionary inside the top one without looking at its key, so the frames
        // must come before any other dictionary in the list.
        const auto* framesDict = top ? top->FirstChildElement("dict") : nullptr;
        if (!framesDict) return;
        // A property list writes each key directly before its value, so the next dict sibling of a
        // key is that frame's entry.
        for (const auto* key = framesDict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
            const auto* dict = key->NextSiblingElement("dict");
            const auto* frame = dict ? dict->FirstChildElement("string") : nullptr;
            FrameRect rect;
            // The text "{{2,4},{30,40}}" gives x 2, y 4, width 30 and height 40. An entry that
            // does not yield all four numbers is left out of the map.
            if (key->GetText() && frame && frame->GetText() &&
                std::sscanf(frame->GetText(), "{{%d,%d},{%d,%d}}", &rect.x, &rect.y, &rect.width, &rect.height) == 4)
                (*frames_)[key->GetText()] = rect;
        }
    }
    static void TearDownTestSuite()
    {
        delete frames_;
        frames_ = nullptr;
    }

    static bool hasPicture(const std::string& name)
    {
        // Either place will do here. PicturesOpenedByPathAreLooseFiles below is stricter for
        // pictures that must be files.
        return frames_->count(name) != 0 || std::filesystem::is_regular_file(assetDir() / name);
    }

    static std::map<std::string, FrameRect>* frames_;
};

std::map<std::string, FrameRect>* AssetFolder::frames_ = nullptr;

TEST_F(AssetFolder, AtlasOpensWithTheGamesKeyAndNoFrameIsBlankOrOffThePage)
{
    ASSERT_FALSE(frames_->empty()) << "no frames in " << (assetDir() / "spriteframecache/rozuv_1.plist");
    const auto bytes = readAsset("spriteframecache/rozuv_1.pvr.ccz");
    ASSERT_TRUE(bytes.has_value());
    // The macro comes from the build and expands to the list of key words, so the page is opened
    // with the key compiled into the game and not with a copy kept in the test.
    const engine::TextureKey key{{NORRIK_TEXTURE_KEY}};
    std::string error;
    const auto page = engine::decodeTextureContainer(bytes->data(), bytes->size(), key, &error);
    ASSERT_TRUE(page.has_value()) << error;
    EXPECT_TRUE(page->premultiplied);
    EXPECT_LE(page->width, 4096);
    EXPECT_LE(page->height, 4096);

    for (const auto& [name, rect] : *frames_) {
        // These four checks stop the test at the first frame off the page. The pixel loop below
        // indexes the image with these numbers and would read outside it.
        ASSERT_GE(rect.x, 0) << name;
        ASSERT_GE(rect.y, 0) << name;
        ASSERT_LE(rect.x + rect.width, page->width) << name;
        ASSERT_LE(rect.y + rect.height, page->height) << name;
        bool drawn = false;
        // Looks for one pixel whose alpha, the fourth of its four bytes, is not 0, and stops
        // there. On a page 100 wide the alpha of x 2, y 1 is at (1 * 100 + 2) * 4 + 3 = 411. A
        // frame of width or height 0 finds nothing and fails too.
        for (int y = rect.y; y < rect.y + rect.height && !drawn; ++y)
            for (int x = rect.x; x < rect.x + rect.width && !drawn; ++x)
                drawn = page->rgba[(static_cast<size_t>(y) * page->width + x) * 4 + 3] != 0;
        EXPECT_TRUE(drawn) << name << " is fully transparent";
    }
}

TEST_F(AssetFolder, EveryPictureTheShellAndUiAskForIsThere)
{
    const char* names[] = {
        "ResourceCommon/back_noti.png", "loading_bar_01.png", "loading_bar_02.png", "loading_bar_03.png",
        "ResourceCommon/particles1.png", "ResourceCommon/input_name.png", "ResourceCommon/avatar_defause.png",
        "ResourceCommon/fb_login.png", "ResourceCommon/korvex_logo.png", "ResourceCommon/korvex_logo_2.png",
        "common_back/dialog_back_02.png", "dialog_bt_01.png", "dialog_bt_02.png", "dialog_back.png",
        "dialog_back_item.png", "dialog_back_item2.png", "dialog_back_03.png", "dialog_star01.png",
        "dialog_star02.png", "dialog_bt_refresh01.png", "dialog_bt_refresh02.png", "dialog_rank_01.png",
        "dialog_rank_02.png", "dialog_rank_03.png", "dialog_rank_04.png", "common_back/dialog_cup.png",
        "menu_bt_01.png", "menu_bt_02.png", "bt_1.png", "bt_1b.png", "bt_2.png", "bt_2b.png", "bt_3.png",
        "bt_3b.png", "bt_3c.png", "bt_4.png", "bt_4b.png", "bt_4c.png", "bt_i.png", "bt_ib.png",
        "online_icon.png", "offline_icon.png", "note_board.png", "alarm_clock2.png", "arrow_down.png",
        "game_center_android.png", "ring.png", "buttons_back.png", "buttons_back_selected.png",
        "norrik_back/norrik_menu_back.png", "norrik_back/norrik_menu_back2.png", "norrik_back/norrik_menu_logo.png",
        "stage_icon-locked.png", "stage_icon-playing.png", "stage_icon-next.png", "stage_way.png",
        "common_back/round_back_01.png", "common_back/round_back_02.png", "common_back/round_back_03.png",
        "common_back/round_back_04.png",
    };
    // EXPECT lets the loop go on, so one run lists every missing picture.
    for (const char* name : names) EXPECT_TRUE(hasPicture(name)) << name;
}

// Pictures the game opens as files (nine-slices and sprites made from a path, the downloaded
// avatar's stand-in): an atlas frame of the same name would not be found.
TEST_F(AssetFolder, PicturesOpenedByPathAreLooseFiles)
{
    const char* names[] = {
        "ResourceCommon/particles1.png", "ResourceCommon/input_name.png", "ResourceCommon/avatar_defause.png",
        "ResourceCommon/fb_login.png", "ResourceCommon/korvex_logo.png", "ResourceCommon/korvex_logo_2.png",
        "common_back/dialog_back_02.png", "common_back/dialog_cup.png", "norrik_back/norrik_menu_back.png",
        "norrik_back/norrik_menu_back2.png", "norrik_back/norrik_menu_logo.png", "common_back/round_back_01.png",
        "common_back/round_back_02.png", "common_back/round_back_03.png", "common_back/round_back_04.png",
    };
    for (const char* name : names) {
        const auto bytes = readAsset(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        // A PNG file opens with an eight byte signature that has the letters PNG at bytes 1 to 3.
        // The size check comes first so those bytes exist.
        ASSERT_GT(bytes->size(), 8u) << name;
        EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG") << name;
    }
}

TEST_F(AssetFolder, EverySoundIsAnMp3WithContent)
{
    std::vector<std::string> names = {
        "menu_btn", "norrik_dead01", "norrik_dead02", "p1_gling2", "coin_pickup_1", "appear", "drip",
        "notification", "unlocked_map", "arrow", "bat_ready", "bat_attack", "monster_die", "highjump",
        "p2_tree_lights", "move_box", "move_box2", "rock_drop", "begin_round", "bear_norrik_02",
        "magical_stars", "run5", "stick",
    };
    for (int i = 1; i <= 7; ++i) names.push_back("xyloph_shrt_" + std::to_string(i));
    // Turns the bare effect names into paths. The music track is added after this loop because it
    // lies in another folder and would get the wrong prefix.
    for (auto& name : names) name = "sound/effect/" + name + ".mp3";
    names.push_back("sound/back/3.mp3");

    for (const auto& name : names) {
        const auto bytes = readAsset(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        // a frame header (sync bits) or an ID3 tag first, and more than a few frames of sound
        const bool mpeg = bytes->size() > 2 && (*bytes)[0] == 0xff && ((*bytes)[1] & 0xe0) == 0xe0;
        // An ID3 tag at the front begins with these three letters. Without one, the file must
        // start with a frame header, whose first eleven bits are all set: 0xff 0xfb passes, since
        // 0xfb & 0xe0 is 0xe0.
        const bool id3 = bytes->size() > 3 && std::string(bytes->begin(), bytes->begin() + 3) == "ID3";
        EXPECT_TRUE(mpeg || id3) << name;
        EXPECT_GT(bytes->size(), 2000u) << name;
    }
}

// Decoded through the game's own audio library, as the game hears them.
TEST(AssetSounds, EffectsAreShortMusicLoopsAreLongAndPeaksSitNearMinus3dB)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        // GTEST_SKIP returns from the test at once, so the audio subsystem has to be closed before
        // it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GTEST_SKIP() << "no audio output to decode with: " << Mix_GetError();
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may open with another rate, format or channel count than requested. Decoded
    // sounds come in the actual format, so the arithmetic below uses these values.
    Mix_QuerySpec(&frequency, &format, &channels);

    const struct {
        const char* folder;
        double shortest, longest;
    } kinds[] = {{"sound/effect", 0.05, 1.0}, {"sound/back", 15.0, 30.0}};
    int checked = 0;
    for (const auto& kind : kinds) {
        for (const auto& entry : std::filesystem::directory_iterator(assetDir() / kind.folder)) {
            // Despite its name this call also decodes MP3, and it converts the whole sound to the
            // format of the open device. The chunk must be freed by the caller.
            Mix_Chunk* chunk = Mix_LoadWAV(entry.path().string().c_str());
            ASSERT_NE(chunk, nullptr) << entry.path() << ": " << Mix_GetError();
            // Bytes divided by the bytes of one second: 88200 bytes at 44100 samples, one channel
            // and 16 bits make 1 second.
            const double seconds = double(chunk->alen) / (frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8));
            EXPECT_GE(seconds, kind.shortest) << entry.path();
            EXPECT_LE(seconds, kind.longest) << entry.path();
            // The peak can be read this way from signed 16 bit samples. With another device format
            // just the length is checked.
            if (format == AUDIO_S16SYS) {
                const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
                int peak = 0;
                // Widened to int before abs, because 32768, the size of the lowest sample value,
                // does not fit in 16 bits.
                for (Uint32 i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
                // Measured against full scale, so 32768 is 0 dB and a peak of about 23170 is -3
                // dB. A silent file gives minus infinity and fails the lower limit.
                const double decibels = 20.0 * std::log10(peak / 32768.0);
                EXPECT_GT(decibels, -4.5) << entry.path();
                EXPECT_LT(decibels, -2.0) << entry.path();
            }
            Mix_FreeChunk(chunk);
            ++checked;
        }
    }
    // An empty folder would pass the loop without a single check. 31 is the number of sounds
    // EverySoundIsAnMp3WithContent lists: 23 named effects, 7 xylophone notes and 1 music track.
    EXPECT_GE(checked, 31);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The menu track and one track for each group of rounds; played on a loop, the step from a
// track's last sample back to its first must be no bigger than the music's own ordinary steps,
// or the player hears a click at every turn.
TEST(AssetSounds, MusicTracksLoopWithoutAClick)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GTEST_SKIP() << "no audio output to decode with: " << Mix_GetError();
    }
    Uint16 format = 0;
    int frequency = 0, channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    for (const char* track : {"1", "2", "3", "4"}) {
        const std::string path = (assetDir() / "sound/back" / (std::string(track) + ".mp3")).string();
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        // With more channels, neighbouring samples would belong to different channels and their
        // difference would say nothing about a step in the sound.
        if (format == AUDIO_S16SYS && channels == 1) {
            const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
            const size_t count = chunk->alen / 2;
            std::vector<int> steps;
            // The step between two neighbouring samples, which is what the jump at the loop point
            // is measured against.
            for (size_t i = 1; i < count; ++i) steps.push_back(std::abs(samples[i] - samples[i - 1]));
            // Puts the value that 99 of 100 steps do not exceed at its sorted place without
            // sorting the rest: for 1000 steps, index 990. Taking the largest step instead would
            // let one sharp attack in the music excuse an audible jump at the loop.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const int ordinary = steps[steps.size() * 99 / 100];
            // On a loop the last sample is followed by the first, so their difference is the step
            // the player hears at the turn.
            EXPECT_LE(std::abs(samples[0] - samples[count - 1]), ordinary) << path;
        }
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AssetFolder, TheThreeFontNamesAreTrueTypeFonts)
{
    for (const char* name : {"fonts/myriadprobold.ttf", "fonts/MinionPro-Medium.ttf", "fonts/TrajanPro-Bold.ttf"}) {
        const auto bytes = readAsset(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        ASSERT_GT(bytes->size(), 10000u) << name;
        // TrueType outlines are marked by the bytes 0, 1, 0, 0 at the start. An OpenType font with
        // CFF outlines starts with the letters OTTO and fails, even under a .ttf name.
        EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 4), (std::vector<uint8_t>{0, 1, 0, 0})) << name;
    }
    // The licence text has to be laid out together with the fonts, so its absence fails the
    // build's assets as a missing font would.
    EXPECT_TRUE(std::filesystem::is_regular_file(assetDir() / "fonts/LICENSE"));
}

} // namespace
