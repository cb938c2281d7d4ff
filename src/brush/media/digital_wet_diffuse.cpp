// Diffusion of digital watercolour: every unsettled wet pixel pushes three
// eighths of its excess density towards the neighbour two pixels away that is
// lightest relative to it, biased by the paper grain. A pass decides from the
// values at its start (input rows) and writes into output rows, over a
// rolling window of five rows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "brush/engine/color_converter.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/digital_wet.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

using namespace Zantiq::Orvella::Brush::wet_paint;

namespace Zantiq::Orvella::Brush {

void Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost::paper_grain(int, int, int count,
                                                                             uint8_t* out) {
    std::memset(out, 0, size_t(count));
}

bool Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost::save(Picture::canvas* c, Picture::picture* p,
                                                                      Rect* r, int16_t code) {
    if (p == c) return save_for_undo(c, r, code);
    return save_floating_for_undo(c, p, r, code);
}

void Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost::done() { Picture::done_with_undo(); }

namespace {

constexpr uint32_t kEmpty = 0xFFFFFFFFu;

int channel(uint32_t w, int k) { return int((w >> (8 * k)) & 0xFF); }

// A pass's window: rows y - 2 .. y + 2 in slots 0 .. 4, each with its input
// words, output words and grain bytes; slot index 0 of a row is column left2.
struct Window {
    uint32_t* in[5];
    uint32_t* out[5];
    uint8_t* grain[5];

    void rotate() {
        uint32_t* i = in[0];
        uint32_t* o = out[0];
        uint8_t* g = grain[0];
        for (int s = 0; s < 4; ++s) {
            in[s] = in[s + 1];
            out[s] = out[s + 1];
            grain[s] = grain[s + 1];
        }
        in[4] = i;
        out[4] = o;
        grain[4] = g;
    }
};

struct Pass {
    Picture::picture* p;
    int left, right, top, bottom, left2, w;
    const int16_t* a;
    const uint8_t* d;
    int16_t factor;

    void read(int y, int slot, Window& win) const {
        DigitalWet::xpb_get_wet(p, int16_t(y), int16_t(left2), int16_t(w + 4), win.in[slot]);
        std::memcpy(win.out[slot], win.in[slot], size_t(w + 4) * 4);
        DigitalWet::normalize_outside_data(win.in[slot], int16_t(w + 4));
        WetDiffusionHost::get().paper_grain(y + p->v, left2 + p->h, w + 5, win.grain[slot]);
    }

    // False when the row could not be written (the paint surface counts it
    // for the stroke).
    bool write(int y, const Window& win) const {
        if (y < 0 || y >= p->height || left2 >= p->width || right + 2 <= 0) return true;
        return bool(DigitalWet::xpb_put(p, int16_t(y), int16_t(left2), int16_t(w + 4), win.out[0]));
    }

    int absorption(uint32_t word, int k) const { return word == 0 ? a[255] : a[channel(word, k)]; }

    // One transfer from the centre (its input value c) to a target.
    void store(uint32_t c, uint32_t& centre_out, uint32_t t_in, uint32_t& target_out) const {
        uint32_t to = 0, from = 0;
        const int limit = Brush::ColorConverter::kDensityEntries - 1;
        for (int k = 0; k < 3; ++k) {
            int delta = int16_t(a[channel(c, k)] - a[channel(t_in, k)]);
            if (delta < 0) delta = 0;
            const int amount = int16_t((uint32_t(delta) * uint32_t(factor)) >> 4);
            to |= uint32_t(d[std::clamp(absorption(target_out, k) + amount, 0, limit)]) << (8 * k);
            from |= uint32_t(d[std::clamp(absorption(centre_out, k) - amount, 0, limit)]) << (8 * k);
        }
        target_out = kDiffused + to;
        centre_out = kDiffused + from;
    }

