/*
 * Paints a ruled or dotted grid into a picture row by row, and records and plays that operation as
 * a script command. Painting checks the settings, clips the rectangle, then for each row reads the
 * pixels, builds the pattern beside them, merges the two through each pixel's mask byte and writes
 * the row back. The row buffers are shared by all rows of one call, so each row must reset what it
 * relies on. The script half converts the settings to and from a flat token record, and one
 * descriptor serves both recording and playing. Playing doesn't paint directly: it asks the
 * registered effect to run with the decoded settings.
 */
#include "document/grid_paper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Line widths round to the nearest whole pixel, halves going down: 1.5
// draws one pixel, 1.6 two.
int LineWidth(float thickness) { return std::max(1, int(std::ceil(thickness - 0.5f))); }

// The line walks advance by this spacing until they pass the row's end, so a zero, negative or
// non-finite value could keep them from ending.
bool SoundSpacing(float s) { return std::isfinite(s) && s >= 1.0f; }

// Where the first line at or before `start` begins, half a thickness before
// its grid position. An offset far from the picture loses the float's
// precision; the start is then brought back into its one-spacing range, so
// that the line walk stays within the row.
float FirstLine(float offset, float spacing, float start, float t) {
    // With offset 5, spacing 12, start 30 and thickness 2, floor(25 / 12) is 2, so the line lies
    // at 29 and begins at 28: the result is -2, relative to `start`.
    const float first = std::floor((start - offset) / spacing);
    const float j = offset + first * spacing - start - t / 2;
    if (j >= -spacing - t / 2 - 1.0f && j <= 1.0f - t / 2) return j;
    // fmod keeps the sign of its first argument, so a positive remainder is moved back one spacing
    // to give a line at or before `start`.
    double d = std::fmod(double(offset) - double(start), double(spacing));
    if (d > 0) d -= double(spacing);
    return float(d - double(t) / 2);
}

// Paints the grid pattern of one row: `painted` marks what a line covers.
void PatternRow(const GridPaperArguments& a, int w, float x0, float y, int n, uint32_t* pattern,
                std::vector<uint8_t>& painted) {
    // The buffer still holds the previous row's marks. A transparent pattern isn't filled, so its
    // unpainted entries are stale and `painted` alone tells which may be used.
    std::fill(painted.begin(), painted.end(), uint8_t(0));
    if (!a.transparent) std::fill(pattern, pattern + n, a.background_color & 0x00FFFFFFu);
    const uint32_t line = a.line_color & 0x00FFFFFFu;
    const float t = a.thickness;
    auto paint = [&](int from, int to) {
        for (int i = std::max(from, 0); i < std::min(n, to); ++i) {
            pattern[i] = line;
            painted[size_t(i)] = 1;
        }
    };
    // The vertical lines' spans along the row: each line starts half its
    // thickness before its grid position.
    auto verticalSpans = [&] {
        const float j = FirstLine(a.offset_x, a.spacing_x, x0, t);
        for (int k = 0;; ++k) {
            // The position is computed afresh from k, not by repeated adding, so rounding errors
            // don't build up along the row.
            const int c = int(std::floor(j + float(k) * a.spacing_x));
            if (c >= n) break;
            if (c + w > 0) paint(c, c + w);
        }
    };
    // Whether a horizontal line covers this row.
    auto onHorizontalLine = [&] {
        // Here the row is a single pixel at 0, covered when a line starts at or before it and ends
        // after it. With offset 0, spacing 12 and thickness 3 the width is 3. Row 10 gives starts
        // -12 and 0, and the second covers it; row 13 gives -3, which ends just short, then 9,
        // which stops the walk. The line at 12 thus covers rows 10 to 12.
        const float v = FirstLine(a.offset_y, a.spacing_y, y, t);
        for (int k = 0;; ++k) {
            const int d = int(std::floor(v + float(k) * a.spacing_y));
            if (d >= 1) return false;
            if (d <= 0 && 0 < d + w) return true;
        }
    };
    switch (a.kind) {
    case 1:
        verticalSpans();
        if (onHorizontalLine()) paint(0, n);
        break;
    case 2:
        verticalSpans();
        break;
    case 3:
        if (onHorizontalLine()) paint(0, n);
        break;
    case 4:
        // Vertical spans drawn only on rows that a horizontal line covers leave squares at the
        // crossings.
        if (onHorizontalLine()) verticalSpans();
        break;
    default:
        break;
    }
}

