// The layout of Place Elements: points spread evenly over a sphere by a
// repulsion relaxation, the same points reused on smaller spheres standing on
// the points of larger ones, up to three levels, and every point of the last
// level projected from a fixed eye into a target rectangle as one element with
// its depth and its direction on its own sphere. Also the size and shading of
// an element's dab and the big-endian bytes the script token carries them in.
// Pure computation; the effect paints what it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// What a layout is made with (the dialog's settings and the token's values).
struct SphereElementSettings {
    int16_t iterations = 100;   // relaxation passes, 0 to 1000
    int16_t points = 53;        // points per sphere, 4 to 1000 (fewer: no element)
    int16_t levels = 2;         // levels of spheres, 1 to 3
    float radiusFraction = 1.0f; // a child sphere's radius against its spacing, 0 to 2
    float oversizing = 2.5f;    // the rectangle's width over the scene's pixels per unit, above 0 to 10
    float ambient = 0.7f;       // the ambient share of the shading, 0 to 2
    int16_t dotPower = 3;       // the repulsion weighs cos^(2^dotPower), 0 to 10
    int16_t cullInteriors = 1;  // points inside their parent sphere are left out

    bool operator==(const SphereElementSettings&) const = default;
};

// The range of a setting a layout may be made with, ends included (not a
// number lies outside).
struct SphereSettingRange {
    float least = 0;
    float most = 0;

    constexpr bool holds(float v) const { return v >= least && v <= most; }
};
inline constexpr SphereSettingRange kSphereIterations{0, 1000}, kSpherePoints{4, 1000},
    kSphereLevels{1, 3}, kSphereRadiusFractions{0, 2}, kSphereAmbients{0, 2},
    kSphereDotPowers{0, 10};
// The oversizing lies above 0, up to this.
inline constexpr float kSphereMostOversizing = 10;

// Whether a layout may be made with the settings (each in its range, the
// oversizing above 0).
bool sphere_layout_settings_valid(const SphereElementSettings& s);

// One element: where its dab goes in canvas pixels, how far it is from the
// eye (larger is farther) and its unit direction on its own sphere.
struct SphereElement {
    int16_t y = 0, x = 0;
    float depth = 0;
    float ux = 0, uy = 0, uz = 0;

    bool operator==(const SphereElement&) const = default;
};
// Bytes of one element in a token.
inline constexpr size_t kSphereElementBytes = 20;
// The most elements a token carries (its 100,000,000 bytes); a layout that
// would make more fails as one that runs out of memory.
inline constexpr size_t kMostSphereElements = 100000000 / kSphereElementBytes;

enum class SphereLayout { laid_out, no_memory, cancelled };

// Lays out the elements of `s` for the target rectangle (canvas pixels),
// the points' first positions drawn from a generator of its own seeded with
// `seed` (0 or less, or 2^31 - 1 and above, start from 19088743), and sorts
// them farthest first. `stop` (may be empty) is asked after each relaxation
// pass with the share done; true stops the layout. With fewer than four
// points, or an empty rectangle, there is no element.
SphereLayout lay_out_sphere_elements(const SphereElementSettings& s, const Rect& target, int32_t seed,
                                     std::vector<SphereElement>& out, const std::function<bool(float)>& stop = {});

// Sorts farthest first; elements of one depth keep their order.
void sort_sphere_elements(std::vector<SphereElement>& elements);

// The nearest depth and the spread of depths the dabs are sized by.
struct SphereDepths {
    float nearest = 0;
    float range = 0;
};
SphereDepths sphere_element_depths(const std::vector<SphereElement>& elements);

// An element's dab size as a 16.16 pressure: full for the nearest, none for
// the farthest; full for all when every element has one depth.
int32_t sphere_element_pressure(const SphereElement& e, const SphereDepths& d);
// An element's 16.16 opacity factor: the ambient share plus the light from
// above on its upper half.
int32_t sphere_element_opacity(const SphereElement& e, float ambient);

// Whether an element read from outside can be painted: its depth within
// +-1e6 and each direction component within +-1.0001 (every one a number).
bool sphere_element_valid(const SphereElement& e);

// The elements as a token carries them: each field big-endian.
std::string sphere_element_bytes(const std::vector<SphereElement>& elements);
// The elements of `bytes`, one for each whole 20 bytes (a remainder is
// ignored).
std::vector<SphereElement> sphere_elements_from_bytes(const std::string& bytes);

} // namespace Zantiq::Orvella::Imaging
