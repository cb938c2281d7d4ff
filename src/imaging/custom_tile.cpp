// Custom Tile: the grout pattern into a bit image of the whole effect
// rectangle, the tile pass that fills each grout-free region of the part of
// the rectangle inside the picture with its average colour, and the passes
// that smooth the grout. The bit image always covers the whole rectangle, so
// every pass addresses it by the rectangle's origin, not by the picture part.
#include "imaging/custom_tile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "imaging/seed_fill_utility.h"
#include "picture/tile_store.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Imaging {

namespace {

namespace Sf = SeedFillUtility;

// Rows the tile pass keeps in memory below its scan row.
constexpr int kCustomTileWindowRows = 50;
constexpr uint32_t kCustomTileWhite = 0x00FFFFFFu;

// The part of a rectangle inside the picture, in picture positions.
struct CustomTileClip {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

CustomTileClip CustomTileInside(const Sf::SeedFillPicture& picture, const Rect& rect) {
    CustomTileClip c;
    c.left = std::max<int>(rect.left, 0);
    c.top = std::max<int>(rect.top, 0);
    c.right = std::min<int>(rect.right, picture.width);
    c.bottom = std::min<int>(rect.bottom, picture.height);
    return c;
}

// The bit tests of the passes' inner loops, inline (x is never negative here).
inline bool CustomTileBit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80u >> (x & 7))) != 0; }
inline void CustomTileSet(uint8_t* row, int x) { row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7))); }

// A modulus that stays non-negative for positions above or left of the picture.
int CustomTileMod(int v, int m) {
    const int r = v % m;
    return r < 0 ? r + m : r;
}

bool CustomTileStopped(const CustomTileAccess& access, CustomTileStep step, int done, int total) {
    return access.progress && access.progress(step, done, total);
}

// ---------------------------------------------------------------- grout

void CustomTileBricks(const Rect& rect, const CustomTileSettings& s, CustomTileBits& bits) {
    const int w = s.brickWidth, h = s.brickHeight, half = w / 2;
    for (int r = 0; r < bits.height; ++r) {
        const int y = rect.top + r;
        uint8_t* row = bits.row(r);
        if (CustomTileMod(y, h) == 0) {
            // A horizontal joint: the whole row, its unused end bits too.
            std::fill(row, row + bits.bpl, uint8_t(0xFF));
            continue;
        }
        // Joints sit on picture columns, so they stay put whatever the rectangle.
        const int shift = CustomTileMod(y, 2 * h) < h ? 0 : half;
        for (int c = CustomTileMod(w - CustomTileMod(rect.left + shift, w), w); c < bits.width; c += w)
            CustomTileSet(row, c);
    }
}

// Sets the bits of a straight line from (x0, y0) to (x1, y1), both ends
// included, where it lies in the image.
void CustomTileLine(CustomTileBits& bits, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x0 >= 0 && y0 >= 0 && x0 < bits.width && y0 < bits.height) CustomTileSet(bits.row(y0), x0);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The lattice of one outline shape, walked from the point at the centre of
// the rectangle through every point whose shape touches the rectangle.
class CustomTileLattice : public CustomTileFloodRegion {
public:
    CustomTileLattice(const Sf::VShape& shape, const CustomTileSettings& s, CustomTileBits& bits)
        : mShape(shape), mBits(bits) {
        const double size = double(s.scale) + shape.baseSize;
        Sf::Lxf m = Sf::kLxfIdentity, turn = Sf::kLxfIdentity;
        Sf::lxfScale(m, size, size);
        Sf::lxfBuildRotate(turn, s.angle);
        Sf::lxfLxf(m, turn, m);
        const Sf::Lxf vectors{shape.ux, shape.uy, shape.vx, shape.vy, 0.0, 0.0};
        Sf::lxfLxf(vectors, m, mGrid);
        mGrid.tx += double(bits.width / 2);
        mGrid.ty += double(bits.height / 2);
        mPoints.resize(shape.points.size());
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (size_t i = 0; i < shape.points.size(); ++i) {
            Sf::lxfDpoint(m, shape.points[i], mPoints[i]);
            if (i == 0 || mPoints[i].x < minX) minX = mPoints[i].x;
            if (i == 0 || mPoints[i].y < minY) minY = mPoints[i].y;
            if (i == 0 || mPoints[i].x > maxX) maxX = mPoints[i].x;
            if (i == 0 || mPoints[i].y > maxY) maxY = mPoints[i].y;
        }
        mOriginX = minX;
        mOriginY = minY;
        mExtentX = maxX - minX;
        mExtentY = maxY - minY;
        boundLattice();
    }

