/*
 * Keeps one process-wide set of feature names and answers whether a name is in it. The set lives
 * in a single object that Instance creates empty on demand, so a lookup, an added name or a loaded
 * file can each be the call that creates it. staticFeaturesInitialize stands apart: it fills a set
 * the caller owns, which takes effect once it is handed to setFeaturesEnabled.
 */
#include "app/feature.h"

#include "platform/strings/kvo_string.h"
#include "platform/xml/xml_document.h"
#include "utility/file_type_table.h"

#include <memory>

namespace Zantiq::Orvella::App {
namespace {

// Returns the slot by reference so that Finalize can empty it and Instance can fill the same one
// again.
std::unique_ptr<Feature>& instanceSlot() {
    static std::unique_ptr<Feature> instance;
    return instance;
}

} // namespace

// The slot keeps ownership, so a pointer obtained here dangles after Finalize.
Feature* Feature::Instance() {
    std::unique_ptr<Feature>& slot = instanceSlot();
    if (!slot) slot = std::make_unique<FeatureMapAccessor>();
    return slot.get();
}

bool Feature::Enabled(const std::string& name) {
    return Instance()->Enabled_Internal(name);
}

bool Feature::Enabled_Internal(const std::string& name) const {
    return mNames.count(name) != 0;
}

// The file is applied as changes to the current set: names it does not mention keep their state.
// Both failure checks come before the set is touched.
bool Feature::LoadSet(const TKvoStringUTF8& path) {
    Platform::XML::Document document;
    if (!document.load(path) || document.root == nullptr) return false;
    std::set<std::string>& names = Instance()->mNames;
    for (const Platform::XML::Node* child : document.root->children) {
        if (child->name != "feature") continue;
        const std::string key = child->attributes.contains("key") ? child->attributes["key"] : std::string();
        // The comparison is exact, so "True", "1" or a missing attribute counts as off and removes
        // a name that was enabled earlier.
        const bool on = child->attributes.contains("enabled") && child->attributes["enabled"] == "true";
        if (on)
            names.insert(key);
        else
            names.erase(key);
    }
    return true;
}

void Feature::Enable(const std::string& name) {
    Instance()->mNames.insert(name);
}

void Feature::Finalize() {
    instanceSlot().reset();
}

// Names added earlier by Enable or LoadSet are lost unless they are in names too, so this belongs
// before those calls.
void setFeaturesEnabled(const std::set<std::string>& names) {
    Feature::Instance()->mNames = names;
}

} // namespace Zantiq::Orvella::App

void staticFeaturesInitialize(std::set<std::string>& names) {
    // The file types' own features come from their table.
    static const char* const kEdition[] = {
        "UserContent",
        "BrushesOutsideBundle", "Scripting", "SelectionPortfolio", "ImagePortfolio", "PatternLibrary",
        "NozzleLibrary", "FlowMapLibrary", "OrvellaPresets", "LightingLibrary", "BrushLooks",
        "WeavingsLibrary", "GradientsLibrary", "LayerGroups", "PluginsCode", "PluginsLoad",
        "QuickDrawFunctions", "ClassicAutoPainting", "DocumentsRecovery", "LegacyDocumentWindow",
        "DragAcceptFiles", "Welcome-Book", "ColorMixerPersistData", "LoadTemplatesFolder",
        "libraries-drag-and-drop", "BrushLinkedToContent",
    };
    // The count has to be changed together with the table, so an entry dropped or added by
    // accident stops the build.
    static_assert(std::size(kEdition) == 26);
    for (const std::string& name : Zantiq::Orvella::Utility::FileTypeFeatures()) names.insert(name);
    for (const char* name : kEdition) names.insert(name);
}
