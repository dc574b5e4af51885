// The atlas is deciphered and inflated once at launch, on the way to the first frame.
#include <benchmark/benchmark.h>

#include "engine/render/texture_container.h"

namespace {

// Encoding and decoding must use the same key, so both benchmarks share this one.
const engine::TextureKey kKey{{0x5a17c0deu, 0x1e9b47f3u, 0x0c3d88a1u, 0x7be2f405u}};

// Flat areas with soft edges, roughly as compressible as the game's art.
engine::RgbaImage makePage(int side)
{
    engine::RgbaImage page;
    page.width = side;
    page.height = side;
    page.premultiplied = true;
    // The cast comes first so that the whole product is computed as size_t, not int.
    page.rgba.resize(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &page.rgba[(static_cast<size_t>(y) * side + x) * 4];
            // Tiles of 64 pixels, with every third diagonal left empty: tile (0, 0) sums to 0 and
            // is empty, (1, 0) is filled, (1, 2) sums to 3 and is empty. Empty pixels have zero
            // colour as well as zero alpha, as premultiplied data requires.
            const bool inside = ((x / 64) + (y / 64)) % 3 != 0;
            p[0] = static_cast<uint8_t>(inside ? 200 - (y % 64) : 0);
            p[1] = static_cast<uint8_t>(inside ? 40 + (x % 64) : 0);
            p[2] = static_cast<uint8_t>(inside ? 60 : 0);
            p[3] = static_cast<uint8_t>(inside ? 255 : 0);
        }
    }
    return page;
}

void BM_DecodeAtlasPage(benchmark::State& state)
{
    // Encoded once outside the loop, so only decoding is timed.
    const auto bytes = engine::encodeTextureContainer(makePage(static_cast<int>(state.range(0))), kKey);
    for (auto _ : state) {
        auto page = engine::decodeTextureContainer(bytes.data(), bytes.size(), kKey);
        benchmark::DoNotOptimize(page);
    }
    // Counts decoded pixels, not container bytes: a side of 1024 gives 4194304 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(0) * 4);
}
BENCHMARK(BM_DecodeAtlasPage)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_EncodeAtlasPage(benchmark::State& state)
{
    const auto page = makePage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto bytes = engine::encodeTextureContainer(page, kKey);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeAtlasPage)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
