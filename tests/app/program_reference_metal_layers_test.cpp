// The liquid metal (dodovi varud) layer in the started program, in the suite of
// plug-in layers: made from its Plugins item with its starting drop, its
// field in the base picture and its metal drawn as the plug-in's own
// drawing over memory draws it; unchanged by paint beneath and by the
// thread count; saved and reopened byte for byte; a damaged block keeps the
// pixels with one alert; committed and undone.
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/builtin/metaball_layer.h"
#include "plugins/host/metaball_host_suite.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layers.h"
#include "platform/classic/memory.h"
#include "program_reference_layers_fixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_reference_layers_test {
namespace metal {

namespace Metal = Zantiq::Orvella::Plugins::Builtin::DodoviVarud;
namespace Host = Zantiq::Orvella::Plugins::Host;

Picture::cruiser_plugin* FirstMetalLayer(Picture::canvas* c) {
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(q))) return p;
    return nullptr;
}

std::vector<uint8_t> Block(Picture::cruiser_plugin* l) {
    if (l == nullptr || l->plugin_data == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*l->plugin_data);
    return {bytes, bytes + GetHandleSize(l->plugin_data)};
}

std::vector<uint32_t> Plane(RIP::IPictureDatabase* db, int rows, int columns) {
    std::vector<uint32_t> out(size_t(rows) * size_t(columns));
    for (int y = 0; y < rows; ++y)
        EXPECT_TRUE(tile_store::get_row(db, y, 0, columns, out.data() + size_t(y) * size_t(columns)));
    return out;
}

// A new layer of that size drawn in memory, as the plug-in draws it: its
// starting metaballs in a cleared field, shaded from `map` (map 1 without
// one).
std::vector<uint32_t> DrawnInMemory(int16_t rows, int16_t columns, std::vector<uint32_t>& field,
                                    const MetaballMap* map = nullptr) {
    field.assign(size_t(rows) * size_t(columns), 0);
    std::vector<uint32_t> pixels(field.size(), kMetaballClearPixel);
    LiquidMemoryPicture base, result;
    std::vector<uint32_t> rows3(3 * (size_t(columns) + 1));
    MetaballLinks balls;
    metaball_list_init(&balls);
    Metaball start[Metal::kStartingMetaballs];
    Metal::starting_metaballs(rows, columns, start);
    MetaballCanvas c;
    metaball_bind_memory(&c, &base, &result, field.data(), pixels.data(), rows, columns, rows3.data(), &balls);
    EXPECT_EQ(metaball_clear_field(&c.field, c.rowval1), kXqzNoError);
    for (Metaball& b : start) {
        metaball_list_append(&balls, &b);
        EXPECT_EQ(metaball_add_in(&c.field, &b, c.rowval1), kXqzNoError);
    }
    const std::vector<uint32_t>& pixels1 = Host::metal_map_pixels(1);
    const MetaballMap first{Host::kMetalMapSize, Host::kMetalMapSize, pixels1.data()};
    c.map = map != nullptr ? map : &first;
    const MetaballSettings s = metaball_initial_settings();
    const XqzRect whole{0, 0, rows, columns};
    EXPECT_EQ(metaball_draw(&c, &s, &whole), kXqzNoError);
    return pixels;
}

std::vector<uint8_t> StartingBlock(int16_t rows, int16_t columns) {
    MetaballLinks balls;
    metaball_list_init(&balls);
    Metaball start[Metal::kStartingMetaballs];
    Metal::starting_metaballs(rows, columns, start);
    for (Metaball& b : start) metaball_list_append(&balls, &b);
    std::vector<uint8_t> block(size_t(metaball_block_size(Metal::kStartingMetaballs)));
    const MetaballSettings s = metaball_initial_settings();
    metaball_write_block(&s, &balls, block.data());
    return block;
}

} // namespace metal

