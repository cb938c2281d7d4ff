/*
 * Connects a document window with its canvas: keeps the view geometry stored in the canvas,
 * converts between window and picture coordinates, and handles scrolling, zoom steps and the
 * title. set_view_transform_canvas is the centre of it, running the transforms, the raster
 * rectangle, the visible rectangle and the edit rectangle in that order, each step reading what
 * the earlier ones left. Scrolling shifts the picture centre and goes through the same path again.
 * A static map finds the area of a window, and a static pointer marks the current area.
 */
#include "document/edit_area.h"

#include <algorithm>
#include <cstdlib>

#include "document/doc_window.h"
#include "document/document_host.h"
#include "platform/classic/quickdraw.h"
#include "resources/pstrings.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Document {

// MoveViewport and update_canvas raise it around their call to draw and lower it afterwards.
bool g_bItsJustAPaint = false;

namespace {

// Platform rectangles hold a corner and a size, classic ones top, left, bottom, right: x 10, y 20,
// 300 by 200 becomes {20, 10, 220, 310}.
Rect ToMacRect(const Platform::Rect& r) {
    return Rect{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
}

// Pins to the 16-bit range instead of wrapping: 40000 becomes 32767, where a bare cast would give
// -25536.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32767, 32767)); }

} // namespace

EditArea::EditArea(const Platform::Rect& f, Picture::canvas& c, DocWindow* w)
    : View(f), mCanvas(&c), mWindow(w) {
    // A second area made for the same window takes over the entry; the destructor allows for that.
    sMap[w] = this;
    Picture::canvas& cv = *mCanvas;
    cv.window_rect = w ? ToMacRect(w->getBounds()) : ToMacRect(f);
    // Half the sum of the edges in 16.16 fixed point, keeping the half pixel: edges 0 and 801 give
    // 400.5. The shift is done unsigned because shifting into the sign bit is not sound for signed
    // values.
    cv.window_centre[0] = (int32_t(uint32_t(cv.window_rect.left + cv.window_rect.right) << 16)) >> 1;
    cv.window_centre[1] = (int32_t(uint32_t(cv.window_rect.top + cv.window_rect.bottom) << 16)) >> 1;
    // Multiplying by 0x8000 is half the size in 16.16: a width of 1001 gives 500.5.
    cv.picture_centre[0] = int32_t(cv.width) * 0x8000;
    cv.picture_centre[1] = int32_t(cv.height) * 0x8000;
    cv.zoom = 0x10000;
    cv.rotation_matrix[0] = 0x10000;
    cv.rotation_matrix[1] = 0;
    cv.rotation_matrix[2] = 0;
    cv.rotation_matrix[3] = 0x10000;
    cv.update_transforms();
    set_view_transform_canvas();
}

EditArea::~EditArea() {
    auto it = sMap.find(mWindow);
    // Erased just when it still points here, so a newer area of the same window keeps its entry.
    if (it != sMap.end() && it->second == this) sMap.erase(it);
    if (sCurrent == this) sCurrent = nullptr;
}

// The old area lets go of the finger devices before the new one registers them, and the navigator
// is told after the pointer has changed. Null leaves no area current.
void EditArea::SetCurrent(EditArea* area) {
    if (sCurrent) sCurrent->UnregisterAllDevicesForFingerRead();
    if (area) area->RegisterAllDevicesForFingerRead();
    sCurrent = area;
    DocumentHost::get().onNavigatorFramePositionChanged();
}

EditArea* EditArea::GetFromWindow(DocWindow* w) {
    auto it = sMap.find(w);
    return it == sMap.end() ? nullptr : it->second;
}

namespace {

// Long names keep their start and end around an ellipsis.
std::wstring Shortened(const std::wstring& name, size_t limit) {
    if (name.size() <= limit) return name;
    // One place goes to the ellipsis. A limit of 25 keeps 12 characters at each end; a limit of 24
    // keeps 11 at the start and 12 at the end.
    const size_t head = (limit - 1) / 2, tail = limit - 1 - head;
    return name.substr(0, head) + L"\u2026" + name.substr(name.size() - tail);
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and cannot loop for ever.
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

void EditArea::UpdateWindowTitle() {
    if (mCanvas == nullptr || mWindow == nullptr) return;
    std::wstring pattern;
    if (!GetIndexString(pattern, 1, 369) || pattern.empty()) pattern = L"{name} @ {percent}";
    char percent[48];
    // Turns 16.16 into percent: a zoom of 0x8000 gives 50.
    float_percent_to_cstring_trimmed(float(mCanvas->zoom) * 100.0f / 65536.0f, percent, true);
    const std::wstring name = static_cast<std::wstring>(mCanvas->name);
    const std::string p = percent;
    // Filled in before the name, so that a document whose name contains {percent} keeps it as
    // written.
    ReplaceAll(pattern, L"{percent}", std::wstring(p.begin(), p.end()));
    // A document with unsaved changes has a star after its name.
    ReplaceAll(pattern, L"{name}", Shortened(name, 25) + (mCanvas->changes ? L"*" : L""));
    mWindow->setTitle(pattern);
}

bool EditArea::isFullScreenMode() const { return mWindow && mWindow->isFullScreenMode(); }

void EditArea::invalidateOverlay(bool whole) {
    Rect r = ToMacRect(getBounds());
    // With rulers showing, the strips of 15 along the top and left are left out unless the whole
    // area is asked for.
    if (!whole && rulersVisible()) {
        r.top = 15;
        r.left = 15;
    }
    invalidateOverlayRect(r);
}

// The area's points are finer than the window's by mDisplayScale, so this divides before the
// window adds its position, and GlobalToLocal multiplies after the window has taken it off. At
// scale 2 a local 301 becomes 150, so a round trip returns 300.
void EditArea::LocalToGlobal(Point& p) const {
    p.h = int16_t(p.h / mDisplayScale);
    p.v = int16_t(p.v / mDisplayScale);
    if (mWindow) mWindow->LocalToGlobal(p);
}

void EditArea::GlobalToLocal(Point& p) const {
    if (mWindow) mWindow->GlobalToLocal(p);
    p.h = int16_t(p.h * mDisplayScale);
    p.v = int16_t(p.v * mDisplayScale);
}

// ---- conversions

void EditArea::window_point_to_picture_point(Point* in, Point* out) const {
    // The canvas counts in scaled pixels, so input from the window is multiplied first, while the
    // picture-to-window conversions divide their result. The vertical value comes first in a
    // Point.
    Point p{int16_t(in->v * mDisplayScale), int16_t(in->h * mDisplayScale)};
    mCanvas->_window_point_to_picture_point(&p, out);
}

void EditArea::window_point_to_picture_fixed(Point* in, int* out) const {
    Point p{int16_t(in->v * mDisplayScale), int16_t(in->h * mDisplayScale)};
    mCanvas->_window_point_to_picture_fixed(&p, out);
}

void EditArea::window_fixed_to_picture_fixed(int* in, int* out) const {
    int p[2] = {in[0] * mDisplayScale, in[1] * mDisplayScale};
    mCanvas->_window_fixed_to_picture_fixed(p, out);
}

// For a distance rather than a place: move_window uses the canvas's matching call to turn a scroll
// step into a shift of the centre.
void EditArea::window_fixed_to_picture_fixed_vector(int* in, int* out) const {
    int p[2] = {in[0] * mDisplayScale, in[1] * mDisplayScale};
    mCanvas->_window_fixed_to_picture_fixed_vector(p, out);
}

void EditArea::window_rect_to_picture_rect(Rect* in, Rect* out) const {
    const int s = mDisplayScale;
    Rect r{int16_t(in->top * s), int16_t(in->left * s), int16_t(in->bottom * s),
           int16_t(in->right * s)};
    mCanvas->_window_rect_to_picture_rect(&r, out);
}

void EditArea::picture_point_to_window_point(Point* in, Point* out) const {
    mCanvas->_picture_point_to_window_point(in, out);
    // Integer division drops the fraction toward zero: at scale 2, 7 gives 3 and -3 gives -1.
    out->h = int16_t(out->h / mDisplayScale);
    out->v = int16_t(out->v / mDisplayScale);
}

void EditArea::picture_fixed_to_window_point(int* in, Point* out) const {
    mCanvas->_picture_fixed_to_window_point(in, out);
    out->h = int16_t(out->h / mDisplayScale);
    out->v = int16_t(out->v / mDisplayScale);
}

void EditArea::picture_fixed_to_window_fixed(int* in, int* out) const {
    mCanvas->_picture_fixed_to_window_fixed(in, out);
    out[0] /= mDisplayScale;
    out[1] /= mDisplayScale;
}

void EditArea::picture_point_to_window_fixed(Point* in, int* out) const {
    mCanvas->_picture_point_to_window_fixed(in, out);
    out[0] /= mDisplayScale;
    out[1] /= mDisplayScale;
}

void EditArea::picture_rect_to_window_rect(Rect* in, Rect* out) const {
    mCanvas->_picture_rect_to_window_rect(in, out);
    const int s = mDisplayScale;
    *out = Rect{int16_t(out->top / s), int16_t(out->left / s), int16_t(out->bottom / s),
                int16_t(out->right / s)};
}

void EditArea::picture_rect_to_window_rect4(Rect* in, int* corners) const {
    mCanvas->_picture_rect_to_window_rect4(in, corners);
    // Eight values, two for each of the four corners, since a rotated rectangle has no single top
    // and left.
    for (int i = 0; i < 8; ++i) corners[i] /= mDisplayScale;
}

bool EditArea::screen_bounding_rect(Rect* in, Rect* out) const {
    // Handed on as it is, without the division by the display scale made above.
    return mCanvas->_screen_bounding_rect(in, out);
}

void EditArea::picture_fixed_to_raster_long(int* in, Picture::long_point* out) const {
    mCanvas->_picture_fixed_to_raster_long(in, out);
}

void EditArea::areaBounds(double& left, double& top, double& right, double& bottom) const {
    const Platform::Rect b = getBounds();
    left = b.x;
    top = b.y;
    right = double(b.x) + b.width;
    bottom = double(b.y) + b.height;
}

// ---- view state

void EditArea::compute_raster_rect() {
    Picture::canvas& c = *mCanvas;
    const int imageHeight = c.window_rect.bottom - c.window_rect.top;
    const int imageWidth = c.window_rect.right - c.window_rect.left;
    // The raster is the picture's bounding box with this margin on both sides, which lets the
    // picture be scrolled well off the middle. A window of 800 by 600 has margins of 640 and 480,
    // so a box of 1000 by 500 gives a raster of 2280 by 1460.
    c.margin_v = imageHeight * 4 / 5;
    c.margin_h = imageWidth * 4 / 5;
    c.raster_rect.bottom = 30000;
    c.raster_rect.right = 30000;
    Picture::long_rect r;
    c._raster_bounding_longrect(nullptr, &r);
    c.raster_rect = Picture::long_rect{0, 0, (r.bottom - r.top) + 2 * c.margin_v,
                              (r.right - r.left) + 2 * c.margin_h};
    // Divisor that brings raster positions into 16 bits: a longest side of 2280 gives 1, one of
    // 40000 gives 2. MoveViewport multiplies by it.
    c.scroll_scale = int16_t(std::max(c.raster_rect.bottom, c.raster_rect.right) / 32767 + 1);
}

void EditArea::set_view_transform_canvas() {
    Picture::canvas& c = *mCanvas;
    initTransforms();
    compute_raster_rect();
    int centre[2] = {c.picture_centre[0], c.picture_centre[1]};
    // With a window offset the picture centre no longer lies under the window's middle. The vector
    // from the picture's origin to that middle, turned into picture coordinates, is the point that
    // does.
    if (c.window_offset[0] != 0 || c.window_offset[1] != 0) {
        int origin[2] = {0, 0}, o[2];
        c._picture_fixed_to_window_fixed(origin, o);
        int v[2] = {c.window_centre[0] - o[0], c.window_centre[1] - o[1]}, pv[2];
        c._window_fixed_to_picture_fixed_vector(v, pv);
        centre[0] = pv[0];
        centre[1] = pv[1];
    }
    // The raster point under the window's middle, kept to 1/256 of a pixel:
    // the visible rectangle's corner is rounded once, from the exact middle
    // (half a pixel off a whole one for an odd size). Rounded twice, centre
    // and half size apart, the corner would fall a pixel from where the
    // picture is drawn, and a row or column at its edge would not show.
    int r24[2];
    c._picture_fixed_to_raster_fixed24(centre, r24);
    const int imageHeight = c.window_rect.bottom - c.window_rect.top;
    const int imageWidth = c.window_rect.right - c.window_rect.left;
    // Half the size times 256 is size times 128, and the added 128 rounds. A middle of 500.5 is
    // 128128; with a size of 801 that leaves 25600, plus 128, shifted down to 100.
    const auto corner = [](int middle24, int size) { return int((int64_t(middle24) - int64_t(size) * 128 + 128) >> 8); };
    Picture::long_rect& vp = c.visible_raster_rect;
    vp.top = std::max(0, corner(r24[1], imageHeight));
    vp.left = std::max(0, corner(r24[0], imageWidth));
    vp.bottom = vp.top + imageHeight;
    vp.right = vp.left + imageWidth;
    // Moved back by the overshoot so that the rectangle keeps the window's size. The margins alone
    // exceed the window, 960 for a height of 600, so the top stays at 0 or more.
    if (vp.bottom > c.raster_rect.bottom) {
        vp.top -= vp.bottom - c.raster_rect.bottom;
        vp.bottom = c.raster_rect.bottom;
    }
    if (vp.right > c.raster_rect.right) {
        vp.left -= vp.right - c.raster_rect.right;
        vp.right = c.raster_rect.right;
    }
    // Needs the visible rectangle in its final position, because it measures from its corner.
    compute_edit_rect();
    Rect selection;
    (void)c._screen_bounding_rect(nullptr, &selection);
}

// The view's transforms from the canvas's anchors. At 100 % without
// rotation each window pixel shows one picture pixel: the picture's anchor
// moves (by at most half a pixel) to a whole-pixel distance from the
// window's, else a window whose size and the picture's differ in parity
// would show every pixel blended from two. Of two moves of half a pixel the
// one toward the picture's middle is taken, so that a window resized back
// and forth leaves the picture where it was.
void EditArea::initTransforms() {
    Picture::canvas& c = *mCanvas;
    const bool unrotated = c.rotation_matrix[0] == 0x10000 && c.rotation_matrix[1] == 0 &&
                           c.rotation_matrix[2] == 0 && c.rotation_matrix[3] == 0x10000;
    if (c.zoom == 0x10000 && unrotated) {
        const int32_t middle[2] = {int32_t(c.width) * 0x8000, int32_t(c.height) * 0x8000};
        for (int i = 0; i < 2; ++i) {
            // The low 16 bits of the distance are its fraction; unsigned arithmetic makes them
            // right for negative distances too.
            const uint32_t apart = uint32_t(c.window_centre[i] + c.window_offset[i]) -
                                   uint32_t(c.picture_centre[i] + c.picture_offset[i]);
            int32_t move = int32_t(apart & 0xFFFFu);
            // Takes the shorter way to a whole distance. With the window's middle at 400.5 and the
            // picture centre at its own middle, 500, the tie moves it to 499.5; when the window's
            // middle goes to 400, the centre is below its middle and moves back to 500.
            if (move > 0x8000 || (move == 0x8000 && c.picture_centre[i] >= middle[i])) move -= 0x10000;
            c.picture_centre[i] += move;
        }
    }
    c.update_transforms();
}

// Adds the repaint to set_view_transform_canvas; move_window calls that one directly because it
// settles what to redraw itself.
void EditArea::set_view_transform() {
    set_view_transform_canvas();
    invalidate();
    DocumentHost::get().invalidateMarquee(mCanvas);
}

void EditArea::compute_edit_rect() {
    Picture::canvas& c = *mCanvas;
    Picture::long_rect r;
    c._raster_bounding_longrect(nullptr, &r);
    const Picture::long_rect& vp = c.visible_raster_rect;
    // Subtracting the visible corner turns raster positions into window positions, and the clamp
    // below has to come before they are narrowed to 16 bits.
    const int32_t eTop = r.top - vp.top, eLeft = r.left - vp.left;
    const int32_t eBottom = r.bottom - vp.top, eRight = r.right - vp.left;
    const Rect e{Clamp16(eTop), Clamp16(eLeft), Clamp16(eBottom), Clamp16(eRight)};
    // A picture wholly outside the window gets an empty rectangle, not whatever the failed
    // intersection left.
    if (!SectRect(&e, &c.window_rect, &c.edit_rect)) c.edit_rect = Rect{0, 0, 0, 0};
    if (c.zoom >= 0x10000 || c.rotation != 0) return;
    // Below 100 % the far edges are placed where the picture ends, so no
    // rounding gap shows between picture and background.
    auto inRange = [](int32_t v) { return v >= -32766 && v <= 32766; };
    // Edges beyond 16 bits cannot be held in a Point, so the correction is skipped for them.
    if (inRange(eLeft) && inRange(eRight)) {
        Point corner{int16_t(c.height - 1), int16_t(c.width - 1)}, w;
        c._picture_point_to_window_point(&corner, &w);
        // Applies when the picture's last column lies inside the window; the edge is then taken
        // from column c.width, one past the last. The block below does the same for the rows.
        if (w.h > c.edit_rect.left && w.h < c.edit_rect.right) {
            Point edge{int16_t(c.height - 1), c.width}, we;
            c._picture_point_to_window_point(&edge, &we);
            c.edit_rect.right = we.h;
        }
    }
    if (inRange(eTop) && inRange(eBottom)) {
        Point corner{int16_t(c.height - 1), int16_t(c.width - 1)}, w;
        c._picture_point_to_window_point(&corner, &w);
        if (w.v > c.edit_rect.top && w.v < c.edit_rect.bottom) {
            Point edge{c.height, int16_t(c.width - 1)}, we;
            c._picture_point_to_window_point(&edge, &we);
            c.edit_rect.bottom = we.v;
        }
    }
}

// Takes the size in unscaled units. The raster and visible rectangles keep their former values
// until set_view_transform_canvas runs.
void EditArea::resizeImageArea(int width, int height) {
    Picture::canvas& c = *mCanvas;
    const int s = mDisplayScale;
    c.window_rect = Rect{0, 0, int16_t(height * s), int16_t(width * s)};
    c.window_centre[0] = int32_t(uint32_t(width * s) << 16) >> 1;
    c.window_centre[1] = int32_t(uint32_t(height * s) << 16) >> 1;
    initTransforms();
    compute_edit_rect();
    RegisterAllDevicesForFingerRead();
}

void EditArea::move_window(int dx, int dy, bool clamp) {
    Picture::canvas& c = *mCanvas;
    const Picture::long_rect& vp = c.visible_raster_rect;
    // Shortens the step to what is left: with the visible top at 40, a dy of -100 becomes -40.
    if (clamp) {
        if (vp.top + dy < 0) dy = -vp.top;
        if (vp.left + dx < 0) dx = -vp.left;
        if (vp.bottom + dy > c.raster_rect.bottom) dy = c.raster_rect.bottom - vp.bottom;
        if (vp.right + dx > c.raster_rect.right) dx = c.raster_rect.right - vp.right;
    }
    if (dx == 0 && dy == 0) return;
    // Called before the centre changes, while the marquee still stands at its old place.
    DocumentHost::get().invalidateMarquee(mCanvas);
    if (std::abs(dx) > 32766 || std::abs(dy) > 32766) return;
    int v[2] = {dx * mDisplayScale * 65536, dy * mDisplayScale * 65536}, pv[2];
    c._window_fixed_to_picture_fixed_vector(v, pv);
    const int64_t nh = int64_t(c.picture_centre[0]) + pv[0];
    const int64_t nv = int64_t(c.picture_centre[1]) + pv[1];
    // The sums are made in 64 bits, and the rounded centre must stay within 16-bit pixels;
    // otherwise the scroll is dropped with the centre unchanged.
    auto fits = [](int64_t f) {
        const int64_t pixel = (f + 0x8000) >> 16;
        return pixel >= -32767 && pixel <= 32766;
    };
    if (!fits(nh) || !fits(nv)) return;
    c.picture_centre[0] = int32_t(nh);
    c.picture_centre[1] = int32_t(nv);
    IDocumentHost& host = DocumentHost::get();
    // The old edit rectangle is saved before the recalculation, so that the union below covers
    // where the picture was and where it is now. Selections, grids and guides can reach beyond the
    // picture, hence the whole window for them.
    Rect kept = c.edit_rect;
    if (host.hasFloatingSelection(mCanvas) || host.gridTracingVisible(mCanvas) ||
        (host.currentToolNumber() == 37 && host.perspectiveGuidesVisible(mCanvas)))
        kept = c.window_rect;
    set_view_transform_canvas();
    const int imageHeight = c.window_rect.bottom - c.window_rect.top;
    const int imageWidth = c.window_rect.right - c.window_rect.left;
    // A shift smaller than the window leaves old and new views overlapping, so the joined
    // rectangle, grown by one pixel, is moved. A larger shift has nothing in common and repaints
    // everything.
    if (std::abs(dy) < imageHeight && std::abs(dx) < imageWidth) {
        Rect both;
        UnionRect(&c.edit_rect, &kept, &both);
        InsetRect(&both, -1, -1);
        move_window_real(both, dx, dy);
    } else {
        Platform::Rect all{c.window_rect.left, c.window_rect.top,
                          c.window_rect.right - c.window_rect.left,
                          c.window_rect.bottom - c.window_rect.top};
        View::invalidate(all);
        invalidateWindow();
    }
    host.onNavigatorFramePositionChanged();
}

// The signs turn round because moving the picture right means moving the visible rectangle left:
// with a scroll_scale of 2, a dx of 5 becomes -10. The result is drawn at once.
void EditArea::MoveViewport(int dx, int dy) {
    const int unit = mCanvas->scroll_scale;
    move_window(-dx * unit, -dy * unit, true);
    g_bItsJustAPaint = true;
    draw_picture(mCanvas, nullptr);
    g_bItsJustAPaint = false;
}

const std::vector<int>& EditArea::GetSnapToScaleFactors() {
    // Zooms in 16.16, from 5 % through 65536 for 100 % to 1048576 for 1600 %. GetNewScaleFactor
    // relies on the ascending order.
    static const std::vector<int> steps = {3277,   6554,   16384,  21845,  32768,  43691,
                                           49152,  65536,  98304,  131072, 262144, 327680,
                                           393216, 524288, 655360, 786432, 1048576};
    return steps;
}

// The margin of 66, about 0.1 %, treats a zoom just beside a step as being on it: from 43690,
// zooming in passes over 43691 and gives 49152.
int EditArea::GetNewScaleFactor(bool zoomIn) const {
    const int scale = mCanvas->zoom;
    const auto& steps = GetSnapToScaleFactors();
    int result = scale;
    if (zoomIn) {
        for (int s : steps)
            if (s > scale + 66) {
                result = s;
                break;
            }
        return std::min(result, 0x100000);
    }
    // Has no break, so the last match stands, which is the largest step below the present zoom.
    // Below the smallest step the zoom stays as it is, but not under 655.
    for (int s : steps)
        if (s < scale - 66) result = s;
    return std::max(result, 655);
}

bool EditArea::isImpasto() const {
    const Picture::canvas& c = *mCanvas;
    // The display pass lights the heights with the document's lighting, or
    // with the default lighting when the document has none of its own.
    return c.impasto_enabled && c.depth_db.get() != nullptr && !isTracing();
}

bool EditArea::isLayerMaskDisplayed() const { return DocumentHost::get().layerMaskDisplayed(mCanvas); }

// Does nothing for a null canvas or one whose window has no edit area.
void draw_picture(Picture::canvas* c, Rect* pictureRect) {
    if (c == nullptr) return;
    if (EditArea* area = EditArea::GetFromWindow(c->window)) area->drawPicture(pictureRect, false);
}

// drawPicture works in picture coordinates, so the window rectangle is converted first; a null one
// is passed on as null.
void update_canvas(EditArea& area, Rect* windowRect) {
    Rect pictureRect;
    Rect* r = nullptr;
    if (windowRect) {
        area.window_rect_to_picture_rect(windowRect, &pictureRect);
        r = &pictureRect;
    }
    g_bItsJustAPaint = true;
    area.drawPicture(r, true);
    g_bItsJustAPaint = false;
}

} // namespace Zantiq::Orvella::Document
