// The layout of Place Elements: the relaxed points of one sphere, the spheres
// of spheres grown on them, the projection of their last level and the bytes
// of the elements.
#include "imaging/sphere_elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "utility/random.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Scatters points over a unit sphere, pushes them apart, and grows smaller spheres on them level
// by level until the last level's points become flat elements with a pixel position, a depth and a
// surface direction. lay_out_sphere_elements drives this: one relaxed point set is shared by the
// spheres of all levels, SphereGrower recurses over it, and the result is sorted by depth. The
// remaining functions turn finished elements into pressure, opacity or bytes. The generator's
// state is passed along by reference, so a layout follows from its settings, target and seed.
constexpr int32_t kSphereFallbackSeed = 19088743;
constexpr int32_t kSphereRandomModulus = 2147483647;
// The fixed view: the eye, the scene origin and the up direction.
constexpr double kSphereEye[3] = {3.0, 4.0, 2.0};
constexpr double kSphereUp[3] = {0.0, 0.0, 1.0};

struct SphereVector {
    double x = 0, y = 0, z = 0;
};

SphereVector SphereSub(const SphereVector& a, const SphereVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double SphereDot(const SphereVector& a, const SphereVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
SphereVector SphereCross(const SphereVector& a, const SphereVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along `v`; false (and `v` kept) when it has no length.
bool SphereNormalise(SphereVector& v) {
    const double length = std::sqrt(SphereDot(v, v));
    if (!(length > 0) || !std::isfinite(length)) return false;
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}

// The viewing state: the scene's axes as the eye sees them and how scene
// units become pixels of the target rectangle.
struct SphereView {
    SphereVector origin, ex, ey, ez;
    double centreX = 0, centreY = 0, scaleX = 0, scaleY = 0;
    bool valid = false;
};

// Builds the frame of a parallel projection: ez points from the scene to the eye, ex is level and
// ey points up on screen. An early return leaves `valid` false, as for an empty target or an
// oversizing that is NaN or not above 0.
SphereView SetSphereView(const Rect& r, double oversizing) {
    SphereView v;
    const SphereVector eye{kSphereEye[0], kSphereEye[1], kSphereEye[2]};
    const SphereVector up{kSphereUp[0], kSphereUp[1], kSphereUp[2]};
    v.ez = SphereSub(eye, v.origin);
    if (!SphereNormalise(v.ez)) return v;
    v.ex = SphereCross(up, v.ez);
    if (!SphereNormalise(v.ex)) return v;
    v.ey = SphereCross(v.ez, v.ex);
    const double width = double(r.right) - double(r.left), height = double(r.bottom) - double(r.top);
    if (!(width > 0) || !(height > 0) || !(oversizing > 0)) return v;
    v.centreX = (double(r.left) + double(r.right)) / 2;
    v.centreY = (double(r.top) + double(r.bottom)) / 2;
    // Pixels to one scene unit: width 200 with oversizing 2 gives 100, so the first sphere, of
    // radius 1, fills the width. scaleY comes to height / oversizing, which stretches spheres to
    // the target's shape.
    v.scaleX = width / oversizing;
    v.scaleY = height / width * v.scaleX;
    v.valid = true;
    return v;
}

// Adds a half and cuts towards zero, so 10.5 becomes 11 and -0.7 becomes 0. The negated test also
// catches NaN, whose conversion to int16_t would be undefined, and gives -32768 for it.
int16_t SpherePixel(double v) {
    const double rounded = std::trunc(v + 0.5);
    if (!(rounded > -32768.0)) return -32768;
    if (rounded > 32767.0) return 32767;
    return int16_t(rounded);
}

struct SphereBall {
    SphereVector centre;
    double radius = 1;
};

// Grows the spheres of a layout on the shared points and gathers the
// elements of the last level.
class SphereGrower {
public:
    SphereGrower(const SphereElementSettings& s, const SphereView& view, const std::vector<SphereVector>& points,
                 std::vector<SphereElement>& out)
        : mSettings(s), mView(view), mPoints(points), mOut(out) {}

    // Moves each shared point onto `ball`, where it becomes an element on the last level and the
    // centre of a smaller sphere on the others. `parent` is the sphere that `ball` sits on, null
    // for the first. The level test is for equality, so levels must be at least 1 for the
    // recursion to end.
    void grow(int depth, const SphereBall& ball, const SphereBall* parent) {
        if (mMemoryError) return;
        const bool cull = mSettings.cullInteriors != 0 && parent != nullptr;
        const double limit = cull ? parent->radius * parent->radius : 0;
        const bool last = mSettings.levels == depth + 1;
        // 2 / sqrt(n) is the radius of a flat disc with one point's share of the unit sphere's
        // area, 4 pi / n. With 100 points and a fraction of 1, a child has a fifth of the radius.
        const double child = double(mSettings.radiusFraction) * (2.0 / std::sqrt(double(mPoints.size()))) * ball.radius;
        for (const SphereVector& p : mPoints) {
            const SphereVector at{ball.centre.x + ball.radius * p.x, ball.centre.y + ball.radius * p.y,
                                  ball.centre.z + ball.radius * p.z};
            if (cull) {
                const SphereVector d = SphereSub(at, parent->centre);
                // A point on or inside the parent is dropped along with whatever would have grown
                // on it; only the direct parent is tested.
                if (SphereDot(d, d) <= limit) continue;
            }
            if (last)
                emit(at, p);
            else
                grow(depth + 1, SphereBall{at, child}, &ball);
            if (mMemoryError) return;
        }
    }

    bool memoryError() const { return mMemoryError; }

private:
    // Projects one point and stores it with `u`, its direction from the centre of its own sphere.
    // Reaching the element limit sets the same flag as a failed allocation, and that flag makes
    // every level of grow return, leaving a partial list for the caller to clear.
    void emit(const SphereVector& at, const SphereVector& u) {
        if (mOut.size() >= kMostSphereElements) {
            mMemoryError = true;
            return;
        }
        if (mOut.size() == mOut.capacity()) {
            // Grown by a quarter, at least 100 records at a time.
            const size_t more = std::max<size_t>(mOut.capacity() / 4, 100);
            try {
                mOut.reserve(std::min(mOut.capacity() + more, kMostSphereElements));
            } catch (const std::bad_alloc&) {
                mMemoryError = true;
                return;
            }
        }
        const SphereVector d = SphereSub(at, mView.origin);
        SphereElement e;
        e.x = SpherePixel(mView.centreX + SphereDot(d, mView.ex) * mView.scaleX);
        e.y = SpherePixel(mView.centreY - SphereDot(d, mView.ey) * mView.scaleY);
        // Smaller is nearer, as ez points to the eye: the first sphere spans -1 to 1.
        e.depth = float(-SphereDot(d, mView.ez));
        e.ux = float(u.x);
        e.uy = float(u.y);
        e.uz = float(u.z);
        mOut.push_back(e);
    }

    const SphereElementSettings& mSettings;
    const SphereView& mView;
    const std::vector<SphereVector>& mPoints;
    std::vector<SphereElement>& mOut;
    bool mMemoryError = false;
};

// The next value of the layout's generator in -1..1.
double SphereDraw(int32_t& state) {
    state = Utility::random_step(state);
    return 2.0 * double(state) / double(kSphereRandomModulus) - 1.0;
}

// The points of a relaxation pass, one array a coordinate.
struct SpherePointArrays {
    std::vector<double> x, y, z;
};

// One relaxation pass: every point's next position, each neighbour weighed
// by its cosine raised to 2^Power where the cosine is above 0. The weight of
// a pair is the same both ways, so each pair is weighed once and pushes both
// its points; neighbours facing away add nothing, so the sums need no test.
template <int Power> void SphereRelaxPass(const SpherePointArrays& p, SpherePointArrays& next) {
    const size_t n = p.x.size();
    // `next` holds the sums until the last loop overwrites them with positions, so it must not be
    // the same object as `p`.
    SpherePointArrays& sum = next;
    std::fill(sum.x.begin(), sum.x.end(), 0.0);
    std::fill(sum.y.begin(), sum.y.end(), 0.0);
    std::fill(sum.z.begin(), sum.z.end(), 0.0);
    for (size_t j = 0; j < n; ++j) {
        const double xj = p.x[j], yj = p.y[j], zj = p.z[j];
        double sx = 0, sy = 0, sz = 0;
        for (size_t k = j + 1; k < n; ++k) {
            double c = xj * p.x[k] + yj * p.y[k] + zj * p.z[k];
            c = c > 0 ? c : 0;
            // Squares c Power times, so c = 0.5 at Power 2 gives 0.0625; a higher power limits the
            // push to closer neighbours.
            for (int i = 0; i < Power; ++i) c *= c;
            const double dx = (p.x[k] - xj) * c, dy = (p.y[k] - yj) * c, dz = (p.z[k] - zj) * c;
            sx += dx;
            sy += dy;
            sz += dz;
            sum.x[k] -= dx;
            sum.y[k] -= dy;
            sum.z[k] -= dz;
        }
        sum.x[j] += sx;
        sum.y[j] += sy;
        sum.z[j] += sz;
    }
    for (size_t j = 0; j < n; ++j) {
        // The sums point towards the neighbours, so subtracting moves away from them. At Power 0,
        // (1, 0, 0) and (0.6, 0.8, 0) go to (1.048, -0.096, 0) and (0.552, 0.896, 0), and their
        // cosine falls from 0.6 to about 0.44.
        next.x[j] = p.x[j] - 0.2 * sum.x[j];
        next.y[j] = p.y[j] - 0.2 * sum.y[j];
        next.z[j] = p.z[j] - 0.2 * sum.z[j];
    }
}

// Turns a run-time power into a template argument: the fold tries the listed powers and stops at
// the match. A power not listed leaves `next` untouched.
template <int... Powers>
void SphereRelaxPassOf(int power, const SpherePointArrays& p, SpherePointArrays& next,
                       std::integer_sequence<int, Powers...>) {
    (void)((power == Powers ? (SphereRelaxPass<Powers>(p, next), true) : false) || ...);
}

// n points on the unit sphere, drawn evenly in the shell between radius 0.5
// and 1 and pushed apart by `iterations` relaxation passes; false when the
// layout was stopped.
bool RelaxSpherePoints(const SphereElementSettings& s, int32_t seed, std::vector<SphereVector>& points,
                       const std::function<bool(float)>& stop) {
    const size_t n = size_t(s.points);
    int32_t state = seed > 0 && seed < kSphereRandomModulus ? seed : kSphereFallbackSeed;
    points.clear();
    while (points.size() < n) {
        SphereVector v;
        // Separate statements fix the order of the draws; as arguments of one call their order
        // would be unspecified and the layout could vary.
        v.x = SphereDraw(state);
        v.y = SphereDraw(state);
        v.z = SphereDraw(state);
        const double l2 = SphereDot(v, v);
        // Without the upper bound the corners of the cube would gather extra points; the lower one
        // keeps very short vectors out. About 46% of draws pass, so a point takes some 2.2 tries.
        if (l2 >= 0.25 && l2 <= 1.0 && SphereNormalise(v)) points.push_back(v);
    }
    SpherePointArrays p{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    for (size_t j = 0; j < n; ++j) {
        p.x[j] = points[j].x;
        p.y[j] = points[j].y;
        p.z[j] = points[j].z;
    }
    SpherePointArrays next = p;
    for (int pass = 0; pass < s.iterations; ++pass) {
        SphereRelaxPassOf(s.dotPower, p, next, std::make_integer_sequence<int, 11>{});
        for (size_t j = 0; j < n; ++j) {
            SphereVector v{next.x[j], next.y[j], next.z[j]};
            // A pass moves points off the sphere and this brings them back; one left without
            // length keeps its old place.
            if (!SphereNormalise(v)) continue;
            p.x[j] = v.x;
            p.y[j] = v.y;
            p.z[j] = v.z;
        }
        if (stop && stop(float(pass + 1) / float(s.iterations))) return false;
    }
    for (size_t j = 0; j < n; ++j) points[j] = {p.x[j], p.y[j], p.z[j]};
    return true;
}

uint32_t SphereFloatBits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float SphereBitsFloat(uint32_t u) {
    float f = 0;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
// High byte first on any machine: 1.0f has the bits 0x3F800000 and is written as 3F 80 00 00.
void SpherePut16(std::string& out, uint16_t v) {
    out += char(v >> 8);
    out += char(v & 0xFF);
}
void SpherePut32(std::string& out, uint32_t v) {
    SpherePut16(out, uint16_t(v >> 16));
    SpherePut16(out, uint16_t(v & 0xFFFF));
}
uint16_t SphereGet16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t SphereGet32(const unsigned char* p) { return uint32_t(SphereGet16(p)) << 16 | SphereGet16(p + 2); }

} // namespace

bool sphere_layout_settings_valid(const SphereElementSettings& s) {
    return kSphereIterations.holds(s.iterations) && kSpherePoints.holds(s.points) &&
           kSphereLevels.holds(s.levels) && kSphereRadiusFractions.holds(s.radiusFraction) &&
           s.oversizing > 0 && s.oversizing <= kSphereMostOversizing &&
           kSphereAmbients.holds(s.ambient) && kSphereDotPowers.holds(s.dotPower) &&
           (s.cullInteriors == 0 || s.cullInteriors == 1);
}

// Unusable settings or an empty target return laid_out with `out` empty, so that result alone does
// not mean there are elements. `stop` is asked after each relaxation pass only; growing and
// sorting can't be cancelled.
SphereLayout lay_out_sphere_elements(const SphereElementSettings& s, const Rect& target, int32_t seed,
                                     std::vector<SphereElement>& out, const std::function<bool(float)>& stop) {
    out.clear();
    if (!sphere_layout_settings_valid(s)) return SphereLayout::laid_out;
    const SphereView view = SetSphereView(target, double(s.oversizing));
    if (!view.valid) return SphereLayout::laid_out;
    // Room for every element the levels could give, a quarter of it reserved.
    double estimate = 1;
    for (int level = 0; level < s.levels; ++level) estimate *= double(s.points);
    const size_t expected = size_t(std::min(estimate, double(kMostSphereElements)));
    if (!Utility::TileMemoryPrep((unsigned long long)(expected) * sizeof(SphereElement))) return SphereLayout::no_memory;
    try {
        out.reserve(std::max<size_t>(expected / 4, 1));
    } catch (const std::bad_alloc&) {
        return SphereLayout::no_memory;
    }
    std::vector<SphereVector> points;
    if (!RelaxSpherePoints(s, seed, points, stop)) {
        out.clear();
        return SphereLayout::cancelled;
    }
    SphereGrower grower(s, view, points, out);
    grower.grow(0, SphereBall{}, nullptr);
    if (grower.memoryError()) {
        out.clear();
        out.shrink_to_fit();
        return SphereLayout::no_memory;
    }
    sort_sphere_elements(out);
    return SphereLayout::laid_out;
}

// Farthest first, so drawing in order lets nearer elements cover farther ones. Equal depths keep
// the order they grew in. A NaN depth would break the ordering the sort relies on.
void sort_sphere_elements(std::vector<SphereElement>& elements) {
    std::stable_sort(elements.begin(), elements.end(),
                     [](const SphereElement& a, const SphereElement& b) { return a.depth > b.depth; });
}

SphereDepths sphere_element_depths(const std::vector<SphereElement>& elements) {
    if (elements.empty()) return {};
    float nearest = elements.front().depth, farthest = nearest;
    for (const SphereElement& e : elements) {
        nearest = std::min(nearest, e.depth);
        farthest = std::max(farthest, e.depth);
    }
    return {nearest, farthest - nearest};
}

// Runs from 65536 at the nearest depth to 0 at the farthest: with nearest -1 and range 2, depth 0
// gives 32768. The clamp holds elements that lie outside `d`.
int32_t sphere_element_pressure(const SphereElement& e, const SphereDepths& d) {
    // Elements all at one depth are all the nearest: full size.
    const double size = d.range > 0 ? 1.0 - (double(e.depth) - double(d.nearest)) / double(d.range) : 1.0;
    return int32_t(std::trunc(std::clamp(size, 0.0, 1.0) * 65536.0 + 0.5));
}

int32_t sphere_element_opacity(const SphereElement& e, float ambient) {
    const double a = double(ambient);
    const double lit = e.uz >= 0 ? a + double(e.uz) * (1.0 - a) : a;
    return int32_t(std::trunc(lit * 65536.0 + 0.5));
}

// The slack of 0.0001 leaves room for rounding. NaN fails these comparisons and is refused; the
// vector's length is not checked.
bool sphere_element_valid(const SphereElement& e) {
    const auto unit = [](float v) { return v >= -1.0001f && v <= 1.0001f; };
    return e.depth >= -1e6f && e.depth <= 1e6f && unit(e.ux) && unit(e.uy) && unit(e.uz);
}

// A record is y, x, then four floats, 20 bytes in all; kSphereElementBytes must agree, as the
// reader steps by it.
std::string sphere_element_bytes(const std::vector<SphereElement>& elements) {
    std::string out;
    out.reserve(elements.size() * kSphereElementBytes);
    for (const SphereElement& e : elements) {
        SpherePut16(out, uint16_t(e.y));
        SpherePut16(out, uint16_t(e.x));
        for (float f : {e.depth, e.ux, e.uy, e.uz}) SpherePut32(out, SphereFloatBits(f));
    }
    return out;
}

// The division drops an incomplete record at the end. Floats are taken bit for bit, so NaN or
// infinity can come through; sphere_element_valid is the test for them.
std::vector<SphereElement> sphere_elements_from_bytes(const std::string& bytes) {
    std::vector<SphereElement> out(bytes.size() / kSphereElementBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (SphereElement& e : out) {
        e.y = int16_t(SphereGet16(p));
        e.x = int16_t(SphereGet16(p + 2));
        e.depth = SphereBitsFloat(SphereGet32(p + 4));
        e.ux = SphereBitsFloat(SphereGet32(p + 8));
        e.uy = SphereBitsFloat(SphereGet32(p + 12));
        e.uz = SphereBitsFloat(SphereGet32(p + 16));
        p += kSphereElementBytes;
    }
    return out;
}

} // namespace Zantiq::Orvella::Imaging
