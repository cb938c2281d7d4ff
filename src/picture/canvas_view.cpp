// The canvas's coordinate conversions: forwarding to its transforms, the
// zoom-only scalings, and the raster forms that place the rotated, zoomed
// picture in the scrollable raster of window pixels.
#include <cmath>

#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Picture {

// Converts positions and lengths for a canvas between picture, window and raster. The picture and
// window forms hand over to the transforms, which are rebuilt here from the centres, offsets, zoom
// and rotation matrix, so this has to run after one of those changes and before the next
// conversion. The zoom-only scalings read the zoom directly. The raster forms apply the vector
// part of the same maps to 24.8 offsets from the picture's middle and add the raster's centre, so
// they depend on raster_rect as well.
void canvas::update_transforms() {
    // P is the picture point that lands exactly on W; zoom and rotation act about it.
    int P[2] = {picture_centre[0] + picture_offset[0], picture_centre[1] + picture_offset[1]};
    int W[2] = {window_centre[0] + window_offset[0], window_centre[1] + window_offset[1]};
    int M[4] = {rotation_matrix[0], rotation_matrix[1], rotation_matrix[2], rotation_matrix[3]};
    transforms.Init(P, W, zoom, M);
}

// The angle is in radians in 16.16: 0 gives {65536, 0, 0, 65536} and 102944, about a quarter turn,
// gives {0, 65536, -65536, 0}. The two sine terms share one rounded value, so the transpose that
// Init uses as the inverse matches. Only m is written; the transforms don't change.
void canvas::rotation_matrix_for(int32_t angle, int32_t* m) {
    const double theta = double(angle) / 65536.0;
    // std::round rounds halves away from zero.
    const int32_t c = trunc_to_int32(std::round(std::cos(theta) * 65536.0));
    const int32_t s = trunc_to_int32(std::round(std::sin(theta) * 65536.0));
    m[0] = c;
    m[1] = s;
    m[2] = -s;
    m[3] = c;
}

void canvas::_window_point_to_picture_point(Point* in, Point* out) const {
    transforms.window_point_to_picture_point(in, out);
}
void canvas::_picture_point_to_window_point(Point* in, Point* out) const {
    transforms.picture_point_to_window_point(in, out);
}
void canvas::_picture_point_to_window_fixed(Point* in, int* out) const {
    transforms.picture_point_to_window_fixed(in, out);
}
void canvas::_window_rect_to_picture_rect(const Rect* in, Rect* out) const {
    transforms.window_rect_to_picture_rect(in, out);
}
void canvas::_picture_rect_to_window_rect(Rect* in, Rect* out) const {
    transforms.picture_rect_to_window_rect(in, out);
}
void canvas::_picture_fixed_to_window_fixed(int* in, int* out) const {
    transforms.picture_fixed_to_window_fixed(in, out);
}
void canvas::_picture_fixed_to_window_point(int* in, Point* out) const {
    transforms.picture_fixed_to_window_point(in, out);
}
void canvas::_window_fixed_to_picture_point(int* in, Point* out) const {
    transforms.window_fixed_to_picture_point(in, out);
}
void canvas::_window_fixed_to_picture_fixed(int* in, int* out) const {
    transforms.window_fixed_to_picture_fixed(in, out);
}
void canvas::_window_fixed_to_picture_fixed_vector(int* in, int* out) const {
    transforms.window_fixed_to_picture_fixed_vector(in, out);
}
void canvas::_window_point_to_picture_fixed(Point* in, int* out) const {
    transforms.window_point_to_picture_fixed(in, out);
}
void canvas::_window_rect_to_picture_rect4(const Rect* in, int* corners) const {
    transforms.window_rect_to_picture_rect4(in, corners);
}
void canvas::_picture_rect_to_window_rect4(Rect* in, int* corners) const {
    transforms.picture_rect_to_window_rect4(in, corners);
}

// Scales by the zoom alone, without rotation or offset, and rounds to nearest with halves going
// up: at 50 % a 3 becomes 2 and a -3 becomes -1.
void canvas::_picture_to_window_pair(short* a, short* b) const {
    *b = short((int64_t(*b) * zoom + 0x8000) >> 16);
    *a = short((int64_t(*a) * zoom + 0x8000) >> 16);
}

// The picture length, in 16.16, that one window pixel covers: 0x20000 at 50 %. A zero zoom divides
// to infinity and saturates.
int canvas::_one_pixel() const { return trunc_to_int32(65536.0 / double(zoom) * 65536.0); }

// From 100 % up a window pixel covers a picture pixel or less, so the result stays at 1.0; at 200
// % _one_pixel would give 0x8000.
int canvas::_at_least_one_pixel() const { return zoom >= 0x10000 ? 0x10000 : _one_pixel(); }

// Truncates toward zero, unlike _picture_to_window_pair: 3 at 50 % gives 1 here.
int canvas::_window_scale(int n) const { return trunc_to_int32(double(n) * zoom / 65536.0); }

