// Helpers for effects that fill regions found with the scan-line seed fill:
// packed bit images of closed pixels and their transfers into the top byte of
// pixels, a sliding window of picture rows, pixel fetch with the pattern's
// wrap-around, a square dilation, a circular weight table, six-double affine
// transforms and the outline shapes a tile effect repeats over the picture.
// Everything runs on the calling thread. Sizes and shapes may come from script
// lines, so every routine checks its inputs and refuses what it cannot do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classic/mac_types.h"
#include "platform/linux/lnx_quartz.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Imaging::SeedFillUtility {

// ---------------------------------------------------------------- bit images
// A bit image is a block of rows of getBPL(width) bytes; pixel x of a row is
// bit (128 >> (x & 7)) of byte x >> 3. A set bit marks a closed pixel.

// Bytes per bit-image row; 0 for a width that is not positive.
int getBPL(int width);
// 1 when bit x of the row is set, else 0 (0 for a null row or negative x).
int isBitSet(const uint8_t* row, int x);
// Sets bit x of the row (nothing for a null row or negative x).
void setBit(uint8_t* row, int x);

// Each overwrites the top byte (bits 24-31) of `count` pixels and keeps their
// colour bits; nothing when a pointer is null or the count is not positive.
// Top byte := (R + 2G + B) >> 2 of the source pixel at the same index.
void setAlphaBasedOnLum(uint32_t* pixels, int count, const uint32_t* source);
// Top byte := the byte at the same index.
void setAlphaFromBytes(uint32_t* pixels, int count, const uint8_t* bytes);
// Top byte := 0 where the pixel's bit in `bits` is set, 255 where it is clear.
void setAlphaBasedOnBit(uint32_t* pixels, int count, const uint8_t* bits);

// Thickens every set bit of a bit image of `rows` rows of `bpl` bytes into a
// thickness x thickness square: floor((t - 1) / 2) pixels left and up and
// floor(t / 2) right and down; bits at the border grow only inwards. A
// thickness of 1 changes nothing. False (image untouched) for a null image, a
// negative size or a thickness below 1.
bool growBitImageSquare(uint8_t* bits, int rows, int bpl, int thickness);

// The largest radius of a weight table (its side stays below 32768).
inline constexpr int kMaxWeightRadius = 16383;

// Fills the (2r + 1)^2 bytes of `table`, row by row from dy = -r and dx = -r,
// with trunc(max(0, 1 - sqrt(dx^2 + dy^2) / (r + 1)) * scale). A radius of 0
// leaves the table untouched. False (table untouched) for a null table, a
// radius outside [0, kMaxWeightRadius] or a scale outside [0, 255].
bool setupWeightTable(uint8_t* table, int radius, int scale);

// ---------------------------------------------------------------- picture access

// The picture a fill reads: its size, its pattern settings (wrap kind 1
// plain, 2 each vertical repeat shifted sideways by `wrap_offset`, 3 each
// horizontal repeat shifted down by it) and its database.
struct SeedFillPicture {
    int16_t width = 0;
    int16_t height = 0;
    bool pattern = false;
    int16_t wrap_kind = 0;
    int16_t wrap_offset = 0;
    RIP::IPictureDatabase* target = nullptr;
};

// Maps (x, y) in place by the picture's rules: clamped into the picture when
// it is not a pattern, else wrapped by its kind (another kind leaves them as
// they are). False (coordinates untouched) for a picture without pixels.
bool wrapCoordinates(const SeedFillPicture& picture, int16_t& x, int16_t& y);
// The target's pixel at the mapped position in `pixel`. False for a picture
// without pixels or database, or a position that stays outside it (an
// unknown wrap kind).
bool loadPixel(const SeedFillPicture& picture, int16_t x, int16_t y, uint32_t& pixel);

// A window of consecutive picture rows over the columns [left, right), kept
// in memory while a fill runs and slid down one row at a time. Rows and
// columns outside the picture hold the fill value.
class Prefetch {
public:
    // Fills `holder` with a window of `rows` rows from rect.top over
    // rect.left ... rect.right (exclusive) of the picture's target and
    // answers true. False with the holder emptied when the picture has no
    // pixels or database, the rectangle is empty or wider than 32767
    // columns, `rows` is not positive or the window would end past row
    // 32767, memory runs out, or a row cannot be read. `database` is kept
    // beside the window, not read.
    static bool create(const SeedFillPicture& picture, RIP::IPictureDatabase* database, const Rect& rect,
                       int rows, uint32_t fill, std::unique_ptr<Prefetch>& holder);

