/*
 * Keeps one working copy of a gradient's points between the gradient code and the editor. load
 * fills it, row hands it out for changes in place, and commit writes it back to the edit item.
 * load and commit set the ramp-changed flag when they succeed, while refillSampleRamp recolours an
 * existing ramp straight from the table.
 */
#include "palettes/gradient_point_table.h"

#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Zantiq::Orvella::Palettes {

GradientPointTable& GradientPointTable::instance() {
    static GradientPointTable table;
    return table;
}

bool GradientPointTable::make() {
    if (mRow) return true;
    if (failNextMake) {
        failNextMake = false;
    } else {
        // With nothrow, a lack of memory leaves mRow null for the alert below, and the next call
        // tries again.
        mRow.reset(new (std::nothrow) Content::GradientPointRow);
    }
    if (!mRow) stop_alert(kOutOfMemoryAlert);
    return mRow != nullptr;
}

Content::GradientPointRow* GradientPointTable::row() { return make() ? mRow.get() : nullptr; }

bool GradientPointTable::load(Content::Gradient& gradient) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!make()) return false;
    if (!gradient.ControlPoints(*mRow)) return false;
    Content::ramp_changed() = true;
    return true;
}

uint32_t GradientPointTable::orderlessSample(int32_t u) const {
    return mRow ? Content::SampleGradientPoints(*mRow, u) : 0u;
}

uint32_t GradientPointTable::sample(int32_t u) const {
    if (!mRow) return 0u;
    return orderlessSample(Content::OrderedGradientFraction(Content::GetEditItem().GradOrder, u));
}

bool GradientPointTable::commit() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!mRow || !Content::GetEditItem().SetControlPoints(*mRow)) return false;
    Content::ramp_changed() = true;
    return true;
}

void GradientPointTable::refillSampleRamp() const {
    std::vector<uint32_t>& ramp = Content::GradientRamp().table;
    if (ramp.size() != size_t(Content::kRampTableSize)) return;
    // Entry k stands for the 16.16 fraction 16 * k, so entry 2048 samples 32768, halfway along,
    // and entry 4096 samples 65536, the end.
    for (int k = 0; k <= Content::kRampEnd; ++k) ramp[size_t(k)] = sample(16 * k);
    std::fill(ramp.begin() + Content::kRampEnd + 1, ramp.end(), sample(Content::kGradientFractionEnd));
}

} // namespace Zantiq::Orvella::Palettes
