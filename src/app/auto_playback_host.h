// The program's auto playback host: Auto Playback and the replayed
// "auto_playback" line paint the recorded stroke on the current document
// through it, with its layers, selection, undo, brush and stroke player.
#pragma once

#include "picture/picture_forward.h"
#include "script/auto_playback.h"

namespace Zantiq::Orvella::App {

// Auto playback on the current document, with the auto-painting engine
// answering for the strokes of a run.
class ProgramAutoPlaybackHost : public Script::IAutoPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override;
    void ClearSelectedPlaybackStroke() override;
    void MenuUpdate() override;
    void SetMenuCheck(short category, bool checked) override;

    Script::auto_brush CurrentBrush() override;
    void SetPenType() override;
    void FinishLatticeWatercolor() override;
    int CurrentLayerKind() override;
    int CurrentMaskKind() override;
    bool CommitDialog() override;
    bool CommitQuietly() override;
    void NewWatercolorLayer(bool lattice) override;
    void SetWatercolorFlowType() override;
    void NewLiquidInkLayer() override;
    bool PaintsIntoLayer() override;
    target DrawingBuffer() override;
    Rect SelectionRect() override;
    Rect DocumentRect() override;
    bool ImageProtect() override;
    bool ImageInverted() override;
    void Invalidate(const Rect& area) override;
    void SetDocumentChanged() override;

    bool NowCloning() override;
    void ResetCloneOffsets() override;
    bool NozzleLoaded() override;
    void OpenNozzle() override;
    void SetCursor(short cursor) override;
    bool TargetHasDigitalWet(target t) override;
    void CreateDigitalWet(target t) override;
    bool EnsureImpasto(target t) override;
    Rect StrokeExtent() override;
    bool OpenUndo(target t, const Rect& dirty) override;
    void CloseUndo() override;
    void SetMultiStroke(bool on) override;
    bool PlayStroke(Fixed x, Fixed y, short mode) override;

    // The auto-painting engine drives the run: its number of strokes (the
    // Auto Playback command's too), its generator, pacing and cancel test.
    bool AutoPaintingApplying() override;
    bool SmartStrokesEnabled() override;
    int DoSmartStrokes() override;
    float NumberOfRandomStrokes() override;
    void GenerateNextStroke() override;
    bool YieldToSpeedSettings() override;
    bool TestCancel() override;

private:
    // The picture a target stands for: the document itself for null.
    Picture::picture* pictureOf(target t);
    bool mUndoOpen = false;
    // Strokes played since the run's undo entry opened.
    int mPlayed = 0;
    // The document's changed flag before the entry opened.
    bool mChangedBefore = false;
};

// Registers the host once at start-up; the removal puts back what was
// registered before.
void install_auto_playback_host();
void remove_auto_playback_host();

} // namespace Zantiq::Orvella::App