    void pixel(Window& win, int x) const {
        const int i = x - left2;
        const uint32_t c = win.in[2][i];
        if (c == kEmpty || (c & kSettled)) return;
        const int gc = win.grain[2][i];
        auto g = [&](int dy, int dx) { return int(win.grain[2 + dy][i + dx]); };
        auto pull = [&](int dy, int dx) {
            const uint32_t n = win.in[2 + dy][i + dx];
            int m = channel(n, 0) - channel(c, 0);
            m = std::max(m, channel(n, 1) - channel(c, 1));
            m = std::max(m, channel(n, 2) - channel(c, 2));
            return m + ((g(dy, dx) - gc) >> 1);
        };
        struct Dir {
            int py, px;
        };
        // N, E, S, W then NW, NE, SE, SW.
        static constexpr Dir kOrtho[4] = {{-2, 0}, {0, 2}, {2, 0}, {0, -2}};
        static constexpr Dir kDiag[4] = {{-2, -2}, {-2, 2}, {2, 2}, {2, -2}};
        auto best = [&](const Dir* dirs, int& value) {
            int chosen = -1;
            value = pull(dirs[0].py, dirs[0].px);
            if (value < -255)
                value = -256;
            else
                chosen = 0;
            for (int k = 1; k < 4; ++k) {
                const int v = pull(dirs[k].py, dirs[k].px);
                if (v > value) {
                    value = v;
                    chosen = k;
                }
            }
            return chosen;
        };
        int vo, vd;
        const int o = best(kOrtho, vo), dg = best(kDiag, vd);
        int ty, tx;
        if (5 * vo < 4 * vd) {
            if (dg < 0) return;
            // A diagonal delivers to the knight-move pixel with the higher grain.
            // NW and SE test the pixel beside the centre row first, NE and SW
            // the pixel in the far row; ties go to the other pixel.
            const int sy = kDiag[dg].py / 2, sx = kDiag[dg].px / 2;
            const bool side_first = dg == 0 || dg == 2;
            const bool side = side_first ? g(sy, 2 * sx) > g(2 * sy, sx)
                                         : !(g(2 * sy, sx) > g(sy, 2 * sx));
            ty = side ? sy : 2 * sy;
            tx = side ? 2 * sx : sx;
        } else {
            if (o < 0) return;
            ty = kOrtho[o].py;
            tx = kOrtho[o].px;
        }
        store(c, win.out[2][i], win.in[2 + ty][i + tx], win.out[2 + ty][i + tx]);
    }
};

bool open_undo(Picture::picture* p, Picture::canvas* c, Rect* r, int16_t code) { return WetDiffusionHost::get().save(c, p, r, code); }

void close_undo() { WetDiffusionHost::get().done(); }

// Redraws a rectangle of the picture `p` (its own coordinates) on the canvas.
void redraw_on_canvas(Picture::picture* p, Picture::canvas* c, const Rect& area) {
    Rect r = area;
    if (p != static_cast<Picture::picture*>(c)) OffsetRect(&r, p->h, p->v);
    Brush::EngineDisplayHost::get().draw_picture(c, &r);
}

} // namespace

bool DigitalWet::wet_diffuse(Picture::picture* p, Picture::canvas* c, Rect* r, int16_t passes, bool no_undo) {
    if (p == nullptr || r == nullptr || p->digital_wet == nullptr) return true;
    Brush::EngineDisplayHost::get().set_wait_cursor();
    const int grow = 2 * std::max<int>(passes, 0);
    Rect area = {int16_t(std::max(0, r->top - grow)), int16_t(std::max(0, r->left - grow)),
                 int16_t(std::min<int>(p->height, r->bottom + grow)),
                 int16_t(std::min<int>(p->width, r->right + grow))};
    *r = area;
    if (area.top >= area.bottom || area.left >= area.right || !p->wet_db.valid()) return true;

    bool undo_open = false;
    if (!no_undo) {
        // A pass writes two rows and columns beyond its centres: the undo
        // entry covers them too.
        Rect saved = {int16_t(std::max(0, area.top - 2)), int16_t(std::max(0, area.left - 2)),
                      int16_t(std::min<int>(p->height, area.bottom + 2)),
                      int16_t(std::min<int>(p->width, area.right + 2))};
        undo_open = open_undo(p, c, &saved, undo_code);
    }

    Pass pass{p, area.left, area.right, area.top, area.bottom, area.left - 2, area.right - area.left,
              nullptr, nullptr, diff_factor};
    if (Brush::ColorConverter::m_atab == nullptr || Brush::ColorConverter::m_dtab == nullptr)
        Brush::ColorConverter::Initialize();
    pass.a = Brush::ColorConverter::m_atab;
    pass.d = Brush::ColorConverter::m_dtab;

    const size_t words = size_t(pass.w + 4), bytes = size_t(pass.w + 5);
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[words * 10]);
    std::unique_ptr<uint8_t[]> grains(new (std::nothrow) uint8_t[bytes * 5]);
    const bool ok = rows && grains && pass.a && pass.d;
    bool written = true;
    if (ok) {
        for (int n = 0; n < passes; ++n) {
            Window win;
            for (int s = 0; s < 5; ++s) {
                win.in[s] = rows.get() + words * size_t(s);
                win.out[s] = rows.get() + words * size_t(5 + s);
                win.grain[s] = grains.get() + bytes * size_t(s);
            }
            for (int k = 0; k < 4; ++k) pass.read(area.top - 2 + k, 1 + k, win);
            for (int y = area.top; y <= area.bottom + 1; ++y) {
                win.rotate();
                pass.read(y + 2, 4, win);
                for (int x = area.left; x < area.right; ++x) pass.pixel(win, x);
                written = pass.write(y - 2, win) && written;
            }
        }
    }
    if (undo_open) close_undo();
    if (!ok) stop_alert(11);
    return ok && written;
}

void DigitalWet::ApplyEffects(const BrushDef::BrushDefinition& brush, Picture::picture* p, Picture::canvas* c, const Rect& r,
                              bool diffuse, bool use_rect) {
    if (p == nullptr || c == nullptr) return;
    Rect work = use_rect ? r : Rect{0, 0, p->height, p->width};
    const int passes = int(brush.post_diffuse);
    if (diffuse && passes != 0) {
        wet_diffuse(p, c, &work, int16_t(passes), use_rect);
        RestoreWetMask(p, &work);
        diffuse_pending = false;
    }
    if (use_rect) {
        Brush::EngineStrokeHost::get().output_point_update(&work, 0, true);
        if (wet_bounds.left == wet_bounds.right)
            wet_bounds = work;
        else
            UnionRect(&wet_bounds, &work, &wet_bounds);
    } else {
        redraw_on_canvas(p, c, work);
    }
    is_dry = false;
}

void DigitalWet::PostDiffuse(const BrushDef::BrushDefinition& brush, Picture::picture* p, Picture::canvas* c) {
    if (p == nullptr || c == nullptr) return;
    Rect work = {0, 0, p->height, p->width};
    const int passes = int(brush.post_diffuse);
    // One undo step holds the unsettling, the passes and the settling, so
    // that undo gives back the settled marks as well as the paint.
    Rect saved = work;
    const bool undo_open = open_undo(p, c, &saved, undo_code);
    MarkWetMask(p, &c->bounds);
    if (passes != 0) {
        wet_diffuse(p, c, &work, int16_t(passes), true);
        RestoreWetMask(p, &work);
        diffuse_pending = false;
    }
    if (undo_open) close_undo();
    redraw_on_canvas(p, c, Rect{0, 0, p->height, p->width});
    is_dry = false;
}

} // namespace Zantiq::Orvella::Brush
