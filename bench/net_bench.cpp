// Costs of the game server's framing on the main thread: every send builds its frame there,
// and every received frame becomes a message there.
#include <benchmark/benchmark.h>

#include <vector>

#include "net/message.h"
#include "net/socket_client.h"

namespace {

void BM_BuildFrame(benchmark::State& state)
{
    base::Message message(16);
    std::vector<char> payload(size_t(state.range(0)), 'x');
    message.getData()->writeLargeData(payload.data(), int(payload.size()));
    for (auto _ : state) benchmark::DoNotOptimize(base::SocketClient::buildFrame(7, *message.getData()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BuildFrame)->Arg(16)->Arg(4096)->Arg(256 * 1024);

void BM_MessageFromFrame(benchmark::State& state)
{
    base::Message message(22);
    std::vector<char> payload(size_t(state.range(0)), 'x');
    message.getData()->writeLargeData(payload.data(), int(payload.size()));
    const std::vector<unsigned char> frame = base::SocketClient::buildFrame(7, *message.getData());
    const int n = int(frame.size()) - 8;
    for (auto _ : state) {
        base::Message received(n, frame.data() + 4);
        benchmark::DoNotOptimize(received.getData()->readLargeData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MessageFromFrame)->Arg(16)->Arg(4096)->Arg(256 * 1024);

} // namespace
