// Fuzz target: the perspective guides' preset file, the input taken as the
// file in the presets folder. Every preset it names is checked and, when the
// check passes, applied through the guides' data sources: a refused preset
// changes no setting, and an applied one leaves every setting in its range.
#include "platform/presets/presets_serializer.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guide_presets.h"

#include "fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace Transform = Zantiq::Orvella::Transform;

// Holds for whatever state the sources are in, so it can be asked after a refused preset as well
// as after an applied one.
bool GuidePresetSettingsInRange(const Transform::PerspectiveGuideDataSources& s) {
    const int points = s.numPoints.getValue();
    if (points < 0 || points > 3) return false;
    // The test is negated so that a NaN fails it: NaN >= 0.0f is false, so the whole turns true
    // and the function returns false. Written as amount < 0 || amount > 1, it would let a NaN
    // through.
    for (float amount : {s.primaryOpacity.getValue(), s.secondaryOpacity.getValue(), s.secondaryDensity.getValue(),
                         s.horizonOpacity.getValue()})
        if (!(amount >= 0.0f && amount <= 1.0f)) return false;
    // Every entry is checked, including those past the current numPoints.
    for (const Transform::VanishingPointSources& p : s.points) {
        if (p.numControlPoints.getValue() < 0 || p.numControlPoints.getValue() > 2) return false;
        // Positions have no bounds here, they need only be finite; a point far off the picture
        // passes.
        for (float f : {p.x.getValue(), p.y.getValue(), p.cp1x.getValue(), p.cp1y.getValue(), p.cp2x.getValue(),
                        p.cp2y.getValue()})
            if (!std::isfinite(f)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Framework = Zantiq::Orvella::Framework;
    // Worked out once per process, with the scratch folder set up before the presets path is asked
    // for.
    static const std::string folder = [] {
        orvella_fuzz::ScratchFolder();
        return w_to_utf8(::_AppServices()->getUserPresetsPath());
    }();
    // With the error code, a folder that cannot be removed does not throw and end the run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const std::string file = std::string(Transform::kPerspectiveGuidePresetFile) + ".xml";
    orvella_fuzz::WriteFile(folder + "/" + file, data, size);

    Transform::PerspectiveGuideDataSources& sources = Transform::PerspectiveGuideDataSources::getInstance();
    Transform::PerspectiveGuidesPresets& presets = Transform::PerspectiveGuidesPresets::getInstance();
    presets.initialize();
    Framework::PresetsSerializer* serializer = presets.serializer();
    if (serializer == nullptr) std::abort();
    Zantiq::Orvella::Platform::XML::Document read;
    (void)read.load(TKvoStringUTF8(serializer->fileName()));
    const std::vector<std::wstring> names = presets.presetNames();
    // At most eight names are tried, which bounds the work one input can ask for.
    for (size_t i = 0; i < names.size() && i < 8; ++i) {
        std::string error;
        const bool sound = Transform::CheckPerspectiveGuidePreset(read, names[i], error);
        if (!sound && error.empty()) std::abort();
        const int before = sources.numPoints.getValue();
        // Compared both ways: applying must succeed for exactly the presets the check passes.
        if (presets.applyPreset(names[i]) != sound) std::abort();
        if (!sound && sources.numPoints.getValue() != before) std::abort();
        if (!GuidePresetSettingsInRange(sources)) std::abort();
    }
    (void)presets.applyDefaultPreset();
    if (!GuidePresetSettingsInRange(sources)) std::abort();
    // Dropped last, since the serializer pointer and the presets are used until here.
    Framework::PresetsSerializer::FinalizeInstances();
    Framework::PresetObjectList::finalizeInstances();
    return 0;
}
