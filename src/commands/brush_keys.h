// The keys and menu items that step the current brush: size up and down by
// one or ten increments, opacity up and down or to a fixed percentage, grain
// up and down. Size steps defer the dab build until a quarter of a second
// after the last step, so a held key resizes smoothly. With the layer
// adjuster current, the opacity items change the selected layers' opacity
// instead.
#pragma once

#include "commands/command_table.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::Platform {
class RunLoopTimer;
}

namespace Zantiq::Orvella::Commands {

// The brush settings the keys work with, registered by the program. The
// headless default has no brush settings to step: the items are disabled.
class IBrushKeyHost {
public:
    virtual ~IBrushKeyHost() = default;
    virtual bool Available() { return false; }
    // The radius of the brush in effect, the largest radius allowed, and the
    // size increment of the preferences.
    virtual float Radius() { return 1.0f; }
    virtual float MaxRadius() { return 1.0f; }
    virtual float SizeIncrement() { return 1.0f; }
    // Stores a radius (16.16) in the brush in effect.
    virtual void SetMaxRadius(int32_t) {}
    // Records the current brush's radius for scripts.
    virtual void RecordRadius() {}
    // Rebuilds the dab when a dab-shaping value changed (nothing while dab
    // building is off), and switches dab building on or off.
    virtual void BuildTest() {}
    virtual void SetBuildEnabled(bool) {}
    virtual float Opacity() { return 1.0f; }
    virtual void SetOpacity(int32_t) {} // 16.16, recorded for scripts
    virtual float Grain() { return 1.0f; }
    virtual void SetGrain(int32_t) {}   // 16.16, recorded for scripts
    // The selected layers' opacity (16.16); setting applies it with undo.
    virtual int32_t LayerOpacity() { return 0x10000; }
    virtual void SetLayerOpacity(int32_t) {}
};
using BrushKeyHost = Registered<IBrushKeyHost>;

} // namespace Zantiq::Orvella::Commands

// Steps the radius of the brush in effect, clamped to 1 and the largest
// radius; the deferred form rebuilds the dab once, a delay after the last
// step, from a one-shot timer on the thread's run loop.
class CBrushSizeCMDHelper {
public:
    CBrushSizeCMDHelper() = default;
    ~CBrushSizeCMDHelper();
    void ChangeBrushRadiusBy(double delta);
    void ChangeBrushRadiusTo(double radius);
    void ChangeBrushRadiusDelayed(double delta);
    void StartTimer();
    void StopTimer();
    void OnTimer();
    bool pending() const { return mTimer != nullptr; }
    double delay() const { return mDelay; }

private:
    static void TimerFunc(void* helper);
    std::shared_ptr<Zantiq::Orvella::Platform::RunLoopTimer> mTimer;
    double mDelay = 0.25;
};

// The size helper of the menu commands.
CBrushSizeCMDHelper& brush_size_helper();

// Sets the brush opacity (a brushing tool) or the selected layers' opacity
// (the layer adjuster) to a percentage, clamped to 0 to 100.
void SetOpacityTo(float percent);

bool CMDBrushKeyUpdate(CMDUpdateParams&);
void CMDIncreaseMaxRadius(const CMDParams&);
void CMDDecreaseMaxRadius(const CMDParams&);
void CMDIncreaseMaxRadius10(const CMDParams&);
void CMDDecreaseMaxRadius10(const CMDParams&);
void CMDIncreaseOpacity(const CMDParams&);
void CMDDecreaseOpacity(const CMDParams&);
void CMDIncreaseGrain(const CMDParams&);
void CMDDecreaseGrain(const CMDParams&);
template <int N> void CMDSetOpacityTo(const CMDParams&) { SetOpacityTo(float(N)); }
