// A gradient item read from outside bytes: a 4-byte little-endian length, that
// many bytes of stored header text, then the data block. A gradient the reader
// accepts must give no more colours than its block holds, and its ramp must
// build and render every type within the table; anything else is a fault.
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

class GradientFuzzReporter : public IContentReporter {
public:
    void report(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GradientFuzzReporter quiet;
    Registered<IContentReporter>::set(&quiet);
    if (size < 4) return 0;
    const size_t length = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    if (length > size - 4) return 0;
    const std::string header(reinterpret_cast<const char*>(data + 4), length);
    const uint8_t* block = data + 4 + length;
    const size_t blockSize = size - 4 - length;

    Gradient g;
    std::string error;
    if (!ReadGradient(header, blockSize ? block : nullptr, blockSize, g, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!g.DataComplete()) std::abort();
    const std::vector<uint32_t> samples = g.ColourSamples();
    if (samples.size() * 4 > blockSize) std::abort();
    if (g.Revision != kGradientControlPoints && g.Samples >= 1 && samples.size() != size_t(g.Samples)) std::abort();
    GradientPointRow points;
    if (g.ControlPoints(points) && (points.count < 2 || points.count > 24 ||
                                    GradientPointBytes(points.count) > blockSize))
        std::abort();

    // The ramp of this gradient, in a state of its own.
    GradientRampState state;
    GradientRampState* before = ContentOfProgram().gradientRamp.lend(&state);
    state.lib_item = &g;
    test_update_ramp();
    if (sample_ramp() == nullptr) std::abort();
    std::vector<uint32_t> row(48, 0), square(64 * 64, 0);
    state.totrect = Rect{0, 0, 40, 48};
    state.gseedx = 11;
    state.gseedy = 29;
    state.angle = g.Angle;
    state.spirality = g.Spirality;
    for (int16_t type : {g.Type, int16_t(0), int16_t(1), int16_t(2), int16_t(3)}) {
        state.type_index = type;
        rectextents();
        for (short y : {short(0), short(17), short(39)}) ramp_scan(row.data(), -4, y, short(row.size()));
        for (short rows : {short(32), short(64)}) (void)render_grad_square(square.data(), rows, 64);
    }
    ContentOfProgram().gradientRamp.lend(before);
    return 0;
}
