// The transform's commit of a 4000 x 3000 image layer on one core, in the
// started program: a turn by 30 degrees with a scale of 1.3, a halving and
// an enlargement by 1.7 beside pixman's affine transform with the bilinear
// filter, a perspective distort beside
// pixman's projective transform of the same four corners, and a pure move
// and a mirror beside a plain copy of the same tiles; the transform's open
// with its first preview; and the preview's
// redraw after one drag step at the zoom that fits the layer into a
// 1920-pixel window, both rendered into the document and as the screen
// preview's silhouette. Each
// run opens the transform and undoes the commit outside the timing; each
// reports milliseconds of processor time and the speedup, their time over
// ours (above 1: ours is faster), as every benchmark's ratio; beside pixman also the
// speedup over pixman writing its pixels into a tile store as well, the
// commit's own sink (speedup_stored). The first commit of the process (untimed, its new
// layer's tiles the first the pool hands out) is printed beside the peer's first run:
// first_ms, first_speedup (pixman into a strip used again for each band, so it never holds
// the result) and first_speedup_whole (the equal work: pixman's first run into one picture of
// the result's size that it makes, its memory new as the first commit's tiles are). Its tiles come made ahead by the pool's own thread, as in every
// session once a document opens: the commit runs when that thread is done (as a painter's
// first seconds in the document let it), and what it spent is printed too (ahead_ms, and
// first_speedup_with_ahead counting the making of the tiles the commit took). A process held
// to one core, as these runs are, makes none ahead: ahead_ms is then 0 and
// first_speedup_with_ahead is first_speedup. The first commit's result takes the tiles its
// session gives back before the render (the layer it lifted, the copies of the canvas and of
// the source nothing reads any more); first_new_slots counts those it had to have made.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <omp.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <sys/resource.h>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "transform/transform_screen_preview.h"
#include "transform/transform_session.h"
#include "../tests/rip/tile_store_probe.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace transform_bench {

namespace T = Zantiq::Orvella::Transform;
using Node = T::CHandles::CNode;

// Milliseconds of processor time of this thread: the machine is shared.
double ThreadMs() { return thread_clock::ThreadSeconds() * 1e3; }

using thread_clock::ThreadMinorFaults;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kStrip = 128;

struct Program {
    static HeadlessLayerProgram& get() {
        static HeadlessLayerProgram program(kWidth, kHeight, 11u, [](int x, int y, uint32_t& seed) {
            seed = seed * 1664525u + 1013904223u;
            return uint32_t(x * 255 / (kWidth - 1)) << 16 | uint32_t(y * 255 / (kHeight - 1)) << 8 |
                   ((uint32_t(x ^ y) + (seed >> 28)) & 0xFFu);
        }, true);
        return program;
    }
};

// pixman's words carry alpha where ours carry transparency.
const std::vector<uint32_t>& PixmanSource() {
    static const std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w = Program::get().pixels();
        for (uint32_t& v : w) v = (v & 0x00FFFFFFu) | (uint32_t(255 - (v >> 24)) << 24);
        return w;
    }();
    return words;
}

// The frame of a turn by `degrees` with `scale` about the layer's centre,
// corners on whole pixels as the drags leave them.
void TurnedFrame(double degrees, double scale, Node (&corners)[4]) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a) * scale, s = std::sin(a) * scale;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double in[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    for (int i = 0; i < 4; ++i) {
        const double x = in[i][0] - cx, y = in[i][1] - cy;
        corners[i] = {std::floor(cx + c * x - s * y + 0.5), std::floor(cy + s * x + c * y + 0.5), false};
    }
}