    bool valid() const { return mValid; }

    bool is_interior(int i, int j) override {
        if (i < mLeastI || i > mMostI || j < mLeastJ || j > mMostJ) return false;
        const size_t at = size_t(j - mLeastJ) * size_t(mMostI - mLeastI + 1) + size_t(i - mLeastI);
        if (mSeen[at] != 0) return false;
        mSeen[at] = 1;
        Sf::DPoint p{};
        Sf::lxfDpoint(mGrid, Sf::DPoint{double(i), double(j)}, p);
        const double left = std::floor(mOriginX + p.x), top = std::floor(mOriginY + p.y);
        const double right = std::ceil(mOriginX + p.x + mExtentX), bottom = std::ceil(mOriginY + p.y + mExtentY);
        if (!(left < mBits.width && right > 0 && top < mBits.height && bottom > 0)) return false;
        for (const Sf::Segment& seg : mShape.segments) {
            if (seg.first < 0 || seg.last < 0 || size_t(seg.first) >= mPoints.size() ||
                size_t(seg.last) >= mPoints.size())
                continue;
            const Sf::DPoint& a = mPoints[size_t(seg.first)];
            const Sf::DPoint& b = mPoints[size_t(seg.last)];
            CustomTileLine(mBits, int(std::round(a.x + p.x)), int(std::round(a.y + p.y)),
                           int(std::round(b.x + p.x)), int(std::round(b.y + p.y)));
        }
        return true;
    }

private:
    // The lattice indexes whose shapes can reach the rectangle: the corners
    // of the area their positions must lie in, taken back through the lattice.
    void boundLattice() {
        const double det = mGrid.a * mGrid.d - mGrid.b * mGrid.c;
        if (!(std::fabs(det) > 1e-9)) return;
        const double x0 = -mOriginX - mExtentX - 2, x1 = mBits.width - mOriginX + 2;
        const double y0 = -mOriginY - mExtentY - 2, y1 = mBits.height - mOriginY + 2;
        double li = 0, mi = 0, lj = 0, mj = 0;
        bool first = true;
        for (const double x : {x0, x1})
            for (const double y : {y0, y1}) {
                const double px = x - mGrid.tx, py = y - mGrid.ty;
                const double i = (mGrid.d * px - mGrid.c * py) / det, j = (mGrid.a * py - mGrid.b * px) / det;
                li = first ? i : std::min(li, i);
                mi = first ? i : std::max(mi, i);
                lj = first ? j : std::min(lj, j);
                mj = first ? j : std::max(mj, j);
                first = false;
            }
        if (!(mi - li < 1e8 && mj - lj < 1e8)) return;
        mLeastI = int(std::floor(li)) - 1;
        mMostI = int(std::ceil(mi)) + 1;
        mLeastJ = int(std::floor(lj)) - 1;
        mMostJ = int(std::ceil(mj)) + 1;
        mSeen.assign(size_t(mMostI - mLeastI + 1) * size_t(mMostJ - mLeastJ + 1), 0);
        mValid = true;
    }

    const Sf::VShape& mShape;
    CustomTileBits& mBits;
    Sf::Lxf mGrid = Sf::kLxfIdentity;
    std::vector<Sf::DPoint> mPoints;
    double mOriginX = 0, mOriginY = 0, mExtentX = 0, mExtentY = 0;
    int mLeastI = 0, mMostI = -1, mLeastJ = 0, mMostJ = -1;
    std::vector<uint8_t> mSeen;
    bool mValid = false;
};

void CustomTileShapes(const CustomTileSettings& s, const CustomTileAccess& access, CustomTileBits& bits) {
    std::unique_ptr<Sf::VShape> shape;
    switch (s.selection) {
    case 1: Sf::buildHexVshape(shape); break;
    case 2: Sf::buildSquareVshape(shape); break;
    case 3: Sf::buildTriangleVshape(shape); break;
    case 4: Sf::buildCrossVshape(shape); break;
    case 5: Sf::build1264Vshape(shape); break;
    default: Sf::build12s64Vshape(shape); break;
    }
    if (shape == nullptr || shape->points.empty()) return;
    CustomTileLattice lattice(*shape, s, bits);
    if (lattice.valid()) (void)access.seedFill(0, 0, lattice);
}