TEST_F(ProgramReferenceLayers, TheMetalLayerDrawsItsDropFromItsFieldSavesWithItCommitsAndUndoes) {
    using namespace metal;
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    const int steps = Steps();
    ASSERT_EQ(Command("Plugins|Rorora_Revaz"), "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(Steps(), steps + 1) << "the layer's making is one undo step";
    ASSERT_EQ(lens->width, doc->width);
    ASSERT_EQ(lens->height, doc->height);
    const int16_t rows = lens->height, columns = lens->width;

    // The block: the settings and the six starting metaballs, big-endian.
    const std::vector<uint8_t> block = Block(lens);
    EXPECT_EQ(block, StartingBlock(rows, columns));
    ASSERT_EQ(block.size(), 40u + 28u * 6u);
    EXPECT_EQ(block[7], 6);

    // The field and the metal, exactly as the drawing over memory makes them.
    Picture::picture* base = Host::floater_base_picture(lens);
    ASSERT_NE(base, nullptr);
    std::vector<uint32_t> field;
    const std::vector<uint32_t> drawn = DrawnInMemory(rows, columns, field);
    EXPECT_EQ(Plane(base->pixel_db.get(), rows, columns), field);
    const std::vector<uint32_t> pixels = Plane(lens->pixel_db.get(), rows, columns);
    EXPECT_EQ(pixels, drawn);
    EXPECT_EQ(At(lens, columns / 2, rows / 2) >> 24, 0u) << "opaque metal at the drop's middle";
    EXPECT_EQ(At(lens, 2, 2), kClear) << "clear far from it";

    // Metal that only reflects its map shows nothing of what lies beneath:
    // paint there renders nothing again (a mark laid on the layer stays);
    // drawn whole, at any thread count, it is the same metal.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    ASSERT_EQ(doc->selected_cruiser, nullptr) << "strokes go on the canvas beneath";
    const uint32_t mark = 0x00123456u;
    ASSERT_TRUE(tile_store::put_row(lens->pixel_db.get(), 2, 2, 1, &mark));
    const int threads = omp_get_max_threads();
    for (int n : {1, 3, 8}) {
        omp_set_num_threads(n);
        const std::string y = std::to_string(40 + 10 * n);
        ASSERT_EQ(Play("stroke" + std::to_string(n) + ".txt",
                       "stroke_start\npnt x 20 y " + y + " time 100 prs 1\npnt x " + std::to_string(columns - 20) +
                           " y " + y + " time 101 prs 1\nstroke_end\n"),
                  "");
        EXPECT_EQ(At(lens, 2, 2), mark);
        Rect whole{0, 0, rows, columns};
        Host::pf_render(lens, &whole);
        ASSERT_EQ(Plane(lens->pixel_db.get(), rows, columns), drawn) << n << " threads";
        ASSERT_TRUE(tile_store::put_row(lens->pixel_db.get(), 2, 2, 1, &mark));
    }
    omp_set_num_threads(threads);
    Rect all{0, 0, rows, columns};
    Host::pf_render(lens, &all);

    // Saved and reopened: the block, the field and the pixels, byte for byte.
    FileIO::RiffReadResult read = SavedAndReopened(doc);
    ASSERT_NE(read.document, nullptr);
    Picture::cruiser_plugin* back = FirstMetalLayer(read.document);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Block(back), block);
    Picture::picture* back_base = Host::floater_base_picture(back);
    ASSERT_NE(back_base, nullptr);
    EXPECT_EQ(Plane(back_base->pixel_db.get(), rows, columns), field);
    EXPECT_EQ(Plane(back->pixel_db.get(), rows, columns), drawn);
    FileIO::dispose_document(read.document);

    // A block whose count asks for more metaballs than it holds is refused
    // before anything is drawn: the layer keeps its pixels, the user is told
    // once; so is a metaball of smoothness 0.
    for (const auto& damage : {std::pair<size_t, char>{7, 7}, {36 + 16, 0}}) {
        const char was = (*lens->plugin_data)[damage.first];
        if (damage.first == 36 + 16) std::memset(*lens->plugin_data + 36 + 16, 0, 4);
        else (*lens->plugin_data)[damage.first] = damage.second;
        const size_t told = alerts.texts.size();
        Rect whole{0, 0, rows, columns};
        Host::pf_render(lens, &whole);
        EXPECT_EQ(Plane(lens->pixel_db.get(), rows, columns), drawn);
        EXPECT_EQ(alerts.texts.size(), told + 1);
        std::memcpy(*lens->plugin_data, block.data(), block.size());
        (void)was;
    }
    alerts.texts.clear();

    // Refraction: the metal shows the paper beneath, moved by its slope.
    auto set_block = [&](size_t at, std::vector<uint8_t> bytes) {
        std::memcpy(*lens->plugin_data, block.data(), block.size());
        std::memcpy(*lens->plugin_data + at, bytes.data(), bytes.size());
        Rect whole{0, 0, rows, columns};
        Host::pf_render(lens, &whole);
    };
    set_block(32, {0, 1, 0, 0});
    EXPECT_EQ(At(lens, columns / 2, rows / 2), 0x00FFFFFFu);
    EXPECT_NE(drawn[size_t(rows / 2) * size_t(columns) + size_t(columns / 2)], 0x00FFFFFFu);
    // Refracting metal follows paint beneath it.
    const std::string middle = std::to_string(rows / 2);
    ASSERT_EQ(Play("through.txt", "stroke_start\npnt x 20 y " + middle + " time 100 prs 1\npnt x " +
                                      std::to_string(columns - 20) + " y " + middle +
                                      " time 101 prs 1\nstroke_end\n"),
              "");
    EXPECT_NE(At(lens, columns / 2, rows / 2), 0x00FFFFFFu) << "the stroke shows through the drop";
    // The map after the host's (metal type 5): the clone source, or map 1
    // without one.
    Picture::picture* source = Picture::clone_source;
    Picture::clone_source = nullptr;
    set_block(8, {0, 5});
    EXPECT_EQ(Plane(lens->pixel_db.get(), rows, columns), drawn);
    Picture::clone_source = doc;
    set_block(8, {0, 5});
    const std::vector<uint32_t> beneath = Plane(doc->pixel_db.get(), doc->height, doc->width);
    const MetaballMap cloned{doc->height, doc->width, beneath.data()};
    std::vector<uint32_t> unused;
    const std::vector<uint32_t> cloned_shown = Plane(lens->pixel_db.get(), rows, columns);
    EXPECT_EQ(cloned_shown, DrawnInMemory(rows, columns, unused, &cloned));
    EXPECT_NE(cloned_shown, drawn);
    Picture::clone_source = source;
    EXPECT_TRUE(alerts.texts.empty());
    set_block(0, {});
    ASSERT_EQ(Plane(lens->pixel_db.get(), rows, columns), drawn);

    // Committed: an image layer with the metal's pixels; undone, the metal
    // layer again; the strokes and the making undone, no metal layer.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, lens, true, false);
    ASSERT_EQ(doc->selected_cruiser, lens);
    const uint32_t shown = At(lens, columns / 2, rows / 2);
    ASSERT_EQ(Play("commit.txt", "commit_to_floater\n"), "");
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    EXPECT_EQ(At(plain, columns / 2, rows / 2) & 0x00FFFFFFu, shown & 0x00FFFFFFu);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_NE(FirstMetalLayer(doc), nullptr);
    // The four strokes, then the making.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(FirstMetalLayer(doc), nullptr);
}

} // namespace program_reference_layers_test

