// The tablet input spooler: while the button is down, interactive code pulls
// the pen samples the tablet layer has queued, converted to stroke units
// (16.16 positions and pen values) with the pressure shaped by the brush
// tracking's response table.
#pragma once

#include "platform/core/registered.h"

#include "platform/classic/mac_types.h"

#include <cstdint>

namespace Zantiq::Orvella::Platform::Kvo {
class TKvoTablet;
struct TKvoScaledTabletPacket;
} // namespace Zantiq::Orvella::Platform::Kvo

namespace Zantiq::Orvella::Document {
class EditArea;
class DocEvent;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Script {

// What the spooler reads of the rest of the program. The default has no
// tablet, the identity pressure response and mouse values of zero.
using Document::DocEvent;
using Document::EditArea;

class ISpoolerHost {
public:
    virtual ~ISpoolerHost() = default;
    virtual Platform::Kvo::TKvoTablet* Tablet() { return nullptr; }
    // Brush tracking's pressure scale and power (16.16); by default the
    // program's global tracking values.
    virtual int32_t PressureScale();
    virtual int32_t PressurePower();
    // The 16.16 pressure and wheel used for a device without them.
    virtual int32_t MousePressure() { return 0x10000; }
    virtual int32_t MouseWheel() { return 0; }
    // The current variant's mouse tilt, bearing and rotation (0..1).
    virtual float MouseTilt() { return 0.0f; }
    virtual float MouseBearing() { return 0.0f; }
    virtual float MouseRotation() { return 0.0f; }
    // Ends a temporary brush substitution at the button-up.
    virtual void SwitchToMainBrush() {}
    // The brush-ghost always-on preference.
    virtual bool GhostAlwaysOn() { return false; }
    // A document event's point in global coordinates and its time in ticks.
    virtual Point GlobalPointOf(const DocEvent&) { return Point{0, 0}; }
    virtual int EventTicks(const DocEvent&) { return 0; }
    // The window-local position of the global origin in the area's window.
    virtual Point LocalOriginOf(EditArea*) { return Point{0, 0}; }
    // Sends every pending raw modifier-key event to the event dispatcher.
    virtual void DispatchModifierKeyEvents() {}
};
// Registered by the library that implements it; tests register their own.
using SpoolerHostSlot = Registered<ISpoolerHost>;
ISpoolerHost& SpoolerHost();

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::EditArea;

class CSpooler {
public:
    static CSpooler* getInstance();
    static void dispose();

    void init();
    void tableCalc(bool force, int32_t scale, int32_t power);
    void mouseDown(Point where, int when);
    void mouseUp();
    bool dragEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, double* when, int32_t* tilt,
                   int32_t* bearing, int32_t* wheel, int32_t* rotation);
    bool WacomDragEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, double* when, int32_t* tilt,
                        int32_t* bearing, int32_t* wheel, int32_t* rotation);
    bool moveEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt, int32_t* bearing,
                   int32_t* wheel, int32_t* rotation);
    bool WacomMoveEvent(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt, int32_t* bearing,
                        int32_t* wheel, int32_t* rotation);
    void convertPacket(const Zantiq::Orvella::Platform::Kvo::TKvoScaledTabletPacket& packet, int32_t* x, int32_t* y,
                       int32_t* pressure, int32_t* time, double* when, int32_t* tilt, int32_t* bearing, int32_t* wheel,
                       int32_t* rotation);
    static bool notDoneStroke();
    static bool StillDown();
    static void Prepare(const DocEvent& event, Point);
    static bool GetPoint(EditArea* area, Point* where, int n);
    static void YeldToPaintMessages(EditArea*);
    bool isAlwaysOn();
    void activate() {}

    // The pressure response at a raw level (the last entry past the end;
    // 1.0 when no table exists).
    int32_t pressureAt(int level) const;
    int tableLastIndex() const { return m_tableLastIndex; }
    bool isUp() const { return m_up; }

    static CSpooler* mpInstance;
    static int mCounter;

private:
    CSpooler() = default;
    ~CSpooler();
    // Makes the table one entry per pressure level, computing it when new or
    // when `rebuild` is set.
    void ensureTable(bool rebuild, int32_t scale, int32_t power);

    bool m_up = true;
    int16_t m_tableLastIndex = -10;
    int32_t* m_table = nullptr;
    bool m_prepared = false;
    [[maybe_unused]] bool m_unused = false; // a second flag, cleared and never read
};
