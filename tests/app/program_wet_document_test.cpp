// One document holding every wet medium, saved in the native format by the
// started program and opened again: a watercolour layer still wet from a
// Runny Wash stroke, a liquid-ink layer painted by a liquid-ink brush with its
// own threshold, amount and lighting, and impasto depth on the canvas under a
// lighting of two lights. The reopened document gives back the same bytes of
// every plane and record, the same wet state (the wet rectangle taken from the
// water), the same composite, and the same file when saved again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/emap.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "wet/liquid_ink_layer.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Utility = Zantiq::Orvella::Utility;

namespace program_wet_document_test {

using Words = std::vector<uint32_t>;

const char* const kLighting =
    "impasto_lighting amount 150 picture 4096 shine 2500 refl 0 exposure  1.000 nlights 2\n"
    "light brightness  1.500 conc 6 dir_x  0.600 dir_y -0.300 dir_z  0.700 red  1.000 green  0.700 blue  0.400\n"
    "light brightness  0.700 conc 20 dir_x -0.500 dir_y  0.500 dir_z  0.700 red  0.300 green  0.600 blue  1.000\n"
    "end_impasto_lighting\n";

std::string Stroke(int x0, int y0, int dx, int n, const char* pressure) {
    std::ostringstream s;
    s << "stroke_start\n";
    for (int i = 0; i < n; ++i)
        s << "pnt x " << x0 + dx * i << ".0 y " << y0 + i << ".0 time " << 100 + i << " prs " << pressure << "\n";
    s << "stroke_end\n";
    return s.str();
}

Words Plane(RIP::IPictureDatabase* db, int width, int height) {
    Words out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        EXPECT_TRUE(tile_store::get_row(db, y, 0, width, out.data() + size_t(y) * size_t(width)));
    return out;
}

std::array<int, 4> Edges(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

size_t NonZero(const Words& w) {
    size_t n = 0;
    for (uint32_t v : w) n += v != 0;
    return n;
}

// Everything of a document that the file must give back.
struct LayerState {
    int16_t kind = 0;
    std::array<int, 4> bounds{};
    int16_t h = 0, v = 0, width = 0, height = 0;
    uint16_t opacity = 0;
    int16_t composite_method = 0;
    std::string name;
    std::vector<Words> planes; // pixel, water, depth and wet planes, empty when absent
    std::array<int, 4> wet_rect{}; // top, left, bottom, right
    int dry = -1, flow_type = -1;
    std::array<uint8_t, 54> ink{};
    bool operator==(const LayerState&) const = default;
};

struct DocumentState {
    Words pixels, depth, composite;
    std::vector<uint8_t> lighting;
    bool impasto_enabled = false;
    std::vector<LayerState> layers;
    bool operator==(const DocumentState&) const = default;
};

DocumentState Snapshot(Picture::canvas* c) {
    DocumentState s;
    s.pixels = Plane(c->pixel_db.get(), c->width, c->height);
    if (c->depth_db.valid()) s.depth = Plane(c->depth_db.get(), c->width, c->height);
    s.composite.resize(size_t(c->width) * size_t(c->height));
    for (int y = 0; y < c->height; ++y)
        EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
            c, y, 0, c->width, s.composite.data() + size_t(y) * c->width));
    if (c->impasto != nullptr) {
        Picture::packed_emap_impasto record;
        c->impasto->pack_values(&record);
        s.lighting.assign(record.bytes, record.bytes + Picture::packed_emap_impasto::kSize);
    }
    s.impasto_enabled = c->impasto_enabled;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
        auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(q));
        if (l == nullptr) continue;
        LayerState ls;
        ls.kind = l->kind;
        ls.bounds = Edges(l->bounds);
        ls.h = l->h;
        ls.v = l->v;
        ls.width = l->width;
        ls.height = l->height;
        ls.opacity = l->opacity;
        ls.composite_method = l->composite_method;
        ls.name = l->name.GetUTF8() ? l->name.GetUTF8() : "";
        for (const Picture::picture_database* db : {&l->pixel_db, &l->water_db, &l->depth_db, &l->wet_db})
            ls.planes.push_back(db->valid() ? Plane(db->get(), l->width, l->height) : Words{});
        if (water_color_layer* w = as_water_color_layer(l)) {
            ls.wet_rect = Edges(w->wet_rect);
            ls.dry = w->dry;
            ls.flow_type = w->flow_type;
        }
        if (liquid_ink_layer* ink = as_liquid_ink_layer(l)) pack_liquid_ink_parameters(*ink, ls.ink);
        s.layers.push_back(std::move(ls));
    }
    return s;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProgramWetDocument : public app_test::DocumentProgramTest {
protected:
    // Raised paint: ridges across the canvas's depth plane.
    void Ridges(Picture::canvas* c) {
        ASSERT_TRUE(c->depth_db.valid());
        std::vector<uint32_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = 0x8000 + uint32_t(((x + y / 2) % 24) * 90);
            ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, c->width, row.data()));
        }
    }
    template <class T> T* Find(Picture::canvas* c, T* (*as)(Picture::cruiser*)) {
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            if (T* found = as(Picture::cruiser::FromLink(q))) return found;
        return nullptr;
    }
};

