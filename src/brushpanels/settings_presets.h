// Brush settings presets shared by their kinds: reading a preset file (its
// name and its parameters element, the attribute texts as booleans, reals
// and expression choices) and finding the files of a kind's content folder;
// and the dynamic speckle presets, applied through the dynamic speckle panel.
#pragma once

#include "platform/xml/xml_document.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset {

// Preset files larger than this are refused before they are parsed.
inline constexpr std::size_t kMaxPresetBytes = 64 * 1024;

// True exactly for "true".
bool attributeToBool(const std::string& text);
// The longest number at the start of the text (after white space); 0 when none.
float attributeToFloat(const std::string& text);
// The leading decimal integer (after white space, with an optional sign),
// kept in 16 bits; 0 when there is none.
short attributeToShort(const std::string& text);

// A preset file's display name (a "category|key" name looked up in the
// string table) and its parameters element's attributes.
struct PresetDocument {
    std::wstring name;
    Platform::XML::NodeAttributes parameters;
};
// False, and why in error, for a text larger than kMaxPresetBytes, one that
// is not XML, or one whose document element lacks a "brush-settings-name"
// or a "brush-settings-parameters" child.
bool read_preset_document(const std::string& text, PresetDocument& out, std::string* error);

// The folder "Brush Settings/<kind>" of the application's content (ending
// with "/"); empty when the content folders are not set up.
std::wstring preset_folder(int kindFolderKey);
// The folder's ".xml" files (extension compared exactly), not those of its
// sub-folders, in name order.
std::vector<std::wstring> preset_files_in(const std::wstring& folder);
// The last component of a path, in UTF-8.
std::string file_name_of(const std::wstring& path);
// A file's text, at most kMaxPresetBytes; false, and why, otherwise.
bool read_preset_file(const std::wstring& path, std::string& text, std::string* error);

// The presets of one kind in load order. Read is the kind's reader of a
// file's text (false, and why, for a file it refuses).
template <class Kind, bool (*Read)(const std::string&, Kind*, std::string*)> class SettingsPresetList {
public:
    // Appends the presets of one folder's files (see preset_files_in); a file
    // that cannot be read is skipped and its reason kept in errors().
    void addPresetsFrom(const std::wstring& folder) {
        for (const std::wstring& path : preset_files_in(folder)) {
            std::string text, why;
            Kind loaded(L"", {});
            if (!read_preset_file(path, text, &why) || !Read(text, &loaded, &why)) {
                mErrors.push_back(file_name_of(path) + ": " + why);
                continue;
            }
            mPresets.push_back(std::move(loaded));
        }
    }
    void add(Kind preset) { mPresets.push_back(std::move(preset)); }
    unsigned long count() const { return static_cast<unsigned long>(mPresets.size()); }
    // The preset's name; empty for an index outside the list.
    std::wstring getName(unsigned long index) const {
        return index < mPresets.size() ? mPresets[index].name() : std::wstring();
    }
    // Applies the preset at the index; an index outside the list (a cleared
    // selection included) applies nothing. True when one was applied.
    bool apply(unsigned long index) const {
        if (index >= mPresets.size()) return false;
        mPresets[index].apply();
        return true;
    }
    const std::vector<std::string>& errors() const { return mErrors; }

private:
    std::vector<Kind> mPresets;
    std::vector<std::string> mErrors;
};

// The values of a dynamic speckle preset, in the order they are applied.
struct DynamicDabsSettingsValues {
    float count = 0, thickness = 0, min_thickness = 0;
    short thickness_expression = 0; // the expression popup's item
    bool thickness_invert_data = false;
    float scale_with_size = 0;
    bool hard_edge = false;
    float thickness_clumpiness = 0;
    bool thickness_clumpiness_jitter = false;
    float thickness_clumpiness_scale = 0, opacity_clumpiness = 0;
    bool opacity_clumpiness_jitter = false;
    float opacity_clumpiness_scale = 0;
};

class DynamicDabsSettingsPreset {
public:
    DynamicDabsSettingsPreset(std::wstring name, const DynamicDabsSettingsValues& values)
        : mName(std::move(name)), mValues(values) {}
    const std::wstring& name() const { return mName; }
    const DynamicDabsSettingsValues& values() const { return mValues; }
    // Sets each value through the dynamic speckle panel (and the size panel's
    // scale with size) with the stroke preview held back, then redraws the
    // variant preview once.
    void apply() const;

private:
    std::wstring mName;
    DynamicDabsSettingsValues mValues;
};

// Reads a preset from its file's text; false, and why, as read_preset_document.
bool read_dynamic_dabs_preset(const std::string& text, DynamicDabsSettingsPreset* out, std::string* error);

class DynamicDabsSettingsPresetList
    : public SettingsPresetList<DynamicDabsSettingsPreset, read_dynamic_dabs_preset> {
public:
    // The content folder number of "Dynamic Speckles".
    static constexpr int kPresetFolderKey = 36;
    // Appends the presets of the kind's folder.
    void init() { addPresetsFrom(preset_folder(kPresetFolderKey)); }
    void addPresets() { init(); }
};

// The dynamic speckle panel's presets behind its list source
// "dynamic-speckle-settings-preset", loaded on the first call.
DynamicDabsSettingsPresetList& dynamic_speckle_presets();

} // namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset
