// The tablet preferences: whether finger (multi-touch) input reaches the edit
// area, whether the system's gestures take touch instead, the tablet input
// mode switch, and the built-in display touch switch read once per run.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Prefs::TabletPrefs {

// What the tablet preferences ask of the document window's edit area: start
// or stop finger input from every attached touch device (both may be called
// repeatedly).
class IFingerReadTarget {
public:
    virtual ~IFingerReadTarget() = default;
    virtual void RegisterAllDevicesForFingerRead() = 0;
    virtual void UnregisterAllDevicesForFingerRead() = 0;
};

// The current (frontmost) edit area, or null when no document is open. The
// document window registers it; without one there is never an edit area.
// Waiting for: the edit area's multi-touch finger input.
class ICurrentEditArea {
public:
    virtual ~ICurrentEditArea() = default;
    virtual IFingerReadTarget* current() { return nullptr; }
};
using CurrentEditArea = Registered<ICurrentEditArea>;

// Application default "mft-osprey" (fallback true), read on the first call.
bool ospreyEnabled();

bool getMftEnabled();
bool getWinGesturesEnabled();
bool getRtsEnabled();

// Store the value (announced only when it differs), then apply the touch
// state to the current edit area.
void setMftEnabled(bool enabled);
void setWinGesturesEnabled(bool enabled);
// Stores the value only.
void setRtsEnabled(bool enabled);

// Registers the current edit area's devices for finger input when
// "mft-enabled" is on and "windows-gesture-enabled" off, unregisters them
// otherwise; nothing without an edit area.
void validateState();

// Deletes the three data sources (each stores its value).
void finalize();

} // namespace Zantiq::Orvella::Prefs::TabletPrefs
