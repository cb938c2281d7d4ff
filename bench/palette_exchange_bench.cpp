// Speed of exporting and importing a custom palette package (".box") whose
// 200 buttons each choose another brush variant, beside libzip alone packing
// the same files and unpacking the same package. The export gathers every
// variant's files (the brush made current for each), writes the filtered
// palette and packs; the import unpacks with every entry checked, loads the
// palette, installs the variants as a new category under a unique name and
// points the buttons at it. The plain forms add the files to a new archive
// and write every entry back out, with no checks.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "scratch_content_folders.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "content/content_folders.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "workspace/custom_palettes.h"
#include "workspace/palette_export.h"
#include "workspace/palette_import.h"
#include "platform/file/compression.h"

#include <zip.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace palette_exchange_bench {
namespace {

using namespace Zantiq::Orvella;
namespace fs = std::filesystem;
using Workspace::CustomPalettes;

constexpr int kVariants = 200;

class QuietBrushHost : public BrushLib::IBrushLibraryHost {
public:
    void report(const std::string&) override {}
};

// The category icon the import gives its new category.
class ImageServices final : public Framework::ICombinedServices {
public:
    explicit ImageServices(std::string folder) : mFolder(std::move(folder)) {}
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 1080, 1920}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    std::wstring getImagePath(const std::wstring& name) override { return utf8_to_w(mFolder + "/" + w_to_utf8(name)); }
    std::wstring getImagePath(const std::string& name) override { return utf8_to_w(mFolder + "/" + name); }

private:
    std::string mFolder;
};

// The scratch tree of a library "Bench" of one category of 200 variants, and
// the images the import reads. Made once.
const std::string& Root() {
    static const std::string* const root = [] {
        const std::string base = bench_scratch_root() + "/palette_exchange";
        const std::string category = base + "/app/Resources/Brushes/Bench/Category 0";
        fs::create_directories(category);
        std::ofstream(category + ".jpg") << "icon";
        for (int v = 0; v < kVariants; ++v) {
            BrushDef::BrushDefinition b = Brush::engine_start_brush();
            b.radius = float(4 + v % 40);
            std::ofstream(category + "/Variant " + std::to_string(v) + ".xml") << BrushLib::variant_file_text(b, true);
            std::ofstream(category + "/Variant " + std::to_string(v) + ".jpg") << std::string(2048, char(v));
        }
        fs::create_directories(base + "/images/Brush Controls");
        std::ofstream(base + "/images/Brush Controls/CustomPalCategoryIcon.jpg") << "icon";
        auto* made = new std::string(base);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Root(), ignored);
        });
        return made;
    }();
    return *root;
}

// The content folders on the scratch tree, the library "Bench" open and a
// palette "Tools" with a button per variant, while this lives. The services
// and working folder there were before come back when it goes, and the
// content folders and brush library with `folders`.
struct Setup {
    Setup()
        : services(Root() + "/images"), folders(Root(), host), keptTemp(Workspace::CustomPalUtilities::tempPath()) {
        keptServices = Framework::AppServicesSlot::set(&services);
        Workspace::CustomPalUtilities::setTempPath(Root() + "/work/");
        ready = folders.ready() && BrushLib::open_brush_library(L"Bench", false);
        CustomPalettes& model = CustomPalettes::instance();
        model.DeleteAllPalettes();
        Workspace::CustomPalette* palette = model.Create(Workspace::PaletteRect{}, -1, L"Tools");
        for (int v = 0; v < kVariants; ++v) {
            const std::string name = "Variant " + std::to_string(v);
            auto* command = new Commands::CCmdSetBrush("Bench", "Category 0", name, name);
            auto* icon = new Platform::ImageBuffer();
            const unsigned pixel = 0xff000000u | unsigned(v);
            icon->fromRawPixels(1, 1, &pixel, 0u);
            command->replaceIcon(icon);
            command->setGridRow(short(v / 4));
            command->setGridCol(short(v % 4));
            command->setColSpan(1);
            model.AddObjectButton(palette, command);
        }
        ready = ready && palette->items.size() == size_t(kVariants);
    }
    ~Setup() {
        CustomPalettes::instance().DeleteAllPalettes();
        Workspace::CustomPalUtilities::setTempPath(keptTemp);
        Framework::AppServicesSlot::set(keptServices);
    }
    QuietBrushHost host;
    ImageServices services;
    ScratchContentFolders folders;
    const std::string keptTemp;
    Framework::ICombinedServices* keptServices = nullptr;
    bool ready = false;
};

std::string Package() { return Root() + "/Tools.box"; }

void BM_PaletteExportBox200Brushes(benchmark::State& state) {
    Setup setup;
    if (!setup.ready) return state.SkipWithError("the bench library or palette is not there");
    for (auto _ : state) {
        std::wstring problem;
        if (!Workspace::CustomPalExport(1).writeBox(0, Package(), problem))
            return state.SkipWithError(w_to_utf8(problem).c_str());
    }
}
BENCHMARK(BM_PaletteExportBox200Brushes)->Unit(benchmark::kMillisecond)->Iterations(10);

// The package's contents unpacked once, packed again by libzip alone.
void BM_LibzipPackSameFiles(benchmark::State& state) {
    const std::string folder = Root() + "/unpacked";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    TKvoStringUTF8 from, to;
    from.FromUTF8(Package().c_str());
    to.FromUTF8(folder.c_str());
    if (!fs::exists(Package()) || Compression::Decompress(from, nullptr, to) != 0)
        return state.SkipWithError("run the export first");
    const std::string target = Root() + "/plain.zip";
    for (auto _ : state) {
        int code = 0;
        zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().lexically_relative(folder).generic_string();
            if (entry.is_directory()) zip_dir_add(archive, (name + "/").c_str(), 0);
            else zip_file_add(archive, name.c_str(), zip_source_file(archive, entry.path().c_str(), 0, -1), 0);
        }
        if (zip_close(archive) != 0) return state.SkipWithError("libzip could not write");
    }
}
BENCHMARK(BM_LibzipPackSameFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PaletteImportBox200Brushes(benchmark::State& state) {
    Setup setup;
    if (!setup.ready || !fs::exists(Package())) return state.SkipWithError("run the export first");
    for (auto _ : state) {
        std::wstring problem;
        Workspace::CustomPalImport importer(int(CustomPalettes::instance().palettes().size()));
        if (!importer.importFile(Package(), problem)) return state.SkipWithError(w_to_utf8(problem).c_str());
        if (importer.imported().count(Workspace::CustomPalUtilities::LibraryType::kBrush) == 0)
            return state.SkipWithError("the variants were not installed");
    }
}
BENCHMARK(BM_PaletteImportBox200Brushes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LibzipUnpackSamePackage(benchmark::State& state) {
    if (!fs::exists(Package())) return state.SkipWithError("run the export first");
    const std::string folder = Root() + "/plain-out";
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        zip_t* archive = zip_open(Package().c_str(), ZIP_RDONLY, nullptr);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
            const fs::path path = fs::path(folder) / name;
            if (!name.empty() && name.back() == '/') {
                fs::create_directories(path);
                continue;
            }
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary);
            zip_file_t* in = zip_fopen_index(archive, zip_uint64_t(i), 0);
            for (zip_int64_t n; (n = zip_fread(in, buffer.data(), buffer.size())) > 0;) out.write(buffer.data(), n);
            zip_fclose(in);
        }
        zip_discard(archive);
    }
}
BENCHMARK(BM_LibzipUnpackSamePackage)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace palette_exchange_bench
