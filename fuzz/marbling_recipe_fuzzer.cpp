// Fuzz target: a marbling recipe record of the preset store (P5RE). A record
// whose count is negative or whose data is shorter than its count needs must
// be refused without reading past it and leave the recipe untouched; an
// accepted one holds its count of steps after the default one and writes
// back to its own leading bytes.
#include "effects/esoterica/marbling_recipes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Fx = Zantiq::Orvella::Effects;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so any read past it is caught.
    std::vector<uint8_t> record(data, data + size);
    Fx::MarblingRecipe out;
    out.quality = 0x5A5A;
    if (!Fx::read_marbling_recipe(record.empty() ? nullptr : record.data(), record.size(), out)) {
        if (out.quality != 0x5A5A || !out.steps.empty()) std::abort();
        return 0;
    }
    if (out.count < 0 || out.steps.size() != size_t(out.count) + 1) std::abort();
    if (size < Fx::kMarblingRecipeHead + Fx::kMarbleStoredStepBytes * size_t(out.count)) std::abort();
    const std::vector<uint8_t> again = Fx::pack_marbling_recipe(out.steps, out.quality);
    if (again.size() > size || std::memcmp(again.data(), record.data(), again.size()) != 0) std::abort();
    return 0;
}