// The mask byte in the top eight bits is carried over in each case. A mask of 255 without
// `replaceAll` leaves the pixel untouched. In between, 257 * m stretches the byte to 16 bits, so
// the weight passed falls as the mask rises: m = 128 gives 65535 - 32896 = 32639.
void MergeRow(uint32_t* row, const uint32_t* pattern, const std::vector<uint8_t>& painted, int n, bool transparent,
              bool replaceAll) {
    for (int i = 0; i < n; ++i) {
        if (transparent && !painted[size_t(i)]) continue;
        const uint32_t mask = row[i] & 0xFF000000u;
        const uint32_t m = row[i] >> 24;
        if (replaceAll || m == 0)
            row[i] = mask | (pattern[i] & 0x00FFFFFFu);
        else if (m != 255)
            row[i] = mask | Utility::mix_colors(row[i], pattern[i], uint16_t(65535 - 257 * m));
    }
}

} // namespace

// A NaN thickness fails too, since its comparisons are false. The kind isn't checked: an unknown
// one draws no lines.
bool grid_paper_settings_valid(const GridPaperArguments& a) {
    return SoundSpacing(a.spacing_x) && SoundSpacing(a.spacing_y) && std::isfinite(a.offset_x) &&
           std::isfinite(a.offset_y) && a.thickness >= 0.0f && a.thickness <= 10000.0f;
}

bool do_grid_paper(Picture::picture* target, const GridPaperArguments& a, Rect* r, bool replaceAll) {
    if (target == nullptr || r == nullptr || target->pixel_db.get() == nullptr) return false;
    if (!grid_paper_settings_valid(a)) return false;
    const int top = std::max<int>(r->top, 0), left = std::max<int>(r->left, 0);
    const int bottom = std::min<int>(r->bottom, target->height), right = std::min<int>(r->right, target->width);
    // An empty intersection counts as success, with no progress display started.
    if (top >= bottom || left >= right) return true;
    const int n = right - left;
    std::vector<uint32_t> row, pattern;
    std::vector<uint8_t> painted;
    try {
        // The buffers are obtained before the progress display starts, so this failure can return
        // without wk_done.
        row.resize(size_t(n));
        pattern.resize(size_t(n));
        painted.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        stop_alert(11);
        return false;
    }
    aborted = false;
    std::wstring title;
    GetIndexString(title, 1, 47);
    wk_start(title);
    Registered<Picture::IDocumentWindows>::get().set_cursor(4);

    const int w = LineWidth(a.thickness);
    // Adding the target's h and v puts the pattern in coordinates beyond the target's own. With h
    // = 100, left = 0, offset 0, spacing 12 and thickness 1, the line at 108 starts at target
    // column 7.
    const float x0 = float(target->h + left);
    bool ok = true;
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, left, n, row.data())) {
            // A failed read or write ends the loop but still reaches wk_done. Rows already written
            // stay, unlike after a cancel.
            ok = false;
            break;
        }
        PatternRow(a, w, x0, float(target->v + y), n, pattern.data(), painted);
        MergeRow(row.data(), pattern.data(), painted, n, a.transparent, replaceAll);
        if (!tile_store::put_row(target->pixel_db.get(), y, left, n, row.data())) {
            ok = false;
            break;
        }
        // The fraction reaches exactly 65535 on the last row; row 50 of 100 gives 32767. The
        // product is taken in 64 bits before dividing.
        const int done = int((int64_t(y - top + 1) * 65535) / (bottom - top));
        if (wk_fraction(done, true)) {
            // The flag is cleared and the progress display closed before the undo, so the cancel
            // doesn't linger in `aborted`.
            aborted = false;
            wk_done();
            Picture::undo(true, true);
            return false;
        }
    }
    wk_done();
    return ok;
}

// ---- the script command

