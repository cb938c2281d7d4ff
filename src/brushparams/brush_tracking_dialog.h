// The Brush Tracking dialog's data sources: the four tracking values in the
// forms its controls show and the scope switch, each change applied live to
// the tracking session behind them; OK keeps, Cancel reverts.
#pragma once

#include "brushparams/brush_tracking.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <vector>

namespace Zantiq::Orvella::BrushTracking {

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
    bool mAttached = false;
    bool mShowing = false;
};

} // namespace Zantiq::Orvella::BrushTracking
