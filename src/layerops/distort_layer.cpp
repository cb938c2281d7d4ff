// Distort: the projective transform of four corners, the pass that resamples
// a layer through it and the replacement of the current layer with undo.
#include "layerops/distort_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "layerops/layer_operation.h"
#include "layers/layer_rects.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_look.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "resample/bicubic.h"
#include "resample/bilinear.h"
#include "resample/layer_turns.h"
#include "resample/pixel_loads.h"
#include "resources/alerts.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

constexpr short kNoMemoryAlert = 249;
// The largest destination a distortion makes, in pixels: past it the pass
// would run for minutes over memory the document can't hold.
constexpr double kMostDistortPixels = 16384.0 * 16384.0;

// A real taken to 16.16 as the corners' extents are: rounded half up.
int64_t DistortFixed(double v) {
    return int64_t(std::trunc(v * 65536.0 + 0.5));
}

// One position of the source in 16.16 pixels, or false outside [0, limit).
bool DistortSourceAt(double along, double q, int64_t limit, int32_t& out) {
    const double p = std::trunc(along / q * 65536.0 + 0.5);
    if (!(p >= 0.0 && p < double(limit))) return false;
    out = int32_t(p);
    return true;
}

// Where the pass reads the source: the limits of a position inside it
// (16.16), the offset of its pixels within its databases and the words of
// positions outside it.
struct DistortSource {
    Picture::picture* p = nullptr;
    int64_t limitU = 0, limitV = 0;
    int32_t offU = 0, offV = 0;
    uint32_t outside = 0, outsideDepth = 0;
};

// The bicubic colour word at a 16.16 position of the source's store. The
// shared sampler clamps the position so that its 4 x 4 taps stay in the
// store, which moves a sample near the store's edge onto the pixel beside
// the edge one; here the taps beyond the edge repeat the edge pixels
// instead, so that a store exactly the layer's size samples its outer rows
// and columns as a store with a margin does.
uint32_t DistortCubic(Picture::picture* p, int x, int y) {
    const int64_t u = int64_t(x) - 0x18000, v = int64_t(y) - 0x18000;
    const int64_t cx = u >> 16, cy = v >> 16;
    const int w = p->width, h = p->height;
    if (cx >= 0 && cy >= 0 && cx + 3 < w && cy + 3 < h) return pb_get_cubic_tmap_alpha(p, x, y);
    RIP::IPictureDatabase* db = p->pixel_db.get();
    if (db == nullptr || w <= 0 || h <= 0) return 0;
    Resample::Neighbourhood4x4 n;
    n.fx = uint16_t(u & 0xFFFF);
    n.fy = uint16_t(v & 0xFFFF);
    for (int j = 0; j < 4; ++j) {
        const auto row = short(std::clamp<int64_t>(cy + j, 0, h - 1));
        for (int i = 0; i < 4; ++i) n.rows[j][i] = db->GetPixel(row, short(std::clamp<int64_t>(cx + i, 0, w - 1)));
    }
    return Resample::TextureMapProcs::get().interpolate(n);
}

// The cells of one of the source's planes for the samplers' taps: each
// cell's tile pinned the first time a tap falls in it (a constant cell read
// from a row of its value), so that a sample inside the store takes its
// 4 x 4 (bicubic) or 2 x 2 (bilinear) words straight from tile rows instead
// of a run through the store for each row. A cell whose tile can't be had
// sends its samples the store's way, which gives the same words.
class DistortCells {
public:
    // The cells of `db`, the colour or the depth plane of `p`.
    DistortCells(Picture::picture* p, RIP::IPictureDatabase* db)
        : mPicture(p), mDb(db), mWidth(p->width), mHeight(p->height),
          mPattern(p->is_pattern && p->pattern_type != 0),
          mAcross(mDb != nullptr ? mDb->TilesAcross() : 0),
          mDown(mDb != nullptr ? mDb->TilesDown() : 0), mCells(size_t(mAcross) * size_t(mDown)),
          mInterpolate(Resample::TextureMapProcs::get().interpolate), mMostPinned(MostPinned()) {
        const auto* l = dynamic_cast<const Picture::layer*>(p);
        mInverted = l != nullptr && l->mask_inverted;
    }

