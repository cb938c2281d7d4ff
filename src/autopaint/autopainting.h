// The auto-painting engine: one process-wide object that turns the clone
// source into a painting by laying strokes with the current brush, as one
// undoable step. It keeps the run states the controls show, makes each random
// stroke from a saved stroke shape, paces and cancels a run, and keeps the
// strokes list and the settings of the active document.
#pragma once

#include "autopaint/ap_styles.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "utility/stroke_point.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::AutoPaint {

// What a run asks of the program's event loop. The headless default has no
// events: nothing to dispatch or discard, no mouse button down.
class IAutoPaintingEvents {
public:
    virtual ~IAutoPaintingEvents() = default;
    // Lets the window system handle every pending event.
    virtual void DispatchEvents() {}
    // Lets the window system handle the event in hand.
    virtual void DispatchCurrentEvent() {}
    // Swallows input until the left button is released, for a bounded time.
    virtual void DiscardEventsUpToLeftMouseUp() {}
    // The program is in front and a mouse button is held down.
    virtual bool MouseButtonDownInFront() { return false; }
    // Escape, or Control with period, is held down.
    virtual bool CancelKeysHeld() { return false; }
    // Redraws the document in its window.
    virtual void DrawPicture(Picture::canvas*) {}
};
using AutoPaintingEvents = Registered<IAutoPaintingEvents>;

// The saved stroke shapes the strokes list offers; the program registers the
// preset store's (app/saved_strokes_binding.cpp). Default: none saved.
class ISavedStrokes {
public:
    virtual ~ISavedStrokes() = default;
    // The display names, in list order.
    virtual void get_strokes(std::vector<std::wstring>& names) { names.clear(); }
    // Loads the stroke saved under the display name; false when none is.
    virtual bool set_stroke(const std::wstring& /*name*/, Utility::BrushSavePnt* /*points*/,
                            int /*capacity*/, int16_t& /*count*/) {
        return false;
    }
    // Deletes the stroke saved under the display name (asking first) and
    // rebuilds the lists.
    virtual void delete_stroke_resource(const std::wstring& /*name*/) {}
};
using SavedStrokes = Registered<ISavedStrokes>;

// The smart strokes that follow the clone source's structure; the engine
// registers the program's (smart_strokes.h). The headless default paints
// nothing.
class ISmartStrokes {
public:
    virtual ~ISmartStrokes() = default;
    virtual bool available() { return false; }
    // Paints the passes of the settings; the number of strokes painted.
    virtual int DoSmartStrokes(bool /*smartSettings*/, int /*passes*/) { return 0; }
};
using SmartStrokes = Registered<ISmartStrokes>;

inline constexpr int kStrokeBufferPoints = 1200;
// The tool state change a run asks the current tool to accept.
inline constexpr unsigned int kAutoPaintingStateChange = 842;

// Update categories of the auto-painting controls.
enum : short {
    kCatScriptPlaying = 406,
    kCatScriptStopping = 407,
    kCatStroke = 409,
    kCatStyle = 410,
    kCatRandomness = 411,
    kCatPressure = 412,
    kCatLength = 413,
    kCatDirection = 414,
    kCatSize = 415,
    kCatPressureRandom = 416,
    kCatLengthRandom = 417,
    kCatDirectionRandom = 418,
    kCatSmartStroke = 419,
    kCatSmartSettings = 420,
    kCatSpeed = 421,
    kCatStrokeFlyout = 422,
    kCatColor = 423,
    kCatBrushesDrawer = 471,
    kCatCustomStrokes = 472,
};

class AutoPainting {
public:
    // The engine, made on the first call.
    static AutoPainting* instance();
    // The engine when it was made, else null (nothing is made).
    static AutoPainting* existing() { return sInstance; }
    // Deletes the engine (shut-down).
    static void finalize();
    static bool isAutopaintingOrUnderpaintingPlaying();
    // A document is open and its clone source is its embedded clone source.
    static bool currently_photopainting();
    static void setCurrentAutopaintingStyleId(short n);
    // How many random strokes a run paints: the density's share of 50000
    // per million pixels of the clone source (of the document while there is
    // no clone source).
    static float NumberOfRandomStrokes();

