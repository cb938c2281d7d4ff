// The Brush Tracking dialog's data sources: the four tracking values in the
// forms its controls show and the scope switch, each change applied live to
// the tracking session behind them; OK keeps, Cancel reverts.
#pragma once

#include "brushparams/brush_tracking.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <vector>

namespace Zantiq::Orvella::BrushParams::BrushTracking {

class BrushTrackingDialogSources {
public:
    // Takes the session's snapshot and registers the sources by name
    // ("brushtracking.vscale", ".vpower", ".pscale", ".ppower",
    // ".curbrush", ".rtsenabled") for as long as the dialog lives.
    explicit BrushTrackingDialogSources(Scope scope);
    ~BrushTrackingDialogSources();
    BrushTrackingDialogSources(const BrushTrackingDialogSources&) = delete;
    BrushTrackingDialogSources& operator=(const BrushTrackingDialogSources&) = delete;

    // A finished sample stroke: the values it derives go into the sources
    // (and so apply live); false when no sample counted.
    bool applySampleStroke(const std::vector<TrackingSample>& samples);
    // The scratch pad's event "scratchpad.onmousedown": the pen touching
    // down starts a sample stroke, each move adds a sample (a counted one is
    // answered with its feedback dab, which the pad draws) and lifting the
    // pen applies the stroke. Other arguments are ignored.
    void onScratchPad(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // The confirmed dialog in the scope the switch holds then; the record's
    // write result in the global scope.
    bool ok();
    void cancel();

    Scope scope() const { return mCurBrush.getValue() ? Scope::Variant : Scope::Global; }
    const BrushTrackingSession& session() const { return mSession; }

private:
    void onSourceChanged(const DataBinding::IDataSource* source);
    void showSessionValues();
    void detach();

    BrushTrackingSession mSession;
    DataBinding::DataSource<float> mVScale;
    DataBinding::DataSource<float> mVPower;
    DataBinding::DataSource<float> mPScale;
    DataBinding::DataSource<float> mPPower;
    DataBinding::DataSource<bool> mCurBrush;
    DataBinding::DataSource<bool> mRtsEnabled;
    DataBinding::ReflectBinding<BrushTrackingDialogSources> mBindings[4];
    DataBinding::EventHandler<BrushTrackingDialogSources> mScratchPad;
    // The stroke being drawn on the scratch pad, while the pen is down.
    std::vector<TrackingSample> mStroke;
    SampleStrokeMeasure mMeasure;
    bool mDrawing = false;
    bool mAttached = false;
    bool mShowing = false;
};

} // namespace Zantiq::Orvella::BrushParams::BrushTracking