    // The bicubic colour word at a 16.16 position of the store, as
    // DistortCubic gives it.
    uint32_t Cubic(int x, int y) {
        const int64_t u = int64_t(x) - 0x18000, v = int64_t(y) - 0x18000;
        const int64_t cx = u >> 16, cy = v >> 16;
        if (cx < 0 || cy < 0 || cx + 3 >= mWidth || cy + 3 >= mHeight)
            return DistortCubic(mPicture, x, y);
        Resample::Neighbourhood4x4 n;
        n.fx = uint16_t(u & 0xFFFF);
        n.fy = uint16_t(v & 0xFFFF);
        const int column = int(cx / RIP::kTileSize), within = int(cx % RIP::kTileSize);
        // Along a row the taps mostly stay in the same four lines of a cell.
        if (within + 3 < RIP::kTileSize) {
            if (cy != mLinesTop || column != mLinesColumn) {
                mLinesTop = -1;
                for (int j = 0; j < 4; ++j) {
                    const int r = int(cy) + j;
                    mLines[j] = Line(column, r / RIP::kTileSize, r % RIP::kTileSize);
                    if (mLines[j] == nullptr) return DistortCubic(mPicture, x, y);
                }
                mLinesTop = cy;
                mLinesColumn = column;
            }
            for (int j = 0; j < 4; ++j) std::memcpy(n.rows[j], mLines[j] + within, sizeof n.rows[j]);
            return mInterpolate(n);
        }
        for (int j = 0; j < 4; ++j) {
            const int r = int(cy) + j, band = r / RIP::kTileSize, line = r % RIP::kTileSize;
            // The taps run on into the next cell.
            const uint32_t* words = Line(column, band, line);
            const uint32_t* next = Line(column + 1, band, line);
            if (words == nullptr || next == nullptr) return DistortCubic(mPicture, x, y);
            for (int i = 0; i < 4; ++i)
                n.rows[j][i] =
                    within + i < RIP::kTileSize ? words[within + i] : next[within + i - RIP::kTileSize];
        }
        return mInterpolate(n);
    }

    // The bilinear colour word (weighted by coverage) and the depth word at a
    // 16.16 position of the store, as pb_get_tmap_alpha and pb_get_tmap_depth
    // give them.
    uint32_t Alpha(int x, int y) {
        Resample::Neighbourhood n;
        return Pair(x, y, n) ? Resample::interpolate_covered(n, mInverted) : pb_get_tmap_alpha(mPicture, x, y);
    }
    uint32_t Depth(int x, int y) {
        Resample::Neighbourhood n;
        return Pair(x, y, n) ? Resample::interpolate_by_data_type(mDb, n)
                             : pb_get_tmap_depth(mPicture, x, y);
    }

    // Lets go of the pinned tiles once as many are held as the pass may
    // keep, so that a pass over a huge source keeps no more of it from the
    // pool than it is reading.
    void Trim() {
        if (mPinned == 0 || mPinned < mMostPinned) return;
        for (Cell& c : mCells)
            if (c.pin) c = Cell{};
        mPinned = 0;
        mLinesTop = -1;
    }

private:
    // A few tile rows of a large picture, and no more than a quarter of the
    // tile pool: the destination's rows must find tiles beside them.
    static int MostPinned() {
        constexpr long long kFewRows = 160;
        const RIP::ITileManager* manager = RIP::ITileManager::existing();
        if (manager == nullptr) return 0;
        const auto poolTiles = (long long)(manager->GetTotalMemForApp() / RIP::kTileBudgetBytes);
        return int(std::min(kFewRows, poolTiles / 4));
    }
    struct Cell {
        RIP::TilePin pin;
        const uint32_t* words = nullptr;
        std::unique_ptr<uint32_t[]> constant;
        bool tried = false, constantCell = false;
    };

