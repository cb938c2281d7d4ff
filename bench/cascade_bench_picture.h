// What the soften-cascade benchmarks share: a document of colour noise whose
// pixels are kept to reset it between runs, and the spread of the cascade
// that pixman's Gaussian is matched to.
#pragma once

#include "pixman_gaussian_band.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/pixel_database.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

struct NoiseDocument {
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
    std::vector<uint32_t> pixels;
    int width, height;
    NoiseDocument(int w, int h, uint32_t seed)
        : pixels(xorshift_noise(size_t(w) * size_t(h), seed)), width(w), height(h) {
        Zantiq::Orvella::RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        Zantiq::Orvella::RIP::IRIP::init();
        doc = Zantiq::Orvella::Picture::make_picture(short(h), short(w), "", 0x00FFFFFFu, false, false);
    }
    // Writes the kept pixels back; false when the store refuses.
    bool reset() {
        for (int y = 0; y < height; ++y)
            if (!Zantiq::Orvella::Picture::tile_store::put_row(doc->pixel_db.get(), y, 0, width, pixels.data() + size_t(y) * width))
                return false;
        return true;
    }
};

// The spread of the cascade along one direction: a whole pass at spacing s
// adds s^2 / 2 to the variance, the partial pass f times that.
inline double cascade_sigma(int width, int height, float radius) {
    const Zantiq::Orvella::Imaging::SoftenSteps steps = Zantiq::Orvella::Imaging::soften_steps(width, height, radius);
    double variance = 0;
    for (int i = 0; i < steps.k; ++i) variance += std::ldexp(1.0, 2 * i) / 2.0;
    const double s = steps.partial_spacing();
    return std::sqrt(variance + steps.fraction * s * s / 2.0);
}
