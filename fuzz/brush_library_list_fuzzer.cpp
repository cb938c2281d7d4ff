// The saved list of a brush library's variant libraries, with the variant
// chosen last: any bytes as that file, then the library opened at start-up
// and closed again. The library opens whatever the file holds.
#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include "support/current_brush.h"
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using namespace Zantiq::Orvella;

// Reports of a damaged file are expected; they are not printed for every input.
class QuietHost : public BrushLib::IBrushLibraryHost {
public:
    void report(const std::string&) override {}
};

// A scratch application tree with one library of two categories, and the
// content folders on it; made once.
const std::string& Workspace() {
    static const std::string* const workspace = [] {
        const std::string root = orvella_fuzz::ScratchFolder();
        const std::string brushes = root + "/app/Resources/Brushes/Lib/";
        BrushDef::BrushDefinition airbrush = Brush::engine_start_brush();
        airbrush.dab_type = 13; // computed while painting: no dab to build here
        const std::string text = BrushLib::variant_file_text(airbrush, true);
        for (const char* file : {"Cat/One.xml", "Cat/Two.xml", "Other/Three.xml", "Cat.jpg", "Other.jpg"})
            orvella_fuzz::WriteFile(brushes + file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Content::ContentRoots roots{utf8_to_w(root + "/app/"), utf8_to_w(root + "/app/Resources/"),
                                    utf8_to_w(root + "/data/")};
        if (Content::ContentsManager::GetInstance()->Initialize(roots, Content::kResetNone) != 0) std::abort();
        return new std::string(
            w_to_utf8(Content::ContentsManager::GetInstance()->GetPath(Content::ContentDomain::Workspace)));
    }();
    return *workspace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietHost host;
    Registered<BrushLib::IBrushLibraryHost>::set(&host);
    const std::string folder = Workspace() + "Library Preferences/";
    orvella_fuzz::WriteFile(folder + "brush-variant-library-list.xml", data, size);
    {
        BrushLib::BrushLibraryState state;
        BrushLib::BrushLibrariesOfProgram().state.lend(&state);
        if (!BrushLib::open_brush_library(L"Lib", false)) std::abort();
        if (!BrushLib::State().installed_variant.size()) std::abort();
        BrushLib::close_brush_libraries();
        BrushLib::BrushLibrariesOfProgram().state.lend(nullptr);
    }
    engine_context() = Brush::EngineContext{};
    active_brush() = Brush::ActiveBrush{};
    return 0;
}
