// The seed-fill helpers: bit images and their transfers into pixels, the
// picture row window, wrapped pixel fetch, dilation, weight tables, affine
// transforms and the tile outline shapes.
#include "imaging/seed_fill_utility.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/linux/lnx_quartz.h"
#include "resample/pixel_loads.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging::SeedFillUtility {

namespace {

// Rows and columns of the tile store are 16-bit: a position past this is not
// a picture position.
constexpr int kSeedFillLastPosition = 32767;

constexpr double kSeedFillRadiansPerDegree = 3.14159265358979323846 / 180.0;

bool seed_fill_has_pixels(const SeedFillPicture& picture) {
    return picture.width > 0 && picture.height > 0;
}

} // namespace

// ---------------------------------------------------------------- bit images

int getBPL(int width) {
    if (width <= 0) return 0;
    return (width >> 3) + ((width & 7) != 0 ? 1 : 0);
}

int isBitSet(const uint8_t* row, int x) {
    if (row == nullptr || x < 0) return 0;
    return (row[x >> 3] & (128u >> (x & 7))) != 0 ? 1 : 0;
}

void setBit(uint8_t* row, int x) {
    if (row == nullptr || x < 0) return;
    row[x >> 3] = uint8_t(row[x >> 3] | (128u >> (x & 7)));
}

void setAlphaBasedOnLum(uint32_t* pixels, int count, const uint32_t* source) {
    if (pixels == nullptr || source == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const uint32_t lum = (((s >> 16) & 0xFFu) + 2u * ((s >> 8) & 0xFFu) + (s & 0xFFu)) >> 2;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (lum << 24);
    }
}

void setAlphaFromBytes(uint32_t* pixels, int count, const uint8_t* bytes) {
    if (pixels == nullptr || bytes == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (uint32_t(bytes[i]) << 24);
}

void setAlphaBasedOnBit(uint32_t* pixels, int count, const uint8_t* bits) {
    if (pixels == nullptr || bits == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (isBitSet(bits, i) != 0 ? 0u : 0xFF000000u);
}

bool growBitImageSquare(uint8_t* bits, int rows, int bpl, int thickness) {
    if (bits == nullptr || rows < 0 || bpl < 0 || thickness < 1) return false;
    if (thickness == 1 || rows == 0 || bpl == 0) return true;
    // A set pixel spreads `before` pixels left and up and `after` right and
    // down; so a pixel ends set when a set pixel of the input lies up to
    // `after` before it or up to `before` after it. Each pass sweeps its line
    // once, remembering the last set input bit at most `before` ahead, so the
    // cost does not depend on the thickness.
    const int64_t before = (int64_t(thickness) - 1) / 2;
    const int64_t after = int64_t(thickness) / 2;
    const size_t stride = size_t(bpl);
    std::vector<uint8_t> line(std::max(stride, size_t(rows)));

    // Horizontal pass, row by row, reading a copy of the row.
    const int64_t columns = int64_t(bpl) * 8;
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = bits + size_t(r) * stride;
        std::memcpy(line.data(), row, stride);
        int64_t lastSet = -1 - after - 1; // no set bit seen yet
        int64_t ahead = 0;
        for (int64_t x = 0; x < columns; ++x) {
            const int64_t reach = std::min(x + before, columns - 1);
            for (; ahead <= reach; ++ahead)
                if ((line[size_t(ahead >> 3)] & (128u >> (ahead & 7))) != 0) lastSet = ahead;
            if (lastSet >= x - after)
                row[size_t(x >> 3)] = uint8_t(row[size_t(x >> 3)] | (128u >> (x & 7)));
        }
    }

    // Vertical pass, one byte column at a time, the eight bits of a byte
    // swept together.
    for (size_t c = 0; c < stride; ++c) {
        for (int r = 0; r < rows; ++r)
            line[size_t(r)] = bits[size_t(r) * stride + c];
        int64_t lastSet[8];
        std::fill(std::begin(lastSet), std::end(lastSet), -1 - after - 1);
        int64_t ahead = 0;
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t reach = std::min(r + before, int64_t(rows) - 1);
            for (; ahead <= reach; ++ahead) {
                const uint8_t v = line[size_t(ahead)];
                if (v == 0) continue;
                for (int b = 0; b < 8; ++b)
                    if ((v & (128u >> b)) != 0) lastSet[b] = ahead;
            }
            uint8_t out = 0;
            for (int b = 0; b < 8; ++b)
                if (lastSet[b] >= r - after) out = uint8_t(out | (128u >> b));
            bits[size_t(r) * stride + c] = uint8_t(bits[size_t(r) * stride + c] | out);
        }
    }
    return true;
}

bool setupWeightTable(uint8_t* table, int radius, int scale) {
    if (table == nullptr || radius < 0 || radius > kMaxWeightRadius || scale < 0 || scale > 255)
        return false;
    if (radius == 0) return true;
    const double reach = double(radius) + 1.0;
    size_t i = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const double w =
                std::max(0.0, 1.0 - std::sqrt(double(dx) * dx + double(dy) * dy) / reach);
            table[i++] = uint8_t(int(w * double(scale)));
        }
    }
    return true;
}

