// The underpainting effect: one fixed sequence (colour-scheme match, hue,
// saturation and value, brightness and contrast, smart blur, edge) run as a
// live preview on the canvas or its current layer. The first run saves the
// target's pixels and opens one grouped undo entry; every later run starts
// again from the saved pixels; Apply keeps the result, Reset drops it.
#pragma once

#include "effects/tonal/adjust_color_effect.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

// The operation code of the underpainting's grouped undo entry.
inline constexpr short kUnderpaintingUndoCode = 341;

class Underpainting : public EffectsManager {
public:
    Underpainting();
    ~Underpainting() override;

    // Every setting and flag back to its initial value.
    void Initialize();
    // Takes the saved copy of the current target and opens the grouped undo
    // entry (when `undoCode` is not 0); false, having run nothing, without a
    // canvas or when the copy cannot be made.
    bool initSequenceOfEffects(bool showProgress, short undoCode);
    // Prepares on first use, else puts the saved copy back.
    bool InitEffect(Picture::canvas* c);
    // Puts the saved copy back over the effect area; whether it copied.
    bool clearSequenceOfEffects();
    // Runs one named effect of the registry on the prepared target.
    bool executeNextEffect(const char* name, IEffectArguments* args);
    // The whole sequence once on the prepared target.
    void DoEffect();
    // Prepares or restores, runs the sequence and redraws.
    void DoUnderpainting();

    // Keeps a prepared result under its undo entry.
    void ApplyEffect();
    // Puts the saved pixels back and drops the undo entry.
    void ResetEffect();
    void PostEffect();
    void cancelPreview() override;
    // Applies a prepared result when `force` or when the current document or
    // layer is no longer the one it was prepared on.
    void ApplyIfNeeded(bool force);

    bool prepared() const { return m_Initialized; }
    bool busy() const { return m_Busy; }
    // Held while a control asks the user something, so that no controls
    // update commits the preview meanwhile.
    void setBusy(bool busy) { m_Busy = busy; }

    // Settings (see the controls for their slider mapping).
    double m_Brightness = 50;
    double m_Contrast = 50;
    double m_Hue = 0;
    double m_Saturation = 0;
    double m_Value = 0;
    double m_SmartBlur = 0;
    int m_EdgeType = 0;
    double m_EdgeSize = 0.25;
    int m_ColorScheme = 0;
    // The values of the last run.
    double m_LastBrightness = 50;
    double m_LastContrast = 50;
    double m_LastHue = 0;
    double m_LastSaturation = 0;
    double m_LastValue = 0;
    double m_LastSmartBlur = 0;
    // The edge size of the last run that made an edge.
    double m_LastEdgeSize = 0;
    bool m_NoSelection = true;

protected:
    // The redraw after a run, a reset or an apply.
    void RefreshTarget();

    bool m_Busy = false;
    bool m_Initialized = false;
    bool m_Active = false;
    Rect m_SourceRect{0, 0, 0, 0};
};

} // namespace Zantiq::Orvella::Effects