namespace {

// "grid_paper kind K offset x X y Y spacing x X y Y thickness T units x U y U
// thickness U [transparent]" and its continuation "grid_paper2 color red R
// green G blue B background_color red R green G blue B"; the token holds
// the reals, the colours, then the whole numbers.
struct GridPaperLine {
    float offset_x = 0, offset_y = 0, spacing_x = 0, spacing_y = 0, thickness = 0;
    uint32_t line_color = 0, background_color = 0;
    int16_t kind = 0, units_x = 0, units_y = 0, thickness_units = 0;
    int16_t transparent = 0;
};

// The initialiser is positional, so its order must follow the members of GridPaperLine; several
// neighbours share a type, and a swap would compile unnoticed.
GridPaperLine ToGridPaperLine(const GridPaperArguments& a) {
    return GridPaperLine{a.offset_x,   a.offset_y,         a.spacing_x, a.spacing_y, a.thickness,
                         a.line_color, a.background_color, a.kind,      a.units_x,   a.units_y,
                         a.thickness_units, int16_t(a.transparent ? 1 : 0)};
}

GridPaperArguments FromGridPaperLine(const GridPaperLine& t) {
    GridPaperArguments a;
    a.offset_x = t.offset_x;
    a.offset_y = t.offset_y;
    a.spacing_x = t.spacing_x;
    a.spacing_y = t.spacing_y;
    a.thickness = t.thickness;
    a.line_color = t.line_color;
    a.background_color = t.background_color;
    a.kind = t.kind;
    a.units_x = t.units_x;
    a.units_y = t.units_y;
    a.thickness_units = t.thickness_units;
    // Any non-zero value in the token counts as transparent.
    a.transparent = t.transparent != 0;
    return a;
}

// The fields stand in token order, and the numbers in `continued` and `text_order` are indexes
// into that list. Inserting or moving a field means renumbering both.
Zantiq::Orvella::Script::TokenDescriptor<GridPaperLine> grid_paper_line() {
    namespace S = Zantiq::Orvella::Script;
    using L = GridPaperLine;
    auto real = [](const char* group, const char* name, float L::*member, S::FieldRange range, short label) {
        // The script list's field for a real starts at 1.
        S::TokenField<L> f{name, member, range, S::kAnyValue, "%8.3f", S::FloatValue(label, 1, float(range.most))};
        f.group = group;
        return f;
    };
    auto whole = [](const char* group, const char* name, int16_t L::*member, short most, S::FieldListing list) {
        S::TokenField<L> f{name, member, {0, double(most)}, S::kAnyValue, "%d", list};
        f.group = group;
        return f;
    };
    auto colour = [](const char* group, uint32_t L::*member, short label) {
        S::TokenField<L> f{"red green blue", member, S::kAnyValue, S::kAnyValue, "%d", S::Pixel(label)};
        f.group = group;
        return f;
    };
    S::TokenField<L> transparent = S::FlagWord("transparent", &L::transparent);
    transparent.list = S::CheckBox(179);
    S::TokenDescriptor<L> d{kGridPaperToken,
                            "grid_paper",
                            {real("offset", "x", &L::offset_x, {1, 0}, 172),
                             real("offset", "y", &L::offset_y, {1, 0}, 173),
                             real("spacing", "x", &L::spacing_x, {0, 100000}, 174),
                             real("spacing", "y", &L::spacing_y, {0, 100000}, 175),
                             real(nullptr, "thickness", &L::thickness, {0, 10000}, 176),
                             colour("color", &L::line_color, 177),
                             colour("background_color", &L::background_color, 178),
                             whole(nullptr, "kind", &L::kind, 10, S::ShortValue(546, 1, 4)),
                             whole("units", "x", &L::units_x, 10, S::ShortValue(547, 0, 5)),
                             whole("units", "y", &L::units_y, 10, S::ShortValue(548, 0, 5)),
                             whole("units", "thickness", &L::thickness_units, 10, S::ShortValue(549, 0, 5)),
                             transparent}};
    d.fields[5].continued = "grid_paper2";
    // The text starts with the kind (7), then offsets, spacings and thickness (0 to 4), units and
    // the transparent word (8 to 11). The colours (5 and 6) come last because they belong to the
    // continuation line.
    d.text_order = {7, 0, 1, 2, 3, 4, 8, 9, 10, 11, 5, 6};
    d.length_check = S::LengthCheck::kAtLeastPlayed;
    return d;
}
const auto kGridPaperLine = grid_paper_line();

// The result is the effect's own, so without a registered effect the command fails.
bool PlayGridPaper(const GridPaperLine& line) { return GridPaperEffect::get().runGridPaper(FromGridPaperLine(line)); }

} // namespace

void rec_grid_paper(const GridPaperArguments& a) {
    Zantiq::Orvella::Script::PutToken(kGridPaperLine, nullptr, ToGridPaperLine(a));
}

bool proc_grid_paper(short request, session_channel* c, token_header* h, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kGridPaperLine, PlayGridPaper, request, c, h, text);
}
