// The distortion engine's preview: the frame rendered at screen sampling,
// every step-th source pixel and without antialiasing, into the preview's
// own layer or into the stores the screen preview hands it, and the
// unantialiased rows of the pass over the target pixels that it (and a pure
// move's commit) draws through an affine frame.
#include "transform/distortion_general.h"

#include "picture/canvas.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Transform {

DistortResult ApplyDistortPreviewInto(CPreview& preview, const CHandles& handles, RIP::IPictureDatabase* pixels,
                                      RIP::IPictureDatabase* depth, int limitX, int limitY, int32_t step) {
    if (const DistortResult ready = Distortion::renderReadiness(preview, step); ready != DistortResult::done) return ready;
    CDistortSettings s;
    DistortInit(s, preview, handles);
    Distortion::DistortTarget target;
    target.pixels = pixels;
    target.depth = preview.HasDepth() ? depth : nullptr;
    target.limitX = limitX;
    target.limitY = limitY;
    return Distortion::distortWith(preview, handles, s, target, step, false, DistortOrder::targetPixels);
}

namespace Distortion {

bool previewTarget(const CPreview& preview, DistortTarget& target) {
    Picture::layer* into = preview.previewLayer;
    if (into == nullptr || preview.canvas_ == nullptr) return false;
    target.pixels = into->pixel_db.get();
    target.depth = into->depth_db.valid() ? into->depth_db.get() : nullptr;
    target.dx = -into->h;
    target.dy = -into->v;
    target.limitX = preview.canvas_->width;
    target.limitY = preview.canvas_->height;
    return true;
}

void GeneralPass::AxisCellRow(Strip& b, size_t base, int Y, int a0, int a1) const {
    const AxisCell row = axisRows[size_t(Y - f.Y0)];
    const bool rowInside = row.cell >= 0 && row.insideSub >= 0, rowNear = row.cell >= 0 && row.nearSub >= 0;
    // Nothing of the row drawn: its drawn marks stay clear.
    if (!rowInside && !rowNear) return;
    // A pixel takes its cell when its column and its row both lie well inside theirs, or when
    // the tests of both take it, as DrawPixel decides.
    const uint32_t* const words = source.data() + size_t(row.cell) * size_t(f.g.cells);
    const AxisCell* const columns = axisColumns.data();
    uint32_t* const outRow = b.outPixels.data();
    uint8_t* const drawnRow = b.drawn.data();
    const int X0 = f.X0;
    for (int X = a0; X <= a1; ++X) {
        const size_t i = base + size_t(X - X0);
        const AxisCell& c = columns[X - X0];
        const bool drawn = (rowInside && c.insideSub >= 0) || (rowNear && c.nearSub >= 0);
        drawnRow[i] = drawn;
        if (drawn) outRow[i] = words[c.cell];
    }
}

void GeneralPass::NearestCellRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const {
    if (axisCells) return AxisCellRow(b, base, Y, a0, a1);
    // Cell coordinates in 24.40 fixed point: a pixel well inside a cell takes
    // the cell's word, the rest go through DrawPixel.
    int64_t U = std::llround(u * kOne), V = std::llround(v * kOne);
    // Held in locals: the stores below cannot then make the compiler read
    // them again at every pixel.
    const uint32_t* const words = source.data();
    const size_t cells = size_t(f.g.cells);
    const uint64_t lastCell = uint64_t(f.g.cells - 1), lastBand = uint64_t(f.g.bands - 1);
    const uint32_t cm = cellMargin, cs = cellSpan;
    const int64_t stepU = dU, stepV = dV;
    // The row's slots from a0 on; the pixels well inside a cell go in runs,
    // each run ended by a pixel that goes through DrawPixel.
    uint32_t* out = b.outPixels.data() + base + size_t(a0 - f.X0);
    uint8_t* drawn = b.drawn.data() + base + size_t(a0 - f.X0);
    int X = a0;
    for (int left = a1 - a0 + 1; left > 0;) {
        int run = 0;
        for (; run < left; ++run, U += stepU, V += stepV) {
            const int64_t k0 = U >> 40, e0 = V >> 40;
            const uint32_t fu = uint32_t(U >> 8), fv = uint32_t(V >> 8);
            if (!(uint64_t(k0) < lastCell && uint64_t(e0) < lastBand && fu - cm < cs && fv - cm < cs)) break;
            out[run] = words[size_t(e0) * cells + size_t(k0)];
            drawn[run] = 1;
        }
        out += run, drawn += run, X += run, left -= run;
        if (left == 0) break;
        *drawn = DrawFixedPixel(b, X, Y, U, V, size_t(out - b.outPixels.data()));
        ++out, ++drawn, ++X, --left;
        U += stepU, V += stepV;
    }
}

} // namespace Distortion
} // namespace Zantiq::Orvella::Transform
