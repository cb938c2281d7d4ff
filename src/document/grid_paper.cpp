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
#include "script/vocabulary.h"
#include "utility/color_mix.h"

namespace {

// Line widths round to the nearest whole pixel, halves going down: 1.5
// draws one pixel, 1.6 two.
int LineWidth(float thickness) { return std::max(1, int(std::ceil(thickness - 0.5f))); }

bool SoundSpacing(float s) { return std::isfinite(s) && s >= 1.0f; }

// Where the first line at or before `start` begins, half a thickness before
// its grid position. An offset far from the picture loses the float's
// precision; the start is then brought back into its one-spacing range, so
// that the line walk stays within the row.
float FirstLine(float offset, float spacing, float start, float t) {
    const float first = std::floor((start - offset) / spacing);
    const float j = offset + first * spacing - start - t / 2;
    if (j >= -spacing - t / 2 - 1.0f && j <= 1.0f - t / 2) return j;
    double d = std::fmod(double(offset) - double(start), double(spacing));
    if (d > 0) d -= double(spacing);
    return float(d - double(t) / 2);
}

// Paints the grid pattern of one row: `painted` marks what a line covers.
void PatternRow(const GridPaperArguments& a, int w, float x0, float y, int n, uint32_t* pattern,
                std::vector<uint8_t>& painted) {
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
            const int c = int(std::floor(j + float(k) * a.spacing_x));
            if (c >= n) break;
            if (c + w > 0) paint(c, c + w);
        }
    };
    // Whether a horizontal line covers this row.
    auto onHorizontalLine = [&] {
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
        if (onHorizontalLine()) verticalSpans();
        break;
    default:
        break;
    }
}

void MergeRow(uint32_t* row, const uint32_t* pattern, const std::vector<uint8_t>& painted, int n, bool transparent,
              bool replaceAll) {
    for (int i = 0; i < n; ++i) {
        if (transparent && !painted[size_t(i)]) continue;
        const uint32_t mask = row[i] & 0xFF000000u;
        const uint32_t m = row[i] >> 24;
        if (replaceAll || m == 0)
            row[i] = mask | (pattern[i] & 0x00FFFFFFu);
        else if (m != 255)
            row[i] = mask | mix_colors(row[i], pattern[i], uint16_t(65535 - 257 * m));
    }
}

} // namespace

bool do_grid_paper(picture* target, const GridPaperArguments& a, Rect* r, bool replaceAll) {
    if (target == nullptr || r == nullptr || target->pixel_db.get() == nullptr) return false;
    if (!SoundSpacing(a.spacing_x) || !SoundSpacing(a.spacing_y) || !std::isfinite(a.offset_x) ||
        !std::isfinite(a.offset_y) || !(a.thickness >= 0.0f && a.thickness <= 10000.0f))
        return false;
    const int top = std::max<int>(r->top, 0), left = std::max<int>(r->left, 0);
    const int bottom = std::min<int>(r->bottom, target->height), right = std::min<int>(r->right, target->width);
    if (top >= bottom || left >= right) return true;
    const int n = right - left;
    std::vector<uint32_t> row, pattern;
    std::vector<uint8_t> painted;
    try {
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
    Neighbour<IDocumentWindows>::get().set_cursor(4);

    const int w = LineWidth(a.thickness);
    const float x0 = float(target->h + left);
    bool ok = true;
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, left, n, row.data())) {
            ok = false;
            break;
        }
        PatternRow(a, w, x0, float(target->v + y), n, pattern.data(), painted);
        MergeRow(row.data(), pattern.data(), painted, n, a.transparent, replaceAll);
        if (!tile_store::put_row(target->pixel_db.get(), y, left, n, row.data())) {
            ok = false;
            break;
        }
        const int done = int((int64_t(y - top + 1) * 65535) / (bottom - top));
        if (wk_fraction(done, true)) {
            aborted = false;
            wk_done();
            undo(true, true);
            return false;
        }
    }
    wk_done();
    return ok;
}

// ---- the script command