// The unit square onto the quadrilateral, as a projective matrix.
void SquareToQuad(const Node (&q)[4], double m[3][3]) {
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dx3 = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y, dy3 = q[0].y - q[1].y + q[2].y - q[3].y;
    double g = 0, h = 0;
    if (dx3 != 0 || dy3 != 0) {
        const double det = dx1 * dy2 - dx2 * dy1;
        g = (dx3 * dy2 - dx2 * dy3) / det;
        h = (dx1 * dy3 - dx3 * dy1) / det;
    }
    const double r[3][3] = {{q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x},
                            {q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y},
                            {g, h, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

// Where pixman's pixels go: a strip of rows used again for each band (the
// whole picture is never held), the strips' rows copied on into a fresh tile
// store of the bounds' size as a commit's pixels go into its new layer, or
// one picture of the bounds' size that pixman makes (its memory new, as a
// program holding the result would have it).
enum class PixmanSink { strips, stored, whole };

// pixman drawing the layer through the frame with the bilinear filter: destination pixel (x, y) of
// the frame's bounds samples the source through the inverse of the map from
// the source rectangle to the corners, into `sink`.
double PixmanThroughFrame(const Node (&corners)[4], PixmanSink sink) {
    double m[3][3];
    SquareToQuad(corners, m);
    pixman_f_transform_t forward;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) forward.m[i][j] = m[i][j];
    // Source pixels to the unit square first.
    pixman_f_transform_t unit, toFrame, back;
    pixman_f_transform_init_scale(&unit, 1.0 / kWidth, 1.0 / kHeight);
    pixman_f_transform_multiply(&toFrame, &forward, &unit);
    double minX = corners[0].x, minY = corners[0].y, maxX = minX, maxY = minY;
    for (const Node& n : corners) {
        minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
        minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
    }
    pixman_f_transform_t shift;
    pixman_f_transform_init_translate(&shift, -minX, -minY);
    pixman_f_transform_t toBounds;
    pixman_f_transform_multiply(&toBounds, &shift, &toFrame);
    if (!pixman_f_transform_invert(&back, &toBounds)) return -1;
    pixman_transform_t fixedBack;
    if (!pixman_transform_from_pixman_f_transform(&fixedBack, &back)) return -1;
    const int dw = int(maxX - minX) + 1, dh = int(maxY - minY) + 1;

    const double start = ThreadMs();
    auto* data = const_cast<uint32_t*>(PixmanSource().data());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, data, kWidth * 4);
    pixman_image_set_transform(src, &fixedBack);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    if (sink == PixmanSink::whole) {
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, nullptr, 0);
        if (dst != nullptr) {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
            benchmark::DoNotOptimize(pixman_image_get_data(dst));
            pixman_image_unref(dst);
        }
        pixman_image_unref(src);
        return ThreadMs() - start;
    }
    std::vector<uint32_t> strip(size_t(dw) * kStrip);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, kStrip, strip.data(), dw * 4);
    RIP::IPictureDatabase* into = sink == PixmanSink::stored
                                      ? tile_store::create(short(dw), short(dh), 0xFF000000u, RIP::tile_data_pixels, 0, 0)
                                      : nullptr;
    for (int top = 0; top < dh; top += kStrip) {
        const int rows = std::min(kStrip, dh - top);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, top, 0, 0, 0, 0, dw, rows);
        benchmark::DoNotOptimize(strip.data());
        for (int r = 0; into && r < rows; ++r)
            if (!tile_store::put_row(into, top + r, 0, dw, strip.data() + size_t(r) * size_t(dw))) break;
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    const double ms = ThreadMs() - start;
    if (into) tile_store::dispose(into);
    return ms;
}

// A plain copy of every row of the layer's tiles into a fresh store.
double PlainCopy(Picture::layer* l) {
    const double start = ThreadMs();
    RIP::IPictureDatabase* copy = tile_store::create(kWidth, kHeight, 0xFF000000u, RIP::tile_data_pixels, 0, 0);
    std::vector<uint32_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        if (!tile_store::get_row(l->pixel_db.get(), y, 0, kWidth, row.data()) ||
            !tile_store::put_row(copy, y + 21, 37, kWidth - 37, row.data()))
            break;
    }
    const double ms = (ThreadMs() - start);
    tile_store::dispose(copy);
    return ms;
}

