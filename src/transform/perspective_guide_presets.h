// Named presets of the perspective guides, kept in the preset file
// "PropertyBar-PerspectiveGuides-Preset" of the workspace's presets folder:
// the list the property bar shows, applying a chosen one, adding and deleting
// the user's own, and the default preset that sets a canvas's guides up the
// first time. The file is outside input: a preset is checked whole (every
// setting one of the guides', every number in its range) before any of it
// is applied.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/services/framework_forward.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::XML {
class Document;
}

namespace Zantiq::Orvella::Transform {

inline constexpr const char* kPerspectiveGuidePresetFile = "PropertyBar-PerspectiveGuides-Preset";

// Checks the preset file's settings list and the named preset's values:
// false, with `error` saying what is wrong, when the list names a setting
// that is not the guides' or a value is no number of its setting's range.
bool CheckPerspectiveGuidePreset(const Platform::XML::Document& file, const std::wstring& preset, std::string& error);

class PerspectiveGuidesPresets {
public:
    static PerspectiveGuidesPresets& getInstance();
    PerspectiveGuidesPresets();
    ~PerspectiveGuidesPresets();
    PerspectiveGuidesPresets(const PerspectiveGuidesPresets&) = delete;
    PerspectiveGuidesPresets& operator=(const PerspectiveGuidesPresets&) = delete;

    // Rebuilds the list from the workspace's preset file; at start-up and at
    // every workspace switch.
    void initialize();
    void updateMenuContent();
    // Whether the file holds presets the user may delete.
    bool hasUserPreset();
    // Asks a name and keeps the guides' current settings under it.
    void addPreset();
    // Deletes the preset chosen in the list, when it is the user's own.
    void deletePreset();
    // Applies the named preset through the data sources, so that it reaches
    // the main canvas's guides; false, said in an alert, when it is missing
    // or refused by its check.
    bool applyPreset(const std::wstring& name);
    bool applyDefaultPreset();

    const std::vector<std::wstring>& presetNames() const { return mPresetNames; }
    DataBinding::ListDataSource<short>& entries() { return mEntries; }
    // The serializer of the workspace's preset file, which starts as the
    // shipped file when missing; null without a presets folder.
    Framework::PresetsSerializer* serializer() const;

private:
    class SelectionListener;
    void onPresetChosen();

    std::vector<std::wstring> mPresetNames;
    DataBinding::ListDataSource<short> mEntries;
    std::unique_ptr<SelectionListener> mListener;
    bool mRebuilding = false;
};

// The menu commands "PerspectiveGuidesPresets|Add" and "|Delete".
void AttachPerspectiveGuidePresets();

} // namespace Zantiq::Orvella::Transform
