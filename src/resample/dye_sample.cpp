#include "resample/dye_sample.h"

#include <algorithm>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "resample/pixel_loads.h"
#include "rip/orvella_rip.h"
#include "rip/rip_color_helpers.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Resample {
namespace {

// Channel value to density and back, through the host's colour-mixing
// tables; without them the channel values themselves are averaged.
struct DensityTables {
    const short* density = RIP::HostInfoStorage::absorption_table;
    const unsigned char* value = RIP::HostInfoStorage::density_table;

    int to_density(int channel) const { return density ? density[channel & 0xFF] : channel & 0xFF; }
    uint32_t to_value(int d) const {
        return value ? value[std::max(d, 0)] : uint32_t(std::clamp(d, 0, 255));
    }
};

// A word laid over white by its transparency.
uint32_t over_white(uint32_t w) {
    const uint32_t t = w >> 24;
    if (t == 0) return w;
    const uint32_t k = 65535 - 257 * t;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (w >> shift) & 0xFF;
        out |= (255 - (((255 - c) * k + 32768) >> 16)) << shift;
    }
    return out;
}

class DyeSampler {
public:
    DyeSampler(Picture::picture* p, int kind, const DyeSampleStroke& stroke)
        : p_(p), kind_(kind), stroke_(stroke), target_(p != nullptr && p == stroke.target),
          white_(target_ && stroke.over_white) {}

    // A word of a layer that is not opaque laid over what lies beneath it.
    uint32_t under(uint32_t w, int h, int v) const {
        if ((w >> 24) == 0) return w;
        unsigned int below = load_pixel_composited_below_floater(stroke_.document, p_,
                                                                 short(h + p_->h), short(v + p_->v));
        unsigned int over = w;
        Registered<Picture::ILayersModel>::get().float_combine_setup(p_, false, false);
        if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) proc(&below, &over, 1);
        return below;
    }
    uint32_t seen(uint32_t w, int h, int v) const {
        if (stroke_.under) return under(w, h, v);
        return white_ ? over_white(w) : w;
    }
    uint32_t mask_grey(int h, int v) const {
        const uint32_t m = stroke_.mask_word(stroke_.mask_context, p_, short(h), short(v)) >> 24;
        return m * 0x010101u;
    }
    bool mask_painting() const { return stroke_.mask_word != nullptr; }

    uint32_t point(int h, int v) const {
        if (mask_painting()) return mask_grey(h, v);
        if (kind_ != kPlaneImage || !target_) return load_pixel_layer(p_, kind_, short(h), short(v));
        return seen(load_pixel(p_, short(h), short(v)), h, v);
    }

    uint32_t cross(int h0, int v0, int d) const {
        const int offsets[5][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {0, 0}};
        const bool restricted = target_ && (stroke_.selection_mode == 1 || stroke_.selection_mode == 2);
        const uint32_t excluded = stroke_.selection_mode == 2 ? 255u : 0u;
        const bool on_canvas = p_ == static_cast<Picture::picture*>(stroke_.document);
        const DensityTables tables;
        int sums[3] = {0, 0, 0};
        int counted = 0;
        for (int i = 0; i < 5; ++i) {
            const int h = h0 + offsets[i][0], v = v0 + offsets[i][1];
            uint32_t word;
            if (mask_painting())
                word = mask_grey(h, v);
            else if (restricted && on_canvas)
                word = load_pixel_layer(p_, kind_, short(h), short(v));
            else
                word = seen(load_pixel_layer(p_, kind_, short(h), short(v)), h, v);
            if (restricted) {
                // Inside the selection by the canvas word there; the centre,
                // last, counts when nothing else did.
                const uint32_t at = on_canvas && !mask_painting()
                                        ? word
                                        : load_pixel(stroke_.document, short(h + p_->h), short(v + p_->v));
                if ((at >> 24) == excluded && !(i == 4 && counted == 0)) continue;
            }
            ++counted;
            for (int c = 0; c < 3; ++c) sums[c] += tables.to_density(int(word >> (16 - 8 * c)));
        }
        const int round = restricted ? (counted + 1) / 2 : 3;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) out |= tables.to_value((sums[c] + round) / counted) << (16 - 8 * c);
        return out;
    }

private:
    Picture::picture* p_;
    int kind_;
    const DyeSampleStroke& stroke_;
    bool target_;
    bool white_;
};

} // namespace

uint32_t load_median_dye_pixel(Picture::picture* p, int kind, short h, short v, int radius,
                               const DyeSampleStroke& stroke) {
    if (p == nullptr) return 0;
    DyeSampler sampler(p, kind & 0xFF, stroke);
    const int d = cross_reach(radius);
    if (d == 0) return sampler.point(h, v);
    return sampler.cross(h, v, d);
}

} // namespace Zantiq::Orvella::Resample