// Grout from the source's values where the picture has pixels.
CustomTileResult CustomTileThreshold(const Sf::SeedFillPicture& picture, const Rect& rect,
                                     const CustomTileSettings& s, const CustomTileAccess& access,
                                     CustomTileBits& bits) {
    const CustomTileClip clip = CustomTileInside(picture, rect);
    if (clip.empty()) return CustomTileResult::done;
    if (!access.values) return CustomTileResult::failed;
    const int n = clip.width(), column = clip.left - rect.left;
    std::vector<uint32_t> pixels(static_cast<size_t>(n));
    std::vector<uint8_t> values(static_cast<size_t>(n));
    for (int y = clip.top; y < clip.bottom; ++y) {
        if (!tile_store::get_row(picture.target, y, clip.left, n, pixels.data()) ||
            !access.values(y, clip.left, n, pixels.data(), values.data()))
            return CustomTileResult::failed;
        uint8_t* row = bits.row(y - rect.top);
        for (int i = 0; i < n; ++i)
            if (int(values[size_t(i)]) < s.threshold) CustomTileSet(row, column + i);
    }
    return CustomTileResult::done;
}

// ---------------------------------------------------------------- tiles

// One grout-free region of the tile pass: its pixels are marked in the
// pass's own bit image as they are taken, their colours summed and their
// runs kept for the fill.
class CustomTileTiles : public CustomTileFloodRegion {
public:
    CustomTileTiles(const Sf::SeedFillPicture& picture, const CustomTileClip& clip, CustomTileBits& taken)
        : mPicture(picture), mClip(clip), mTaken(taken) {}

    void start(int top, const Sf::Prefetch* window) {
        mTop = top;
        mWindow = window;
        mRed = mGreen = mBlue = mCount = 0;
        spans.clear();
    }

    bool is_interior(int x, int y) override {
        if (x < mClip.left || x >= mClip.right || y < mTop || y >= mClip.bottom) return false;
        uint8_t* row = mTaken.row(y - mClip.top);
        const int c = x - mClip.left;
        if (CustomTileBit(row, c)) return false;
        CustomTileSet(row, c);
        uint32_t p = 0;
        if (mWindow != nullptr && mWindow->contains(x, y))
            p = mWindow->pixel(x, y);
        else
            (void)Sf::loadPixel(mPicture, int16_t(x), int16_t(y), p);
        mRed += (p >> 16) & 0xFFu;
        mGreen += (p >> 8) & 0xFFu;
        mBlue += p & 0xFFu;
        ++mCount;
        return true;
    }

    void span(int left, int right, int y) override { spans.push_back(Sf::Span{int16_t(left), int16_t(right), int16_t(y)}); }

    uint32_t colour() const {
        if (mCount == 0) return kCustomTileWhite;
        return uint32_t(mRed / mCount) << 16 | uint32_t(mGreen / mCount) << 8 | uint32_t(mBlue / mCount);
    }

    std::vector<Sf::Span> spans;

private:
    const Sf::SeedFillPicture& mPicture;
    const CustomTileClip mClip;
    CustomTileBits& mTaken;
    const Sf::Prefetch* mWindow = nullptr;
    int mTop = 0;
    uint64_t mRed = 0, mGreen = 0, mBlue = 0, mCount = 0;
};

// A weight of the smoothing window and its place: row of the ring, column
// from the window's left.
struct CustomTileTap {
    int row = 0, column = 0;
    uint32_t weight = 0;
};

// A run of one row and the colour of its region.
struct CustomTileRun {
    int left = 0, right = 0; // inclusive
    uint32_t colour = 0;
};

} // namespace

void CustomTileBits::reset(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    bpl = Sf::getBPL(width);
    bytes.assign(size_t(bpl) * size_t(height), 0);
}

