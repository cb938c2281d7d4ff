// The display's kept composite: tiles made on demand and checked against the change stamps of the
// cells they were made from, and the window rectangles a zoomed-out view keeps.
#include "picture/display_pyramid.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "picture/picture.h"
#include "picture/tile_store.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// Folds v into a running hash. The result depends on order, so the same sources stacked the other
// way round give another signature. The added constant makes a v of 0 stir the hash too, so a
// missing cell still counts as a step.
inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// Words in one tile buffer. Each tile buffer made or dropped moves `held` by this many 32-bit
// words, so allocation and accounting must both use it.
constexpr size_t kWords = size_t(RIP::kTileSize) * size_t(RIP::kTileSize);

// h mixed with the change stamps of the source's cells under the canvas rectangle (top, left,
// bottom, right) in the plane's databases; h itself where the source does not meet it.
uint64_t MixSourceCells(uint64_t h, display_pyramid::plane which, const display_pyramid::source& s, int top,
                        int left, int bottom, int right) {
    const picture* p = s.p;
    // Heights read a layer's colours only where its depth method takes them.
    const auto* asLayer = dynamic_cast<const layer*>(p);
    const bool colours = which == display_pyramid::colour || (asLayer != nullptr && asLayer->depth_method == 3);
    const picture_database* planes[2] = {
        colours ? &p->pixel_db : nullptr,
        which == display_pyramid::heights && p->has_impasto_heights() ? &p->depth_db : nullptr};
    // Moves the canvas rectangle into the source's own pixels and clips it there. For a source at
    // v = 100, canvas rows 0 to 50 give t = 0 and b = -50, so the source adds nothing to the hash.
    const int t = std::max(0, top - s.v), l = std::max(0, left - s.h);
    const int b = std::min<int>(p->height, bottom - s.v), r = std::min<int>(p->width, right - s.h);
    if (b <= t || r <= l) return h;
    for (const picture_database* db : planes) {
        if (db == nullptr || !db->valid()) continue;
        RIP::IPictureDatabase* d = db->get();
        // The database's address goes in first, so swapping in another database changes the hash
        // even where the cells' stamps agree.
        h = Mix(h, reinterpret_cast<uintptr_t>(d));
        for (int y = t / RIP::kTileSize; y <= (b - 1) / RIP::kTileSize; ++y)
            for (int x = l / RIP::kTileSize; x <= (r - 1) / RIP::kTileSize; ++x) {
                const RIP::ITileControl* control = tile_store::tile_control(d, x, y);
                // The stamp is combined with the control's address, so a replaced cell carrying
                // the same stamp still shows as a change; an absent cell counts as 0.
                h = Mix(h, control ? control->ChangeStamp() ^ reinterpret_cast<uintptr_t>(control) : 0);
            }
    }
    return h;
}

} // namespace

// Each thread has its own pair, null at first, so a value set on one thread is not seen on
// another.
thread_local const picture* display_pyramid::compose_to = nullptr;
thread_local const picture* display_pyramid::compose_from = nullptr;

// Must come before the frame's other calls: it sets the sources and stack values that signatures
// are built from. Tiles survive from frame to frame while the size stays the same, and their
// signatures decide later whether they still hold. A new size drops everything.
void display_pyramid::begin_frame(int w, int h, std::vector<source> list, const uint64_t (&stacks)[2]) {
    if (w != width || h != height) {
        clear();
        width = w;
        height = h;
        // Rounds up, so a partly covered last column or row gets a tile: a canvas one pixel wider
        // than a tile has two columns.
        across = (w + RIP::kTileSize - 1) / RIP::kTileSize;
        down = (h + RIP::kTileSize - 1) / RIP::kTileSize;
        for (auto& plane : tiles) plane.resize(size_t(across) * size_t(down));
    }
    sources = std::move(list);
    stack[0] = stacks[0];
    stack[1] = stacks[1];
    // From here `pixels` returns null for each tile until `prepare` has run for it in this frame.
    ++frame;
}

display_pyramid::tile* display_pyramid::At(plane which, int column, int row) {
    if (column < 0 || row < 0 || column >= across || row >= down) return nullptr;
    return &tiles[which][size_t(row) * size_t(across) + size_t(column)];
}

const display_pyramid::tile* display_pyramid::At(plane which, int column, int row) const {
    if (column < 0 || row < 0 || column >= across || row >= down) return nullptr;
    return &tiles[which][size_t(row) * size_t(across) + size_t(column)];
}

// The stack, then the stamps of every cell of every source under the tile: a cell that changed,
// came or went changes the signature.
uint64_t display_pyramid::Signature(plane which, int column, int row) const {
    return Signature(which, column, row, sources.size(), stack[which]);
}

