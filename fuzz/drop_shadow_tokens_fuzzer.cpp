// Fuzz target: the drop shadow's script line "create_drop_shadow" (token
// 130). The input is read as script text (read into a session, written back
// and read again) and as a session of binary tokens, each written as text and
// played back (without a document nothing changes); its first bytes also
// give a kernel (radius, angle, thinness as floats) to build and slide over
// a small plane. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "layerops/drop_shadow.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace ShadowFuzzOps = Zantiq::Orvella::LayerOps;

script_handler drop_shadow_token_handler(uint16_t token) {
    return token == ShadowFuzzOps::kDropShadowToken ? script_vocabulary().to_table[token].handler : nullptr;
}

struct DropShadowFuzzPlane : ShadowFuzzOps::ShadowPlane {
    int height() const override { return 6; }
    int width() const override { return 7; }
    bool get(int row, int column, int count, uint32_t* dst) override {
        std::memcpy(dst, &words[size_t(row) * 7 + size_t(column)], size_t(count) * 4);
        return true;
    }
    bool put(int row, int column, int count, const uint32_t* src) override {
        std::memcpy(&words[size_t(row) * 7 + size_t(column)], src, size_t(count) * 4);
        return true;
    }
    std::vector<uint32_t> words = std::vector<uint32_t>(42, 0x80000000u);
};

void blur_fuzzed_kernel(const uint8_t* data, size_t size) {
    if (size < 12) return;
    float values[3];
    std::memcpy(values, data, sizeof values);
    // Radii up to 60 keep each input quick; larger ones are built only.
    ShadowFuzzOps::ShadowKernel k;
    if (!ShadowFuzzOps::build_shadow_kernel(values[0], values[1], values[2], k)) return;
    if (values[0] > 60.0f) return;
    DropShadowFuzzPlane plane;
    (void)ShadowFuzzOps::blur_shadow_plane(plane, Rect{0, 0, 6, 7}, k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        ShadowFuzzOps::attach_drop_shadow_script();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, drop_shadow_token_handler);
    blur_fuzzed_kernel(data, size);
    return 0;
}