    // The 2 x 2 words and fractions of a bilinear sample as the shared fetch
    // reads them from a plain picture of two pixels or more each way (the
    // position clamped so that both columns and rows lie inside); false when
    // that fetch must be asked instead.
    bool Pair(int x, int y, Resample::Neighbourhood& n) {
        if (mPattern || mWidth < 2 || mHeight < 2) return false;
        const int64_t u =
            std::clamp<int64_t>(int64_t(x) - 0x8000, 0, (int64_t(mWidth) << 16) - 0x10001);
        const int64_t v =
            std::clamp<int64_t>(int64_t(y) - 0x8000, 0, (int64_t(mHeight) << 16) - 0x10001);
        const int cx = int(u >> 16), cy = int(v >> 16);
        n.gx = uint16_t(u & 0xFFFF);
        n.gy = uint16_t(v & 0xFFFF);
        n.fx = uint16_t(n.gx >> 1);
        n.fy = uint16_t(n.gy >> 1);
        const int column = cx / RIP::kTileSize, within = cx % RIP::kTileSize;
        uint32_t words[2][2];
        for (int j = 0; j < 2; ++j) {
            const int r = cy + j;
            const uint32_t* line = Line(column, r / RIP::kTileSize, r % RIP::kTileSize);
            if (line == nullptr) return false;
            words[j][0] = line[within];
            if (within + 1 < RIP::kTileSize) {
                words[j][1] = line[within + 1];
            } else {
                const uint32_t* next = Line(column + 1, r / RIP::kTileSize, r % RIP::kTileSize);
                if (next == nullptr) return false;
                words[j][1] = next[0];
            }
        }
        n.t0 = words[0][0];
        n.t1 = words[0][1];
        n.b0 = words[1][0];
        n.b1 = words[1][1];
        return true;
    }

    // Row `line` of cell (column, band), or null when its tile can't be had.
    const uint32_t* Line(int column, int band, int line) {
        if (column >= mAcross || band >= mDown) return nullptr;
        Cell& c = mCells[size_t(band) * size_t(mAcross) + size_t(column)];
        if (!c.tried) Load(c, column, band);
        if (c.words == nullptr) return nullptr;
        return c.constantCell ? c.words : c.words + size_t(line) * RIP::kTileSize;
    }

    void Load(Cell& c, int column, int band) {
        c.tried = true;
        RIP::ITileControl* control = mDb->control_at(column, band);
        if (control == nullptr) return;
        if (control->Flags() & RIP::CTL_CONST) {
            c.constant.reset(new (std::nothrow) uint32_t[RIP::kTileSize]);
            if (!c.constant) return;
            std::fill_n(c.constant.get(), RIP::kTileSize, control->ConstValue());
            c.words = c.constant.get();
            c.constantCell = true;
        } else if (mPinned >= mMostPinned) {
            // As many held as may be: the store reads it until the next trim.
            c.tried = false;
        } else if ((c.pin = mDb->RunTile(column, band, false, false, false))) {
            c.words = c.pin->Data();
            ++mPinned;
        } else {
            // Tried again after the next trim.
            c.tried = false;
        }
    }

    Picture::picture* mPicture;
    RIP::IPictureDatabase* mDb;
    int mWidth, mHeight;
    // The top byte holds opacity, not transparency.
    bool mInverted = false;
    bool mPattern;
    int mAcross, mDown;
    std::vector<Cell> mCells;
    Resample::interpolate_4x4_proc mInterpolate;
    int mMostPinned;
    int mPinned = 0;
    // The four lines of the last taps inside one cell: their first row and cell column.
    const uint32_t* mLines[4] = {};
    int64_t mLinesTop = -1;
    int mLinesColumn = -1;
};

