// Brush size, opacity and grain steps.
#include "commands/brush_keys.h"

#include "commands/update_dispatch.h"
#include "platform/timer/run_loop.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

#include <algorithm>

using Zantiq::Orvella::Commands::BrushKeyHost;

namespace {

// Menu commands and other callers change the brush radius, opacity and grain here, and the values
// go to BrushKeyHost in 16.16 fixed point. Opacity goes to the brush or to the layer, depending on
// the current tool. Size steps take effect at once with building disabled, and a timer restarted
// by each step enables it and applies the radius again. That order matters: StopTimer has to run
// before OnTimer.
constexpr int kLayerAdjusterTool = 2;
constexpr short kLayerOpacityCategory = 196;

// Adding 0.5 before truncation rounds to the nearest for values from 0 up, which is what the
// callers pass.
int32_t toFixed(double value) { return int32_t(value * 65536.0 + 0.5); }

double clampRadius(double r) {
    const double maximum = BrushKeyHost::get().MaxRadius();
    // The lower bound is applied last, so the radius is at least 1 even if the host's maximum is
    // smaller.
    return std::max(1.0, maximum > r ? r : maximum);
}

void applyRadius(double r) {
    auto& host = BrushKeyHost::get();
    host.SetMaxRadius(toFixed(r));
    host.RecordRadius();
    host.BuildTest();
}

bool brushingTool() {
    Zantiq::Orvella::Tools::CTool* tool = Zantiq::Orvella::Tools::g_Tool().GetCurrentTool();
    return tool && tool->IsBrushingTool();
}

// The layer branch: a whole percentage of full opacity, clamped to 0 to 100
// (a percentage that rounds to nothing means full opacity).
void setLayerOpacity(float percent) {
    auto& host = BrushKeyHost::get();
    const float clamped = std::clamp(percent, 0.0f, 100.0f);
    // The fraction of a percent is dropped first: 50.7 counts as 50 and gives 32768.
    int32_t value = int32_t(int(clamped)) * 0x10000 / 100;
    if (value == 0) value = 0x10000;
    host.SetLayerOpacity(value);
    update_fixed_dispatcher(kLayerOpacityCategory, host.LayerOpacity(), false);
}

void stepOpacity(bool up) {
    const float o = BrushKeyHost::get().Opacity();
    // Steps are 0.01 near the bottom and 0.1 above it. The limits lie on either side of 0.1 so
    // that a slightly inexact 0.1 still steps up to 0.2 and down to 0.09.
    const float step = up ? (0.095f > o ? 0.01f : 0.1f) : (0.105f >= o ? 0.01f : 0.1f);
    SetOpacityTo((up ? o + step : o - step) * 100.0f);
}

void stepGrain(float delta) {
    if (!brushingTool()) return;
    const float g = std::clamp(BrushKeyHost::get().Grain() + delta, 0.0f, 1.0f);
    BrushKeyHost::get().SetGrain(toFixed(g));
}

void sizeStep(float factor) {
    const float increment = BrushKeyHost::get().SizeIncrement() * factor;
    brush_size_helper().ChangeBrushRadiusDelayed(double(increment));
}

} // namespace

CBrushSizeCMDHelper::~CBrushSizeCMDHelper() {
    // The timer's callback holds a bare pointer to this helper, so it must not fire after the
    // helper is gone.
    if (mTimer) mTimer->invalidate();
}

void CBrushSizeCMDHelper::ChangeBrushRadiusBy(double delta) {
    applyRadius(clampRadius(double(BrushKeyHost::get().Radius()) + delta));
}

void CBrushSizeCMDHelper::ChangeBrushRadiusTo(double radius) { applyRadius(clampRadius(radius)); }

void CBrushSizeCMDHelper::ChangeBrushRadiusDelayed(double delta) {
    auto& host = BrushKeyHost::get();
    if (mTimer) {
        mTimer->invalidate();
        mTimer.reset();
    }
    host.SetBuildEnabled(true);
    // Starting the timer also disables building, so it has to come before applyRadius, whose
    // BuildTest call then runs in that state. A further step cancels the pending timer and begins
    // the delay anew.
    StartTimer();
    applyRadius(clampRadius(double(host.Radius()) + delta));
}

void CBrushSizeCMDHelper::StartTimer() {
    mTimer = Zantiq::Orvella::Platform::RunLoop::current().scheduleTimer(mDelay, false,
                                                                           [this] { TimerFunc(this); });
    BrushKeyHost::get().SetBuildEnabled(false);
}

void CBrushSizeCMDHelper::StopTimer() {
    if (mTimer) mTimer->invalidate();
    mTimer.reset();
    BrushKeyHost::get().SetBuildEnabled(true);
}

// The radius itself does not change here unless the limits have; applying it again repeats the
// BuildTest call, now with building enabled.
void CBrushSizeCMDHelper::OnTimer() { applyRadius(clampRadius(double(BrushKeyHost::get().Radius()))); }

void CBrushSizeCMDHelper::TimerFunc(void* helper) {
    if (!helper) return;
    auto* self = static_cast<CBrushSizeCMDHelper*>(helper);
    self->StopTimer();
    self->OnTimer();
}

CBrushSizeCMDHelper& brush_size_helper() {
    static CBrushSizeCMDHelper helper;
    return helper;
}

void SetOpacityTo(float percent) {
    if (brushingTool()) {
        const float p = std::max(std::min(percent, 100.0f), 0.0f);
        const int32_t v = toFixed(double(p));
        // The percentage is made fixed point first and then divided by 100: 50 becomes 3276800 and
        // then about 32768, half of full opacity.
        BrushKeyHost::get().SetOpacity(int32_t(float(v) * 0.01f));
    } else if (Zantiq::Orvella::Tools::g_Tool().number() == kLayerAdjusterTool) {
        setLayerOpacity(percent);
    }
}

bool CMDBrushKeyUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && BrushKeyHost::get().Available();
}

void CMDIncreaseMaxRadius(const CMDParams&) { sizeStep(1.0f); }
void CMDDecreaseMaxRadius(const CMDParams&) { sizeStep(-1.0f); }
void CMDIncreaseMaxRadius10(const CMDParams&) { sizeStep(10.0f); }
void CMDDecreaseMaxRadius10(const CMDParams&) { sizeStep(-10.0f); }
void CMDIncreaseOpacity(const CMDParams&) { stepOpacity(true); }
void CMDDecreaseOpacity(const CMDParams&) { stepOpacity(false); }
void CMDIncreaseGrain(const CMDParams&) { stepGrain(0.05f); }
void CMDDecreaseGrain(const CMDParams&) { stepGrain(-0.05f); }
