// The start-once fixture of the reference and lens layer Program tests,
// shared by the files that add cases to the suite: a painted layer, pixel
// reads, the Layers menu's lens pick, commands and a save and reopen.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/plugin_layer_commands.h"
#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "fileio/native_records.h"
#include "fileio/riff_document.h"
#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

namespace program_reference_layers_test {

namespace Ops = Zantiq::Orvella::LayerOps;

inline constexpr uint32_t kClear = 0xFF000000u;

// The document written in the native format (into `written` when given) and
// read back.
inline Zantiq::Orvella::FileIO::RiffReadResult SavedAndReopened(Zantiq::Orvella::Picture::canvas* doc, std::string* written = nullptr) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    std::string error;
    EXPECT_TRUE(Zantiq::Orvella::FileIO::write_RIFF(out, doc, {}, error)) << error;
    const std::string bytes = out.str();
    if (written != nullptr) *written = bytes;
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    Zantiq::Orvella::FileIO::RiffReadResult read = Zantiq::Orvella::FileIO::open_RIFF(in, long(bytes.size()), TKvoStringUTF8(), {});
    EXPECT_NE(read.document, nullptr) << read.error;
    return read;
}

class ProgramReferenceLayers : public app_test::DocumentProgramTest {
protected:
    // A new layer with an opaque 8 x 4 block at (10, 20) whose column x and
    // row y hold colour 10 x + 1000 y.
    Zantiq::Orvella::Picture::layer* PaintedLayer() {
        EXPECT_EQ(Command("MenuLayers|New_Layer"), "");
        auto* l = dynamic_cast<Zantiq::Orvella::Picture::layer*>(doc->selected_cruiser);
        if (l == nullptr) return nullptr;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const unsigned int word = unsigned(10 * x + 1000 * y);
                EXPECT_TRUE(
                    Zantiq::Orvella::Picture::tile_store::put_row(l->pixel_db.get(), 20 + y - l->v, 10 + x - l->h, 1, &word));
            }
        return l;
    }
    static uint32_t At(Zantiq::Orvella::Picture::picture* p, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row_extended(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }
    // The pixels of (10, 10) to (100, 80), row after row.
    static std::vector<uint32_t> Area(Zantiq::Orvella::Picture::picture* p) {
        std::vector<uint32_t> out;
        for (int y = 10; y < 80; ++y)
            for (int x = 10; x < 100; ++x) out.push_back(At(p, x, y));
        return out;
    }
    // The Layers menu's "Sample Lens" entry picked; the new lens, or null.
    Zantiq::Orvella::Picture::cruiser_plugin* SampleLensFromTheLayersMenu() {
        auto* kinds = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
                Zantiq::Orvella::App::kPluginLayerKindsList, false));
        EXPECT_NE(kinds, nullptr);
        if (kinds == nullptr) return nullptr;
        const unsigned long row = kinds->getIndexOfValue(L"Sample Lens");
        EXPECT_LT(row, kinds->count());
        // As the menu runs a pick: the list's item command with the entry's number.
        const std::string command = kinds->getItemCommand();
        EXPECT_TRUE(execute_command(command, CMDParams(7, short(row + 1), command, std::string(), command)));
        return dynamic_cast<Zantiq::Orvella::Picture::cruiser_plugin*>(doc->selected_cruiser);
    }
    Zantiq::Orvella::Picture::layer* Current() { return dynamic_cast<Zantiq::Orvella::Picture::layer*>(doc->selected_cruiser); }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    // A set_transform line scaling by two about the document point (10, 20).
    static std::string DoubleSize() {
        return "set_transform retain_mask 0 interpolation 0 source_x 0 source_y 0 forwards_xx 2 "
               "forwards_xy 0\n"
               "settransform2 forwards_yx 0 forwards_yy 2 backwards_xx 0.5 backwards_xy 0\n"
               "settransform3 backwards_yx 0 backwards_yy 0.5 dest_x 10 dest_y 20\n";
    }
};

} // namespace program_reference_layers_test