// The depth word at a 16.16 position: from the depth plane's cells when the
// source has a plane to read.
uint32_t DistortDepth(Picture::picture* p, DistortCells* cells, int x, int y) {
    return cells != nullptr ? cells->Depth(x, y) : pb_get_tmap_depth(p, x, y);
}

// The 3 x 3 bilinear samples of one pixel at thirds of a destination pixel,
// each byte their rounded mean, and (when `depth`) the mean of the nine depth
// samples; positions outside take the source's outside words.
uint32_t DistortOversampled(const DistortSource& s, DistortCells& colour, DistortCells* depthCells,
                            const double pos[3], const double col[3], const double row[3],
                            uint32_t* depth) {
    uint32_t sum[4] = {0, 0, 0, 0};
    int64_t depthSum = 0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const double U = pos[0] + (col[0] * i + row[0] * j) / 3.0;
            const double V = pos[1] + (col[1] * i + row[1] * j) / 3.0;
            const double Q = pos[2] + (col[2] * i + row[2] * j) / 3.0;
            int32_t u = 0, v = 0;
            const bool inside = DistortSourceAt(U, Q, s.limitU, u) && DistortSourceAt(V, Q, s.limitV, v);
            const uint32_t word = inside ? colour.Alpha(u + s.offU, v + s.offV) : s.outside;
            for (int k = 0; k < 4; ++k) sum[k] += (word >> (8 * k)) & 0xFFu;
            if (depth != nullptr)
                depthSum += int32_t(inside ? DistortDepth(s.p, depthCells, u + s.offU, v + s.offV)
                                           : s.outsideDepth);
        }
    }
    if (depth != nullptr) *depth = uint32_t(int32_t(std::trunc(double(depthSum + 4) * (1.0 / 9.0))));
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= ((sum[k] + 4) / 9) << (8 * k);
    return out;
}

// What a path point is mapped through: the quad (corners relative to the
// destination), the source's size and both layers' offsets within their
// databases (16.16).
struct PathDistortion {
    const DistortQuad* q = nullptr;
    double width = 1, height = 1;
    double fromX = 0, fromY = 0, toX = 0, toY = 0;
};

int32_t DistortedFixed(double v) {
    const double f = std::trunc(v * 65536.0 + 0.5);
    // Points sent towards the horizon are held inside the 16.16 range.
    if (!(f > -2147483647.0)) return -2147483647;
    if (!(f < 2147483647.0)) return 2147483647;
    return int32_t(f);
}

// The forward transform of (u, v) in the unit square, each coordinate to 16.16.
void DistortForward(const DistortQuad& q, double u, double v, int32_t& x, int32_t& y) {
    const double w = q.g * u + q.h * v + 1.0;
    x = DistortedFixed((q.a * u + q.b * v + q.c) / w);
    y = DistortedFixed((q.d * u + q.e * v + q.f) / w);
}

void DistortPathPoint(void* context, int32_t& x, int32_t& y) {
    const auto& d = *static_cast<const PathDistortion*>(context);
    DistortForward(*d.q, (x - d.fromX) / 65536.0 / d.width, (y - d.fromY) / 65536.0 / d.height, x, y);
    x = DistortedFixed(x / 65536.0 + d.toX / 65536.0);
    y = DistortedFixed(y / 65536.0 + d.toY / 65536.0);
}

void InvalidateDistorted(Picture::canvas* c, const Rect& area) {
    Rect r = area;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

} // namespace

