// The weaving: its default draft, the expansion of its texts, the drawdown
// cache, the current weaving of the program and the painting of cloth, flat
// or shaded, for fills and previews.
#include "content/types/weaving.h"

#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "content/types/weave_language.h"
#include "platform/core/main_thread.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Zantiq::Orvella::Content {

namespace {

// Entry i belongs to the letter at position i + 1 of kDefaultColorLetters, as index conversion
// subtracts one: K has position 1, so index 0 and black; W has index 1 and white.
constexpr uint32_t kDefaultPalette[11] = {0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
                                          0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF};
constexpr std::size_t kMaxText = 1023;

// Floor division, so that cells left of or above the origin are cells too.
int FloorDiv(int a, int b) {
    // The divisor must be positive. FloorDiv(-1, 3) is -((1 + 2) / 3) = -1, where plain division
    // would give 0 and merge the cell left of the origin with cell 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A rectangle in plain integers (the fill rows can reach past 16 bits).
struct Area {
    int top, left, bottom, right;
};

} // namespace

weaving::weaving() {
    TKvoStringUTF8 untitled;
    GetIndexString(untitled, 1, 6);
    name = untitled;
    // Letters, palette and tie-up come first because expand_texts at the end turns the colour
    // texts into pixels through them. The + 1 copies the terminating NUL.
    std::memcpy(color_letters, kDefaultColorLetters, std::strlen(kDefaultColorLetters) + 1);
    std::memcpy(palette, kDefaultPalette, sizeof kDefaultPalette);
    // An eight-shaft twill: treadle t lifts shafts t, t + 1 and t + 3.
    unsigned mask = 11;
    for (int t = 0; t < shaft_count; ++t) {
        for (int s = 0; s < shaft_count; ++s) tieup[t][s] = (mask >> s) & 1u;
        // Rotates the mask within shaft_count bits, so lifts wrap around: treadle 5 would lift 5,
        // 6 and 8, and bit 8 comes back as shaft 0.
        mask = ((mask << 1) | (mask >> (shaft_count - 1))) & ((1u << shaft_count) - 1);
    }
    expand_texts();
}

weaving::~weaving() = default;

void weaving::set_texts(const std::string& threadingText, const std::string& warpColors,
                        const std::string& treadlingText, const std::string& weftColors) {
    // Only the texts change here; sequences, colours and drawdown stay as they were until
    // expand_texts runs.
    threading_text = threadingText.substr(0, kMaxText);
    warp_color_text = warpColors.substr(0, kMaxText);
    treadling_text = treadlingText.substr(0, kMaxText);
    weft_color_text = weftColors.substr(0, kMaxText);
}

void weaving::expand_texts() {
    // The drawdown of the old sequences no longer holds.
    free_drawdown();
    // Each expand_pattern call sets its own alphabet, so shaft and colour texts can follow one
    // another. A failed text empties its vector, which makes the length 0; later code tests for
    // that before taking a remainder.
    expand_pattern(threading_text.c_str(), kShaftAlphabet, threading);
    threading_length = int16_t(threading.size());
    drawdown_cols = threading_length;
    expand_pattern(treadling_text.c_str(), kShaftAlphabet, treadling);
    treadling_length = int16_t(treadling.size());
    drawdown_rows = treadling_length;
    // The colour letters are a NUL-terminated text of at most 255 letters.
    char letters[kColorLettersSize];
    std::memcpy(letters, color_letters, sizeof letters);
    letters[kColorLettersSize - 1] = 0;
    auto colours = [&](const std::string& text, std::vector<uint8_t>& indices, int16_t& count,
                       std::vector<uint32_t>& out) {
        expand_pattern(text.c_str(), letters, indices);
        count = int16_t(indices.size());
        out.resize(indices.size());
        // An index is one byte and the palette has 256 entries, so even 255, the index of the
        // alphabet's first character, stays inside the table.
        for (std::size_t i = 0; i < indices.size(); ++i) out[i] = palette[indices[i]];
    };
    colours(warp_color_text, warp_color_indices, warp_color_count, warp_colors);
    colours(weft_color_text, weft_color_indices, weft_color_count, weft_colors);
}

void weaving::free_drawdown() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. As the
    // allocated sizes survive, emptiness is what tells that there is no drawdown.
    std::vector<uint32_t>().swap(drawdown);
}

