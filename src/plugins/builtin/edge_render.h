// The edge effect engine: the working parameters derived from a record, the
// work planes, the contours of a layer's content traced on the grid of
// pixel corners, burnt and torn edges carved along them with a stamp, and
// the lit bevel relief. It works on planes its caller allocates and fills;
// random draws come from a seed the caller derives from the settings, so a
// render gives the same pixels on every run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/builtin/edge_settings.h"

namespace Zantiq::Orvella::Plugins::Builtin::Edges {

// The cosine and sine of every whole degree 0 to 359.
struct DegreeTables {
    float cosD[360];
    float sinD[360];
};
const DegreeTables& degree_tables();

float hypotenuse_float(float a, float b);
int16_t AngleOfXY(float x, float y);

struct EdgeParams {
    float imarginPixels = 0, invIMargin = 0, omarginPixels = 0;
    float jaggednessFloat = 0, intensityFloat = 0, overhangFloat = 0, heightFloat = 0, transitionFloat = 0,
          scatterFloat = 0, windWeakness = 1, directionFloat = 0;
    int16_t directionShort = 0, iangleShort = 0, mangleShort = 0, oangleShort = 0, langleShort = 0;
    float lightR = 0, lightG = 0, lightB = 0;
    int smoothRadius = 0;
    float edgerCore = 1, minimumRadius = 0;
    int16_t edgerRadius = 0;
    float invEdgerRadius = 1;
    int edgerSpan = 1;
    int pRows = 0, pCols = 0, vRows = 0, vCols = 0;
    // The bevel's.
    float overhangD = 0, coneRadius = 0, scatteredShine = 0, scatter10 = 0, lightX = 0, lightY = 0, lightZ = 0;
    float cliffR1 = 0, cliffR2 = 0, cliffR3 = 0, rimR0 = 0, rimR2 = 0;
};

// Every working parameter of a record (the bevel's too). The plane sizes
// are those the layer has once a bevel has grown it by its outside portion.
void prepare_params(const EdgeRecord& record, EdgeParams& p);
// The bevel profile at normalised distance t from the contour.
float bevel_heightOfR(const EdgeParams& p, float t);
// The triangle smoothing of `count` values `stride` apart.
void smooth_convolve(int radius, float* values, int stride, int count, float* scratch);
void smooth_array(int radius, float* values, int stride, int count, float* scratch);

// The work planes of one render; the caller owns the storage.
struct EdgePlanes {
    int pRows = 0, pCols = 0, vRows = 0, vCols = 0;
    uint32_t* pixels = nullptr;       // pRows x pCols, the layer's pixels in and the result out
    uint8_t* vertices = nullptr;      // vRows x vCols flag bytes
    float* heights = nullptr;         // pRows x pCols (burn, tear)
    float* edger = nullptr;           // edgerSpan x edgerSpan (burn, tear)
    float* vertexZ = nullptr;         // vRows x vCols (bevel)
    float* smooth = nullptr;          // max(vRows, vCols) (bevel)
    const uint8_t* texture = nullptr; // pRows x pCols paper bytes, or none
    const uint32_t* pattern = nullptr; // patternRows x patternCols, or none
    int patternRows = 0, patternCols = 0;
};

// The byte counts of the planes a record's render needs, in the order above
// (0 for a plane the kind does not use); the total in `*total`. False when
// the total does not fit the host's 32-bit sizes.
struct PlaneSizes {
    size_t pixels = 0, vertices = 0, heights = 0, edger = 0, vertexZ = 0, smooth = 0, texture = 0, pattern = 0;
};
bool plane_sizes(const EdgeRecord& record, const EdgeParams& p, int patternRows, int patternCols, PlaneSizes& out);

// A seed for the render's random draws from the settings and the layer size.
uint32_t record_seed(const EdgeRecord& record);

// Renders the effect into `planes.pixels` (which holds the layer's pixels).
void render_edges(const EdgeRecord& record, const EdgeParams& p, EdgePlanes& planes, uint32_t seed);

// The pieces, for their own checks.
void build_vertex_grid(EdgePlanes& planes);
void follow_contour(const EdgePlanes& planes, int steps, int16_t* direction, int16_t* x, int16_t* y);
// Measures the contour through a start vertex, clearing its start marks.
int measure_contour(EdgePlanes& planes, int x, int y);
void fill_edger(const EdgeRecord& record, const EdgeParams& p, float slope, float* edger);

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