bool compute_distort_coefficients(DistortQuad& q, double w, double h) {
    const double x0 = q.corner[0], y0 = q.corner[1], x1 = q.corner[2], y1 = q.corner[3];
    const double x2 = q.corner[4], y2 = q.corner[5], x3 = q.corner[6], y3 = q.corner[7];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (sx == 0.0 && sy == 0.0) {
        q.a = x1 - x0;
        q.b = x2 - x1;
        q.c = x0;
        q.d = y1 - y0;
        q.e = y2 - y1;
        q.f = y0;
        q.g = q.h = 0.0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dy1 * dx2;
        if (den == 0.0) return false;
        q.g = (dy2 * sx - dx2 * sy) / den;
        q.h = (dx1 * sy - dy1 * sx) / den;
        q.a = x1 - x0 + q.g * x1;
        q.b = x3 - x0 + q.h * x3;
        q.c = x0;
        q.d = y1 - y0 + q.g * y1;
        q.e = y3 - y0 + q.h * y3;
        q.f = y0;
    }
    const double A11 = q.e - q.f * q.h, A12 = q.c * q.h - q.b, A13 = q.b * q.f - q.c * q.e;
    const double A21 = q.f * q.g - q.d, A22 = q.a - q.c * q.g, A23 = q.c * q.d - q.a * q.f;
    const double A31 = q.d * q.h - q.e * q.g, A32 = q.b * q.g - q.a * q.h,
                 A33 = q.a * q.e - q.b * q.d;
    const double adj[9] = {A11 * w, A21 * h, A31, A12 * w, A22 * h, A32, A13 * w, A23 * h, A33};
    std::copy(adj, adj + 9, q.adj);
    const double det = q.a * A11 + q.b * A21 + q.c * A31;
    if (!std::isfinite(det) || det == 0.0) return false;
    for (double v : adj)
        if (!std::isfinite(v)) return false;
    return true;
}

void compute_distort_midpoints(DistortQuad& q) {
    const double at[4][2] = {{0.5, 0.0}, {1.0, 0.5}, {0.5, 1.0}, {0.0, 0.5}};
    for (int i = 0; i < 4; ++i) {
        const double u = at[i][0], v = at[i][1];
        const double w = q.g * u + q.h * v + 1.0;
        q.mid[2 * i] = (q.a * u + q.b * v + q.c) / w;
        q.mid[2 * i + 1] = (q.d * u + q.e * v + q.f) / w;
    }
}

uint32_t* allocate_distort_row(size_t words) {
    return new (std::nothrow) uint32_t[words];
}

