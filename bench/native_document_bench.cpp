// Saving and opening a 4000 by 3000 document of five layers in the native
// format (in memory, so the coding is measured, not the disk), beside
// writing the same pixels through zlib alone. The pixels are a painting-like
// mix of smooth gradients, flat areas, transparent areas and grain. Also an
// empty 8000 by 8000 document saved, whose lines are all one colour.
#include <benchmark/benchmark.h>

#include <time.h>
#include <zlib.h>

#include <optional>
#include <sstream>
#include <vector>

#include "thread_clock.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

constexpr short kNativeHeight = 3000, kNativeWidth = 4000;
constexpr int kNativeLayers = 5;

// Gives the same value for the same arguments, so each run codes identical pixels. Index 0 is the
// canvas itself and 1 to 5 are the layers above it.
unsigned int paintedPixel(int y, int x, int layerIndex) {
    const unsigned grain = ((unsigned(y) * 2654435761u) ^ (unsigned(x) * 40503u)) >> 29; // 0..7
    // Blocks 600 wide and 500 high are cut out in a diagonal pattern that shifts with the layer.
    // On layer 1 at x = 0, y = 1000 the sum is 0 + 2 + 1 = 3, so that block is clear. The canvas
    // has no such holes.
    if (layerIndex > 0 && ((x / 600 + y / 500 + layerIndex) % 3 == 0)) return 0x00000000u; // transparent
    const unsigned r = (unsigned(x) * 255u / kNativeWidth + grain) & 0xFF;
    // The mask wraps the sum instead of letting it spill into red: on layer 5 at y = 2999 it is
    // 254 + 200 = 454, which becomes 198.
    const unsigned g = (unsigned(y) * 255u / kNativeHeight + unsigned(layerIndex) * 40u) & 0xFF;
    // Stripes 200 pixels wide alternate between a constant blue (x 0 to 199) and a diagonal ramp
    // (x 200 to 399).
    const unsigned b = ((x / 200) % 2 == 0) ? 0x80u : (unsigned(x + y) / 16u + grain) & 0xFF;
    // The top byte is 0xFF for a layer's painted pixels and 0 across the whole canvas.
    return (layerIndex > 0 ? 0xFF000000u : 0u) | (r << 16) | (g << 8) | b;
}

struct NativeDocument {
    Picture::canvas* doc = nullptr;
    // Plain pointers for zlibBytes to walk. The layers are also appended to the canvas's children,
    // and the destructor passes only the canvas to be disposed of.
    std::vector<Picture::layer*> layers;

    NativeDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        doc = Picture::make_picture(kNativeHeight, kNativeWidth, "", 0x00FFFFFFu, false, false);
        if (doc == nullptr) return;
        Picture::canvas::SetCanvasMainBuffer(doc);
        std::vector<unsigned int> row(kNativeWidth);
        // Six passes, not five: pass 0 fills the canvas and passes 1 to 5 each create a layer and
        // fill it. The + 1 in kRawBytes matches this.
        for (int i = 0; i <= kNativeLayers; ++i) {
            Picture::picture* p = doc;
            if (i > 0) {
                Rect r{0, 0, kNativeHeight, kNativeWidth};
                Picture::layer* l = make_floating_picture(doc, &r, 0xFF000000u, true, 0, 0, false);
                l->bounds = r;
                l->opacity = 0xFFFF;
                append_cruiser(&doc->children, l);
                layers.push_back(l);
                p = l;
            }
            for (int y = 0; y < kNativeHeight; ++y) {
                for (int x = 0; x < kNativeWidth; ++x) row[size_t(x)] = paintedPixel(y, x, i);
                if (!tile_store::put_row(p->pixel_db.get(), y, 0, kNativeWidth, row.data())) return;
            }
        }
    }
    ~NativeDocument() { dispose(doc); }

    // Static so that BM_NativeOpen can release the documents it reads back in the same way as this
    // one.
    static void dispose(Picture::canvas* c) { FileIO::dispose_document(c); }
};

NativeDocument& nativeDocument() {
    // Built on the first call and then shared by the benchmarks. They call this ahead of their
    // loops, so the painting is not timed.
    static NativeDocument d;
    return d;
}

// 4000 * 3000 * 4 bytes * 6 planes = 288,000,000 bytes, the raw size behind the ratios and
// throughput figures.
constexpr double kRawBytes = double(kNativeWidth) * kNativeHeight * 4 * (kNativeLayers + 1);

// The document saved in the native format, or nothing (and the benchmark
// skipped with the writer's reason) when it cannot be.
std::optional<std::string> savedBytes(Picture::canvas* document, benchmark::State& state) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    std::string error;
    if (!FileIO::write_RIFF(out, document, {}, error)) {
        state.SkipWithError(error.c_str());
        return std::nullopt;
    }
    // Copies the whole file out of the stream, a cost that falls inside the timing when the call
    // is made in a benchmark loop.
    return out.str();
}

