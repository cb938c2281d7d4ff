// Layer masks following their layers: growing a mask's database up or to the
// left, refitting it after its layer moved or was resized and undoing that,
// and the mask's flips, resampling and scaling. A new database is made first
// and only installed once every row reached it; when it cannot be made or
// filled, the mask keeps its old one.
#include "masks/layer_mask_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "masks/layer_mask.h"
#include "masks/row_buffer.h"
#include "picture/cruiser.h"
#include "picture/resampling_neighbour.h"
#include "rip/picture_database.h"
#include "utility/rects.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

constexpr int kMaskTileColumns = 960, kMaskTileRows = 240;

bool Equal(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }
Rect Shifted(Rect r, int dv, int dh) {
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}
bool Live(const layer_mask* m) { return m != nullptr && m->database.valid(); }

// A database shaped like the mask's own (kind and fill) of `width` values by
// `height` rows; false when the size is out of range or it cannot be made.
bool MakeLike(const layer_mask* m, Picture::picture_database& made, int width, int height) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
    Picture::picture_database::new_database(made, m->database.owner, short((width + 3) / 4), short(height),
                                   const_cast<Picture::picture_database&>(m->database));
    return made.valid();
}

// Puts the new database in the mask's place (owner and flag kept) and frees
// the old one.
void Install(layer_mask* m, Picture::picture_database& made) {
    Picture::picture* owner = m->database.owner;
    const bool enabled = m->database.enabled;
    if (m->database.valid())
        m->database.dispose();
    else
        m->database.release();
    m->database = made;
    made.release();
    m->database.owner = owner;
    m->database.enabled = enabled;
}

void Drop(Picture::picture_database& made) {
    if (made.valid())
        made.dispose();
    else
        made.release();
}

// Copies the old database's values (covering canvas rectangle `from`) into the
// new one (covering `to`) wherever the two overlap; false when a run could
// not be read or written.
bool CopyOverlap(RIP::IPictureDatabase* old, const Rect& from, RIP::IPictureDatabase* made, const Rect& to,
                 std::vector<uint8_t>& row) {
    const int top = std::max(from.top, to.top), bottom = std::min(from.bottom, to.bottom);
    const int left = std::max(from.left, to.left), right = std::min(from.right, to.right);
    if (bottom <= top || right <= left) return true;
    const int n = right - left;
    if (int(row.size()) < n && !Masks::sized_row(row, n)) return false;
    for (int y = top; y < bottom; ++y) {
        if (old->pb_get_mask_packed(short(y - from.top), short(left - from.left), short(n), row.data(), false) !=
                RIP::PixelStatus::done ||
            made->pb_put_mask_packed(short(y - to.top), short(left - to.left), short(n), row.data()) !=
                RIP::PixelStatus::done)
            return false;
    }
    return true;
}

// Replaces the mask's database by one covering canvas rectangle `to` with
// the values of the old one (covering `from`) at their places.
bool Recover(layer_mask* m, const Rect& from, const Rect& to) {
    Picture::picture_database made;
    if (!MakeLike(m, made, Width(to), Height(to))) {
        Drop(made);
        return false;
    }
    std::vector<uint8_t> row;
    if (!Masks::sized_row(row, Width(from)) || !CopyOverlap(m->database.get(), from, made.get(), to, row)) {
        Drop(made);
        return false;
    }
    Install(m, made);
    return true;
}

int RoundUp(int value, int unit) { return (value + unit - 1) / unit * unit; }

} // namespace

bool layer_mask_update_pixel_database_size_to_the_left(layer_mask* mask, Rect& grown, const Rect& full) {
    if (!Live(mask)) return false;
    Rect u = Utility::united_rect(grown, full);
    grown = Rect{u.top, u.left, int16_t(std::min(32767, u.top + RoundUp(Height(u), kMaskTileRows))),
                 int16_t(std::min(32767, u.left + RoundUp(Width(u), kMaskTileColumns)))};
    if (!Recover(mask, full, grown)) {
        grown = full;
        return false;
    }
    return true;
}