// The signature of the first `count` sources under the tile, started from `seed`.
uint64_t display_pyramid::Signature(plane which, int column, int row, size_t count, uint64_t seed) const {
    // The plane is part of the hash, so the colour and height tiles of one place don't share a
    // signature.
    uint64_t h = Mix(seed, uint64_t(which));
    const int top = row * RIP::kTileSize, left = column * RIP::kTileSize;
    const int bottom = std::min(top + RIP::kTileSize, height), right = std::min(left + RIP::kTileSize, width);
    for (size_t k = 0; k < count && k < sources.size(); ++k)
        h = MixSourceCells(h, which, sources[k], top, left, bottom, right);
    return h;
}

// Keeps, beside a colour tile, a second buffer for the first `split` sources only, remade when
// their cells, `split` or `split_stack` change. There must be at least one source on each side of
// the split, otherwise the result is null. The tile owns the buffer, which lasts until `end_frame`
// or `clear` drops it.
const uint32_t* display_pyramid::below_split(int column, int row, const std::function<bool(uint32_t* out)>& make) {
    tile* t = At(colour, column, row);
    if (t == nullptr || split == 0 || split >= sources.size()) return nullptr;
    const uint64_t signature = Signature(colour, column, row, split, Mix(split_stack, split));
    if (t->below && t->below_signature == signature) return t->below.get();
    if (!t->below) {
        t->below.reset(new (std::nothrow) uint32_t[kWords]);
        if (!t->below) return nullptr;
        held += kWords * sizeof(uint32_t);
    }
    // Cleared before making, because a failed `make` may leave the buffer half written; the old
    // signature must not vouch for it later.
    t->below_signature = 0;
    if (!make(t->below.get())) return nullptr;
    t->below_signature = signature;
    return t->below.get();
}

// The stamps of each source's cells under the canvas tiles meeting the area, hashed by source
// once a frame: the frame's several signatures of one area (first sources or all, other seeds)
// read the cells once.
uint64_t display_pyramid::area_signature(plane which, int top, int left, int bottom, int right, size_t count,
                                         uint64_t seed) const {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, height);
    right = std::min(right, width);
    uint64_t h = Mix(seed, uint64_t(count));
    if (bottom <= top || right <= left) return h;
    // The canvas tiles meeting the area.
    const int tileTop = top / RIP::kTileSize * RIP::kTileSize, tileLeft = left / RIP::kTileSize * RIP::kTileSize;
    // Widens the area to whole tiles, so nearby areas share a memo. If the tile side were 256,
    // rows 300 to 600 would become 256 to 768, or the canvas height if that is less.
    const int tileBottom = std::min(height, ((bottom - 1) / RIP::kTileSize + 1) * RIP::kTileSize);
    const int tileRight = std::min(width, ((right - 1) / RIP::kTileSize + 1) * RIP::kTileSize);
    area_memo& memo = memos[which];
    const int key[4] = {tileTop, tileLeft, tileBottom, tileRight};
    if (memo.frame != frame || !std::equal(key, key + 4, memo.area)) {
        // Marks the memo as unusable while it is refilled; `begin_frame` has counted at least once
        // by then, so 0 matches no frame.
        memo.frame = 0;
        memo.sources.clear();
        for (const source& s : sources)
            memo.sources.push_back(MixSourceCells(Mix(uint64_t(which), reinterpret_cast<uintptr_t>(s.p)), which, s,
                                                  tileTop, tileLeft, tileBottom, tileRight));
        std::copy(key, key + 4, memo.area);
        memo.frame = frame;
    }
    for (size_t k = 0; k < count && k < memo.sources.size(); ++k) h = Mix(h, memo.sources[k]);
    return h;
}

// Counts capacity rather than size, since that is the memory really kept. These bytes are separate
// from `held`.
size_t display_pyramid::view_bytes() const {
    size_t bytes = 0;
    for (const auto& v : views) {
        bytes += (v->frame.capacity() + v->below.capacity() + v->normals.capacity()) * sizeof(uint32_t) +
                 v->shading.bytes();
        bytes += v->runs.bytes() + v->drag.bytes();
    }
    return bytes;
}

