// Load Selection with intersect from a channel on one core, per megapixel:
// a 4000 x 3000 document's selection intersected with a channel tile by tile,
// beside pixman compositing the same amounts with PIXMAN_OP_IN. The document
// holds its selection as the top byte of each pixel word, so pixman's equal
// work takes those bytes out into an A8 plane (as amounts, 255 selected),
// composites the channel IN over it and puts the bytes back into the words;
// "ratio" is the time of that over ours. "plane_ratio" is pixman's composite
// alone, handed both A8 planes ready, over ours: the byte planes move a
// quarter of the words' memory, which the document's layout cannot. Ours and
// theirs run back to back in each iteration, timed in this thread's
// processor time (which other work on a shared machine does not enter).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "masks/channel_list.h"
#include "masks/selection_transfer.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"
#include "thread_clock.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

constexpr int kTransferWidth = 4000, kTransferHeight = 3000;


// The selection byte and the channel value of (x, y): two overlapping ramps,
// the same on every run.
uint8_t SelectionByte(int x, int y) { return uint8_t((x * 255 / kTransferWidth + y / 40) & 0xFF); }
uint8_t ChannelValue(int x, int y) { return uint8_t((y * 255 / kTransferHeight) ^ (x / 50)); }

void BM_LoadSelectionIntersectVsPixmanIn(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kTransferHeight, kTransferWidth, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    user_mask* channel = new_user_mask(doc, doc, TKvoStringUTF8("Bench"));
    if (channel == nullptr) {
        dispose_picture(doc);
        state.SkipWithError("channel not made");
        return;
    }
    // The channel's plane for pixman: amounts, 255 fully selected.
    const int stride = kTransferWidth;
    std::vector<uint8_t> channel_plane(size_t(stride) * kTransferHeight);
    std::vector<uint32_t> row(kTransferWidth);
    std::vector<uint8_t> values(kTransferWidth);
    for (int y = 0; y < kTransferHeight; ++y) {
        for (int x = 0; x < kTransferWidth; ++x) {
            const uint8_t s = SelectionByte(x, y), m = ChannelValue(x, y);
            row[size_t(x)] = 0x00FFFFFFu | uint32_t(s) << 24;
            values[size_t(x)] = m;
            channel_plane[size_t(y) * stride + size_t(x)] = m;
        }
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kTransferWidth, row.data()) ||
            channel->database->pb_put_mask_packed(short(y), 0, short(kTransferWidth), values.data()) !=
                RIP::PixelStatus::done) {
            state.SkipWithError("planes not written");
            dispose_picture(doc);
            return;
        }
    }
    std::vector<uint8_t> target(channel_plane.size());
    // The selection as the document holds it, for pixman's equal work.
    std::vector<uint32_t> words(channel_plane.size());
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8, kTransferWidth, kTransferHeight,
                                                      reinterpret_cast<uint32_t*>(channel_plane.data()), stride);
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8, kTransferWidth, kTransferHeight,
                                                    reinterpret_cast<uint32_t*>(target.data()), stride);
    const Rect whole{0, 0, kTransferHeight, kTransferWidth};
    Masks::choose_load_proc(Masks::op_intersect);
    // Written before each side runs, so that both start with cold caches
    // (twice the last-level cache of the machines the figures come from).
    std::vector<uint8_t> evict(size_t(64) << 20);
    uint8_t evictValue = 0;
    const auto evict_caches = [&] {
        std::fill(evict.begin(), evict.end(), ++evictValue);
        benchmark::DoNotOptimize(evict.data());
        benchmark::ClobberMemory();
    };
    double ours = 0, theirs = 0, plane = 0;
    for (auto _ : state) {
        // Each run starts from the same selection, ours and theirs written
        // back outside the timing.
        state.PauseTiming();
        for (int y = 0; y < kTransferHeight; ++y) {
            for (int x = 0; x < kTransferWidth; ++x) row[size_t(x)] = 0x00FFFFFFu | uint32_t(SelectionByte(x, y)) << 24;
            (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kTransferWidth, row.data());
        }
        for (int y = 0; y < kTransferHeight; ++y)
            for (int x = 0; x < kTransferWidth; ++x)
                words[size_t(y) * kTransferWidth + size_t(x)] = 0x00FFFFFFu | uint32_t(SelectionByte(x, y)) << 24;
        evict_caches();
        state.ResumeTiming();
        const auto t0 = thread_clock::ThreadSeconds();
        if (!Masks::load_user_mask(doc, channel, &whole)) {
            state.SkipWithError("channel not loaded");
            break;
        }
        const auto done = thread_clock::ThreadSeconds();
        evict_caches();
        const auto t1 = thread_clock::ThreadSeconds();
        for (size_t i = 0; i < words.size(); ++i) target[i] = uint8_t(255u - (words[i] >> 24));
        const auto t2 = thread_clock::ThreadSeconds();
        pixman_image_composite32(PIXMAN_OP_IN, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kTransferWidth,
                                 kTransferHeight);
        const auto t3 = thread_clock::ThreadSeconds();
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = (words[i] & 0x00FFFFFFu) | uint32_t(255u - target[i]) << 24;
        const auto t4 = thread_clock::ThreadSeconds();
        benchmark::ClobberMemory();
        ours += (done - t0);
        theirs += (t4 - t1);
        plane += (t3 - t2);
        state.SetIterationTime((done - t0));
    }
    // Both selections after the last run: the pixels whose bytes differ.
    long differing = 0;
    for (int y = 0; y < kTransferHeight; ++y) {
        if (!tile_store::get_row(doc->pixel_db.get(), y, 0, kTransferWidth, row.data())) break;
        for (int x = 0; x < kTransferWidth; ++x)
            differing += row[size_t(x)] >> 24 != words[size_t(y) * kTransferWidth + size_t(x)] >> 24;
    }
    state.counters["differing_pixels"] = double(differing);
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    const double megapixels = double(kTransferWidth) * kTransferHeight / 1e6;
    state.counters["ours_ms_per_MP"] = 1000 * ours / n / megapixels;
    state.counters["pixman_ms_per_MP"] = 1000 * theirs / n / megapixels;
    state.counters["pixman_plane_ms_per_MP"] = 1000 * plane / n / megapixels;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["plane_ratio"] = ours > 0 ? plane / ours : 0;
    pixman_image_unref(source);
    pixman_image_unref(dest);
    dispose_picture(doc);
}
BENCHMARK(BM_LoadSelectionIntersectVsPixmanIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
