/*
 * Builds a picture of the brush's dab, as an outline or as the dab itself, and draws it at the
 * pointer in the overlay. move records the position and invalidates a region; the later draw
 * computes the picture if windowValid is false, keeps a normal and an inverted copy, and paints
 * the one that contrasts with the screen. The copies stay in use until windowValid is cleared, so
 * a changed brush or zoom needs that to show.
 */
#include "document/standard_ghost.h"

#include <cmath>
#include <numbers>

#include "brush/engine/brush_previews.h"
#include "brush/engine/engine_context.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"
#include "document/overlay.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Document {

namespace {

bool light(const std::vector<uint32_t>& p, int n, int x, int y) {
    if (x < 0) return true; // a light pixel stands left of column 0
    return (p[size_t(y) * size_t(n) + size_t(x)] & 0xFF) >= 128;
}

void mark(std::vector<uint32_t>& out, int n, int x, int y) {
    if (x >= 0 && x < n) out[size_t(y) * size_t(n) + size_t(x)] = 0;
}

bool isRectZero(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

} // namespace

std::vector<uint32_t> CStandardBrushGhost::computeOutlineFromPicture(const std::vector<uint32_t>& p, int n) {
    std::vector<uint32_t> out(size_t(n) * size_t(n), 0xFFFFFFFFu);
    if (n <= 0) return out;
    // Horizontal pairs along the top and bottom rows.
    for (int r : {0, n - 1}) {
        for (int x = 0; x < n; ++x) {
            // A light pixel next to a dark one is marked one column to its right, which puts the
            // light column -1 into column 0. The row light, dark, dark, light, light gets marks in
            // columns 1 and 4; mark drops those past n - 1.
            const bool a = light(p, n, x - 1, r), b = light(p, n, x, r);
            if (a == b) continue;
            if (a) mark(out, n, x, r);
            if (b) mark(out, n, x + 1, r);
        }
    }
    // 2 x 2 squares over every pair of neighbouring rows.
    for (int r = 1; r < n; ++r) {
        for (int x = 0; x <= n - 2; ++x) {
            const bool q[4] = {light(p, n, x - 1, r - 1), light(p, n, x, r - 1), light(p, n, x - 1, r),
                               light(p, n, x, r)};
            // A square that is all light or all dark holds no edge.
            const bool anyLight = q[0] || q[1] || q[2] || q[3], anyDark = !(q[0] && q[1] && q[2] && q[3]);
            if (!anyLight || !anyDark) continue;
            if (q[0]) mark(out, n, x, r - 1);
            if (q[1]) mark(out, n, x + 1, r - 1);
            if (q[2]) mark(out, n, x, r);
            if (q[3]) mark(out, n, x + 1, r);
        }
        // The last square: its right column counts as light, unread, and marks nothing.
        if (n >= 2) {
            const bool a = light(p, n, n - 2, r - 1), b = light(p, n, n - 2, r);
            if (a && b) continue;
            if (a) mark(out, n, n - 1, r - 1);
            if (b) mark(out, n, n - 1, r);
        }
    }
    return out;
}

void CStandardBrushGhost::addHalo(std::vector<uint32_t>& o, int n) {
    const std::vector<uint32_t> outline = o;
    auto at = [&](int x, int y) { return outline[size_t(y) * size_t(n) + size_t(x)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (at(x, y) != 0) continue;
            // The quadrant decides the side of the halo: the three neighbours lie toward the
            // middle of the picture, so in the upper left they are below, below right and right.
            const bool upper = y < n / 2, left = x < n / 2;
            int d[3][2];
            if (upper && left) {
                const int k[3][2] = {{0, 1}, {1, 1}, {1, 0}};
                std::copy(&k[0][0], &k[0][0] + 6, &d[0][0]);
            } else if (!upper && left) {
                const int k[3][2] = {{0, -1}, {1, -1}, {1, 0}};
                std::copy(&k[0][0], &k[0][0] + 6, &d[0][0]);
            } else if (!upper && !left) {
                const int k[3][2] = {{-1, 0}, {-1, -1}, {0, -1}};
                std::copy(&k[0][0], &k[0][0] + 6, &d[0][0]);
            } else {
                const int k[3][2] = {{-1, 0}, {-1, 1}, {0, 1}};
                std::copy(&k[0][0], &k[0][0] + 6, &d[0][0]);
            }
            for (const auto& step : d) {
                const int nx = x + step[0], ny = y + step[1];
                // Outline pixels are skipped, so the halo doesn't eat into the line.
                if (nx < 0 || ny < 0 || nx >= n || ny >= n || at(nx, ny) == 0) continue;
                o[size_t(ny) * size_t(n) + size_t(nx)] = 0x00FFFFFFu;
            }
        }
}

void CStandardBrushGhost::setOpacity(std::vector<uint32_t>& o) {
    // The top byte tells the pixels apart: outline 0x00000000 becomes 0x9F000000, halo 0x00FFFFFF
    // becomes 0x9FFFFFFF, and background 0xFFFFFFFF becomes the fully transparent 0x00FFFFFF. A
    // second run would make the outline transparent.
    for (uint32_t& p : o) p = (p >> 24) == 0 ? (p | 0x9F000000u) : (p & 0x00FFFFFFu);
}

int CStandardBrushGhost::ghostSize() const {
    const Picture::canvas* c = editArea ? editArea->GetCanvas() : nullptr;
    const int64_t scale = c ? c->zoom : 0x10000;
    const brush_def_record& brush = ghostBrush();
    const int64_t radius = int64_t(brush.radius * 65536.0f + 0.5f);
    // Both factors are 16.16, so their product needs 64 bits; radius 10 at zoom 2.0 gives 1310720,
    // which is 20 in 16.16.
    int s = int(scale * radius / 65536);
    if (is_flat_dab(brush.dab_type)) s = int(s * 0.9); // flat dabs look larger than they paint
    return s;
}

bool CStandardBrushGhost::computeDab() {
    IGhostServices& services = GhostServices::get();
    // The brush is swapped before ghostSize and ghostBrush are used, and each way out of the
    // method has to restore it.
    services.substituteToolBrush();
    const int s = ghostSize();
    short w = 0, h = 0;
    getDabSize(s, w, h);
    if (w <= 0 || w > 4096) {
        services.restoreMainBrush();
        picture_.clear();
        side_ = 0;
        return false;
    }
    side_ = w;
    picture_.assign(size_t(side_) * size_t(side_), 0x00FFFFFFu);
    // The tool's brush is swapped in by now.
    const brush_def_record& brush = ghostBrush();
    const int32_t angle = int32_t(brush.base_angle * 65536.0f + 0.5f);
    display_brush_dab(ghostEngine(), brush, nullptr, s, angle, picture_.data(), int16_t(side_),
                      int16_t(side_), int16_t(side_ * 4), true);
    if (brush.dab_type == 3 || side_ <= 6) {
        // The dab itself: its coverage becomes its opacity.
        for (uint32_t& p : picture_) p = ((255 - (p >> 24)) << 24) | (p & 0x00FFFFFFu);
    } else {
        picture_ = computeOutlineFromPicture(picture_, side_);
        addHalo(picture_, side_);
        setOpacity(picture_);
    }
    services.restoreMainBrush();
    windowValid = true;
    return true;
}

uint32_t CStandardBrushGhost::pixelAtWindowPoint(DocPoint p) {
    return editArea ? GhostServices::get().screenPixel(*editArea, p.h, p.v) : 0;
}

void CStandardBrushGhost::draw(IOverlayContext& context) {
    visible = false;
    if (!needsDraw_ || !shown_) return;
    if (!windowValid) {
        if (!computeDab()) return;
        imageA_ = picture_;
        imageB_ = picture_;
        // Flips the colour and keeps the opacity.
        for (uint32_t& p : imageB_) p ^= 0x00FFFFFFu;
    }
    const int w = side_, h = side_;
    int dx = 0, dy = 0;
    if (const brush_def_record& brush = ghostBrush(); is_palette_knife_dab(brush.dab_type)) {
        // The bearing is in turns. At side 20, bearing 0 shifts the image 10 pixels left and 0.25
        // shifts it 10 down; adding 32768 before the shift rounds to whole pixels.
        const float theta = float(brush.mouse_bearing * 2.0 * std::numbers::pi);
        dx = (int32_t(float(-(w / 2)) * 65536.0f * std::cos(theta)) + 32768) >> 16;
        dy = (int32_t(float(h / 2) * 65536.0f * std::sin(theta)) + 32768) >> 16;
    }
    const uint32_t under = pixelAtWindowPoint(DocPoint{lastX, lastY});
    // The weights add up to 1000, so 128000 stands for grey level 128: a lighter screen gets
    // imageA_ and a darker one the inverted copy.
    const int luminance = 299 * int((under >> 16) & 0xFF) + 587 * int((under >> 8) & 0xFF) + 114 * int(under & 0xFF);
    const std::vector<uint32_t>& image = luminance >= 128000 ? imageA_ : imageB_;
    const auto x = int16_t(lastX + dx - w / 2), y = int16_t(lastY + dy - h / 2);
    context.DrawPixels(image.data(), w, h, x, y);
    drawn_ = Rect{y, x, int16_t(y + h), int16_t(x + w)};
    // Cleared so that another drawing waits for the next move; a failed computeDab returns earlier
    // and leaves it set, so the next draw tries again.
    needsDraw_ = false;
    visible = true;
}

void CStandardBrushGhost::invalidateAround(Rect r) {
    if (!editArea) return;
    // The margin is 1.15 times the size on each side, 23 pixels for a 20-pixel image.
    const float fw = 1.15f * float(r.right - r.left), fh = 1.15f * float(r.bottom - r.top);
    editArea->invalidateOverlayRect(Rect{int16_t(r.top - int(fh)), int16_t(r.left - int(fw)),
                                         int16_t(r.bottom + int(fh)), int16_t(r.right + int(fw))});
}

void CStandardBrushGhost::move(DocPoint p) {
    if (!editArea) return;
    const Platform::Rect b = editArea->getBounds();
    if (p.h < b.x || p.v < b.y || p.h >= b.x + b.width || p.v >= b.y + b.height) return;
    const bool wasShown = shown_;
    needsDraw_ = true;
    shown_ = true;
    if (p.h == lastX && p.v == lastY) return;
    lastX = p.h;
    lastY = p.v;
    Rect r = wasShown ? drawn_ : Rect{0, 0, 0, 0};
    if (isRectZero(r)) {
        short w = 0, h = 0;
        getDabSize(ghostSize(), w, h);
        // This rectangle begins at the pointer while draw centres the image on it; the margin
        // added by invalidateAround covers the half before the pointer.
        r = Rect{int16_t(p.v), int16_t(p.h), int16_t(p.v + h), int16_t(p.h + w)};
    }
    invalidateAround(r);
}

void CStandardBrushGhost::hide() {
    if (!shown_ && !visible) return;
    shown_ = false;
    // The redraw finds shown_ false and paints nothing, which is how the old image goes away.
    if (!isRectZero(drawn_)) invalidateAround(drawn_);
}

} // namespace Zantiq::Orvella::Document