void BM_NativeSave(benchmark::State& state) {
    NativeDocument& d = nativeDocument();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::string> saved = savedBytes(d.doc, state);
        if (!saved) return;
        bytes = saved->size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    // Raw size over file size, so higher means better compression: a 96 MB file would give 3.
    state.counters["ratio"] = kRawBytes / double(bytes);
    // Counts raw pixel bytes rather than file bytes, so the throughput can be compared with
    // BM_ZlibAlone.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRawBytes));
}
BENCHMARK(BM_NativeSave)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_NativeOpen(benchmark::State& state) {
    NativeDocument& d = nativeDocument();
    // Saved once ahead of the loop, so only the opening is measured.
    const std::optional<std::string> saved = savedBytes(d.doc, state);
    if (!saved) return;
    const std::string& bytes = *saved;
    for (auto _ : state) {
        // A new stream each pass starts reading at the first byte; filling it with a copy of the
        // file is part of the measured time.
        std::stringstream in(bytes, std::ios::in | std::ios::binary);
        FileIO::RiffReadResult r = FileIO::open_RIFF(in, long(bytes.size()), TKvoStringUTF8(), {});
        if (r.document == nullptr) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        // Released in every pass, so opened documents do not pile up; this too is timed.
        NativeDocument::dispose(r.document);
        // Makes the shared document the main buffer again, whatever opening and disposing left
        // there.
        Picture::canvas::SetCanvasMainBuffer(d.doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRawBytes));
}
BENCHMARK(BM_NativeOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rows of every plane through one zlib stream at `level`; the
// compressed size, 0 when a row cannot be read.
size_t zlibBytes(int level) {
    NativeDocument& d = nativeDocument();
    std::vector<Picture::picture*> planes{d.doc};
    for (Picture::layer* l : d.layers) planes.push_back(l);
    std::vector<unsigned int> row(kNativeWidth);
    // Scratch space overwritten by each deflate call, since only the number of bytes produced is
    // kept.
    std::vector<unsigned char> out(1 << 20);
    // Zeroed so that the null allocator fields make zlib use its own default allocation.
    z_stream z{};
    deflateInit(&z, level);
    size_t bytes = 0;
    for (Picture::picture* p : planes)
        for (int y = 0; y < kNativeHeight; ++y) {
            if (!tile_store::get_row(p->pixel_db.get(), y, 0, kNativeWidth, row.data())) {
                deflateEnd(&z);
                return 0;
            }
            z.next_in = reinterpret_cast<Bytef*>(row.data());
            z.avail_in = uInt(row.size() * 4);
            // Repeats until the row's 16,000 bytes are consumed. A call may yield nothing, because
            // zlib holds data back; that output is counted in a later call or in the finishing
            // loop.
            while (z.avail_in > 0) {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                deflate(&z, Z_NO_FLUSH);
                bytes += out.size() - z.avail_out;
            }
        }
    int status = Z_OK;
    // Z_FINISH returns Z_OK while output remains, so it is called with a fresh buffer until the
    // stream's end is reported.
    while (status != Z_STREAM_END) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = deflate(&z, Z_FINISH);
        bytes += out.size() - z.avail_out;
    }
    deflateEnd(&z);
    return bytes;
}

void BM_ZlibAlone(benchmark::State& state) {
    // Forces the document to be built here; otherwise the first zlibBytes call could build it
    // inside the timed loop.
    nativeDocument();
    size_t bytes = 0;
    for (auto _ : state)
        if ((bytes = zlibBytes(int(state.range(0)))) == 0) {
            state.SkipWithError("a row cannot be read");
            return;
        }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["ratio"] = kRawBytes / double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRawBytes));
}
// The arguments are the zlib levels, read back through state.range(0).
BENCHMARK(BM_ZlibAlone)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(2);

using thread_clock::ThreadSeconds;

// The native save and zlib level 1 on the same rows, one after the other:
// cpu_ratio is zlib's processor time over the save's (above 1: the save is
// the faster), size_ratio the file's size over zlib's output (below 1: the
// save is the smaller).
void BM_NativeSaveBesideZlib(benchmark::State& state) {
    NativeDocument& d = nativeDocument();
    double ours = 0, theirs = 0;
    size_t bytes = 0, zbytes = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        const std::optional<std::string> saved = savedBytes(d.doc, state);
        if (!saved) return;
        bytes = saved->size();
        // Ends the save's share and starts zlib's, so no time falls between the two.
        const double middle = ThreadSeconds();
        if ((zbytes = zlibBytes(1)) == 0) {
            state.SkipWithError("a row cannot be read");
            return;
        }
        ours += middle - start;
        // Includes fetching the rows from the tile store, which zlibBytes does as it compresses.
        theirs += ThreadSeconds() - middle;
    }
    state.counters["cpu_ratio"] = theirs / ours;
    state.counters["size_ratio"] = double(bytes) / double(zbytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["zlib_MB"] = double(zbytes) / 1e6;
}
BENCHMARK(BM_NativeSaveBesideZlib)->Unit(benchmark::kMillisecond)->Iterations(3);

// An empty 8000 by 8000 document: every line one colour.
void BM_NativeSaveEmpty(benchmark::State& state) {
    // Created once, before the loop, and kept for the rest of the process. It is handed straight
    // to the writer without becoming the main buffer.
    static Picture::canvas* empty = Picture::make_picture(8000, 8000, "", 0x00FFFFFFu, false, false);
    if (empty == nullptr) {
        state.SkipWithError("no document");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::string> saved = savedBytes(empty, state);
        if (!saved) return;
        bytes = saved->size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_NativeSaveEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
