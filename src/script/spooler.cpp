// The spooler's pressure table and packet conversion. Without a tablet every
// read answers false and callers fall back to plain mouse events.
#include "script/spooler.h"

#include "brush/engine/brush_dynamics.h"
#include "platform/classic/fix_math.h"
#include "platform/core/registered.h"
#include "platform/tablet/kvo_tablet.h"
#include "platform/ui/ui_geometry.h"
#include "utility/fixed.h"

#include <algorithm>
#include <new>

namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Script::ISpoolerHost;
using Zantiq::Orvella::Script::SpoolerHost;
using Zantiq::Orvella::Platform::Kvo::TKvoScaledTabletPacket;
using Zantiq::Orvella::Platform::Kvo::TKvoTablet;

namespace Zantiq::Orvella::Script {
// Turns tablet packets into the 16.16 values a stroke uses, with pressure mapped through a table
// built for the tablet's number of levels. mouseDown or Prepare begins a stroke by syncing the
// tablet with the mouse press, which sets m_up. dragEvent and GetPoint then deliver packets until
// one reports the button up, and answer false from there until a new press clears m_up. Hover
// packets take a separate path that leaves m_up alone. The static methods share one instance, made
// on demand, and the host supplies the tablet, the pressure settings and the mouse values that
// stand in for missing tablet data.
ISpoolerHost& SpoolerHost() { return Registered<ISpoolerHost>::get(); }

int32_t ISpoolerHost::PressureScale() {
    return Brush::glbDynamics.pscale;
}
int32_t ISpoolerHost::PressurePower() {
    return Brush::glbDynamics.ppower;
}
} // namespace Zantiq::Orvella::Script

CSpooler* CSpooler::mpInstance = nullptr;
int CSpooler::mCounter = 0;

namespace {

// Rounds a positive value to the nearest 16.16 step: 0.25 gives 16384. There is no range check, so
// the value has to fit 16.16, below 32768.
int32_t to_fixed_rounded(double v) { return int32_t(v * 65536.0 + 0.5); }

} // namespace

CSpooler* CSpooler::getInstance() {
    if (!mpInstance) mpInstance = new CSpooler();
    return mpInstance;
}

// Clearing the pointer lets a later getInstance make a fresh spooler, which has to build its
// pressure table again.
void CSpooler::dispose() {
    delete mpInstance;
    mpInstance = nullptr;
}

CSpooler::~CSpooler() { delete[] m_table; }

// Makes the table fit the current tablet. Without rebuild, an existing table for the same number
// of levels is kept even if scale or power differ, so a change of those settings needs rebuild
// set. With no tablet, nothing changes.
void CSpooler::ensureTable(bool rebuild, int32_t scale, int32_t power) {
    TKvoTablet* tablet = SpoolerHost().Tablet();
    if (!tablet) return;
    const int n = tablet->GetPressureLevels();
    if (m_table && m_tableLastIndex == n - 1) {
        if (!rebuild) return;
    } else {
        delete[] m_table;
        // At least two entries are allocated, because the branch for tiny level counts below
        // writes both.
        m_table = new (std::nothrow) int32_t[size_t(std::max(n, 2))];
        if (!m_table) {
            // With the table null, pressureAt answers full pressure and the next ensureTable call
            // tries the allocation again.
            m_tableLastIndex = -10;
            return;
        }
    }
    m_tableLastIndex = int16_t(n - 1);
    // With one level, n - 1 is zero and can't be a divisor. For two levels or fewer, both entries
    // are simply full pressure.
    if (n <= 2) {
        m_table[0] = m_table[1] = 0x10000;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // i / (n - 1) as 16.16; past the 16-bit range of FixRatio, the same
        // rounding in 64 bits.
        const Fixed f = n - 1 <= 32767 ? FixRatio(int16_t(i), int16_t(n - 1))
                                       : Fixed((int64_t(i) * 65536 + (n - 1) / 2) / (n - 1));
        // A scale of 0 (or below) would divide by zero: full pressure at once.
        double q = scale > 0 ? double(f) / double(scale) * 65536.0 : 65536.0;
        // A tiny scale can push q past the 32-bit range, so it is limited before the conversion:
        // scale 1 at the top level gives 65536 * 65536.
        int32_t v = q >= 2147483647.0 ? 0x7FFFFFFF : int32_t(q);
        // Caps the input of the power curve at 1.0. With three levels and a scale of 0x8000, level
        // 1 has f = 0x8000 and q = 65536, so it already counts as full, the same as level 2.
        v = std::min(v, 0x10000);
        m_table[i] = Utility::FixedPower(v, power);
    }
}

