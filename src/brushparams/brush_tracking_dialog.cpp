/*
 * Connects named data sources and scratch pad events to a BrushTrackingSession. A control edit
 * passes through onSourceChanged into the session, which applies it; a finished pad stroke goes to
 * the session first and its results are then copied back into the sources. The mShowing flag keeps
 * that copy from being taken for an edit, and detach ends both paths before the session is
 * confirmed or cancelled.
 */
#include "brushparams/brush_tracking_dialog.h"

#include "databinding/scratch_pad_event.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::BrushParams::BrushTracking {

// mSession must stay declared before the sources, because their initial values are read from it.
BrushTrackingDialogSources::BrushTrackingDialogSources(Scope scope)
    : mSession(scope), mVScale("brushtracking.vscale", mSession.sources().vscale, false),
      mVPower("brushtracking.vpower", mSession.sources().vpower, false),
      mPScale("brushtracking.pscale", mSession.sources().pscale, false),
      mPPower("brushtracking.ppower", mSession.sources().ppower, false),
      mCurBrush("brushtracking.curbrush", scope == Scope::Variant, false),
      // Real-time stylus input is never switched on here.
      mRtsEnabled("brushtracking.rtsenabled", false, false),
      mScratchPad("scratchpad.onmousedown", this, &BrushTrackingDialogSources::onScratchPad) {
    DataBinding::DataSource<float>* values[] = {&mVScale, &mVPower, &mPScale, &mPPower};
    for (int i = 0; i < 4; ++i) mBindings[i].bind(values[i], this, &BrushTrackingDialogSources::onSourceChanged, false);
    mAttached = true;
}

// Destruction without ok or cancel only unregisters; values already applied live stay in force.
BrushTrackingDialogSources::~BrushTrackingDialogSources() { detach(); }

// Runs from ok, cancel and the destructor, so the flag makes repeated calls harmless; it also
// stops onScratchPad.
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
    // This refers to the session's own values. Without mShowing, the first setValue would send one
    // new and three old values to setSources, overwriting those still to be shown.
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

namespace {

// A pad coordinate in 16.16 pixels, held within the 32-bit range.
int32_t fixed_pixels(double value) {
    const double fixed = std::trunc(value * 65536.0);
    // Written as a negated comparison so that NaN also ends here instead of reaching the cast.
    if (!(fixed > -2147483648.0)) return INT32_MIN;
    return fixed < 2147483647.0 ? int32_t(fixed) : INT32_MAX;
}

} // namespace

void BrushTrackingDialogSources::onScratchPad(const DataBinding::IEventSender*,
                                              const DataBinding::IEventArguments* arguments) {
    using Args = DataBinding::ScratchPadEventArgs;
    const auto* pad = dynamic_cast<const Args*>(arguments);
    if (pad == nullptr || !mAttached) return;
    // Down continues to the sampling code below, so the touch point becomes the stroke's
    // reference. It also discards a stroke that never received its Up.
    if (pad->phase() == Args::Phase::Down) {
        mStroke.clear();
        mMeasure = SampleStrokeMeasure();
        mDrawing = true;
    } else if (!mDrawing) {
        return;
    }
    // Lifting the pen ends the stroke; where it lifts is no sample.
    if (pad->phase() == Args::Phase::Up) {
        // mMeasure serves only the live dabs; the values come from replaying mStroke through a
        // fresh measure in the session.
        mDrawing = false;
        (void)applySampleStroke(mStroke);
        mStroke.clear();
        return;
    }
    // Non-finite pressure counts as 0, and the rest is held to 0 to 1, so half pressure is stored
    // as 32768.
    const double pressure = std::isfinite(pad->pressure()) ? std::clamp(pad->pressure(), 0.0, 1.0) : 0.0;
    const TrackingSample sample{fixed_pixels(pad->h()), fixed_pixels(pad->v()), int32_t(std::lround(pressure * 65536.0)),
                                pad->ticks()};
    mStroke.push_back(sample);
    if (const std::optional<BrushTrackingPoint> dab = mMeasure.add(sample)) {
        pad->answer({dab->h, dab->v, dab->size, dab->color & 0x00FFFFFFu});
    }
}

// The scope is read again because flipping the switch without editing a value has not reached the
// session yet.
bool BrushTrackingDialogSources::ok() {
    detach();
    mSession.setScope(scope());
    return mSession.ok();
}

void BrushTrackingDialogSources::cancel() {
    detach();
    mSession.cancel();
}

} // namespace Zantiq::Orvella::BrushParams::BrushTracking