CustomTileResult custom_tile_draw_grout(const Sf::SeedFillPicture& picture, const Rect& rect,
                                        const CustomTileSettings& s, const CustomTileAccess& access,
                                        CustomTileBits& bits) {
    bits.reset(int(rect.right) - int(rect.left), int(rect.bottom) - int(rect.top));
    if (bits.width == 0 || bits.height == 0) return CustomTileResult::done;
    if (custom_tile_thresholds(s.selection)) {
        const CustomTileResult r = CustomTileThreshold(picture, rect, s, access, bits);
        if (r != CustomTileResult::done) return r;
    } else if (s.selection == kCustomTileBricks) {
        if (s.brickWidth < 1 || s.brickHeight < 1) return CustomTileResult::failed;
        CustomTileBricks(rect, s, bits);
    } else if (s.selection >= kCustomTileFirstShape && s.selection <= kCustomTileLastShape) {
        if (!access.seedFill) return CustomTileResult::failed;
        CustomTileShapes(s, access, bits);
    } else {
        // No pattern: the whole rectangle is one tile, without grout.
        return CustomTileResult::done;
    }
    if (s.groutThickness > 1 && !Sf::growBitImageSquare(bits.bytes.data(), bits.height, bits.bpl, s.groutThickness))
        return CustomTileResult::failed;
    const CustomTileClip clip = CustomTileInside(picture, rect);
    if (!s.useGrout || clip.empty()) return CustomTileResult::done;
    if (!access.write) return CustomTileResult::failed;
    const int n = clip.width(), column = clip.left - rect.left;
    std::vector<uint32_t> pixels(static_cast<size_t>(n));
    for (int y = clip.top; y < clip.bottom; ++y) {
        const uint8_t* row = bits.row(y - rect.top);
        if (!tile_store::get_row(picture.target, y, clip.left, n, pixels.data())) return CustomTileResult::failed;
        for (int i = 0; i < n; ++i)
            if (CustomTileBit(row, column + i))
                pixels[size_t(i)] = (pixels[size_t(i)] & 0xFF000000u) | (s.groutColour & 0x00FFFFFFu);
        if (!access.write(y, clip.left, n, pixels.data())) return CustomTileResult::failed;
    }
    return CustomTileResult::done;
}

CustomTileResult custom_tile_fill_tiles(const Sf::SeedFillPicture& picture, const Rect& rect,
                                        const CustomTileBits& bits, const CustomTileAccess& access) {
    const CustomTileClip clip = CustomTileInside(picture, rect);
    if (clip.empty()) return CustomTileResult::done;
    if (!access.write || !access.seedFill || picture.target == nullptr) return CustomTileResult::failed;
    const int w = clip.width(), h = clip.height();
    // The pass's own copy of the picture part, at the same pixels: offset by
    // the columns and rows of the rectangle outside the picture.
    const int dx = clip.left - rect.left, dy = clip.top - rect.top;
    CustomTileBits taken;
    taken.reset(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = bits.row(y + dy);
        uint8_t* to = taken.row(y);
        for (int x = 0; x < w; ++x)
            if (CustomTileBit(from, x + dx)) CustomTileSet(to, x);
    }

    std::unique_ptr<Sf::Prefetch> window;
    const Rect windowRect{int16_t(clip.top), int16_t(clip.left), int16_t(clip.bottom), int16_t(clip.right)};
    // Without the window every pixel is read on its own: the same result.
    (void)Sf::Prefetch::create(picture, picture.target, windowRect, kCustomTileWindowRows, 0u, window);

    CustomTileTiles region(picture, clip, taken);
    // The runs each row takes, written once the scan has passed the row: every
    // region that reaches a row starts on it or above, so by then it is whole.
    std::vector<std::vector<CustomTileRun>> pending(static_cast<size_t>(h));
    std::vector<uint32_t> out(static_cast<size_t>(w));
    if (CustomTileStopped(access, CustomTileStep::tiles, 0, h)) return CustomTileResult::cancelled;
    for (int y = clip.top; y < clip.bottom; ++y) {
        if (y > clip.top && window != nullptr && !window->advancePrefetch()) window.reset();
        const uint8_t* row = taken.row(y - clip.top);
        for (int x = clip.left; x < clip.right; ++x) {
            if (CustomTileBit(row, x - clip.left)) continue;
            region.start(y, window.get());
            (void)access.seedFill(x, y, region);
            const uint32_t colour = region.colour();
            for (const Sf::Span& span : region.spans)
                pending[size_t(span.row - clip.top)].push_back(CustomTileRun{span.left, span.right, colour});
        }
        std::vector<CustomTileRun>& runs = pending[size_t(y - clip.top)];
        if (!runs.empty()) {
            if (!tile_store::get_row(picture.target, y, clip.left, w, out.data())) return CustomTileResult::failed;
            for (const CustomTileRun& r : runs)
                std::fill(out.begin() + (r.left - clip.left), out.begin() + (r.right - clip.left + 1), r.colour);
            if (!access.write(y, clip.left, w, out.data())) return CustomTileResult::failed;
            std::vector<CustomTileRun>().swap(runs);
        }
        if (CustomTileStopped(access, CustomTileStep::tiles, y + 1 - clip.top, h)) return CustomTileResult::cancelled;
    }
    return CustomTileResult::done;
}

