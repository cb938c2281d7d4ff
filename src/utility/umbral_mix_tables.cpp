// Builds the subtractive-mix tables on a Beer-Lambert model: a channel value v reflects
// (v + 0.5) / 255.5 of the light, its absorption is minus the log of that reflectance.
#include "utility/umbral_mix_tables.h"

#include <array>
#include <cmath>
#include <vector>

namespace Umbral {
namespace {

// Absorption units per neper; large enough that neighbouring channel values near white
// get distinct absorptions, so density[absorption[v]] == v for every v.
constexpr double kUnitsPerNeper = 512.0;
constexpr double kReflectanceScale = 255.5;

struct Tables {
    std::array<short, kAbsorptionEntries> absorption{};
    std::vector<unsigned char> density;

    Tables() {
        for (size_t v = 0; v < kAbsorptionEntries; ++v) {
            double a = kUnitsPerNeper * std::log(kReflectanceScale / (double(v) + 0.5));
            absorption[v] = short(std::floor(a + 0.5));
        }
        // colormix3 reaches absorption[a] + ((absorption[b] * 65535) >> 13), less than
        // nine times the largest entry.
        size_t size = size_t(absorption[0]) * 9 + 1;
        density.resize(size);
        for (size_t x = 0; x < size; ++x) {
            double v = kReflectanceScale * std::exp(-double(x) / kUnitsPerNeper) - 0.5;
            double r = std::floor(v + 0.5);
            density[x] = (unsigned char)(r < 0.0 ? 0.0 : r > 255.0 ? 255.0 : r);
        }
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

bool overridden = false;
short* override_absorption = nullptr;
unsigned char* override_density = nullptr;

} // namespace

short* getAbsorptionTable() {
    return overridden ? override_absorption : tables().absorption.data();
}

unsigned char* getDensityTable() {
    return overridden ? override_density : tables().density.data();
}

size_t getDensityTableSize() {
    return tables().density.size();
}

void overrideMixTables(short* absorption, unsigned char* density) {
    overridden = true;
    override_absorption = absorption;
    override_density = density;
}

void clearMixTableOverride() {
    overridden = false;
    override_absorption = nullptr;
    override_density = nullptr;
}

} // namespace Umbral
