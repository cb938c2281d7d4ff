// The count of pieces of work running during which brush tracking must not
// sample: a method switch, a reset of the brush controls, a variant being
// chosen, removed or its stroke preview refreshed. Raised and lowered in pairs
// through TrackingDisabledScope.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::BrushParams {

class TrackingDisabledCounter {
public:
    int32_t value() const { return m_value; }

private:
    friend class TrackingDisabledScope;
    int32_t m_value = 0;
};

// The program's one counter.
TrackingDisabledCounter& trackingDisabled();

// Raises the counter for its lifetime.
class TrackingDisabledScope {
public:
    TrackingDisabledScope() { ++trackingDisabled().m_value; }
    ~TrackingDisabledScope() { --trackingDisabled().m_value; }
    TrackingDisabledScope(const TrackingDisabledScope&) = delete;
    TrackingDisabledScope& operator=(const TrackingDisabledScope&) = delete;
};

} // namespace Zantiq::Orvella::BrushParams
