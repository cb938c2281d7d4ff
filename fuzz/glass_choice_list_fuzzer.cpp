// Fuzz target: the list files of the Glass Distortion dialogs' choices (the
// sources, the maps and the qualities) and of Express Texture's sources read
// by their typed lists: any file gives keys of the enumeration, 0 for a text
// naming none, and a selection of an item or none.
#include "databinding/list_data_source.h"
#include "effects/surface/express_texture_choices.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string& glassChoiceListFile() {
    static const std::string path = [] {
        orvella_fuzz::ScratchFolder();
        const std::string folder = w_to_utf8(_AppServices()->getUserFolderPath()) + "data-sources";
        std::filesystem::create_directories(folder);
        return Zantiq::Orvella::DataBinding::ListFiles::path("glass-choice-fuzz");
    }();
    return path;
}

template <class T> void LoadGlassChoiceList(T defaultKey) {
    Zantiq::Orvella::DataBinding::ListDataSource<T> list("glass-choice-fuzz", defaultKey, false);
    list.load();
    list.setSelectedIndex(list.getIndexOfKey(defaultKey));
    const unsigned long selected = list.getSelectedIndex();
    if (selected != Zantiq::Orvella::DataBinding::NoSelection && selected >= list.count())
        std::abort();
    if (selected != Zantiq::Orvella::DataBinding::NoSelection && list.getSelectedKey() != defaultKey)
        std::abort();
    std::wstring text;
    list.toString(text);
    list.fromString(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Fx = Zantiq::Orvella::Effects;
    orvella_fuzz::WriteFile(glassChoiceListFile(), data, size);
    LoadGlassChoiceList(Fx::GlassDistortionUsing::kPaper);
    LoadGlassChoiceList(Fx::GlassDistortionMap::kRefraction);
    LoadGlassChoiceList(Fx::GlassDistortionQuality::kGood);
    LoadGlassChoiceList(Fx::ExpressTextureUsing::kPaper);
    return 0;
}