    virtual ~AutoPainting();

    // One run on the active document.
    void play();
    void stop();
    void cancel() { m_bCancel = true; }
    void set_stroke(short index) { m_StrokeNumber = int16_t(index + 1); }
    void set_play_state();
    virtual void set_stop_state();
    void invalidatePlayingState();
    virtual bool test_cancel();
    // Makes the next random stroke from the template into the stroke array.
    void generateNextStroke();
    // Pauses for the speed setting; false when the user cancelled meanwhile.
    bool YieldToSpeedSettings();
    void redo_stroke_menu();
    void DeleteStroke();
    void updateUI(bool setValues);
    AutoPaintingSettings& GetSettings();
    void SetSettings(const AutoPaintingSettings& s);

    // The behaviour's operations.
    virtual void InitAutoPaintingPreset() {}
    virtual void UpdateUnderPaintingSettings(const AutoPaintingStyle&) {}
    virtual AutoPaintingSettings* CreateAutoPaintingSettings() = 0;
    virtual void ApplicationFinishedLoading();
    virtual void ApplyUnderPainting() {}
    virtual void ActivateRandomStrokesIfNeeded(const AutoPaintingStyle&) {}
    virtual void DispatchCurrentEvent() {}
    // Must restore the stop state itself when it answers false.
    virtual bool ValidateCanvas() = 0;
    virtual bool HandleEmptyCanvas() { return true; }
    virtual bool StartUnderPainting() { return true; }
    virtual void FinalizeUnderPainting() {}
    virtual void SetCloneMode() {}
    virtual void RestoreCloneMode(bool /*useCloneColor*/) {}
    virtual void RestoreBrushRadius(float /*radius*/) {}
    // Non-zero puts the run's undo group on the undo stack.
    virtual int ApplyAutoPainting() = 0;
    virtual void OnClonerToolActivate() {}
    virtual void OnBrushToolActivate() {}
    virtual void OnPaintBucketToolDeactivate() {}
    virtual void OnDocumentStructureChanged() {}
    virtual bool ShouldWarnMergeWithCanvas() = 0;
    virtual void CreateCloneSourceFromSelf() {}
    virtual bool CreateCloneSourceFromImage() { return false; }
    virtual bool CreateCloneSourceFromImageForWelcome() { return false; }
    // A speed between 0 and 1 (1: no pause between strokes).
    virtual float GetYieldSpeedSetting() = 0;

    // The settings the next run uses.
    AutoPaintingSettings& settings() { return StyleState().settings; }
    bool autoPlayback() const { return m_bAutoPlayback; }
    short strokeNumber() const { return m_StrokeNumber; }
    // The template of the run in progress (null outside a run).
    const Utility::BrushSavePnt* templateStroke() const { return m_pTemplateStroke; }

protected:
    AutoPainting();

    Utility::BrushSavePnt* m_pTemplateStroke = nullptr;
    bool m_bAutoPlayback = false;
    int16_t m_StrokeNumber = 1;
    bool m_bCancel = false;

private:
    // Loads the chosen saved stroke into the template; without one, the
    // recorded stroke, else the built-in shape.
    void loadTemplate(const std::vector<Utility::BrushSavePnt>& recorded, int16_t recordedCount);
    std::wstring chosenStrokeName() const;
    void selectStrokeItem();

    static inline AutoPainting* sInstance = nullptr;
    std::vector<Utility::BrushSavePnt> mTemplate;
};

// The data sources and the strokes list the controls bind to.
DataBinding::DataSource<bool>& AutopaintingEnabled();
DataBinding::DataSource<bool>& AutopaintingPlaying();
DataBinding::DataSource<bool>& AutopaintingDone();
DataBinding::ListDataSource<short>& AutopaintingStrokes();
// Makes them (start-up) and lets them go (shut-down).
void MakeAutoPaintingSources();
void DropAutoPaintingSources();

// A document is open.
bool DocumentOpen();

} // namespace Zantiq::Orvella::AutoPaint