// Who the commit is measured beside: pixman through the frame (an affine or
// a projective map, whichever the corners make), or a plain copy.
enum class Peer { pixman, copy };

void Commit(benchmark::State& state, const Node (&corners)[4], Peer peer) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Picture::layer* source = program.image();
    // Tile slots the pool's arena hands out and page faults taken during the
    // timed commits: both stay at 0 while the commits reuse the pool's tiles.
    double warm = 0;
    const RIP::TileStoreProbe pool(RIP::ITileManager::instance());
    RIP::TileArena& arena = pool->TileMemory();
    double newSlots = 0, faults = 0, firstFaults = 0, firstSlots = 0, firstAhead = 0;
    // One commit: opened and framed untimed, applied, undone untimed; false
    // (with the error given) when it could not run.
    const auto commitOnce = [&](double& ms) {
        c->set_selected_cruiser(source);
        source->selected = true;
        T::TransformSession session;
        T::TransformSession::Options options;
        options.threads = 1;
        options.fullPreview = false; // the commit alone is measured
        if (!session.Open(c, nullptr, options)) {
            state.SkipWithError("the transform could not be opened");
            return false;
        }
        Node centre{kWidth / 2.0, kHeight / 2.0, false};
        session.SetFrame(corners, centre);
        // As after a drag of the frame: the plane the commit reads into and
        // the pool's tiles are made.
        T::TransformSession::WaitForPlanesAhead(30.0);
        pool->WaitForTilesAhead(30.0);
        const uint64_t aheadBefore = pool->AheadTaken();
        const uint64_t slotsBefore = arena.SlotsHandedOut();
        const long faultsBefore = ThreadMinorFaults();
        const double start = ThreadMs();
        const bool applied = session.Apply();
        ms += ThreadMs() - start;
        if (&ms == &warm) firstAhead = double(pool->AheadTaken() - aheadBefore);
        if (&ms != &warm) {
            faults += double(ThreadMinorFaults() - faultsBefore);
            newSlots += double(arena.SlotsHandedOut() - slotsBefore);
        } else {
            firstFaults = double(ThreadMinorFaults() - faultsBefore);
            firstSlots = double(arena.SlotsHandedOut() - slotsBefore);
        }
        if (!applied) {
            state.SkipWithError("the commit did not complete");
            return false;
        }
        Picture::undo(true);
        return true;
    };
    const auto theirs = [&] {
        return peer == Peer::copy ? PlainCopy(source) : PixmanThroughFrame(corners, PixmanSink::strips);
    };
    // The process's first commit takes the tiles the later ones reuse: one of
    // each side runs untimed first, ours once the tiles the opened document
    // asked for are made.
    pool->WaitForTilesAhead(30.0);
    if (!commitOnce(warm)) return;
    const double aheadMs = pool->AheadSeconds() * 1e3, planeMs = T::TransformSession::PlanesAheadSeconds() * 1e3;
    const double madeAhead = double(pool->AheadMade());
    // pixman's words are made from the layer's before its first run, as ours
    // are in the layer before our first: the conversion is the benchmark's
    // work, not pixman's.
    if (peer == Peer::pixman) (void)PixmanSource();
    const double theirsFirst = theirs();
    // The same first run with the whole result held, in memory pixman makes:
    // the work of a first commit, whose new layer's tiles are new memory.
    const double theirsFirstWhole = peer == Peer::pixman ? PixmanThroughFrame(corners, PixmanSink::whole) : 0;
    double oursMs = 0, theirsMs = 0, storedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool done = commitOnce(oursMs);
        state.ResumeTiming();
        if (!done) return;
        theirsMs += theirs();
        if (peer == Peer::pixman) storedMs += PixmanThroughFrame(corners, PixmanSink::stored);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["theirs_ms"] = theirsMs / n;
    // The untimed first runs: the commit that maps the pool's tile memory where the benchmark
    // runs first in its process (alone in a filter), beside the peer's own first run.
    state.counters["first_ms"] = warm;
    state.counters["first_theirs_ms"] = theirsFirst;
    state.counters["first_speedup"] = warm > 0 ? theirsFirst / warm : 0;
    if (peer == Peer::pixman) {
        state.counters["first_theirs_whole_ms"] = theirsFirstWhole;
        state.counters["first_speedup_whole"] = warm > 0 ? theirsFirstWhole / warm : 0;
    }
    // The pool's thread's processor time until just after the first commit
    // (the tiles for the document's first operations, made again behind the
    // image layer's and the commit's), the plane thread's (the first
    // commit's plane), and the first commit counted with both: its plane and
    // the tiles it took, at the pool thread's cost per tile.
    state.counters["ahead_ms"] = aheadMs;
    state.counters["plane_ahead_ms"] = planeMs;
    state.counters["first_ahead_tiles"] = firstAhead;
    const double perTile = madeAhead > 0 ? aheadMs / madeAhead : 0;
    state.counters["first_speedup_with_ahead"] = theirsFirst / (warm + planeMs + firstAhead * perTile);
    state.counters["first_page_faults"] = firstFaults;
    state.counters["first_new_slots"] = firstSlots;
    state.counters["new_slots"] = newSlots / n;
    state.counters["page_faults"] = faults / n;
    // Above 1: ours is faster.
    state.counters["speedup"] = oursMs > 0 ? theirsMs / oursMs : 0;
    // The nearest equal work: a commit's pixels end in the tiles of a new
    // layer, pixman's strips here in a fresh tile store of the same size.
    // Equal work: both sides write into a store made fresh each run, whose
    // tiles come from the pool the earlier runs filled.
    if (peer == Peer::copy) state.SetLabel("peer: plain copy into a fresh tile store, tiles from the pool as ours");
    if (peer == Peer::pixman) {
        state.counters["stored_ms"] = storedMs / n;
        state.counters["speedup_stored"] = oursMs > 0 ? storedMs / oursMs : 0;
    }
}

