// Damaged saves and buffers: reads stay within the bytes and a damaged token file is never trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_random.h"
#include "data/data.h"
#include "data/dictionary.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes sampleSave()
{
    base::Dictionary dictionary;
    dictionary.setIntegerForKey("level", 9);
    dictionary.setIntegerForKey("coin", 55);
    dictionary.setLongForKey("best", 125);
    dictionary.setStringForKey("user", "Norrik");
    dictionary.setLongLongForKey("t_tp", 5000000000LL);
    base::Data data;
    dictionary.saveToData(&data);
    Bytes bytes;
    data.getData(bytes);
    return bytes;
}

// Every cut of a real save, every single-byte change of it to 0x00, 0x7F, 0x80 and 0xFF, and a
// few buffers of plain noise: the damage a torn write, a bad sector or a hostile file produces.
std::vector<Bytes> damagedInputs()
{
    const Bytes good = sampleSave();
    std::vector<Bytes> inputs;
    for (size_t keep = 0; keep <= good.size(); ++keep) inputs.emplace_back(good.begin(), good.begin() + long(keep));
    for (size_t i = 0; i < good.size(); ++i) {
        for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes changed = good;
            changed[i] = value;
            inputs.push_back(changed);
        }
    }
    GameRandom noise;
    for (int length : {1, 4, 7, 16, 64, 300}) {
        Bytes random(static_cast<size_t>(length));
        for (auto& byte : random) byte = static_cast<unsigned char>(noise.next() >> 7);
        inputs.push_back(random);
        // The same noise behind a valid version, so the counts and entries get read.
        const unsigned char version[] = {0, 0, 0, 1};
        for (size_t i = 0; i < 4 && i < random.size(); ++i) random[i] = version[i];
        inputs.push_back(random);
    }
    return inputs;
}

TEST(DamagedInput, DictionaryLoadStaysWithinTheBuffer)
{
    test_support::LogLines quiet;
    for (const Bytes& input : damagedInputs()) {
        base::Data data(input.data(), static_cast<int>(input.size()));
        base::Dictionary dictionary;
        dictionary.loadFromData(&data);
        // Each entry takes at least 6 bytes (a 2-byte key count and a 4-byte value), plus one
        // entry per table standing for the ones a cut buffer could not hold.
        size_t entries = dictionary.getIntegerCount() + dictionary.getLongCount() + dictionary.getStringCount();
        EXPECT_LE(entries, input.size() / 6 + 3) << "input of " << input.size() << " bytes";
    }
}

class DamagedFile : public test_support::WritableDirTest {};

TEST_F(DamagedFile, TokenFileLoadNeverTrustsDamagedBytes)
{
    test_support::LogLines quiet;
    for (const Bytes& input : damagedInputs()) {
        writeWhole("damaged", std::string(input.begin(), input.end()));
        base::Dictionary dictionary;
        dictionary.loadFile("damaged", 1234);
        base::Data data("damaged", true, 1234, false, engine::FileKind::Save);
        EXPECT_LE(data.getLenght(), static_cast<int>(input.size()));
    }
}

} // namespace