bool compute_distort(const DistortQuad& q, Picture::picture* source, Picture::picture* dest, bool oversampled,
                     DistortRowAllocator allocate) {
    RIP::IPictureDatabase* into = dest != nullptr ? dest->pixel_db.get() : nullptr;
    RIP::IPictureDatabase* from = source != nullptr ? source->pixel_db.get() : nullptr;
    if (into == nullptr || from == nullptr) return false;
    const int width = dest->bounds.right - dest->bounds.left;
    if (width <= 0) return false;
    // The depth plane is sampled alongside when both pictures have one.
    RIP::IPictureDatabase* depthInto = dest->depth_db.valid() ? dest->depth_db.get() : nullptr;
    RIP::IPictureDatabase* depthFrom = source->depth_db.valid() ? source->depth_db.get() : nullptr;
    if (depthFrom == nullptr) depthInto = nullptr;
    std::unique_ptr<uint32_t[]> row(allocate(size_t(width)));
    if (!row) return false;
    std::unique_ptr<uint32_t[]> depthRow;
    if (depthInto != nullptr) {
        depthRow.reset(allocate(size_t(width)));
        if (!depthRow) return false;
    }
    DistortSource s;
    s.p = source;
    s.limitU = int64_t(source->bounds.right - source->bounds.left) << 16;
    s.limitV = int64_t(source->bounds.bottom - source->bounds.top) << 16;
    // The samplers put pixel i's centre at i + 1/2: a position the transform
    // gives for a pixel is that pixel's centre.
    s.offU = (source->bounds.left - source->h) * 65536 + 0x8000;
    s.offV = (source->bounds.top - source->v) * 65536 + 0x8000;
    s.outside = from->FillValue();
    s.outsideDepth = depthFrom != nullptr ? depthFrom->FillValue() : 0;
    const double col[3] = {q.adj[0], q.adj[1], q.adj[2]};
    const double step[3] = {q.adj[3], q.adj[4], q.adj[5]};
    double rowPos[3] = {q.adj[6], q.adj[7], q.adj[8]};
    DistortCells cells(source, from);
    // The depth plane's cells, when there is a plane to read.
    RIP::IPictureDatabase* depthPlane =
        depthInto != nullptr ? Resample::plane_database(source, kPlaneDepth) : nullptr;
    std::unique_ptr<DistortCells> depthCells;
    if (depthPlane != nullptr) depthCells = std::make_unique<DistortCells>(source, depthPlane);
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    windows.set_cursor(4);
    for (int y = dest->bounds.top; y < dest->bounds.bottom; ++y) {
        cells.Trim();
        if (depthCells) depthCells->Trim();
        double pos[3] = {rowPos[0], rowPos[1], rowPos[2]};
        for (int i = 0; i < width; ++i) {
            uint32_t* depth = depthRow ? &depthRow[size_t(i)] : nullptr;
            uint32_t word = s.outside;
            if (oversampled) {
                word = DistortOversampled(s, cells, depthCells.get(), pos, col, step, depth);
            } else {
                int32_t u = 0, v = 0;
                const bool inside = DistortSourceAt(pos[0], pos[2], s.limitU, u) &&
                                    DistortSourceAt(pos[1], pos[2], s.limitV, v);
                if (inside) word = cells.Cubic(u + s.offU, v + s.offV);
                if (depth != nullptr)
                    *depth = inside ? DistortDepth(source, depthCells.get(), u + s.offU, v + s.offV)
                                    : s.outsideDepth;
            }
            row[size_t(i)] = word;
            for (int k = 0; k < 3; ++k) pos[k] += col[k];
        }
        // A row the destination cannot take leaves it partial: false, as
        // for a row buffer that cannot be had.
        if (!tile_store::put_row(into, y - dest->v, dest->bounds.left - dest->h, width, row.get()) ||
            (depthRow &&
             !tile_store::put_row(depthInto, y - dest->v, dest->bounds.left - dest->h, width, depthRow.get()))) {
            windows.set_cursor(-1);
            return false;
        }
        for (int k = 0; k < 3; ++k) rowPos[k] += step[k];
    }
    windows.set_cursor(-1);
    return true;
}

namespace {

// The replacement as one operation of the layers data source, so that the
// panel hears of both rows.
class DistortOperation final : public BaseLayerOperation {
public:
    DistortOperation(Picture::canvas* c, const DistortQuad& q, bool oversampled,
                     DistortRowAllocator allocate)
        : BaseLayerOperation(c), mQuad(q), mOversampled(oversampled), mAllocate(allocate) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    bool done = false;

private:
    DistortQuad mQuad;
    bool mOversampled;
    DistortRowAllocator mAllocate;
};

} // namespace

bool distort_current_layer(Picture::canvas* c, const DistortQuad& given, bool oversampled,
                           DistortRowAllocator allocate) {
    if (c == nullptr) return false;
    DistortOperation operation(c, given, oversampled, allocate);
    (void)OrvellaLayersDataSource()->PerformOperation(operation);
    return operation.done;
}