bool layer_mask_cover_oversize(Picture::cruiser* layer, const Rect& cover, bool force) {
    if (layer == nullptr || !Live(layer->mask)) return false;
    layer_mask* m = layer->mask;
    const Rect was = m->layer_rect, now = layer->bounds;
    if (!force && Equal(was, now)) return true;
    const Rect full = m->GetFullRect();
    Rect final;
    if (Width(was) == Width(now) && Height(was) == Height(now)) {
        // Moved: the mask goes along, and grows to cover `cover`.
        const Rect moved = Shifted(full, now.top - was.top, now.left - was.left);
        const Rect wanted = Utility::united_rect(moved, cover);
        if (!Equal(wanted, moved) && !Recover(m, moved, wanted)) return false;
        final = wanted;
        layer->cache_dirty = true;
    } else {
        // Resized: the mask grows to cover the layer.
        Rect wanted = Utility::united_rect(now, full);
        if (Equal(wanted, full)) {
            final = full;
        } else if (wanted.left < full.left || wanted.top < full.top) {
            if (!layer_mask_update_pixel_database_size_to_the_left(m, wanted, full)) return false;
            final = wanted;
        } else {
            // Right or down only: whole tiles added to the database as it is.
            wanted.bottom = int16_t(std::min(32767, wanted.top + RoundUp(Height(wanted), kMaskTileRows)));
            wanted.right = int16_t(std::min(32767, wanted.left + RoundUp(Width(wanted), kMaskTileColumns)));
            RIP::IPictureDatabase* db = m->database.get();
            const int rows = std::max(0, Height(wanted) / kMaskTileRows - db->TilesDown());
            const int columns = std::max(0, Width(wanted) / kMaskTileColumns - db->TilesAcross());
            if ((rows > 0 || columns > 0) && db->resize_database(0, 0, short(rows), short(columns)) == 0) return false;
            final = wanted;
        }
    }
    m->extent = Shifted(final, -now.top, -now.left);
    m->layer_rect = now;
    return true;
}

bool undo_layer_mask_cover_oversize(Picture::cruiser* layer, bool force, const Rect* previous) {
    if (layer == nullptr || previous == nullptr || !Live(layer->mask)) return false;
    layer_mask* m = layer->mask;
    const Rect now = layer->bounds;
    if (!force && Equal(m->layer_rect, now)) return true;
    if (m->layer_rect.top == now.top && m->layer_rect.left == now.left) return true;
    if (!Equal(m->extent, *previous)) {
        // Both extents are relative to the same corner: copy where they overlap.
        if (!Recover(m, m->extent, *previous)) return false;
    }
    layer->cache_dirty = true;
    m->extent = *previous;
    m->layer_rect = now;
    return true;
}

// ---------------------------------------------------------------- flips

bool layer_mask::FlipHorizontal(short axis) {
    if (!Live(this)) return false;
    const Rect full = GetFullRect();
    const int w = Width(full), h = Height(full), a = axis - full.left;
    const bool farRight = a > w - a;
    const int nw = farRight ? 2 * a : 2 * (w - a);
    Picture::picture_database made;
    std::vector<uint8_t> in, out;
    if (!MakeLike(this, made, nw, h) || !Masks::sized_row(in, w) || !Masks::sized_row(out, nw)) {
        Drop(made);
        return false;
    }
    RIP::IPictureDatabase* old = database.get();
    for (int y = 0; y < h; ++y) {
        if (old->pb_get_mask_packed(short(y), 0, short(w), in.data(), false) != RIP::PixelStatus::done) {
            Drop(made);
            return false;
        }
        std::fill(out.begin(), out.end(), uint8_t(255));
        // The mirror image: at the right end when the axis lies right of the
        // middle, else at the left end.
        const int start = farRight ? nw - w : 0;
        for (int j = 0; j < w; ++j) out[size_t(start + w - 1 - j)] = in[size_t(j)];
        if (made->pb_put_mask_packed(short(y), 0, short(nw), out.data()) != RIP::PixelStatus::done) {
            Drop(made);
            return false;
        }
    }
    Install(this, made);
    if (!farRight) extent.left = int16_t(extent.left + w - nw);
    extent.right = int16_t(extent.left + nw);
    return true;
}

