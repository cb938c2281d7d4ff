// An ABR brush file from outside: any bytes read for their sampled dabs.
// Every dab read has the size it claims, within the largest size taken;
// a refused file gives no dab and says why.
#include "brushlib/abr_dabs.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Brushes = Zantiq::Orvella::BrushLib;
    std::vector<Brushes::AbrDab> dabs;
    std::string error;
    if (!Brushes::ReadAbrDabs(data, size, dabs, error)) {
        if (!dabs.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const Brushes::AbrDab& dab : dabs)
        if (dab.width <= 0 || dab.height <= 0 || dab.width > Brushes::kLargestAbrDab ||
            dab.height > Brushes::kLargestAbrDab || dab.grey.size() != std::size_t(dab.width) * std::size_t(dab.height))
            std::abort();
    return 0;
}