OperationChangeDescription DistortOperation::operator()(LayersDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = mCanvas;
    const DistortQuad& given = mQuad;
    const bool oversampled = mOversampled;
    const DistortRowAllocator allocate = mAllocate;
    auto* old = c != nullptr && c->selected_cruiser != nullptr
                    ? dynamic_cast<Picture::layer*>(c->selected_cruiser)
                    : nullptr;
    if (old == nullptr || old->kind != Picture::kCruiserImage || !old->pixel_db.valid() ||
        old->link.next == nullptr)
        return {};
    DistortQuad q = given;
    const double w = old->bounds.right - old->bounds.left, h = old->bounds.bottom - old->bounds.top;
    if (w <= 0 || h <= 0 || !compute_distort_coefficients(q, w, h)) return {};

    // The destination: the corners' extent with a pixel to spare on each side.
    int64_t box[4] = {DistortFixed(q.corner[0]), DistortFixed(q.corner[1]),
                      DistortFixed(q.corner[0]), DistortFixed(q.corner[1])};
    for (int i = 1; i < 4; ++i) {
        box[0] = std::min(box[0], DistortFixed(q.corner[2 * i]));
        box[1] = std::min(box[1], DistortFixed(q.corner[2 * i + 1]));
        box[2] = std::max(box[2], DistortFixed(q.corner[2 * i]));
        box[3] = std::max(box[3], DistortFixed(q.corner[2 * i + 1]));
    }
    const int64_t left = (box[0] >> 16) - 1, top = (box[1] >> 16) - 1;
    const int64_t right = ((box[2] + 0xFFFF) >> 16) + 1, bottom = ((box[3] + 0xFFFF) >> 16) + 1;
    constexpr int64_t kLeast = -32768 + Picture::kFloatingBorder, kMost = 32767 - Picture::kFloatingBorder;
    if (left < kLeast || top < kLeast || right > kMost || bottom > kMost ||
        double(right - left) * double(bottom - top) > kMostDistortPixels) {
        stop_alert(kNoMemoryAlert);
        return {};
    }
    Rect r{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    Picture::layer* made = make_floating_picture(c, &r, old->pixel_db.get()->FillValue(), false,
                                        Picture::kFloatingBorder, Picture::kFloatingBorder, true);
    if (made == nullptr) {
        stop_alert(kNoMemoryAlert);
        return {};
    }
    // A layer with impasto depth keeps it: the new layer gets a depth plane
    // of the same kind.
    if (old->depth_db.valid()) {
        Registered<Picture::IMediaState>::get().create_impasto_db(made);
        if (!made->depth_db.valid())
            Picture::picture_database::new_database(made->depth_db, made, made->width, made->height, old->depth_db);
        if (!made->depth_db.valid()) {
            dispose_cruiser(made);
            stop_alert(kNoMemoryAlert);
            return {};
        }
    }
    made->h = int16_t(r.left - made->frame_h);
    made->v = int16_t(r.top - made->frame_v);
    made->bounds = r;
    made->selection_bounds = r;
    for (int i = 0; i < 4; ++i) {
        q.corner[2 * i] -= double(left);
        q.corner[2 * i + 1] -= double(top);
    }
    if (!compute_distort_coefficients(q, w, h)) {
        dispose_cruiser(made);
        stop_alert(kNoMemoryAlert);
        return {};
    }
    // The layer's path selections go through the same transform.
    if (old->frisket_queue.next != nullptr && !emptyqueue(&old->frisket_queue)) {
        Registered<Picture::ISelections>::get().copy_frisket_queue(&old->frisket_queue,
                                                          &made->frisket_queue);
        PathDistortion d;
        d.q = &q;
        d.width = w;
        d.height = h;
        d.fromX = double(old->bounds.left - old->h) * 65536.0;
        d.fromY = double(old->bounds.top - old->v) * 65536.0;
        d.toX = double(made->bounds.left - made->h) * 65536.0;
        d.toY = double(made->bounds.top - made->v) * 65536.0;
        Registered<Resample::IRotationCompanions>::get().map_friskets(&made->frisket_queue, &DistortPathPoint, &d);
        made->has_path_selection = old->has_path_selection;
        made->frisket_draw_mode = old->frisket_draw_mode;
        made->frisket_draw_inside = old->frisket_draw_inside;
    }
    if (!compute_distort(q, old, made, oversampled, allocate)) {
        // Without its pixels the new layer would show blank: the old one stays.
        dispose_cruiser(made);
        stop_alert(kNoMemoryAlert);
        return {};
    }
    if (!init_operations_undo(kDistortUndo, c)) {
        dispose_cruiser(made);
        stop_alert(kNoMemoryAlert);
        return {};
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    InvalidateDistorted(c, old->bounds);
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(old)));
    Utility::insqueue(&old->link, &made->link);
    made->in_group = old->in_group;
    made->depth = old->depth;
    add_undo_insert(made, parent, c);
    removeFromLayerView(old);
    add_undo_delete(old, parent);
    old->selected = false;
    Picture::done_with_undo();
    made->kind = Picture::kCruiserImage;
    take_layer_look(*made, *old);
    // A layer that showed its whole rectangle (neither masking nor path
    // selections) is outlined by its transparency now: the corners outside
    // the distorted quad stay clear.
    const bool outlined = old->mask_protect || (old->frisket_queue.next != nullptr && !emptyqueue(&old->frisket_queue));
    if (!outlined) made->mask_protect = true;
    made->has_mask_selection = true;
    model.RunCreateRawLayer(c, made);
    made->selected = true;
    model.set_floating_picture(c, made, true, false);
    InvalidateDistorted(c, made->bounds);
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    done = true;
    return {Layers::kOperationDone, Layers::kChangeAll};
}