bool weaving::build_drawdown(int columns, int rows) {
    // Sizes above 32767 are refused because they are kept in int16_t fields.
    if (columns <= 0 || rows <= 0 || columns > 32767 || rows > 32767) return false;
    // One bit per end, rounded up to whole 32-bit words: 400 columns take 431 / 32 = 13 words a
    // row.
    const int words = (columns + 31) / 32;
    try {
        // Storage of the same size is reused without clearing; that works because the last loop
        // overwrites every word of every row.
        if (drawdown_cols_alloc != columns || drawdown_rows_alloc != rows || drawdown.empty()) {
            free_drawdown();
            drawdown_cols_alloc = int16_t(columns);
            drawdown_rows_alloc = int16_t(rows);
            drawdown_words = int16_t(words);
            drawdown.assign(std::size_t(rows) * std::size_t(words), 0u);
        }
        // One bit row per treadle, then each pick copies its treadle's row.
        // A shaft outside the tie-up is lifted by no treadle, and a treadle
        // outside the tie-up lifts nothing.
        const int treadles = std::clamp<int>(treadle_count, 0, kTieupSize);
        // At least one row is allocated, so the table is not empty even when there are no
        // treadles.
        std::vector<uint32_t> table(std::size_t(std::max(treadles, 1)) * std::size_t(words), 0u);
        for (int t = 0; t < treadles && threading_length > 0; ++t) {
            uint32_t* row = &table[std::size_t(t) * std::size_t(words)];
            for (int c = 0; c < columns; ++c) {
                // The threading repeats across the columns; the loop condition has already ruled
                // out a length of 0. Column 37 is stored in word 1, bit 5.
                const unsigned shaft = threading[std::size_t(c % threading_length)];
                if (shaft < unsigned(kTieupSize) && tieup[t][shaft]) row[c >> 5] |= 1u << (c & 31);
            }
        }
        for (int r = 0; r < rows; ++r) {
            uint32_t* out = &drawdown[std::size_t(r) * std::size_t(drawdown_words)];
            // With no treadling, 255 stands in as a treadle no tie-up can hold, so the row is
            // cleared and the weft lies on top throughout.
            const unsigned treadle = treadling_length > 0 ? treadling[std::size_t(r % treadling_length)] : 255u;
            if (treadle < unsigned(treadles))
                std::memcpy(out, &table[std::size_t(treadle) * std::size_t(words)], std::size_t(words) * 4);
            else std::fill(out, out + words, 0u);
        }
    } catch (const std::bad_alloc&) {
        // Either allocation can fail, so a drawdown already allocated but not yet filled is
        // dropped too; has_drawdown then reports false and the next build starts afresh.
        free_drawdown();
        return false;
    }
    return true;
}

// ---- the current weaving

weaving* weaving::instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    WeavingState& state = Weavings();
    if (state.current) return state.current.get();
    // Asking for the selected weave may select the library's default one,
    // which installs it (and so makes the current weaving) on the way.
    Weave* weave = nullptr;
    // The flag stops recursion: a call that arrives while the library is being asked skips the
    // library and makes a default weaving instead.
    if (!state.building) {
        state.building = true;
        WeaveLibrary* library = WeaveLibrary::Current();
        weave = library ? dynamic_cast<Weave*>(library->GetSelected(false)) : nullptr;
        state.building = false;
    }
    // Tested again because the selection above may have installed a weaving, which must not be
    // replaced.
    if (!state.current) {
        auto made = std::make_unique<weaving>();
        if (weave) weave->ToWeaving(made.get());
        state.current = std::move(made);
    }
    return state.current.get();
}

bool weaving::finalize_instance() {
    WeavingState& state = Weavings();
    if (!state.current) return false;
    // Pointers obtained from instance() dangle after this; the next instance() call builds a new
    // weaving.
    state.current.reset();
    return true;
}

bool weaving::open_weaving(const TKvoStringUTF8& key) {
    WeaveLibrary* library = WeaveLibrary::Current();
    if (!library) return false;
    auto* weave = dynamic_cast<Weave*>(library->GetItem(std::wstring(key)));
    if (!weave) return false;
    // Converts into a separate object and installs it only on success, so a failure leaves the
    // current weaving in place. Success destroys the old one, and pointers to it with it.
    auto made = std::make_unique<weaving>();
    if (!weave->ToWeaving(made.get())) return false;
    Weavings().current = std::move(made);
    return true;
}