void BM_TransformCommitTurn30Scale130(benchmark::State& state) {
    Node corners[4];
    TurnedFrame(30, 1.3, corners);
    Commit(state, corners, Peer::pixman);
}
BENCHMARK(BM_TransformCommitTurn30Scale130)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scaled about the centre without a turn: halved, every target pixel on a
// corner of the cells, and enlarged 1.7 times.
void BM_TransformCommitHalved(benchmark::State& state) {
    Node corners[4];
    TurnedFrame(0, 0.5, corners);
    Commit(state, corners, Peer::pixman);
}
BENCHMARK(BM_TransformCommitHalved)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransformCommitEnlarged170(benchmark::State& state) {
    Node corners[4];
    TurnedFrame(0, 1.7, corners);
    Commit(state, corners, Peer::pixman);
}
BENCHMARK(BM_TransformCommitEnlarged170)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransformCommitPerspective(benchmark::State& state) {
    const Node corners[4] = {{600, 0, false}, {3400, 0, false}, {4000, 3000, false}, {0, 3000, false}};
    Commit(state, corners, Peer::pixman);
}
BENCHMARK(BM_TransformCommitPerspective)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransformCommitMove(benchmark::State& state) {
    const Node corners[4] = {{37, 21, false}, {kWidth + 37, 21, false}, {kWidth + 37, kHeight + 21, false},
                             {37, kHeight + 21, false}};
    Commit(state, corners, Peer::copy);
}
BENCHMARK(BM_TransformCommitMove)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole-layer mirror left to right, beside a plain copy of the tiles.
void BM_TransformCommitFlip(benchmark::State& state) {
    const Node corners[4] = {{kWidth, 0, false}, {0, 0, false}, {0, kHeight, false}, {kWidth, kHeight, false}};
    Commit(state, corners, Peer::copy);
}
BENCHMARK(BM_TransformCommitFlip)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the transform on the whole layer, the painter's first look at it:
// the layer lifted into the preview and the first preview drawn into the
// document, at 100 % (every pixel) and at the zoom that fits the layer into a
// 1920-pixel-wide window (every third); the transform is cancelled untimed
// after each open, and the layer is as it was.
void BM_TransformOpen(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const int zoom = c->zoom;
    c->zoom = state.range(0) == 100 ? 65536 : 1920 * 65536 / kWidth;
    double ms = 0, firstMs = -1;
    for (auto _ : state) {
        T::TransformSession session;
        T::TransformSession::Options options;
        options.threads = 1;
        const double start = ThreadMs();
        const bool opened = session.Open(c, nullptr, options);
        ms += ThreadMs() - start;
        if (firstMs < 0) firstMs = ms;
        if (!opened) {
            state.SkipWithError("the transform could not be opened");
            break;
        }
        state.PauseTiming();
        session.Cancel();
        T::TransformSession::WaitForPlanesAhead(30.0);
        state.ResumeTiming();
    }
    c->zoom = zoom;
    state.counters["open_ms"] = ms / double(state.iterations());
    // The first open of the run: in a process of its own, the first that
    // takes the memory of the preview's stores.
    state.counters["first_open_ms"] = firstMs;
}
BENCHMARK(BM_TransformOpen)->Arg(100)->Arg(48)->Unit(benchmark::kMillisecond)->Iterations(4);