bool layer_mask::FlipVertical(short axis) {
    if (!Live(this)) return false;
    const Rect full = GetFullRect();
    const int w = Width(full), h = Height(full), b = axis - full.top;
    const bool farDown = b > h - b;
    const int nh = farDown ? 2 * b : 2 * (h - b);
    Picture::picture_database made;
    std::vector<uint8_t> row;
    if (!MakeLike(this, made, w, nh) || !Masks::sized_row(row, w)) {
        Drop(made);
        return false;
    }
    RIP::IPictureDatabase* old = database.get();
    for (int r = 0; r < h; ++r) {
        const int to = farDown ? 2 * b - 1 - r : h - 1 - r;
        if (old->pb_get_mask_packed(short(r), 0, short(w), row.data(), false) != RIP::PixelStatus::done ||
            made->pb_put_mask_packed(short(to), 0, short(w), row.data()) != RIP::PixelStatus::done) {
            Drop(made);
            return false;
        }
    }
    Install(this, made);
    if (!farDown) extent.top = int16_t(extent.top + h - nh);
    extent.bottom = int16_t(extent.top + nh);
    return true;
}

// ---------------------------------------------------------------- resampling

namespace {

// One side of a resampling: rows of a mask database, one value a word in
// byte lane 3.
struct resize_vars {
    RIP::IPictureDatabase* database = nullptr;
    int16_t line_count = 0;
    int16_t values_per_line = 0;
    int16_t first_column = 0;
    int16_t first_row = 0;
    bool failed = false;
};

void getmaskscan(void* context, unsigned int* line) {
    auto* v = static_cast<resize_vars*>(context);
    if (v->database->pb_get_mask(short(v->first_row + v->line_count), v->first_column, v->values_per_line, line, 3,
                                 false) != RIP::PixelStatus::done)
        v->failed = true;
    ++v->line_count;
}

void putmaskscan(void* context, unsigned int* line) {
    auto* v = static_cast<resize_vars*>(context);
    if (v->database->pb_put_mask(short(v->first_row + v->line_count), v->first_column, v->values_per_line, line, 3,
                                 false) != RIP::PixelStatus::done)
        v->failed = true;
    ++v->line_count;
}

int16_t Scaled(int16_t value, double factor) { return int16_t(std::trunc(double(value) * factor + 0.5)); }

} // namespace

void layer_mask::scale(float sx, float sy) {
    for (Rect* r : {&layer_rect, &extent}) {
        r->left = Scaled(r->left, sx);
        r->right = Scaled(r->right, sx);
        r->top = Scaled(r->top, sy);
        r->bottom = Scaled(r->bottom, sy);
    }
}

bool layer_mask::Resample(float sx, float sy) {
    if (!Live(this) || !(sx > 0.0f) || !(sy > 0.0f)) return false;
    const Rect full = GetFullRect();
    const int w = Width(full), h = Height(full);
    const int nw = int(std::trunc(double(float(w) * sx) + 0.5)), nh = int(std::trunc(double(float(h) * sy) + 0.5));
    Picture::picture_database made;
    if (!MakeLike(this, made, nw, nh)) {
        Drop(made);
        return false;
    }
    resize_vars from{database.get(), 0, int16_t(w), 0, 0, false};
    resize_vars to{made.get(), 0, int16_t(nw), 0, 0, false};
    if (!Registered<Picture::IResampling>::get().resizepic(h, w, nh, nw, &getmaskscan, &from, &putmaskscan,
                                                  &to) ||
        from.failed || to.failed) {
        Drop(made);
        return false;
    }
    Install(this, made);
    scale(sx, sy);
    return true;
}