// ---- rendering

uint32_t weave_dark(uint32_t v) {
    // Integer arithmetic rounds down: 0xFF becomes 510 / 3 = 170, or 0xAA.
    const uint32_t r = ((v >> 16) & 0xFF) * 2 / 3, g = ((v >> 8) & 0xFF) * 2 / 3, b = (v & 0xFF) * 2 / 3;
    return (r << 16) | (g << 8) | b;
}

namespace {

void Render(weaving& w, const Area& source, uint32_t* pixels, long stride, int destTop, int destLeft, int destWidth) {
    if (w.render_type != kWeaveFlat && w.render_type != kWeaveShaded) return;
    if (source.bottom <= source.top || source.right <= source.left) return;
    const int wt = w.warp_thickness, ws = w.warp_spacing, ft = w.weft_thickness, fs = w.weft_spacing;
    const int cw = wt + ws, ch = ft + fs;
    if (cw <= 0 || ch <= 0) return;
    const int col0 = FloorDiv(source.left, cw), row0 = FloorDiv(source.top, ch);
    // C and R are exclusive ends: with cells 3 wide and source.right 7, C is 6 / 3 + 1 = 3, so
    // columns 0 to 2 are painted.
    const int C = (source.right - 1) / cw + 1, R = (source.bottom - 1) / ch + 1;
    // A large enough drawdown is reused as it stands. After changing the tie-up or a sequence
    // directly, free or rebuild it, or the old interlacing is painted.
    if (C > w.drawdown_cols || R > w.drawdown_rows || !w.has_drawdown() || C > w.drawdown_cols_alloc ||
        R > w.drawdown_rows_alloc) {
        w.drawdown_cols = int16_t(std::max(C, 1));
        w.drawdown_rows = int16_t(std::max(R, 1));
        if (!w.build_drawdown(w.drawdown_cols, w.drawdown_rows)) return;
    }
    const int builtCols = w.drawdown_cols_alloc, builtRows = w.drawdown_rows_alloc;
    const bool shaded = w.render_type == kWeaveShaded;
    // A1 and A2 end the two shadow bands beside a weft thread, B1 and B2 those beside a warp
    // thread. Thickness 4 and spacing 6 give 6 and 8; the default 2 and 1 give 2 and 2, so no
    // shadow shows.
    const int A1 = std::min(ft + ft / 2, ft + fs / 3), A2 = std::min(2 * ft, ft + (2 * fs) / 3);
    const int B1 = std::min(wt + wt / 2, wt + ws / 3), B2 = std::min(2 * wt, wt + (2 * ws) / 3);
    const uint32_t G = w.background, darkG = weave_dark(G);
    const bool anyWarp = w.warp_color_count > 0, anyWeft = w.weft_color_count > 0;

    for (int r = row0; r < R; ++r) {
        const int y0 = std::max(r * ch, source.top), y1 = std::min(r * ch + ch, source.bottom);
        const bool rowInside = r >= 0 && r < builtRows;
        const uint32_t F = anyWeft && r >= 0 ? w.weft_colors[std::size_t(r % w.weft_color_count)] : G;
        const uint32_t darkF = weave_dark(F);
        for (int y = y0; y < y1; ++y) {
            // The source.left offset is taken out here, so line[x] can be indexed by weave
            // coordinate x directly.
            uint32_t* line = pixels + long(destTop + y - source.top) * stride + (destLeft - source.left);
            if (!rowInside) {
                // Starts at destLeft and stops at the destination's width or the end of the pixel
                // row, whichever comes first.
                std::fill(line + source.left, line + source.left + std::max(0L, std::min<long>(destWidth, stride - destLeft)), G);
                continue;
            }
            const int dy = y - r * ch;
            const uint32_t* bits = &w.drawdown[std::size_t(r) * std::size_t(w.drawdown_words)];
            for (int c = col0; c < C; ++c) {
                const int x0 = c * cw;
                const int xa = std::max(x0, source.left), xb = std::min(x0 + cw, source.right);
                // Takes bounds relative to the cell and clips them to the source. An empty or
                // reversed range paints nothing, so callers need not check theirs.
                auto run = [&](int from, int to, uint32_t colour) {
                    from = std::max(x0 + from, xa);
                    to = std::min(x0 + to, source.right);
                    for (int x = from; x < to; ++x) line[x] = colour;
                };
                if (c < 0 || c >= builtCols) {
                    run(0, xb - x0, G);
                    continue;
                }
                const bool warpUp = (bits[c >> 5] >> (c & 31)) & 1u;
                const uint32_t W = anyWarp ? w.warp_colors[std::size_t(c % w.warp_color_count)] : G;
                // Flat cloth gives the whole cell to the thread on top; thickness and spacing
                // matter only through the cell size.
                if (!shaded) {
                    run(0, xb - x0, warpUp ? W : F);
                    continue;
                }
                // The pixel row's band: on the weft, beside it, below it, in the gap.
                const int edge = std::min(cw, xb - x0);
                // With weft thickness 4 and spacing 6, dy 0 to 3 is band 0, 4 and 5 band 1, 6 and
                // 7 band 2, 8 and 9 band 3.
                const int band = dy < ft ? 0 : dy < A1 ? 1 : dy < A2 ? 2 : 3;
                // The weft passes under the warp and darkens beside it: with warp thickness 4 and
                // spacing 6, pixels 0 to 3 are warp, 4 and 5 dark weft, 6 to 9 plain weft.
                if (band == 0 && warpUp) {
                    run(wt, std::min(B1, edge), darkF);
                    run(std::max(B1, wt), edge, F);
                } else if (band == 0) {
                    run(0, edge, F);
                    // The weft covers the crossing, so the warp run at the end of the loop must be
                    // skipped.
                    continue;
                } else if (band < 3) {
                    run(wt, edge, darkG);
                } else {
                    run(wt, std::min(B2, edge), darkG);
                    run(std::max(B2, wt), edge, G);
                }
                // The warp is darkened only in the band next to a weft that lies over it.
                run(0, wt, band == 1 && !warpUp ? weave_dark(W) : W);
            }
        }
    }
}

} // namespace

