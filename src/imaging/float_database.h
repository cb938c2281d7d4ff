// The soften cascade and three related filters over a rectangle of a tiled
// database whose words hold single-precision values (luminance 0 to 1,
// distances, weights): soften, highpass, a 3 x 3 line map and a hysteresis
// threshold. Every operation works inside the rectangle only.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/filter_types.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Imaging {

// The value the line map and the threshold store for white.
inline constexpr float kMaxLuminanceValue = 1.0f;

class CFloatDatabase {
public:
    CFloatDatabase() = default;
    ~CFloatDatabase() = default;
    CFloatDatabase(const CFloatDatabase&) = delete;
    CFloatDatabase& operator=(const CFloatDatabase&) = delete;

    // Binds the values, the scratch and the rectangle and makes line buffers
    // of its longer side; false (buffers released) when they cannot be had.
    bool Init(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect);
    bool Init(const Picture::picture_database& source, const Picture::picture_database& scratch, const Rect& rect);

    // The soften cascade in place; a radius of 0 changes nothing.
    FilterStatus Soften(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect, float radius,
                        FilterProgress progress);
    // Copies the values into `saved`, softens them, then stores
    // (0.5 - softened) x amount + saved; a radius of 0 changes nothing.
    FilterStatus Highpass(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                          const Rect& rect, float radius, float amount, FilterProgress progress);
    // The 3 x 3 Laplacian line map in place, scaled by the gain and folded
    // into 0 ... 1 (flat areas white); a gain of 0 changes nothing.
    FilterStatus EdgeDetect(RIP::IPictureDatabase* db, const Rect& rect, float gain, FilterProgress progress);
    // Makes white every value above `pixel_threshold` whose eight neighbours
    // are all above `neighbour_threshold`, in place.
    FilterStatus HysteresisThreshold(RIP::IPictureDatabase* db, const Rect& rect, float pixel_threshold,
                                     float neighbour_threshold, FilterProgress progress);

    // Single passes over the rectangle of the last Init, Soften or Highpass.
    FilterStatus SoftenConvolution(int spacing, const FilterProgress& progress);
    FilterStatus InterpolatedSoftenConvolution(int spacing, float fraction, const FilterProgress& progress);

    static int SoftenSidebearing(float radius);

private:
    struct LineBuffers {
        std::vector<uint32_t> words;
        std::vector<float> in, out;
    };

    bool Bind(RIP::IPictureDatabase* source, RIP::IPictureDatabase* scratch, const Rect& rect);
    FilterStatus Pass(int spacing, bool partial, float fraction, const FilterProgress& progress);
    FilterStatus Cascade(float radius);
    // Rows copied (saved = source) or combined into the source, progress
    // straight to the callback as one step of the operation.
    FilterStatus HighpassRows(RIP::IPictureDatabase* saved, bool combine, float amount);
    template <class Rule> FilterStatus WindowRows(RIP::IPictureDatabase* db, const Rect& rect, Rule rule);
    void FracProc2(float fraction) const;

    std::vector<LineBuffers> fBuffers; // one set per thread
    RIP::IPictureDatabase* fSource = nullptr;
    RIP::IPictureDatabase* fScratch = nullptr;
    Rect fRect{0, 0, 0, 0};

    FilterProgress fWkFracProc;
    float fWkFactor = 1.0f;
    float fWkOffset = 0.0f;
};

} // namespace Zantiq::Orvella::Imaging
