// Speed of the byte-order converters on resource-sized records: the 16-bit word swap
// (vector steps) against a plain loop, and whole records through ByteSwapper.
#include "resources/byte_swap_common.h"
#include "resources/flippers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ByteSwapWORDS(benchmark::State& state) {
    std::vector<unsigned short> words(size_t(state.range(0)), 0x1234);
    for (auto _ : state) {
        Wmb_ByteSwapWORDS(words.data(), words.size() * 2);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words.size() * 2));
}
BENCHMARK(BM_ByteSwapWORDS)->Arg(1 << 10)->Arg(1 << 16);

void BM_ByteSwapWORDOneByOne(benchmark::State& state) {
    std::vector<unsigned short> words(size_t(state.range(0)), 0x1234);
    for (auto _ : state) {
        for (auto& w : words)
            Wmb_ByteSwapWORD(&w);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words.size() * 2));
}
BENCHMARK(BM_ByteSwapWORDOneByOne)->Arg(1 << 10)->Arg(1 << 16);

// A record of a type through the type dispatch and its layout table.
void BM_ByteSwapperRecord(benchmark::State& state, const char (&type)[5], size_t size) {
    std::vector<char> record(size, 1);
    for (auto _ : state) {
        ByteSwapper(1u, FourCC(type), record.size(), record.data());
        benchmark::DoNotOptimize(record.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK_CAPTURE(BM_ByteSwapperRecord, FSEP, "FSEP", 4400);
BENCHMARK_CAPTURE(BM_ByteSwapperRecord, FSVG, "FSVG", 452);
BENCHMARK_CAPTURE(BM_ByteSwapperRecord, PICH_256x256, "PICH", 8 + 256 * 256 * 4);

} // namespace