namespace {

// What the shapes' point callback maps through: the selected layers'
// rectangle (its left and top in 16.16, its size in pixels) and the quad.
struct ShapeDistortion {
    DistortQuad q;
    double left = 0, top = 0, width = 1, height = 1;
};

void DistortShapePoint(void* context, int32_t& x, int32_t& y) {
    const auto& d = *static_cast<const ShapeDistortion*>(context);
    DistortForward(d.q, (x - d.left) / 65536.0 / d.width, (y - d.top) / 65536.0 / d.height, x, y);
}

} // namespace

bool distort_selected_shapes(Picture::canvas* c, const DistortQuad& given) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
    if (current == nullptr || !Resample::shapes_only(current)) return false;
    ShapeDistortion d;
    d.q = given;
    const Rect& b = current->bounds;
    if (b.right <= b.left || b.bottom <= b.top ||
        !compute_distort_coefficients(d.q, b.right - b.left, b.bottom - b.top))
        return false;
    // The selected shapes, and the groups of shapes handed over whole.
    std::vector<Picture::cruiser*> chosen;
    Rect all{0, 0, 0, 0};
    for (Picture::cruiser* item : Resample::selected_items(c)) {
        if (!Resample::shapes_only(item)) continue;
        all = chosen.empty() ? item->bounds : Layers::join_rects(all, item->bounds);
        chosen.push_back(item);
    }
    if (chosen.empty() || all.right <= all.left || all.bottom <= all.top) return false;
    d.left = double(int64_t(all.left) * 65536);
    d.top = double(int64_t(all.top) * 65536);
    d.width = all.right - all.left;
    d.height = all.bottom - all.top;
    if (!init_operations_undo(kDistortUndo, c)) return false;
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    auto& companions = Registered<Resample::IRotationCompanions>::get();
    for (Picture::cruiser* item : chosen) {
        Rect before = item->bounds;
        windows.inval_back(c, nullptr, &before);
        companions.move_shape_points(item, &DistortShapePoint, &d);
        if (item->kind == Picture::kCruiserGroup) model.compute_group_rect(static_cast<Picture::cruiser_group*>(item));
        Rect after = item->bounds;
        windows.inval_back(c, nullptr, &after);
    }
    Picture::done_with_undo();
    if (Picture::cruiser* outer = model.outermost_enclosing_group(c, current))
        if (outer != current && outer->kind == Picture::kCruiserGroup) model.compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
    c->changes = true;
    model.update_menus();
    return true;
}

bool perform_distort(Picture::canvas* c, const DistortQuad& q, bool oversampled, DistortRowAllocator allocate) {
    Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
    if (current == nullptr) return false;
    if (Resample::shapes_only(current)) return distort_selected_shapes(c, q);
    return current->kind == Picture::kCruiserImage && distort_current_layer(c, q, oversampled, allocate);
}

} // namespace Zantiq::Orvella::LayerOps
