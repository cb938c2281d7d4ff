// The recorded playback stroke: Record Stroke makes the next stroke drawn the
// playback stroke, Playback Stroke makes clicks replay it, and Auto Playback
// paints it many times at random points of the selection or the document,
// as one undoable step. Also the painting step under auto-painting. The
// stroke itself is kept and replayed by the stroke driver, which reads the
// two mode flags set here (held with the recorded stroke).
#pragma once

#include "platform/core/registered.h"

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "script/recorded_stroke.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Script {

// Undo entry of an auto playback ("Auto Playback").
inline constexpr short kAutoPlaybackUndo = 72;

// The fields of the current brush definition the run looks at.
struct auto_brush {
    int dab_type = 0;
    int stroke_type = 0;
    int pen_type = 0;
    int z_drawing_mask = 0;
};

enum class BrushFamily { Plain, Watercolor, LatticeWatercolor, LiquidInk };
BrushFamily classify_brush(const auto_brush& brush);

// Layer kinds the run tells apart.
enum : int { kPixelLayer = 0, kLayerGroup = 1, kPluginLayer = 3, kWatercolorLayer = 4, kLiquidInkLayer = 5 };

// What auto playback asks of the brush, the document, its layers, undo, the
// stroke driver and auto-painting. The default answers as a program with no
// document open, so nothing is painted.
class IAutoPlaybackHost {
public:
    using target = const void*; // a layer; null paints into the document itself

    virtual ~IAutoPlaybackHost() = default;
    virtual Picture::canvas* ActiveDocument() { return nullptr; }
    virtual void ClearSelectedPlaybackStroke() {}
    virtual void MenuUpdate() {}
    virtual void SetMenuCheck(short /*category*/, bool /*checked*/) {}

    // The current brush (after its pen procedures are selected).
    virtual auto_brush CurrentBrush() { return {}; }
    virtual void SetPenType() {}
    virtual void FinishLatticeWatercolor() {}
    // Kind of the document's current layer, -1 when there is none.
    virtual int CurrentLayerKind() { return -1; }
    // Kind of the channel or mask being edited (0 for none).
    virtual int CurrentMaskKind() { return 0; }
    // The commit dialog for the current layer; false when the user declines.
    virtual bool CommitDialog() { return false; }
    // Commits without asking (replay); false when it could not.
    virtual bool CommitQuietly() { return false; }
    virtual void NewWatercolorLayer(bool /*lattice*/) {}
    virtual void SetWatercolorFlowType() {}
    virtual void NewLiquidInkLayer() {}
    // Whether painting goes into a layer (the drawing buffer) rather than the document.
    virtual bool PaintsIntoLayer() { return false; }
    virtual target DrawingBuffer() { return nullptr; }
    virtual bool PluginLayerLocked() { return false; }
    virtual void LockPluginLayer() {}
    virtual void UnlockPluginLayer() {}
    virtual Rect SelectionRect() { return Rect{0, 0, 0, 0}; }
    virtual Rect DocumentRect() { return Rect{0, 0, 0, 0}; }
    virtual bool ImageProtect() { return false; }
    virtual bool ImageInverted() { return false; }
    virtual void Invalidate(const Rect&) {}
    virtual void SetDocumentChanged() {}

    // The random-stroke loop.
    virtual bool NowCloning() { return false; }
    virtual void ResetCloneOffsets() {}
    virtual bool NozzleLoaded() { return false; }
    // Asks for a nozzle (after the user agreed to load one).
    virtual void OpenNozzle() {}
    virtual void SetCursor(short) {}
    virtual bool TargetHasDigitalWet(target) { return false; }
    virtual void CreateDigitalWet(target) {}
    // Gives the target its depth; false when it cannot (out of memory).
    virtual bool EnsureImpasto(target) { return true; }
    // Bounds of the playback stroke around its start.
    virtual Rect StrokeExtent() { return Rect{0, 0, 0, 0}; }
    // Opens the run's one undo entry and saves the dirty area (in the
    // target's own coordinates for a layer); false when it cannot.
    virtual bool OpenUndo(target, const Rect& /*dirty*/) { return false; }
    virtual void CloseUndo() {}
    virtual void SetMultiStroke(bool) {}
    // Plays the playback stroke with its start at a 16.16 point.
    virtual bool PlayStroke(Fixed /*x*/, Fixed /*y*/, short /*mode*/) { return false; }

    // Auto-painting, when it drives the run.
    virtual bool AutoPaintingApplying() { return false; }
    virtual bool SmartStrokesEnabled() { return false; }
    virtual int DoSmartStrokes() { return 0; }
    virtual float NumberOfRandomStrokes() { return 0.f; }
    virtual void GenerateNextStroke() {}
    virtual bool YieldToSpeedSettings() { return true; }
    virtual bool TestCancel() { return false; }
};

// Registered by the library that implements it; tests register their own.
using AutoPlaybackHostSlot = Registered<IAutoPlaybackHost>;
IAutoPlaybackHost& AutoPlaybackHost();

} // namespace Zantiq::Orvella::Script

// Record Stroke.
void record_a_stroke();
// Playback Stroke (a toggle).
void toggle_playback_stroke();
// Auto Playback; false when nothing could be painted.
bool do_auto_playback();
void rec_stroke_auto_playback(int count);
// Paints `count` strokes (replay) or as many as auto-painting asks, at
// random points of `area`, as one undo entry; answers how many were painted
// and the area they may have touched.
int auto_stroker(Zantiq::Orvella::Picture::canvas* document, Zantiq::Orvella::Script::IAutoPlaybackHost::target target, const Rect& area,
                 Rect& dirty, bool replay, int count);

bool proc_stroke_record(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_playback(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_stop_playback(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_auto_playback(short, session_channel*, token_header*, char**, bool);