// One drag step of the top-right corner, turning the frame a little more
// each step; the thread's time it took is added to `ms`.
bool TimedTurnStep(T::TransformSession& session, int step, double& ms) {
    const double start = ThreadMs();
    const bool dragged = session.DragTo(T::DragKind::rotate, T::DragRoles::ForCorner(1), 0, Node{kWidth, 0},
                                        Node{kWidth, double(10 * (step % 50))}, false);
    ms += ThreadMs() - start;
    return dragged;
}

// One drag step of the open transform at the zoom that fits the layer into
// a 1920-pixel-wide window: the frame reshaped and the preview drawn again.
void BM_TransformPreviewDragStep(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const int zoom = c->zoom;
    c->zoom = 1920 * 65536 / kWidth;
    T::TransformSession session;
    T::TransformSession::Options options;
    options.threads = 1;
    // Opening draws the first preview: what the painter waits for before the frame shows.
    const double openStart = ThreadMs();
    if (!session.Open(c, nullptr, options)) {
        state.SkipWithError("the transform could not be opened");
        return;
    }
    state.counters["open_ms"] = ThreadMs() - openStart;
    double ms = 0;
    int step = 0;
    for (auto _ : state) {
        session.BeginDrag();
        if (!TimedTurnStep(session, ++step, ms)) {
            state.SkipWithError("the drag did not apply");
            break;
        }
    }
    session.Cancel();
    c->zoom = zoom;
    state.counters["step_ms"] = ms / double(state.iterations());
}
BENCHMARK(BM_TransformPreviewDragStep)->Unit(benchmark::kMillisecond)->Iterations(20);