namespace program_reference_layers_test {

// The fuzz target's seeds: the save objects of a document with one metal
// layer, as made and damaged (ORVELLA_METAL_SEEDS names the folder).
// The Layers menu lists the metal layer by what it shows, Liquid Metal, and
// a layer made from that entry carries the name; no entry keeps the
// plug-in's identifying name, which says nothing of what it does.
TEST_F(ProgramReferenceLayers, TheMetalLayerIsListedAndNamedLiquidMetal) {
    auto* kinds = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(Zantiq::Orvella::App::kPluginLayerKindsList,
                                                                           false));
    ASSERT_NE(kinds, nullptr);
    std::vector<std::wstring> listed;
    for (unsigned long i = 0; i < kinds->count(); ++i) listed.push_back(kinds->getValueAtIndex(i));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), L"Dodovi Varud"), 0);
    const unsigned long row = kinds->getIndexOfValue(L"Liquid Metal");
    ASSERT_LT(row, kinds->count());
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    const std::string command = kinds->getItemCommand();
    ASSERT_TRUE(execute_command(command, CMDParams(7, short(row + 1), command, std::string(), command)));
    auto* made = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->name.GetUTF8()).rfind("Liquid Metal", 0), 0u) << made->name.GetUTF8();
    EXPECT_EQ(metal::Block(made), metal::StartingBlock(made->height, made->width)) << "a metal layer";
}

TEST_F(ProgramReferenceLayers, DISABLED_WriteMetalFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_METAL_SEEDS");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(Command("Plugins|Rorora_Revaz"), "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    const std::vector<uint8_t> made = metal::Block(lens);
    struct Seed {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
        size_t keep; // 0: the whole block
    } seeds[] = {{"metal_new", 0, {}, 0},
                 {"metal_count_beyond_records", 4, {0, 0, 0, 9}, 0},
                 {"metal_smoothness_0", 36 + 16, {0, 0, 0, 0}, 0},
                 {"metal_refraction_half", 32, {0, 0, 0x80, 0}, 0},
                 {"metal_handles_no_trailer", 0, {1}, made.size() - 4},
                 {"metal_short_header", 0, {}, 30}};
    for (const Seed& seed : seeds) {
        std::vector<uint8_t> block = made;
        std::copy(seed.bytes.begin(), seed.bytes.end(), block.begin() + std::ptrdiff_t(seed.at));
        if (seed.keep != 0) block.resize(seed.keep);
        SetHandleSize(lens->plugin_data, Size(block.size()));
        std::memcpy(*lens->plugin_data, block.data(), block.size());
        std::string bytes;
        FileIO::RiffReadResult read = SavedAndReopened(doc, &bytes);
        if (read.document != nullptr) FileIO::dispose_document(read.document);
        const std::string kind = std::string(1, char(std::strlen(metal::Metal::kIdentifier))) + metal::Metal::kIdentifier;
        const size_t at = bytes.find(kind);
        ASSERT_NE(at, std::string::npos);
        const auto* object = reinterpret_cast<const uint8_t*>(bytes.data()) + at - 2;
        const uint8_t* size_at = object + FileIO::kPluginPackSizeAt;
        const size_t length = FileIO::kPluginSaveBytes + (size_t(size_at[0]) << 24 | size_t(size_at[1]) << 16 |
                                                          size_t(size_at[2]) << 8 | size_t(size_at[3]));
        std::ofstream(std::string(folder) + "/" + seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(object), std::streamsize(length));
    }
}

} // namespace program_reference_layers_test
