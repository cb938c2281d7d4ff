// The tablet preferences: three persistent switches made on first use with
// defaults from the application defaults, and the touch state they give the
// current edit area.
#include "prefs/tablet_prefs.h"

#include "databinding/data_source.h"
#include "prefs/user_prefs_host.h"

#include <string>

namespace Zantiq::Orvella::Prefs::TabletPrefs {
namespace {

using BoolSource = Zantiq::Orvella::DataBinding::DataSource<bool>;

BoolSource* spMftEnabled = nullptr;
BoolSource* spGetWinGesturesEnabled = nullptr;
BoolSource* spUseRtsTablet = nullptr;


// Makes the switch when absent: initial value from the application default
// of the same name, then the stored value when the preference file has one.
BoolSource& source(BoolSource*& slot, const char* name, bool fallback) {
    if (!slot) {
        const bool initial = UserPreferences::ApplicationDefaultBool(name, fallback);
        slot = new BoolSource(name, initial, true);
    }
    return *slot;
}

BoolSource& mftEnabled() {
    return source(spMftEnabled, "mft-enabled", true);
}
BoolSource& winGesturesEnabled() {
    return source(spGetWinGesturesEnabled, "windows-gesture-enabled", false);
}
BoolSource& rtsEnabled() {
    return source(spUseRtsTablet, "global-rts-enabled", false);
}

void release(BoolSource*& slot) {
    BoolSource* data = slot;
    slot = nullptr;
    delete data;
}

} // namespace


bool ospreyEnabled() {
    static const bool enabled = UserPreferences::ApplicationDefaultBool("mft-osprey", true);
    return enabled;
}

bool getMftEnabled() {
    return mftEnabled().getValue();
}
bool getWinGesturesEnabled() {
    return winGesturesEnabled().getValue();
}
bool getRtsEnabled() {
    return rtsEnabled().getValue();
}

void setMftEnabled(bool enabled) {
    mftEnabled().setValue(enabled, nullptr);
    validateState();
}

void setWinGesturesEnabled(bool enabled) {
    winGesturesEnabled().setValue(enabled, nullptr);
    validateState();
}

void setRtsEnabled(bool enabled) {
    rtsEnabled().setValue(enabled, nullptr);
}

void validateState() {
    IFingerReadTarget* area = CurrentEditArea::get().current();
    if (!area) return;
    // Gestures are asked only when finger input is on.
    if (getMftEnabled() && !getWinGesturesEnabled())
        area->RegisterAllDevicesForFingerRead();
    else
        area->UnregisterAllDevicesForFingerRead();
}

void finalize() {
    release(spMftEnabled);
    release(spGetWinGesturesEnabled);
    release(spUseRtsTablet);
}

} // namespace Zantiq::Orvella::Prefs::TabletPrefs
