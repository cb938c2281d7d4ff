// The absorption and density tables, computed in double precision once.
#include "brush/engine/color_converter.h"

#include <cmath>
#include <mutex>
#include <new>

namespace Zantiq::Orvella::Brush {

int16_t* ColorConverter::m_atab = nullptr;
uint8_t* ColorConverter::m_dtab = nullptr;

namespace {
std::mutex g_color_converter_lock;
}

void ColorConverter::Initialize() {
    // The tools that call this are built on the main thread, but nothing stops
    // two threads from arriving together; the lock makes the one-time set-up
    // single and publishes the tables whole.
    std::lock_guard<std::mutex> hold(g_color_converter_lock);
    if (!m_atab) {
        auto* atab = new (std::nothrow) int16_t[256];
        if (!atab)
            return;
        atab[0] = 1023;
        for (int v = 1; v < 256; ++v)
            atab[v] = static_cast<int16_t>(std::trunc(0.5 - std::log10(v / 255.0) * 341.3333333333333));
        m_atab = atab;
    }
    if (!m_dtab) {
        auto* dtab = new (std::nothrow) uint8_t[kDensityEntries];
        if (!dtab) {
            delete[] m_atab;
            m_atab = nullptr;
            return;
        }
        for (int d = 0; d < kDensityEntries; ++d) {
            const double value = 255.0 * std::pow(10.0, -d * 0.0029296875);
            dtab[d] = static_cast<uint8_t>(std::trunc(std::fmin(255.0, std::fmax(0.0, value)) + 0.5));
        }
        m_dtab = dtab;
    }
}

} // namespace Zantiq::Orvella::Brush