// Forces a rebuild, so this is the call that brings changed host scale and power into an existing
// table.
void CSpooler::init() {
    ISpoolerHost& host = SpoolerHost();
    ensureTable(true, host.PressureScale(), host.PressurePower());
}

// Takes scale and power from the caller instead of the host. Without force they matter only if the
// table is absent or the level count has changed.
void CSpooler::tableCalc(bool force, int32_t scale, int32_t power) { ensureTable(force, scale, power); }

// Answers full pressure (0x10000) while there is no usable table. Otherwise the level is clamped,
// so a negative one reads the first entry.
int32_t CSpooler::pressureAt(int level) const {
    if (!m_table || m_tableLastIndex < 0) return 0x10000;
    return m_table[std::clamp(level, 0, int(m_tableLastIndex))];
}

void CSpooler::mouseDown(Point where, int when) {
    ISpoolerHost& host = SpoolerHost();
    if (TKvoTablet* tablet = host.Tablet()) {
        ensureTable(false, host.PressureScale(), host.PressurePower());
        // The sync result decides whether the stroke is live: if it fails, m_up is set and
        // dragEvent refuses from the start. Without a tablet m_up keeps its earlier value.
        m_up = !tablet->SyncOSMouseDown(when, where.h, where.v);
    }
    m_prepared = true;
}

// Only tells the host to switch brushes. m_up isn't touched here; it follows the tablet's packets.
void CSpooler::mouseUp() { SpoolerHost().SwitchToMainBrush(); }

// Fills the outputs from the packet, taking the host's mouse value for each reading the packet
// marks as not valid. Only time, when and rotation may be null; the other pointers are written
// unconditionally.
void CSpooler::convertPacket(const TKvoScaledTabletPacket& packet, int32_t* x, int32_t* y, int32_t* pressure,
                             int32_t* time, double* when, int32_t* tilt, int32_t* bearing, int32_t* wheel,
                             int32_t* rotation) {
    ISpoolerHost& host = SpoolerHost();
    *x = Zantiq::Orvella::Platform::Math::Double2Fixed(packet.scaledX);
    *y = Zantiq::Orvella::Platform::Math::Double2Fixed(packet.scaledY);
    // The raw level indexes the response table; a level past its end (a
    // device reporting more levels than it announced) takes the last entry.
    *pressure = packet.pressureValid ? pressureAt(packet.pressure) : host.MousePressure();
    if (time) *time = packet.ticks;
    if (when) *when = packet.time;
    // One flag covers both tilt and bearing, so the pair comes from a single source.
    if (packet.tiltValid) {
        *tilt = to_fixed_rounded(packet.scaledTilt);
        *bearing = to_fixed_rounded(packet.scaledBearing);
    } else {
        *tilt = to_fixed_rounded(host.MouseTilt());
        *bearing = to_fixed_rounded(host.MouseBearing());
    }
    *wheel = packet.wheelValid ? to_fixed_rounded(packet.scaledWheel) : host.MouseWheel();
    // The mouse rotation is scaled to 16.16 here just like the packet's, so 1.5 becomes 98304,
    // whereas the mouse wheel value above is passed on as the host gives it.
    if (rotation)
        *rotation = int32_t(0.5 + (packet.rotationValid ? packet.scaledRotation : double(host.MouseRotation())) * 65536.0);
}

// False has two meanings. With no packet, the outputs and m_up stay as they were; with a release
// packet, the outputs are filled and m_up becomes true. StillDown tells the two apart.
bool CSpooler::WacomDragEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, double* when, int32_t* tilt,
                              int32_t* bearing, int32_t* wheel, int32_t* rotation) {
    TKvoTablet* tablet = SpoolerHost().Tablet();
    TKvoScaledTabletPacket packet{};
    if (!tablet || !tablet->ReadScaledPacket(packet)) return false;
    convertPacket(packet, x, y, pressure, time, when, tilt, bearing, wheel, rotation);
    m_up = !packet.buttonDown;
    return packet.buttonDown;
}