void renderweaving(weaving& w, const Rect& source, uint32_t* pixels, int stride, const Rect& destination) {
    // The destination's bottom is not used: the source's height decides how many rows are written,
    // so the buffer must hold them.
    Render(w, {source.top, source.left, source.bottom, source.right}, pixels, stride, destination.top,
           destination.left, destination.right - destination.left);
}

void render_weaving_preview(uint32_t* pixels, int16_t height, int16_t width, weaving* w) {
    if (height <= 0 || width <= 0) return;
    if (!w) w = weaving::instance();
    if (!w) {
        std::fill(pixels, pixels + long(height) * width, 0xFFFFFFFFu);
        return;
    }
    const Rect area{0, 0, height, width};
    renderweaving(*w, area, pixels, width, area);
}

// ---- the fill source

bool weave_start(const Rect& rect) {
    WeavingState& state = Weavings();
    state.weave_rect = rect;
    weaving* w = weaving::instance();
    if (!w) {
        aborted = true;
        return false;
    }
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    // Pixel sizes serve as crossing counts. A cell is at least one pixel wide and high, so this
    // covers the rectangle and weave_get need not rebuild for each row: 100 pixels of 3-pixel
    // cells need only 34 columns.
    w->drawdown_cols = int16_t(width);
    w->drawdown_rows = int16_t(height);
    return w->build_drawdown(width, height);
}

void weave_get(int16_t y, int16_t x, int16_t count, uint32_t* pixels) {
    const Rect& r = Weavings().weave_rect;
    // A row outside the rectangle leaves the caller's pixels untouched.
    if (y >= r.bottom || y < r.top || count <= 0) return;
    weaving* w = weaving::instance();
    if (!w) return;
    // Plain int, as the difference of two 16-bit coordinates may not fit in 16 bits. An x left of
    // the rectangle gives negative columns, painted as background.
    const int sy = y - r.top, sx = x - r.left;
    const Area source{sy, sx, std::min(r.bottom - r.top, sy + 1), sx + count};
    Render(*w, source, pixels, count, 0, 0, count);
}

void weave_end() {
    // Reads the state directly, since instance() would build a weaving just to free its drawdown.
    if (weaving* w = Weavings().current.get()) w->free_drawdown();
}

} // namespace Zantiq::Orvella::Content