CustomTileResult custom_tile_smooth(const Sf::SeedFillPicture& picture, const Rect& rect, const CustomTileBits& bits,
                                    const CustomTileSettings& s, int radius, const CustomTileAccess& access) {
    const CustomTileClip clip = CustomTileInside(picture, rect);
    if (clip.empty() || radius < 1 || radius > Sf::kMaxWeightRadius) return CustomTileResult::done;
    if (!access.write || picture.target == nullptr) return CustomTileResult::failed;
    const int side = 2 * radius + 1, width = bits.width, h = clip.height(), n = clip.width();
    const int dx = clip.left - rect.left;
    std::vector<uint8_t> weights(size_t(side) * size_t(side), 0);
    if (!Sf::setupWeightTable(weights.data(), radius, 255)) return CustomTileResult::failed;
    // Rows of the rectangle with `radius` pixels either side; everything
    // beyond the picture or the rectangle counts as grout of the grout colour.
    const size_t span = size_t(width) + size_t(2 * radius);
    const uint32_t grout = s.groutColour & 0x00FFFFFFu;
    std::vector<std::vector<uint32_t>> ring(size_t(side), std::vector<uint32_t>(span, grout));
    const auto load = [&](std::vector<uint32_t>& buffer, int r) {
        std::fill(buffer.begin(), buffer.end(), grout);
        const int y = rect.top + r;
        if (r < 0 || r >= bits.height || y < clip.top || y >= clip.bottom) return true;
        uint32_t* at = buffer.data() + radius + dx;
        if (!tile_store::get_row(picture.target, y, clip.left, n, at)) return false;
        const uint8_t* row = bits.row(r);
        for (int i = 0; i < n; ++i)
            at[i] = (at[i] & 0x00FFFFFFu) | (CustomTileBit(row, dx + i) ? 0u : 0xFF000000u);
        return true;
    };
    const int first = clip.top - rect.top;
    for (int k = 0; k < side - 1; ++k)
        if (!load(ring[size_t(k + 1)], first - radius + k)) return CustomTileResult::failed;
    std::vector<uint32_t> out(static_cast<size_t>(n));
    const uint32_t threshold = uint32_t(std::clamp(s.threshold, 0, 256));
    // The window's taps of weight above 0, row by row, and the ring's rows.
    std::vector<CustomTileTap> taps;
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            if (const uint8_t wt = weights[size_t(k) * size_t(side) + size_t(j)]; wt != 0)
                taps.push_back(CustomTileTap{k, j, wt});
    std::vector<const uint32_t*> lines(static_cast<size_t>(side));
    if (CustomTileStopped(access, CustomTileStep::smoothing, 0, h)) return CustomTileResult::cancelled;
    for (int i = first; i < first + h; ++i) {
        // The ring moves down one row: its last buffer takes row i + radius.
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        if (!load(ring.back(), i + radius)) return CustomTileResult::failed;
        for (int k = 0; k < side; ++k) lines[size_t(k)] = ring[size_t(k)].data();
        const std::vector<uint32_t>& centre = ring[size_t(radius)];
        for (int c = 0; c < n; ++c) {
            const size_t at = size_t(radius + dx + c);
            const uint32_t p = centre[at];
            out[size_t(c)] = p;
            if ((p >> 24) >= threshold) continue;
            uint32_t sr = 0, sg = 0, sb = 0, sw = 0;
            for (const CustomTileTap& t : taps) {
                const uint32_t q = lines[size_t(t.row)][at - size_t(radius) + size_t(t.column)];
                if (!s.useGrout && (q >> 24) < threshold) continue;
                sr += t.weight * ((q >> 16) & 0xFFu);
                sg += t.weight * ((q >> 8) & 0xFFu);
                sb += t.weight * (q & 0xFFu);
                sw += t.weight;
            }
            if (sw > 0) out[size_t(c)] = (p & 0xFF000000u) | (sr / sw) << 16 | (sg / sw) << 8 | (sb / sw);
        }
        if (!access.write(rect.top + i, clip.left, n, out.data())) return CustomTileResult::failed;
        if (CustomTileStopped(access, CustomTileStep::smoothing, i + 1 - first, h)) return CustomTileResult::cancelled;
    }
    return CustomTileResult::done;
}

CustomTileResult custom_tile_rect(const Sf::SeedFillPicture& picture, const Rect& rect, const CustomTileSettings& s,
                                  const CustomTileAccess& access) {
    CustomTileBits bits;
    CustomTileResult r = custom_tile_draw_grout(picture, rect, s, access, bits);
    if (r == CustomTileResult::done) r = custom_tile_fill_tiles(picture, rect, bits, access);
    for (int pass = 0; pass < s.blurPasses && r == CustomTileResult::done; ++pass)
        r = custom_tile_smooth(picture, rect, bits, s, s.blurRadius, access);
    return r;
}

} // namespace Zantiq::Orvella::Imaging