// Truncates too, so going there and back can lose a unit: at 50 %, 3 becomes 1 and then 2. With a
// zero zoom, 0 gives 0 and other lengths saturate.
int canvas::_picture_scale(int n) const { return trunc_to_int32(double(n) / zoom * 65536.0); }

namespace {

struct RasterFrame {
    int centre[2]; // raster centre, 24.8
    int middle[2]; // picture middle, 24.8
};

// Sizes are halved as integers before scaling, so the middle of a 5 pixel wide picture is at 2
// pixels (512), not 2.5. CornersToRaster halves in the same way and has to stay in step.
RasterFrame FrameOf(const canvas& c) {
    const int rasterWidth = c.raster_rect.right - c.raster_rect.left;
    const int rasterHeight = c.raster_rect.bottom - c.raster_rect.top;
    return {{(rasterWidth / 2) * 256, (rasterHeight / 2) * 256},
            {(c.width / 2) * 256, (c.height / 2) * 256}};
}

// Rounds to nearest with halves going up: 384 (1.5) gives 2 and -384 gives -1.
int RoundRaster(int value) { return int((int64_t(value) + 128) >> 8); }

// Corner (x, y) of r, relative to the picture's middle in 24.8, mapped into the
// raster and rounded to raster pixels.
void CornersToRaster(const canvas& c, const Rect& r, int* out) {
    const RasterFrame f = FrameOf(c);
    const int xs[2] = {r.left, r.right}, ys[2] = {r.top, r.bottom};
    for (int i = 0; i < 4; ++i) {
        // 24.8 leaves room for offsets of some 8 million pixels, where 16.16 would end at 32768.
        int v[2] = {(xs[i & 1] - c.width / 2) * 256, (ys[i >> 1] - c.height / 2) * 256};
        c.transforms.picture_to_window.VecTransform(v);
        out[2 * i] = RoundRaster(v[0] + f.centre[0]);
        out[2 * i + 1] = RoundRaster(v[1] + f.centre[1]);
    }
}

Rect WholePicture(const canvas& c) { return Rect{0, 0, c.height, c.width}; }

} // namespace

// The shift from 16.16 to 24.8 drops the low 8 fraction bits, rounding down.
void canvas::_picture_fixed_to_raster_fixed24(int* p, int* out) const {
    const RasterFrame f = FrameOf(*this);
    int v[2] = {(p[0] >> 8) - f.middle[0], (p[1] >> 8) - f.middle[1]};
    transforms.picture_to_window.VecTransform(v);
    out[0] = v[0] + f.centre[0];
    out[1] = v[1] + f.centre[1];
}

void canvas::_picture_fixed_to_raster_long(int* p, long_point* out) const {
    int r[2];
    _picture_fixed_to_raster_fixed24(p, r);
    out->h = RoundRaster(r[0]);
    out->v = RoundRaster(r[1]);
}

// Undoes _picture_fixed_to_raster_fixed24 with the inverse map. The shift back to 16.16 is done
// unsigned because positions left of or above the picture are negative; the low 8 bits come out 0.
void canvas::_raster_fixed24_to_picture_fixed(int* r, int* out) const {
    const RasterFrame f = FrameOf(*this);
    int v[2] = {r[0] - f.centre[0], r[1] - f.centre[1]};
    transforms.window_to_picture.VecTransform(v);
    out[0] = int(uint32_t(v[0] + f.middle[0]) << 8);
    out[1] = int(uint32_t(v[1] + f.middle[1]) << 8);
}

void canvas::_raster_long_to_picture_fixed(long_point* r, int* out) const {
    int r24[2] = {r->h * 256, r->v * 256};
    _raster_fixed24_to_picture_fixed(r24, out);
}

// Corners are rounded to raster pixels before the box is taken, and no pixel is added at the right
// and bottom. A null r means the whole picture.
void canvas::_raster_bounding_longrect(Rect* r, long_rect* out) const {
    const Rect area = r ? *r : WholePicture(*this);
    int corners[8];
    CornersToRaster(*this, area, corners);
    longrect4Bounds(corners, out);
}

void canvas::_picture_rect_to_raster_longrect4(Rect* r, int* out) const {
    const Rect area = r ? *r : WholePicture(*this);
    CornersToRaster(*this, area, out);
}

// The box may reach beyond the window. The rectangle is copied because the transforms take a
// non-const pointer.
void canvas::_screen_bounding_rect_noclip(Rect* r, Rect* out) const {
    Rect area = r ? *r : WholePicture(*this);
    int corners[8];
    transforms.picture_rect_to_window_rect4(&area, corners);
    Rect4Bounds(corners, out);
}

// Returns false when no part of the rectangle falls inside window_rect.
bool canvas::_screen_bounding_rect(Rect* r, Rect* out) const {
    Rect bounded;
    _screen_bounding_rect_noclip(r, &bounded);
    return SectRect(&bounded, &window_rect, out) != 0;
}

} // namespace Zantiq::Orvella::Picture
