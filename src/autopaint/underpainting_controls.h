// The underpainting controls: the palette's seven sliders, the colour-scheme
// and edge-type choices and the photo-enhance preset list write the settings
// of the program's underpainting object, start its live preview when a
// setting really changed, keep the palette's controls enabled as the document
// allows, and put everything back after Apply or Reset.
#pragma once

#include <cstdint>

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Effects {

// The six photo-enhance sliders, each a 16.16 value.
enum class UnderpaintingSlider { SmartBlur, Hue, Saturation, Value, Contrast, Brightness };

// A 16.16 value (first narrowed to single precision) as a whole percentage,
// rounded to the nearest with ties to even: 8192 gives 12, 24576 gives 38.
int GetPercentValue(int32_t value);

class UnderpaintingUI {
public:
    // The one object, made on first use; its form follows the feature
    // "AutoPaintingPresets" at that moment and never changes.
    static UnderpaintingUI* instance();
    // The object when made, else null (nothing is made).
    static UnderpaintingUI* existing();
    static void finalize();
    virtual ~UnderpaintingUI() = default;

    // Every slider value to its neutral one (edge amount 0.25) and every
    // choice to 0.
    void Initialize();

    // A photo-enhance slider moved: all six settings are written from the
    // sliders, the slider's category shows the value, and when a setting
    // changed at the controls' resolution (hundredths) the preset list shows
    // no selection and the underpainting's behaviour takes the change.
    void SliderRespond(UnderpaintingSlider slider, int32_t value);
    // The edge amount moved: the edge size follows when the whole percentage
    // differs from the last run's, and an edge that is shown runs again.
    void EdgeAmountRespond(int32_t value);
    int32_t sliderValue(UnderpaintingSlider slider) const;
    int32_t edgeAmount() const { return m_EdgeAmount; }

    // A colour-scheme selector (Window-menu documents from 9 on) or edge type
    // (0 none, 1 rectangle, 2 oval, 3 torn) was chosen; a repeated value
    // does nothing.
    virtual void SelectColorScheme(short index) = 0;
    virtual void SetEdgeEffectType(short type) = 0;
    // Reads photo-enhance preset `index` (0 the neutral settings) named by
    // its shown name into the underpainting's settings.
    virtual void ReadUnderpaintingStyle(short index, const TKvoStringUTF8& name);
    // The colour-scheme list offers the open documents after its presets.
    virtual void redo_match_color_menu() {}

    // Reads preset `index` in, and with `update` moves the sliders, enables
    // the delete button for any preset but 0 and lets the behaviour run.
    void SetUnderpaintingStyle(short index, const TKvoStringUTF8& name, bool update);

    // After Apply and Reset: every setting neutral, the sliders read back,
    // the controls enabled as the document allows and the lists on key 0.
    void ResetUI(bool redraw);
    // Enables or disables the palette's controls as the current document
    // allows; disabling commits a pending preview, and so does a change of
    // document or layer.
    void UpdateUnderpaintingControls();
    // The sliders take the underpainting's six settings and show them.
    void ReadSlidersBack();
    // The edge-amount slider shows its value (it is never read back).
    void ShowEdgeAmount();

    // The photo-enhance presets (underpainting_presets.cpp). Saving asks for
    // a name and keeps the six photo-enhance settings under it; deleting
    // drops the preset the list shows; the list is rebuilt from the store
    // with the entry showing `select` chosen ("None" when empty).
    void AddUnderpaintingStyle();
    void RemoveUnderpaintingStyle();
    void BuildPhotoEnhancedPresetsList(const TKvoStringUTF8& select);
    // Start-up and a workspace change: the sliders read back and the list
    // rebuilt with "None" chosen.
    void InitUnderpaintingStyles();

    short colorSchemeChoice() const { return m_ColorSchemeChoice; }
    short edgeTypeChoice() const { return m_EdgeTypeChoice; }

protected:
    UnderpaintingUI();
    // Runs the preview: the saved pixels back (or the sequence prepared) and
    // one run, when a document is open.
    static void RunPreview();
    // Reads the stored preset of that shown name into the settings; a name
    // without a record, or a record that is not a sound preset, changes
    // nothing (the latter is reported).
    static void ReadPhotoEnhancePreset(const TKvoStringUTF8& name);

    short m_EdgeTypeChoice = 0;
    short m_LastEdgeTypeChoice = 0;
    short m_ColorSchemeChoice = 0;
    short m_LastColorSchemeChoice = 0;

private:
    int32_t m_Amounts[6] = {0, 0, 0, 0, 32768, 32768};
    int32_t m_EdgeAmount = 16384;
};

class UnderpaintingDefaultUI final : public UnderpaintingUI {
public:
    void SelectColorScheme(short index) override;
    void SetEdgeEffectType(short type) override;
    void redo_match_color_menu() override;
};

// The form for auto-painting with presets: the choices are only recorded,
// and a preset keeps the smart blur the auto-painting style set.
class UnderpaintingCloneUI final : public UnderpaintingUI {
public:
    void SelectColorScheme(short index) override;
    void SetEdgeEffectType(short type) override;
    void ReadUnderpaintingStyle(short index, const TKvoStringUTF8& name) override;
};

// Called by the underpainting after a run of the preview, and when Apply or
// Reset ended one.
void UnderpaintingPreviewRan();
void UnderpaintingPreviewEnded();

// Start-up attaches the palette's slider, list and button actions and
// follows the current document; shut-down takes them off.
void AttachUnderpaintingControls();
void DetachUnderpaintingControls();

} // namespace Zantiq::Orvella::Effects