    ~Prefetch();
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    // Moves the window one row down, reading (or filling) its new last row.
    // False when the window would pass row 32767 or the row cannot be read;
    // the window is then left where it was.
    bool advancePrefetch();

    int firstRow() const { return mFirstRow; }
    int endRow() const { return mEndRow; }
    int left() const { return mLeft; }
    int right() const { return mRight; }
    int width() const { return mWidth; }
    int rowCount() const { return mRowCount; }
    uint32_t fillValue() const { return mFill; }
    RIP::IPictureDatabase* database() const { return mDatabase; }

    // Whether (x, y) lies in the window.
    bool contains(int x, int y) const {
        return x >= mLeft && x < mRight && y >= mFirstRow && y < mEndRow;
    }
    // The window's pixel at (x, y); only for a position it contains.
    uint32_t pixel(int x, int y) const { return mRows[size_t(y - mFirstRow)][size_t(x - mLeft)]; }
    // The buffer of picture row y (width pixels from the left column), or
    // null when the window does not hold it.
    const uint32_t* row(int y) const;

private:
    Prefetch() = default;
    // Reads picture row `row` into `buffer`, or fills it.
    bool loadRow(int row, uint32_t* buffer) const;

    SeedFillPicture mPicture;
    RIP::IPictureDatabase* mDatabase = nullptr;
    std::vector<std::unique_ptr<uint32_t[]>> mRows;
    uint32_t mFill = 0;
    int mFirstRow = 0;
    int mLeft = 0;
    int mRight = 0;
    int mEndRow = 0;
    int mWidth = 0;
    int mRowCount = 0;
};

// ---------------------------------------------------------------- geometry

// A point in shape or picture units.
using DPoint = CGPoint;

// The first and last point of a straight line of a shape.
struct Segment {
    int32_t first = 0;
    int32_t last = 0;
};
void fillSegment(Segment& segment, int32_t a, int32_t b);

// A horizontal run of pixels: first and last column (inclusive) and row.
struct Span {
    int16_t left = 0;
    int16_t right = 0;
    int16_t row = 0;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty): the platform's affine
// transform of six doubles.
using Lxf = CGAffineTransform;
inline constexpr Lxf kLxfIdentity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

// out := m applied to in (the two may be the same point).
void lxfDpoint(const Lxf& m, const DPoint& in, DPoint& out);
// out := first followed by second (out may be either).
void lxfLxf(const Lxf& first, const Lxf& second, Lxf& out);
// m := the rotation by `degrees` (x' = x cos - y sin, y' = x sin + y cos).
void lxfBuildRotate(Lxf& m, double degrees);
// a *= sx, d *= sy: the scale of a transform without a rotation part.
void lxfScale(Lxf& m, double sx, double sy);
// out := p + (length cos, -length sin) of `degrees`.
void dpointPolar(const DPoint& p, DPoint& out, double length, double degrees);
void dpointMid(const DPoint& p, const DPoint& q, DPoint& out);
// out := p - q.
void dpointDiff(const DPoint& p, const DPoint& q, DPoint& out);

// An outline repeated on a lattice: straight segments between points, in
// shape units, the two lattice vectors and the size added to the user's scale.
struct VShape {
    // Both lists sized to the counts with zeroed elements; throws
    // std::invalid_argument for a negative count.
    VShape(int32_t pointCount, int32_t segmentCount);

    std::vector<DPoint> points;
    std::vector<Segment> segments;
    int32_t pointCount = 0;
    int32_t segmentCount = 0;
    double ux = 0.0, uy = 0.0, vx = 0.0, vy = 0.0;
    double baseSize = 0.0;
};

// Each replaces the held shape with a new one of its kind: squares, hexagons,
// triangles, crosses, dodecagons with hexagons and squares, and the same with
// each dodecagon cut into six.
void buildSquareVshape(std::unique_ptr<VShape>& holder);
void buildHexVshape(std::unique_ptr<VShape>& holder);
void buildTriangleVshape(std::unique_ptr<VShape>& holder);
void buildCrossVshape(std::unique_ptr<VShape>& holder);
void build1264Vshape(std::unique_ptr<VShape>& holder);
void build12s64Vshape(std::unique_ptr<VShape>& holder);

} // namespace Zantiq::Orvella::Imaging::SeedFillUtility