// ---------------------------------------------------------------- picture access

bool wrapCoordinates(const SeedFillPicture& picture, int16_t& x, int16_t& y) {
    if (!seed_fill_has_pixels(picture)) return false;
    int h = x, v = y;
    Resample::wrap_coord(picture.width, picture.height, picture.pattern, picture.wrap_kind,
                         picture.wrap_offset, h, v);
    x = int16_t(h);
    y = int16_t(v);
    return true;
}

bool loadPixel(const SeedFillPicture& picture, int16_t x, int16_t y, uint32_t& pixel) {
    if (picture.target == nullptr || !wrapCoordinates(picture, x, y)) return false;
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
    pixel = picture.target->GetPixel(y, x);
    return true;
}

bool Prefetch::create(const SeedFillPicture& picture, RIP::IPictureDatabase* database, const Rect& rect,
                      int rows, uint32_t fill, std::unique_ptr<Prefetch>& holder) {
    holder.reset();
    const int width = int(rect.right) - int(rect.left);
    if (picture.target == nullptr || !seed_fill_has_pixels(picture) || width <= 0 ||
        width > kSeedFillLastPosition || rows <= 0 ||
        int64_t(rect.top) + rows > int64_t(kSeedFillLastPosition) + 1)
        return false;
    std::unique_ptr<Prefetch> window(new (std::nothrow) Prefetch);
    if (window == nullptr) return false;
    window->mPicture = picture;
    window->mDatabase = database;
    window->mFill = fill;
    window->mFirstRow = rect.top;
    window->mLeft = rect.left;
    window->mRight = rect.right;
    window->mEndRow = rect.top + rows;
    window->mWidth = width;
    window->mRowCount = rows;
    // One buffer more than the window holds, so that a slide reads its new
    // row before giving up the old one.
    try {
        window->mRows.resize(size_t(rows) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (auto& buffer : window->mRows) {
        buffer.reset(new (std::nothrow) uint32_t[size_t(width)]());
        if (buffer == nullptr) return false;
    }
    for (int i = 0; i < rows; ++i)
        if (!window->loadRow(window->mFirstRow + i, window->mRows[size_t(i)].get())) return false;
    holder = std::move(window);
    return true;
}

Prefetch::~Prefetch() = default;

bool Prefetch::loadRow(int row, uint32_t* buffer) const {
    // Only the part inside the picture is read, so that a window reaching
    // past an edge sees the fill value there whatever the tile grid holds.
    std::fill(buffer, buffer + mWidth, mFill);
    const int from = std::max(mLeft, 0), to = std::min(mRight, int(mPicture.width));
    if (row < 0 || row >= mPicture.height || from >= to) return true;
    return mPicture.target->pb_get(short(row), short(from), short(to - from),
                                   buffer + (from - mLeft)) == RIP::PixelStatus::done;
}

bool Prefetch::advancePrefetch() {
    if (mEndRow > kSeedFillLastPosition) return false;
    uint32_t* spare = mRows[size_t(mRowCount)].get();
    if (!loadRow(mEndRow, spare)) return false;
    // Every buffer moves up one place: the new row becomes the last of the
    // window and the old first row's buffer the spare.
    std::rotate(mRows.begin(), mRows.begin() + 1, mRows.end());
    ++mFirstRow;
    ++mEndRow;
    return true;
}

const uint32_t* Prefetch::row(int y) const {
    if (y < mFirstRow || y >= mEndRow) return nullptr;
    return mRows[size_t(y - mFirstRow)].get();
}

// ---------------------------------------------------------------- geometry

void fillSegment(Segment& segment, int32_t a, int32_t b) {
    segment.first = a;
    segment.last = b;
}

void lxfDpoint(const Lxf& m, const DPoint& in, DPoint& out) {
    out = CGPointApplyAffineTransform(in, m);
}

void lxfLxf(const Lxf& first, const Lxf& second, Lxf& out) {
    out = CGAffineTransformConcat(first, second);
}

void lxfBuildRotate(Lxf& m, double degrees) {
    m = CGAffineTransformMakeRotation(degrees * kSeedFillRadiansPerDegree);
}

void lxfScale(Lxf& m, double sx, double sy) {
    m.a *= sx;
    m.d *= sy;
}

void dpointPolar(const DPoint& p, DPoint& out, double length, double degrees) {
    const double t = degrees * kSeedFillRadiansPerDegree;
    const DPoint from = p;
    out.x = from.x + length * std::cos(t);
    out.y = from.y - length * std::sin(t);
}

void dpointMid(const DPoint& p, const DPoint& q, DPoint& out) {
    const DPoint a = p, b = q;
    out.x = (a.x + b.x) / 2.0;
    out.y = (a.y + b.y) / 2.0;
}

void dpointDiff(const DPoint& p, const DPoint& q, DPoint& out) {
    const DPoint a = p, b = q;
    out.x = a.x - b.x;
    out.y = a.y - b.y;
}

VShape::VShape(int32_t points_, int32_t segments_) {
    if (points_ < 0 || segments_ < 0)
        throw std::invalid_argument("a shape cannot have a negative count");
    points.resize(size_t(points_));
    segments.resize(size_t(segments_));
    pointCount = points_;
    segmentCount = segments_;
}

namespace {

constexpr double kSeedFillHalfRoot3 = 0.8660254037844386;

// A new shape of the given points and segments (index pairs) and lattice,
// handed to the holder.
void seed_fill_build_shape(std::unique_ptr<VShape>& holder, const std::vector<DPoint>& points,
                           const std::vector<std::pair<int32_t, int32_t>>& lines, DPoint u,
                           DPoint v, double baseSize) {
    auto shape = std::make_unique<VShape>(int32_t(points.size()), int32_t(lines.size()));
    shape->points = points;
    for (size_t i = 0; i < lines.size(); ++i)
        fillSegment(shape->segments[i], lines[i].first, lines[i].second);
    shape->ux = u.x;
    shape->uy = u.y;
    shape->vx = v.x;
    shape->vy = v.y;
    shape->baseSize = baseSize;
    holder = std::move(shape);
}

// The closed polygon through points 0 ... n - 1.
std::vector<std::pair<int32_t, int32_t>> seed_fill_ring(int32_t n) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    for (int32_t k = 0; k < n; ++k)
        lines.emplace_back(k, (k + 1) % n);
    return lines;
}

// The dodecagon with unit sides, its six spokes and their segments; the
// lattice joins P10 to P14 and P12 to P8.
void seed_fill_dodecagon(std::vector<DPoint>& points,
                         std::vector<std::pair<int32_t, int32_t>>& lines, DPoint& u, DPoint& v) {
    const double h = kSeedFillHalfRoot3;
    points.assign(1, DPoint{0.0, 0.0});
    for (int k = 0; k <= 10; ++k) {
        const double t = 30.0 * k * kSeedFillRadiansPerDegree;
        points.push_back(DPoint{points.back().x + std::cos(t), points.back().y + std::sin(t)});
    }
    const auto plus = [&](int k, double dx, double dy) {
        points.push_back(DPoint{points[size_t(k)].x + dx, points[size_t(k)].y + dy});
    };
    plus(1, 0.5, -h);
    plus(2, 0.5, -h);
    plus(3, 1.0, 0.0);
    plus(4, 1.0, 0.0);
    plus(5, 0.5, h);
    plus(6, 0.5, h);
    lines = seed_fill_ring(12);
    for (int32_t k = 1; k <= 6; ++k)
        lines.emplace_back(k, k + 11);
    dpointDiff(points[14], points[10], u);
    dpointDiff(points[8], points[12], v);
}

} // namespace

void buildSquareVshape(std::unique_ptr<VShape>& holder) {
    seed_fill_build_shape(holder, {{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}}, {1, 0}, {0, 1}, 1.0);
}

void buildHexVshape(std::unique_ptr<VShape>& holder) {
    const double h = kSeedFillHalfRoot3;
    seed_fill_build_shape(holder, {{0, 0}, {h, 0.5}, {h, 1.5}, {0, 2}}, {{0, 1}, {1, 2}, {2, 3}},
                          {2 * h, 0}, {h, 1.5}, 2.0);
}

void buildTriangleVshape(std::unique_ptr<VShape>& holder) {
    const double h = kSeedFillHalfRoot3;
    seed_fill_build_shape(holder, {{0, 0}, {1, 0}, {0.5, h}}, seed_fill_ring(3), {1, 0}, {0.5, h},
                          3.0);
}

void buildCrossVshape(std::unique_ptr<VShape>& holder) {
    seed_fill_build_shape(holder,
                          {{0, 0},
                           {1, 0},
                           {1, 1},
                           {2, 1},
                           {2, 2},
                           {1, 2},
                           {1, 3},
                           {0, 3},
                           {0, 2},
                           {-1, 2},
                           {-1, 1},
                           {0, 1}},
                          seed_fill_ring(12), {3, 1}, {-1, 3}, 1.0);
}

void build1264Vshape(std::unique_ptr<VShape>& holder) {
    std::vector<DPoint> points;
    std::vector<std::pair<int32_t, int32_t>> lines;
    DPoint u, v;
    seed_fill_dodecagon(points, lines, u, v);
    seed_fill_build_shape(holder, points, lines, u, v, 1.0);
}

void build12s64Vshape(std::unique_ptr<VShape>& holder) {
    std::vector<DPoint> points;
    std::vector<std::pair<int32_t, int32_t>> lines;
    DPoint u, v;
    seed_fill_dodecagon(points, lines, u, v);
    // Three diameters between the midpoints of opposite sides.
    const int sides[6][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 0}};
    for (const auto& s : sides) {
        DPoint mid;
        dpointMid(points[size_t(s[0])], points[size_t(s[1])], mid);
        points.push_back(mid);
    }
    lines.emplace_back(18, 21);
    lines.emplace_back(19, 22);
    lines.emplace_back(20, 23);
    seed_fill_build_shape(holder, points, lines, u, v, 1.0);
}

} // namespace Zantiq::Orvella::Imaging::SeedFillUtility