namespace {

struct GridPaperToken {
    float reals[5];
    uint32_t colours[2];
    int16_t shorts[4];
    int16_t transparent;
};

GridPaperToken ToToken(const GridPaperArguments& a) {
    return GridPaperToken{{a.offset_x, a.offset_y, a.spacing_x, a.spacing_y, a.thickness},
                          {a.line_color, a.background_color},
                          {a.kind, a.units_x, a.units_y, a.thickness_units},
                          int16_t(a.transparent ? 1 : 0)};
}

GridPaperArguments FromToken(const GridPaperToken& t) {
    GridPaperArguments a;
    a.offset_x = t.reals[0];
    a.offset_y = t.reals[1];
    a.spacing_x = t.reals[2];
    a.spacing_y = t.reals[3];
    a.thickness = t.reals[4];
    a.line_color = t.colours[0];
    a.background_color = t.colours[1];
    a.kind = t.shorts[0];
    a.units_x = t.shorts[1];
    a.units_y = t.shorts[2];
    a.thickness_units = t.shorts[3];
    a.transparent = t.transparent != 0;
    return a;
}

using Writer = void (*)(session_channel*, const char*, short, short);

void WriteToken(Writer put, session_channel* c, const GridPaperToken& t) {
    const token_header h{uint16_t(kGridPaperToken), 0, kGridPaperTokenLength};
    put(c, reinterpret_cast<const char*>(&h), 8, 6);
    put(c, reinterpret_cast<const char*>(t.reals), 20, 4);
    put(c, reinterpret_cast<const char*>(t.colours), 8, 2);
    put(c, reinterpret_cast<const char*>(t.shorts), 8, 1);
    put(c, reinterpret_cast<const char*>(&t.transparent), 2, 1);
}

bool ReadToken(session_channel* c, token_header* h, GridPaperToken& t) {
    if (h != nullptr && h->length < kGridPaperTokenLength) return false;
    return session_get_bytes(c, reinterpret_cast<char*>(t.reals), 20, 4) == 0 &&
           session_get_bytes(c, reinterpret_cast<char*>(t.colours), 8, 2) == 0 &&
           session_get_bytes(c, reinterpret_cast<char*>(t.shorts), 8, 1) == 0 &&
           session_get_bytes(c, reinterpret_cast<char*>(&t.transparent), 2, 1) == 0;
}

bool ParseColour(char** t, const char* keyword, uint32_t* colour) {
    short red = 0, green = 0, blue = 0;
    if (!kw_next(t, keyword) || !kw_short(t, "red", &red, 0, 255) || !kw_short(t, "green", &green, 0, 255) ||
        !kw_short(t, "blue", &blue, 0, 255))
        return false;
    *colour = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return true;
}

bool ParseReal(char** t, const char* keyword, float* value, double min, double max) {
    double d = 0;
    if (!kw_double(t, keyword, &d, min, max)) return false;
    *value = float(d);
    return true;
}

bool Parse(session_channel* c, char** t) {
    GridPaperArguments a;
    if (!kw_short(t, "kind", &a.kind, 0, 10) || !kw_next(t, "offset") ||
        !ParseReal(t, "x", &a.offset_x, 1, 0) || !ParseReal(t, "y", &a.offset_y, 1, 0) ||
        !kw_next(t, "spacing") || !ParseReal(t, "x", &a.spacing_x, 0, 100000) ||
        !ParseReal(t, "y", &a.spacing_y, 0, 100000) || !ParseReal(t, "thickness", &a.thickness, 0, 10000) ||
        !kw_next(t, "units") || !kw_short(t, "x", &a.units_x, 0, 10) || !kw_short(t, "y", &a.units_y, 0, 10) ||
        !kw_short(t, "thickness", &a.thickness_units, 0, 10))
        return false;
    a.transparent = kw_optional(t, "transparent");
    if (err_abort || !assure_eol(t)) return false;
    char line[300];
    char* cur = nullptr;
    if (!continuation_line(&cur, line, "grid_paper2")) return false;
    if (!ParseColour(&cur, "color", &a.line_color) || !ParseColour(&cur, "background_color", &a.background_color) ||
        !assure_eol(&cur))
        return false;
    WriteToken(token_put_inner, c, ToToken(a));
    return true;
}

bool Write(session_channel* c, token_header* h) {
    GridPaperToken t{};
    if (!ReadToken(c, h, t)) return false;
    const GridPaperArguments a = FromToken(t);
    char line[400];
    std::snprintf(line, sizeof line,
                  "grid_paper kind %d offset x %8.3f y %8.3f spacing x %8.3f y %8.3f thickness %8.3f units x %d y %d "
                  "thickness %d%s\n",
                  a.kind, double(a.offset_x), double(a.offset_y), double(a.spacing_x), double(a.spacing_y),
                  double(a.thickness), a.units_x, a.units_y, a.thickness_units, a.transparent ? " transparent" : "");
    script_output(line);
    std::snprintf(line, sizeof line,
                  "grid_paper2 color red %d green %d blue %d background_color red %d green %d blue %d\n",
                  int(a.line_color >> 16 & 0xFF), int(a.line_color >> 8 & 0xFF), int(a.line_color & 0xFF),
                  int(a.background_color >> 16 & 0xFF), int(a.background_color >> 8 & 0xFF),
                  int(a.background_color & 0xFF));
    script_output(line);
    return true;
}

bool List(session_channel* c) {
    auto at = [c] { return get_session_offset(c); };
    auto skip = [c](short n) { return session_get_bytes(c, nullptr, n, 0) == 0; };
    const short realLabels[] = {172, 173, 174, 175, 176};
    const float realMins[] = {1, 1, 1, 1, 1};
    const float realMaxes[] = {0, 0, 100000, 100000, 10000};
    for (int i = 0; i < 5; ++i) {
        add_sl_float(realLabels[i], at(), realMins[i], realMaxes[i]);
        if (!skip(4)) return false;
    }
    for (short label : {short(177), short(178)}) {
        add_sl_Pixel(label, at());
        if (!skip(4)) return false;
    }
    add_sl_short(546, at(), 1, 4);
    if (!skip(2)) return false;
    for (short label : {short(547), short(548), short(549)}) {
        add_sl_short(label, at(), 0, 5);
        if (!skip(2)) return false;
    }
    add_sl_check_box(179, at());
    return skip(2);
}

} // namespace

void rec_grid_paper(const GridPaperArguments& a) {
    if (!script_sessions().broadcasting_suspended) WriteToken(token_put_broadcast, nullptr, ToToken(a));
}

bool proc_grid_paper(short request, session_channel* c, token_header* h, char** text, bool) {
    switch (request) {
    case kRequestParse:
        return Parse(c, text);
    case kRequestWrite:
        return Write(c, h);
    case kRequestReplay: {
        GridPaperToken t{};
        if (!ReadToken(c, h, t)) return false;
        return GridPaperEffect::get().runGridPaper(FromToken(t));
    }
    case kRequestList:
        return List(c);
    default:
        return true;
    }
}