// Finds or makes the part for `key`, sized to `words`. An unchanged size keeps the contents and
// signatures; a new size zeroes both, so the caller must draw again. The pointer stays good while
// other parts come and go, but a later call for another key may evict this part.
display_pyramid::view_part* display_pyramid::view_rectangle(uint64_t key, size_t words) {
    ++view_uses;
    view_part* found = nullptr;
    for (auto& v : views)
        if (v->key == key) found = v.get();
    if (found == nullptr) {
        views.push_back(std::make_unique<view_part>());
        found = views.back().get();
        found->key = key;
    }
    found->used = view_uses;
    try {
        if (found->frame.size() != words) {
            found->frame.assign(words, 0);
            found->below.assign(words, 0);
            found->normals.clear();
            found->shading.clear();
            found->runs = layer_run_tapes{};
            found->drag = layer_run_tapes{};
            found->drag_signature = 0;
            found->frame_signature = found->below_signature = found->normals_signature = found->runs_signature =
                found->untaped_signature = 0;
        }
    } catch (const std::bad_alloc&) {
        // A part that got only some of its buffers is removed whole, so no later call finds it
        // half sized.
        std::erase_if(views, [found](const auto& v) { return v.get() == found; });
        return nullptr;
    }
    // Beyond the budget, or beyond kViewParts parts (small rectangles drawn once each), the parts
    // used longest ago go (never the one asked for).
    while (views.size() > 1 && (views.size() > kViewParts || view_bytes() > kViewBudgetBytes)) {
        auto oldest = views.end();
        for (auto it = views.begin(); it != views.end(); ++it)
            if (it->get() != found && (oldest == views.end() || (*it)->used < (*oldest)->used)) oldest = it;
        if (oldest == views.end()) break;
        views.erase(oldest);
    }
    return found;
}

// The signature stays behind, but with `current` off the next `prepare` makes the pixels again.
void display_pyramid::Drop(tile& t) {
    if (t.pixels) held -= kWords * sizeof(uint32_t);
    t.pixels.reset();
    t.current = false;
}

// Makes the tile only if its signature changed or it has no finished pixels. The new signature is
// stored before `make` runs, yet a failure leaves `current` off, so the next call tries again.
bool display_pyramid::prepare(plane which, int column, int row, const maker& make) {
    tile* t = At(which, column, row);
    if (t == nullptr) return false;
    const uint64_t signature = Signature(which, column, row);
    if (signature != t->signature) {
        t->current = false;
        t->signature = signature;
    }
    t->used = frame;
    if (t->current) return true;
    if (!t->pixels) {
        t->pixels.reset(new (std::nothrow) uint32_t[kWords]);
        if (!t->pixels) return false;
        held += kWords * sizeof(uint32_t);
    }
    uint32_t* out = t->pixels.get();
    if (!make(which, row * RIP::kTileSize, column * RIP::kTileSize, out)) return false;
    ++made_count[which];
    // Beyond the canvas edge the last column and row repeat.
    const int w = std::min(RIP::kTileSize, width - column * RIP::kTileSize);
    const int h = std::min(RIP::kTileSize, height - row * RIP::kTileSize);
    for (int y = 0; y < h && w < RIP::kTileSize; ++y)
        std::fill(out + size_t(y) * RIP::kTileSize + w, out + size_t(y + 1) * RIP::kTileSize, out[size_t(y) * RIP::kTileSize + w - 1]);
    // Runs after the columns are filled, so the row it copies is already complete to its right
    // edge.
    for (int y = h; y < RIP::kTileSize; ++y)
        std::memcpy(out + size_t(y) * RIP::kTileSize, out + size_t(h - 1) * RIP::kTileSize, RIP::kTileSize * sizeof(uint32_t));
    t->current = true;
    return true;
}

void display_pyramid::DropBelow(tile& t) {
    if (t.below) held -= kWords * sizeof(uint32_t);
    t.below.reset();
    t.below_signature = 0;
}

// Gives only tiles prepared in the current frame, so pixels not yet checked against the sources
// are never handed out.
const uint32_t* display_pyramid::pixels(plane which, int column, int row) const {
    const tile* t = At(which, column, row);
    if (t == nullptr || t->used != frame || !t->current) return nullptr;
    return t->pixels.get();
}

// Trims tile buffers to the budget, longest unused first. In frame 10, a tile last used in frame 8
// may go but one from frame 9 stays, so `held` can remain above the budget.
void display_pyramid::end_frame() {
    if (held <= kBudgetBytes) return;
    std::vector<tile*> old;
    for (auto& plane : tiles)
        for (tile& t : plane)
            if (t.used + 1 < frame && (t.pixels || t.below)) // not this frame's nor the last one's
                old.push_back(&t);
    std::sort(old.begin(), old.end(), [](const tile* a, const tile* b) { return a->used < b->used; });
    for (tile* t : old) {
        if (held <= kBudgetBytes) break;
        Drop(*t);
        DropBelow(*t);
    }
}

// Buffers are dropped one by one before the planes are emptied, which keeps `held` right. `frame`
// is not reset, so a memo from before cannot match a later frame.
void display_pyramid::clear() {
    for (auto& plane : tiles)
        for (tile& t : plane) {
            Drop(t);
            DropBelow(t);
        }
    for (auto& plane : tiles) plane.clear();
    views.clear();
    split = 0;
    split_attributes.clear();
    window_frames = 0;
    width = height = across = down = 0;
    band_kept = false;
}

} // namespace Zantiq::Orvella::Picture
