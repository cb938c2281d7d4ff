// The brush engine's processor support, answered from the program's one
// processor detection (utility/simd_level.cpp).
#include "brush/engine/detect_avx.h"

namespace Zantiq::Orvella::Brush {

std::unique_ptr<AVXProcessorSupport> AVXProcessorSupport::m_instance;

AVXProcessorSupport::AVXProcessorSupport() { checkIfAVXSupportEnabled(); }

AVXProcessorSupport* AVXProcessorSupport::getInstance() {
    if (!m_instance) m_instance = std::make_unique<AVXProcessorSupport>();
    return m_instance.get();
}

void AVXProcessorSupport::checkIfAVXSupportEnabled() {
    avx_enabled = checkAVX();
    avx2_enabled = checkAVX2();
}

bool AVXProcessorSupport::checkAVX() { return avx_usable(current_processor_report()); }
bool AVXProcessorSupport::checkAVX2() { return avx2_usable(current_processor_report()); }

} // namespace Zantiq::Orvella::Brush