TEST_F(ProgramWetDocument, EveryWetMediumSavesAndReopensExactly) {
    // A watercolour layer still wet after its stroke and one tick.
    ASSERT_EQ(Play("wash.txt", "create_new_water_color_layer\n"
                               "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
                                   Stroke(60, 100, 5, 30, "1.0") + "diffuse_water_color_layer\n"),
              "");
    water_color_layer* wash = Find(doc, as_water_color_layer);
    ASSERT_NE(wash, nullptr);
    ASSERT_EQ(wash->dry, 0);
    ASSERT_EQ(wash->flow_type, kFlowClassic);
    ASSERT_GT(NonZero(Plane(wash->water(), wash->width, wash->height)), 100u);
    ASSERT_GT(NonZero(Plane(wash->sus_dye(), wash->width, wash->height)), 100u);

    // A liquid-ink layer with a threshold, amount and lighting of its own.
    ASSERT_EQ(Play("ink.txt", "variant \"Orvella Brushes\" \"Liquid Ink\" \"Smooth Ink\"\n" +
                                  Stroke(40, 180, 4, 60, "0.8")),
              "");
    liquid_ink_layer* ink = Find(doc, as_liquid_ink_layer);
    ASSERT_NE(ink, nullptr);
    ink->threshold = 0.125f;
    ink->amount = 0.75f;
    ink->lighting.specular = 0.25f;
    ink->lighting.specular_4096 = 1024;
    ink->lighting.lit = 1;
    ASSERT_TRUE(ink->m2d_draw_R(nullptr));
    ASSERT_GT(NonZero(Plane(ink->ink_height(), ink->width, ink->height)), 0u);

    // Impasto depth on the canvas under a lighting of two lights.
    ASSERT_EQ(Play("impasto_toggle visible 1\n"), "");
    ASSERT_NE(doc->impasto, nullptr);
    Ridges(doc);
    ASSERT_EQ(Play(kLighting), "");
    ASSERT_EQ(doc->impasto->num_illuminants, 2);

    const DocumentState before = Snapshot(doc);
    const std::string first = scratch.path() + "/wet.rif", second = scratch.path() + "/wet-again.rif";
    ASSERT_EQ(shell->handleRemote({"save", first}), "");
    ASSERT_EQ(shell->handle({"open", first}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const DocumentState after = Snapshot(opened);

    ASSERT_EQ(after.layers.size(), before.layers.size());
    for (size_t i = 0; i < before.layers.size(); ++i) {
        const LayerState &a = before.layers[i], &b = after.layers[i];
        SCOPED_TRACE("layer " + std::to_string(i) + " of kind " + std::to_string(a.kind));
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.bounds, a.bounds);
        EXPECT_EQ(b.h, a.h);
        EXPECT_EQ(b.v, a.v);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.opacity, a.opacity);
        EXPECT_EQ(b.composite_method, a.composite_method);
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.planes.size(), a.planes.size());
        for (size_t k = 0; k < a.planes.size(); ++k) EXPECT_TRUE(b.planes[k] == a.planes[k]) << "plane " << k;
        if (a.kind == Picture::kCruiserWaterColor) {
            // The file carries no wet rectangle: the reopened one is the
            // rectangle around every pixel holding water, inside the one the
            // layer kept (which its last diffusion may have left wider).
            const Words& water = b.planes[1];
            std::array<int, 4> around{32767, 32767, -32768, -32768};
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x)
                    if (water[size_t(y) * size_t(b.width) + size_t(x)] != 0)
                        around = {std::min(around[0], y), std::min(around[1], x), std::max(around[2], y + 1),
                                  std::max(around[3], x + 1)};
            EXPECT_EQ(b.wet_rect, around);
            EXPECT_TRUE(b.wet_rect[0] >= a.wet_rect[0] && b.wet_rect[1] >= a.wet_rect[1] &&
                        b.wet_rect[2] <= a.wet_rect[2] && b.wet_rect[3] <= a.wet_rect[3]);
        } else {
            EXPECT_EQ(b.wet_rect, a.wet_rect);
        }
        EXPECT_EQ(b.dry, a.dry);
        EXPECT_EQ(b.flow_type, a.flow_type);
        EXPECT_EQ(b.ink, a.ink);
    }
    EXPECT_TRUE(after.pixels == before.pixels);
    EXPECT_TRUE(after.depth == before.depth);
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.impasto_enabled, before.impasto_enabled);
    EXPECT_TRUE(after.composite == before.composite);
    liquid_ink_layer* inkAgain = Find(opened, as_liquid_ink_layer);
    ASSERT_NE(inkAgain, nullptr);
    EXPECT_EQ(inkAgain->threshold, 0.125f);
    EXPECT_EQ(inkAgain->amount, 0.75f);
    EXPECT_EQ(inkAgain->lighting.specular_4096, 1024);

    // Saved a second time: the same file.
    ASSERT_EQ(shell->handleRemote({"save", second}), "");
    const std::string bytes = FileBytes(first);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(FileBytes(second) == bytes) << "the second save differs";
    // The file holds the lighting record in its own (big-endian) order and
    // the ink layer's parameter block as they are stored.
    Picture::packed_emap_impasto stored;
    opened->impasto->pack_values(&stored);
    swap_packed_emap_impasto(stored);
    const std::string eimp(reinterpret_cast<const char*>(stored.bytes), Picture::packed_emap_impasto::kSize);
    EXPECT_NE(bytes.find(eimp), std::string::npos) << "the lighting record is in the file";
    std::array<uint8_t, 54> block{};
    pack_liquid_ink_parameters(*inkAgain, block);
    const std::string lipr(block.begin(), block.end());
    EXPECT_NE(bytes.find(lipr), std::string::npos) << "the ink layer's block is in the file";

    // The reopened watercolour layer is a live one: made current, its played
    // Dry line settles the water, and Undo gives back the water and the wet
    // state read from the file.
    water_color_layer* washAgain = Find(opened, as_water_color_layer);
    ASSERT_NE(washAgain, nullptr);
    opened->set_selected_cruiser(washAgain);
    ASSERT_EQ(Play("dry.txt", "dry_water_color_layer\n"), "");
    EXPECT_EQ(washAgain->dry, 1);
    EXPECT_EQ(NonZero(Plane(washAgain->water(), washAgain->width, washAgain->height)), 0u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(washAgain->dry, 0);
    EXPECT_EQ(washAgain->flow_type, kFlowClassic);
    const LayerState& read = *std::find_if(after.layers.begin(), after.layers.end(),
                                           [](const LayerState& ls) { return ls.kind == Picture::kCruiserWaterColor; });
    EXPECT_EQ(Edges(washAgain->wet_rect), read.wet_rect);
    EXPECT_TRUE(Plane(washAgain->water(), washAgain->width, washAgain->height) == read.planes[1]);

    // A played tick on the reopened paint moves it in a step of its own,
    // which Undo takes back.
    const auto waterNow = [&] { return Plane(washAgain->water(), washAgain->width, washAgain->height); };
    ASSERT_EQ(Play("tick.txt", "diffuse_water_color_layer\n"), "");
    EXPECT_FALSE(waterNow() == read.planes[1]) << "the tick moved the water";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(waterNow() == read.planes[1]) << "Undo takes the tick back";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_wet_document_test
