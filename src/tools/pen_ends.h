// Pen ends: every tablet pointer (each pen and its eraser end, told apart by
// pointer type and unique id) keeps its own tool, sub-tool, colours and brush
// variant. When another pointer comes into proximity the program switches to
// what that pointer last used (a new eraser end starts with the eraser, a
// new pen with the default variant of its kind); a stroke under way is ended
// and started again at the same window point with the new settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/registered.h"
#include "platform/tablet/kvo_tablet.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Tools {

// What a pointer remembers.
struct PenEndState {
    short tool = -1; // -1: there was no tool
    short subTool = 0;
    uint32_t foreground = 0, background = 0;
    std::wstring library, category, variant;
    uint8_t proximityBytes[8] = {};
    uint8_t pointerType = 0;
    uint64_t uniqueId = 0;
};

// What the pen ends read and change of the program: the colours, the brush
// variant, the interface's touch mode and the pressure table. Headless: no
// colours, no variant, nothing happens.
class IPenEndServices {
public:
    virtual ~IPenEndServices() = default;
    virtual void SetMultiTouchInterface(bool /*on*/) {}
    // The pressure table from the pressure scale and power preferences.
    virtual void RecomputePressureTable() {}
    virtual bool Colours(uint32_t& /*foreground*/, uint32_t& /*background*/) { return false; }
    virtual void SetColours(uint32_t /*foreground*/, uint32_t /*background*/) {}
    // The current brush library, category and variant keys.
    virtual void CurrentVariant(std::wstring& /*library*/, std::wstring& /*category*/, std::wstring& /*variant*/) {}
    virtual void SelectVariant(const std::wstring& /*library*/, const std::wstring& /*category*/,
                               const std::wstring& /*variant*/) {}
    virtual void HideGhost() {}
    virtual void RefreshBrushCache() {}
};
using PenEndServices = Registered<IPenEndServices>;

class PenEnds {
public:
    static constexpr size_t kMaxRecords = 100;
    // The eraser end's tool, and the string list naming the pointers' default
    // category and variant (entries n and n + 1 for pair n).
    static constexpr short kEraserTool = 28;
    static constexpr short kDefaultVariantList = 1029;

    // A pointer entered (1) or left (2) proximity.
    void process(const Platform::Kvo::TKvoTabletEventData& data);
    void save(PenEndState& state) const;
    void apply(const PenEndState& state);
    // A stroke under way ends before the switch and starts again after it.
    void beforeStateChange();
    void afterStateChange();

    const std::vector<PenEndState>& records() const { return records_; }
    const PenEndState* current() const { return current_ < 0 ? nullptr : &records_[size_t(current_)]; }
    void reset() { *this = PenEnds(); }

private:
    std::vector<PenEndState> records_;
    int current_ = -1;
    bool downOnStateChange_ = false;
    Point whereDown_ = {0, 0};
};
PenEnds& pen_ends();

void process_KvoTablet_event(const Platform::Kvo::TKvoTabletEventData& data);

} // namespace Zantiq::Orvella::Tools