// The document shown unturned at `zoom` in a window of `window`, its
// origin at the window's; the view it had comes back when this goes, also
// when the benchmark stops early.
class WholeLayerView {
public:
    WholeLayerView(Picture::canvas* c, int32_t zoom, Rect window)
        : mCanvas(c), mZoom(c->zoom), mWindow(c->window_rect) {
        for (int i = 0; i < 2; ++i) mCentres[0][i] = c->window_centre[i], mCentres[1][i] = c->picture_centre[i];
        for (int i = 0; i < 4; ++i) mRotation[i] = c->rotation_matrix[i];
        c->zoom = zoom;
        const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
        for (int i = 0; i < 4; ++i) c->rotation_matrix[i] = identity[i];
        c->picture_centre[0] = c->picture_centre[1] = c->picture_offset[0] = c->picture_offset[1] = 0;
        c->window_centre[0] = c->window_centre[1] = c->window_offset[0] = c->window_offset[1] = 0;
        c->window_rect = window;
        c->update_transforms();
    }
    ~WholeLayerView() {
        mCanvas->zoom = mZoom;
        mCanvas->window_rect = mWindow;
        for (int i = 0; i < 2; ++i)
            mCanvas->window_centre[i] = mCentres[0][i], mCanvas->picture_centre[i] = mCentres[1][i];
        for (int i = 0; i < 4; ++i) mCanvas->rotation_matrix[i] = mRotation[i];
        mCanvas->update_transforms();
    }
    WholeLayerView(const WholeLayerView&) = delete;
    WholeLayerView& operator=(const WholeLayerView&) = delete;

private:
    Picture::canvas* mCanvas;
    int32_t mZoom;
    Rect mWindow;
    int32_t mCentres[2][2], mRotation[4];
};

// Drag steps as the window does them: a 1600 x 1000 view that shows the
// whole layer (zoom 1/3), the mouse-down keeping the frame once and each
// mouse move turning it further; step_ms is one move, release_ms the
// full-resolution preview drawn again when the button comes up.
void BM_TransformPreviewDragView(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const WholeLayerView shown(c, 1000 * 65536 / kHeight, Rect{0, 0, 1000, 1600});
    T::TransformSession session;
    T::TransformSession::Options options;
    options.threads = 1;
    const double openStart = ThreadMs();
    if (!session.Open(c, nullptr, options)) {
        state.SkipWithError("the transform could not be opened");
        return;
    }
    state.counters["open_ms"] = ThreadMs() - openStart;
    double ms = 0, releaseMs = 0;
    int step = 0;
    for (auto _ : state) {
        session.BeginDrag();
        bool dragged = true;
        for (int move = 0; move < 10 && dragged; ++move) dragged = TimedTurnStep(session, ++step, ms);
        if (!dragged) {
            state.SkipWithError("the drag did not apply");
            break;
        }
        const double start = ThreadMs();
        session.EndDrag();
        releaseMs += ThreadMs() - start;
    }
    session.Cancel();
    state.counters["step_ms"] = ms / double(10 * state.iterations());
    state.counters["release_ms"] = releaseMs / double(state.iterations());
}
BENCHMARK(BM_TransformPreviewDragView)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same drag steps with the screen preview: the frame reshaped and the
// silhouette sampled again into a view that shows the whole layer at that
// zoom (1920 x 1440 window pixels) on the given number of threads; the
// document is not touched.
void BM_TransformScreenPreviewDragStep(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const WholeLayerView shown(c, 1920 * 65536 / kWidth, Rect{0, 0, 1440, 1920});
    const T::ScreenView view = T::ScreenViewOf(*c);
    T::TransformSession session;
    T::TransformSession::Options options;
    options.threads = 1;
    options.fullPreview = false;
    T::CTransformScreenPreview preview;
    preview.SetThreads(unsigned(state.range(0)));
    if (!session.Open(c, nullptr, options) || !preview.Build(session.Previews(), session.Handles())) {
        state.SkipWithError("the transform could not be opened");
        return;
    }
    double ms = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        session.BeginDrag();
        // Wall time: the silhouette may be sampled on several threads.
        const auto start = std::chrono::steady_clock::now();
        const bool dragged = session.DragTo(T::DragKind::rotate, T::DragRoles::ForCorner(1), 0, Node{kWidth, 0},
                                            Node{kWidth, double(10 * (step % 50))}, false);
        const bool sampled = preview.UpdatePreviewPixels(view);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!dragged || !sampled) {
            state.SkipWithError("the drag did not apply");
            break;
        }
        benchmark::DoNotOptimize(preview.Pixels());
    }
    session.Cancel();
    state.counters["step_ms"] = ms / double(state.iterations());
}
BENCHMARK(BM_TransformScreenPreviewDragStep)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace transform_bench
