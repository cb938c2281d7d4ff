// Speed of the path-selection reader on stored path selections of 1, 4 and
// 16 MB (groups of outlines with holes): the bytes per second should stay
// level as the input grows. Beside it, a buffer of the same size whose
// records all name one shared record, which the reader refuses early.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "platform/classic/memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

frisket* square_outline(int left, int top, int size) {
    frisket* f = new frisket;
    f->point_count = 4;
    f->points = NewHandle(5 * sizeof(frisket_point));
    const int32_t l = left << 16, t = top << 16, r = (left + size) << 16, b = (top + size) << 16;
    const frisket_point corners[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    std::memcpy(*f->points, corners, sizeof corners);
    return f;
}

// Stored path selections of about `megabytes` MB.
const std::vector<uint8_t>& packed(int megabytes) {
    static std::vector<uint8_t> made[17];
    std::vector<uint8_t>& bytes = made[megabytes];
    if (!bytes.empty()) return bytes;
    Utility::queue q;
    initqueue(&q);
    const size_t target = size_t(megabytes) << 20;
    size_t approx = 8;
    for (int g = 0; approx < target; ++g) {
        frisket* group = new frisket;
        group->group = true;
        group->name = TKvoStringUTF8("Group");
        for (int i = 0; i < 200 && approx < target; ++i) {
            frisket* outer = square_outline(i, g % 1000, 10);
            append_frisket(&outer->subpaths, square_outline(i + 2, g % 1000 + 2, 3));
            append_frisket(&group->subpaths, outer);
            approx += 2 * 68 + 4;
        }
        append_frisket(&q, group);
        approx += 36;
    }
    std::string error;
    pack_frisket_queue(&q, 0, false, bytes, error);
    free_frisket_queue(&q);
    return bytes;
}

void BM_UnpackPathSelections(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = packed(int(state.range(0)));
    for (auto _ : state) {
        Utility::queue q;
        initqueue(&q);
        if (!unpack_frisket_queue(&q, bytes.data(), bytes.size(), true, nullptr))
            state.SkipWithError("refused");
        free_frisket_queue(&q);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_UnpackPathSelections)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// One group whose members name the same few records over and over: refused
// as soon as the records read exceed the buffer's bytes.
void BM_UnpackSharedRecords(benchmark::State& state) {
    const size_t size = size_t(state.range(0)) << 20;
    const size_t members = 0xFFFF;
    std::vector<uint8_t> bytes(size);
    auto put = [&bytes](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    put(0, kFrisketMagic);
    put(4, 1);
    put(8, 12);
    // The group's table alternates a small empty group and one large
    // outline, so that no two neighbours share an offset.
    const size_t small = 12 + 28 + 4 * members;
    const size_t big = small + 28;
    put(12, 0);
    put(16, uint32_t(small));
    put(20, kPackedGroup | uint32_t(members));
    for (size_t i = 0; i < members; ++i)
        put(24 + 4 * i, uint32_t(i % 2 ? big : small));
    put(small + 4, uint32_t(small + 28));
    put(small + 8, kPackedGroup);
    const uint32_t points = uint32_t(std::min<size_t>((size - big - 28) / 8, 32768));
    put(big, points);
    put(big + 4, uint32_t(big + 28));
    for (auto _ : state) {
        Utility::queue q;
        initqueue(&q);
        if (unpack_frisket_queue(&q, bytes.data(), bytes.size(), false, nullptr))
            state.SkipWithError("accepted");
        free_frisket_queue(&q);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_UnpackSharedRecords)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
