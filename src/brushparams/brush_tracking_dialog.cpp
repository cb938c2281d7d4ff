#include "brushparams/brush_tracking_dialog.h"

namespace Zantiq::Orvella::BrushTracking {

BrushTrackingDialogSources::BrushTrackingDialogSources(Scope scope)
    : mSession(scope), mVScale("brushtracking.vscale", mSession.sources().vscale, false),
      mVPower("brushtracking.vpower", mSession.sources().vpower, false),
      mPScale("brushtracking.pscale", mSession.sources().pscale, false),
      mPPower("brushtracking.ppower", mSession.sources().ppower, false),
      mCurBrush("brushtracking.curbrush", scope == Scope::Variant, false),
      // Real-time stylus input is never switched on here.
      mRtsEnabled("brushtracking.rtsenabled", false, false) {
    DataBinding::DataSource<float>* values[] = {&mVScale, &mVPower, &mPScale, &mPPower};
    for (int i = 0; i < 4; ++i) mBindings[i].bind(values[i], this, &BrushTrackingDialogSources::onSourceChanged, false);
    mAttached = true;
}

BrushTrackingDialogSources::~BrushTrackingDialogSources() { detach(); }

void BrushTrackingDialogSources::detach() {
    if (!mAttached) return;
    mAttached = false;
    DataBinding::DataSource<float>* values[] = {&mVScale, &mVPower, &mPScale, &mPPower};
    for (int i = 0; i < 4; ++i) values[i]->unregisterForChangeNotifications(&mBindings[i]);
}

// Any value change applies live in the scope the switch holds now; the
// switch alone changes nothing until then.
void BrushTrackingDialogSources::onSourceChanged(const DataBinding::IDataSource*) {
    if (mShowing) return;
    mSession.setScope(scope());
    mSession.setSources(SourceValues{mVScale.getValue(), mVPower.getValue(), mPScale.getValue(), mPPower.getValue()});
}

void BrushTrackingDialogSources::showSessionValues() {
    mShowing = true;
    const SourceValues& s = mSession.sources();
    mVScale.setValue(s.vscale, nullptr);
    mVPower.setValue(s.vpower, nullptr);
    mPScale.setValue(s.pscale, nullptr);
    mPPower.setValue(s.ppower, nullptr);
    mShowing = false;
}

bool BrushTrackingDialogSources::applySampleStroke(const std::vector<TrackingSample>& samples) {
    mSession.setScope(scope());
    if (!mSession.applySampleStroke(samples)) return false;
    showSessionValues();
    return true;
}

bool BrushTrackingDialogSources::ok() {
    detach();
    mSession.setScope(scope());
    return mSession.ok();
}

void BrushTrackingDialogSources::cancel() {
    detach();
    mSession.cancel();
}

} // namespace Zantiq::Orvella::BrushTracking
