// Presets files of the user's presets folder: names, selecting, storing and
// deleting presets of any file, then the write at shut-down. Whatever the file
// says, nothing outside the presets folder is read or written.
#include "platform/presets/presets_serializer.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Framework;
    static const std::string folder = [] {
        orvella_fuzz::ScratchFolder();
        return w_to_utf8(_AppServices()->getUserPresetsPath());
    }();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    orvella_fuzz::WriteFile(folder + "/Fuzz.xml", data, size);

    PresetsSerializer* presets = PresetsSerializer::Instance("Fuzz");
    if (!presets) std::abort();
    std::vector<Zantiq::Orvella::DataBinding::WString> names;
    presets->GetPresetListNames(&names);
    presets->GetProtectedPresetListNames(&names);
    std::vector<std::string> sources;
    presets->GetPresetDataSourceNames(&sources);
    presets->SelectNamedPreset(presets->getDefault());
    for (size_t i = 0; i < names.size() && i < 8; ++i)
        presets->SelectNamedPreset(names[i]);
    presets->AddNamedPreset(L"fuzz");
    presets->AddPresetDataSourceName("fuzz-source");
    if (!names.empty()) presets->DeleteNamedPreset(names.front());
    (void)PresetObjectList::instance(presets->id())->getPresetSources();
    PresetsSerializer::FinalizeInstances();
    PresetObjectList::finalizeInstances();

    // Only the presets folder may have been written to.
    for (const auto& entry : std::filesystem::directory_iterator(orvella_fuzz::ScratchFolder()))
        if (entry.path().filename().string().rfind("XDG_", 0) != 0) std::abort();
    return 0;
}