bool CSpooler::dragEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, double* when, int32_t* tilt,
                         int32_t* bearing, int32_t* wheel, int32_t* rotation) {
    // Once the button is up no more packets are read, so those after the release aren't taken into
    // the finished stroke.
    if (!SpoolerHost().Tablet() || m_up) return false;
    return WacomDragEvent(x, y, pressure, time, when, tilt, bearing, wheel, rotation);
}

bool CSpooler::WacomMoveEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt,
                              int32_t* bearing, int32_t* wheel, int32_t* rotation) {
    TKvoTablet* tablet = SpoolerHost().Tablet();
    TKvoScaledTabletPacket packet{};
    if (!tablet || !tablet->ReadScaledHoverPacket(packet)) return false;
    // Hover callers have no output for the packet's own time, hence the null for when.
    convertPacket(packet, x, y, pressure, time, nullptr, tilt, bearing, wheel, rotation);
    return true;
}

bool CSpooler::moveEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt, int32_t* bearing,
                         int32_t* wheel, int32_t* rotation) {
    return WacomMoveEvent(x, y, pressure, time, tilt, bearing, wheel, rotation);
}

// Reports the state left by the last sync or packet and doesn't read the tablet itself. A loop
// waiting on it must keep calling dragEvent or GetPoint, or the answer won't change.
bool CSpooler::notDoneStroke() { return !getInstance()->m_up; }
bool CSpooler::StillDown() { return !getInstance()->m_up; }

// Static counterpart of mouseDown that takes the press time and global position from the event
// through the host. The second argument is unused.
void CSpooler::Prepare(const DocEvent& event, Point) {
    CSpooler* self = getInstance();
    ISpoolerHost& host = SpoolerHost();
    const Point global = host.GlobalPointOf(event);
    if (TKvoTablet* tablet = host.Tablet()) {
        self->ensureTable(false, host.PressureScale(), host.PressurePower());
        self->m_up = !tablet->SyncOSMouseDown(host.EventTicks(event), global.h, global.v);
        self->m_prepared = true;
        if (!self->m_up) {
            TKvoScaledTabletPacket packet{};
            // A short tap may be over by now, so the first packet's button state overrides the
            // sync result. With no packet waiting, the sync result stands.
            if (tablet->ReadScaledPacket(packet)) self->m_up = !packet.buttonDown;
        }
    }
    // Restarts the thinning in GetPoint, so the first packet of a stroke passes whatever its n is.
    mCounter = 0;
}

// Gives at most one point per call, relative to the area's local origin. False can mean no packet,
// a thinned-out packet or the end of the stroke, so callers need StillDown to know whether to go
// on.
bool CSpooler::GetPoint(EditArea* area, Point* where, int n) {
    CSpooler* self = getInstance();
    ISpoolerHost& host = SpoolerHost();
    TKvoTablet* tablet = host.Tablet();
    if (!tablet || self->m_up) return false;
    TKvoScaledTabletPacket packet{};
    if (!tablet->ReadScaledPacket(packet)) return false;
    self->m_up = !packet.buttonDown;
    // The release packet ends the stroke without giving a point of its own.
    if (self->m_up) return false;
    if (n != 0) {
        const int taken = mCounter++;
        // Keeps one packet in n: with n = 3 the counts 0, 3 and 6 pass and the others are dropped.
        // An n of 0 turns thinning off and leaves the counter alone.
        if (taken % n != 0) return false;
    }
    // The packet position is rounded to whole pixels before the origin is added: 10.5 is 0xA8000,
    // plus 0x8000 makes 0xB0000, and the shift gives 11.
    const Point origin = host.LocalOriginOf(area);
    where->h = short(origin.h + ((Zantiq::Orvella::Platform::Math::Double2Fixed(packet.scaledX) + 0x8000) >> 16));
    where->v = short(origin.v + ((Zantiq::Orvella::Platform::Math::Double2Fixed(packet.scaledY) + 0x8000) >> 16));
    return true;
}

// Does no painting itself and ignores the area; it only has the host dispatch modifier key events.
void CSpooler::YeldToPaintMessages(EditArea*) { SpoolerHost().DispatchModifierKeyEvents(); }

bool CSpooler::isAlwaysOn() { return SpoolerHost().GhostAlwaysOn(); }
