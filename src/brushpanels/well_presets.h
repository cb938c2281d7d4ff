// The well settings presets: named sets of the well controls' values read
// from the XML files of the "Brush Settings/Blending" content folder, and
// applying one through the well controls so that the brush, the controls and
// the recording follow as if each control had been changed in turn.
#pragma once

#include "brushpanels/settings_presets.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset {

// The values of one preset, in the order they are applied.
struct WellSettingsValues {
    bool use_alpha_wells = false;
    float bleed = 0, min_bleed_fraction = 0;
    short well_bleed_expression = 0;
    bool bleed_invert = false;
    float direction_bleed = 0, resat = 0, min_resat_fraction = 0;
    short well_resat_expression = 0;
    bool resat_invert = false;
    float direction_resat = 0;
    bool two_dimensional_well = false;
    float brush_dryout = 0; // the dryout slider's logarithm; 10.0 for none
    bool use_alpha_dryout = false;
};

class WellSettingsPreset {
public:
    WellSettingsPreset(std::wstring name, const WellSettingsValues& values)
        : mName(std::move(name)), mValues(values) {}
    const std::wstring& name() const { return mName; }
    const WellSettingsValues& values() const { return mValues; }
    // Applies the preset to the current brush with the stroke preview held
    // back, then redraws the variant preview once.
    void apply() const;

private:
    std::wstring mName;
    WellSettingsValues mValues;
};

// Reads one preset file's text: the first "brush-settings-name" and
// "brush-settings-parameters" children of the document element. False (and
// why, in error) for a text that is not XML, lacks either element or is
// too large (settings_presets.h).
inline constexpr std::size_t kMaxPresetFileBytes = kMaxPresetBytes;
bool read_well_preset(const std::string& text, WellSettingsPreset* out, std::string* error);

class WellSettingsPresetList : public SettingsPresetList<WellSettingsPreset, read_well_preset> {
public:
    // The content folder number of "Blending".
    static constexpr int kPresetFolderKey = 35;
    // Appends every preset of the kind's folder.
    void init() { addPresetsFrom(preset_folder(kPresetFolderKey)); }
};

} // namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset
