// The distortion engine: maps a preview's source rectangle onto the frame,
// a free quadrilateral, through a grid whose lines are spaced by the
// harmonic ("perspective") rule of the opposite edges, forward-mapping every
// source cell onto the target pixels it covers. Renders into the preview's
// own layer at screen sampling, or into a destination layer at full
// resolution with antialiasing, depth and the canvas selection carried
// along. Bands of source rows run on OpenMP threads; the result is the same
// at any thread count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture_forward.h"
#include "rip/rip_forward.h"
#include "transform/double_geometry.h"

namespace Zantiq::Orvella::Transform {

class CHandles;
class CPreview;

struct CDistortSettings {
    CDoublePoint leftEdge, rightEdge, topEdge, bottomEdge;
    CDoublePoint corner0, corner1, corner2, corner3;
    int16_t bottom = 0, left = 0, top = 0, right = 0;
    int32_t width = 0, height = 0;
    double topLength = 0, bottomLength = 0, leftLength = 0, rightLength = 0;
    CDoublePoint firstLinePoint;
    int32_t firstRow = 0;
    int32_t aaTable[256][4] = {};

    // Sets the corners (clockwise from the top left), the edges between them
    // and the edges' lengths.
    void SetCorners(const CDoublePoint& c0, const CDoublePoint& c1, const CDoublePoint& c2, const CDoublePoint& c3);
};

// The six row buffers of one thread: this row and the next of source,
// selection and depth; the depth rows only when the source has depth.
struct RowBuffers {
    uint32_t* source = nullptr;
    uint32_t* selection = nullptr;
    uint32_t* depth = nullptr;
    uint32_t* nextSource = nullptr;
    uint32_t* nextSelection = nullptr;
    uint32_t* nextDepth = nullptr;
};

enum class DistortResult {
    done,
    noRowBuffers, // a thread's row buffers are missing: nothing was rendered
    nothing,      // no source pixels (an empty preview)
    refused,      // a tile of a target store could not be had: part of it is not written
};

// The OpenMP thread count, asked once.
std::size_t getThreadCount();

double PerspectifyNormalizedCoordinate(double nearLength, double farLength, double t);
// The image on the frame of a point of the frame's start rectangle.
CDoublePoint DistortPoint(const CHandles& handles, int x, int y);

void DistortInit(CDistortSettings& settings, const CPreview& preview, const CHandles& handles);
void DistortInitAATable(CDistortSettings& settings);

// Renders the preview's source through the frame: into `destination` (a
// commit: every source pixel, antialiased unless the preview is a pure
// move, written at the target point + (dx, dy)) or, without one, into the
// preview's own layer sampled every `step` pixels. With `selection` the
// canvas's selection is moved along in a commit: into the top bytes of
// `selectionTarget`'s pixel words (the canvas, or a canvas-sized scratch
// picture that collects it first).
// A convex frame is drawn by going over the target pixels, each finding the
// cell that covers it (`targetPixels`), or cell by cell (`sourceCells`);
// both give the same words.
enum class DistortOrder { targetPixels, sourceCells };

// Rows [top, bottom) and columns [left, right) of a commit's destination
// that go over clear words: each pixel written there is written as
// WordOver(pixel, clear), what laying it over them later would make it.
struct ClearUnder {
    int top = 0, left = 0, bottom = 0, right = 0;
};

DistortResult ApplyDistort(CPreview& preview, const CHandles& handles, Picture::picture* selectionTarget, Picture::picture* destination,
                           int16_t dx, int16_t dy, int32_t step, bool selection,
                           DistortOrder order = DistortOrder::targetPixels, const ClearUnder& overClear = {});

// Whether a commit of the preview through the frame as it is now reads its
// source into planes (SourcePlane): only the pass over the target pixels
// does, for a convex frame that is neither a copy onto whole pixels nor an
// antialiased frame along the pixel axes without depth or `selection`.
bool CommitReadsPlanes(const CPreview& preview, const CHandles& handles, bool selection);
// The live preview's rendering into the given stores instead of the
// preview's layer: every target point (X, Y) of the frame with
// 0 <= X < limitX and 0 <= Y < limitY goes to (X, Y) of the stores.
DistortResult ApplyDistortPreviewInto(CPreview& preview, const CHandles& handles, RIP::IPictureDatabase* pixels,
                                      RIP::IPictureDatabase* depth, int limitX, int limitY, int32_t step);

// `*dst` over `src`, the top bytes read as transparency.
void AlphaBlend(uint32_t* dst, uint32_t src);

// The clear word without colour an emptied layer holds.
constexpr uint32_t kClearUnder = 0xFF000000u;
// The top word over the one under it; exact where the top one is opaque or
// clear.
uint32_t WordOver(uint32_t top, uint32_t under);
// Each of the `count` words over the word under it (`under` null: over
// kClearUnder), changed in place.
void OverInPlace(uint32_t* words, const uint32_t* under, int count);

} // namespace Zantiq::Orvella::Transform
