// What a document saved as a picture keeps besides its composite: a layered
// PSD holds a record for the canvas and each layer (name, place, opacity,
// visibility, method, pixels), checked by reading the file's bytes and with
// our own reader, a layer with heights written lit by them when the document
// shows impasto; and a picture's resolution survives opening and saving in
// every format that carries one, and through a native document.
#include "app/headless_documents.h"
#include "app/shell.h"
#include "formats/foreign_files.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "resources/alerts.h"
#include "support/test_support.h"
#include "databinding/data_source_registry.h"
#include "layerops/merge_modes.h"
#include "databinding/list_data_source.h"
#include "platform/classic/memory.h"
#include "shapes/shape_paths.h"
#include "text/text_object.h"
#include "rip/combine_methods.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

using SavedPictureContents = ShellProgramTest;

std::vector<uint8_t> SavedFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A layer record of a PSD file as its bytes give it.
struct PsdLayerBytes {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<int> channels;
    std::string blend;
    int opacity = -1;
    bool hidden = false;
    std::string name; // the Pascal name, its bytes as stored
    std::string unicodeName; // the 'luni' block's UTF-16 as UTF-8; empty without one
};

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Reads the layer records of an 8-bit RGB PSD from its bytes, by the file
// layout alone: header, colour mode data, image resources, then the layer
// and mask section. False with a reason when the bytes do not hold them.
bool ReadPsdLayerBytes(const std::vector<uint8_t>& file, std::vector<PsdLayerBytes>& out, std::string& why) {
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= file.size(); };
    auto be32 = [&] {
        const uint32_t v = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
        at += 4;
        return v;
    };
    auto be16 = [&] {
        const uint16_t v = uint16_t(file[at] << 8 | file[at + 1]);
        at += 2;
        return v;
    };
    if (!need(26) || std::string(file.begin(), file.begin() + 4) != "8BPS") return why = "no PSD header", false;
    at = 26;
    for (const char* part : {"colour mode data", "image resources"}) {
        if (!need(4)) return why = std::string("no ") + part, false;
        at += be32();
    }
    if (!need(8)) return why = "no layer section", false;
    const uint32_t section = be32();
    if (section == 0) return why = "the layer section is empty", false;
    be32(); // the layer information's length
    const int count = std::abs(int16_t(be16()));
    for (int i = 0; i < count; ++i) {
        PsdLayerBytes record;
        if (!need(18)) return why = "a layer record is cut", false;
        record.top = int32_t(be32());
        record.left = int32_t(be32());
        record.bottom = int32_t(be32());
        record.right = int32_t(be32());
        const int channels = be16();
        if (!need(size_t(channels) * 6 + 16)) return why = "a layer's channel list is cut", false;
        for (int c = 0; c < channels; ++c) {
            record.channels.push_back(int16_t(be16()));
            be32();
        }
        if (std::string(file.begin() + long(at), file.begin() + long(at) + 4) != "8BIM")
            return why = "a blend signature is missing", false;
        record.blend.assign(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        at += 8;
        record.opacity = file[at];
        record.hidden = (file[at + 2] & 0x02) != 0;
        at += 4;
        const uint32_t extra = be32();
        const size_t extraEnd = at + extra;
        if (extraEnd > file.size() || !need(8)) return why = "a layer's extra data is cut", false;
        at += be32(); // mask data
        if (!need(4)) return why = "no blending ranges", false;
        at += be32(); // blending ranges
        if (!need(1) || !need(1 + size_t(file[at]))) return why = "a layer name is cut", false;
        record.name.assign(file.begin() + long(at) + 1, file.begin() + long(at) + 1 + file[at]);
        // The Pascal name with its length byte fills a multiple of four
        // bytes; tagged blocks follow to the end of the extra data.
        at += (size_t(file[at]) + 1 + 3) / 4 * 4;
        while (at + 12 <= extraEnd) {
            if (std::string(file.begin() + long(at), file.begin() + long(at) + 4) != "8BIM")
                return why = "a tagged block's signature is missing", false;
            const std::string key(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
            at += 8;
            const size_t length = be32();
            if (at + length > extraEnd) return why = "a tagged block is cut", false;
            if (key == "luni") {
                const size_t units = be32();
                if (units * 2 + 4 > length) return why = "a Unicode name is cut", false;
                for (size_t u = 0; u < units; ++u) {
                    uint32_t c = be16();
                    if (c >= 0xD800 && c < 0xDC00 && u + 1 < units) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (be16() - 0xDC00u);
                        ++u;
                    }
                    AppendUtf8(record.unicodeName, c);
                }
                at += length - 4 - units * 2;
            } else {
                at += length;
            }
        }
        at = extraEnd;
        out.push_back(record);
    }
    return true;
}

// A filled closed rectangle of straight segments, in red.
Zantiq::Orvella::Picture::shape* RedBox(int l, int t, int r, int b, const char* name) {
    namespace Shapes = Zantiq::Orvella::Shapes;
    auto* s = new Zantiq::Orvella::Picture::shape;
    const int corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    s->point_count = 4;
    s->points = NewHandleClear(Size(5 * sizeof(Shapes::control_point)));
    auto* rec = reinterpret_cast<Shapes::control_point*>(*s->points);
    for (int i = 0; i < 4; ++i) {
        rec[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
        rec[i].point = Zantiq::Orvella::Utility::CFixedPoint2(corners[i][0] * 65536, corners[i][1] * 65536);
    }
    for (int i = 0; i < 4; ++i) {
        rec[i].wing = rec[i].point;
        rec[i].handle = rec[(i + 1) % 4].point;
    }
    rec[4] = rec[0];
    s->shape_kind = 101;
    s->flags |= Zantiq::Orvella::Picture::kCruiserHasFill;
    s->fill_color = 0x00FF0000u;
    s->fill_opacity = -1;
    s->name.FromUTF8(name);
    s->document_canvas = false;
    Shapes::shape_bounds(s);
    return s;
}

// A new layer of the document in front, painted with one stroke from
// (x0, y) to (x1, y) by a played script, then named.
Zantiq::Orvella::Picture::layer* PaintedLayer(App::Shell& shell, orvella_test::ScratchFolder& scratch,
                                              const std::string& name, int y, int x0, int x1) {
    EXPECT_EQ(shell.handle({"command", "MenuLayers|New_Layer"}), "");
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    auto* made = dynamic_cast<Zantiq::Orvella::Picture::layer*>(document->selected_cruiser);
    if (made == nullptr) return nullptr;
    const std::string stroke = scratch.write(
        "stroke.txt", "is_orvella_3\nscript_version_number version 1\nstroke_start\n"
                      "pnt x " + std::to_string(x0) + ".0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n"
                      "pnt x " + std::to_string(x1) + ".0 y " + std::to_string(y) + ".0 time 101 prs 1.0\nstroke_end\n");
    EXPECT_EQ(shell.handle({"play", stroke}), "");
    made->name.FromUTF8(name.c_str());
    return made;
}

// Layers painted on a document (one with a stroke at half opacity and
// multiply, one in a hidden group, on darken) saved as PSD: the canvas and
// each layer have their record, bottom first, with name, place, opacity,
// visibility (a hidden group hides its members), method and pixels
// (transparent where the layer is not painted); the group stands around its
// member as a divider record below it and its own hidden record above it.
TEST_F(SavedPictureContents, LayeredPsdKeepsEveryLayer) {
    ASSERT_TRUE(shell->launch({{"play", orvella_test::test_data_path("script/strokes/three_strokes.txt")}}));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    // A new layer, put in a group of its own when asked, then painted with
    // one stroke from (x0, y) to (x1, y).
    auto paintedLayer = [&](const std::string& name, bool grouped, int y, int x0, int x1) -> Zantiq::Orvella::Picture::layer* {
        Zantiq::Orvella::Picture::layer* made = PaintedLayer(*shell, scratch, name, y, x0, x1);
        if (made == nullptr || !grouped) return made;
        EXPECT_EQ(shell->handle({"command", "MenuLayers|Group"}), "");
        document->set_selected_cruiser(made);
        return made;
    };
    Zantiq::Orvella::Picture::layer* lower = paintedLayer("Ink wash", false, 100, 10, 50);
    ASSERT_NE(lower, nullptr);
    lower->opacity = 0x8000;
    lower->composite_method = Umbral::MergeModes::alg_multiply;
    // Moved 7 right and 5 down, as the adjuster moves a layer.
    Registered<Zantiq::Orvella::Picture::ILayersModel>::get().translate_floater(lower, 7, 5, lower->bounds);
    ASSERT_EQ(lower->bounds.left, 7);
    ASSERT_EQ(lower->bounds.top, 5);
    Zantiq::Orvella::Picture::layer* upper = paintedLayer("Top marks", true, 30, 60, 100);
    ASSERT_NE(upper, nullptr);
    upper->composite_method = Umbral::MergeModes::alg_darken;
    ASSERT_EQ(countqueue(&document->children), 2);
    Zantiq::Orvella::Picture::cruiser* group = Zantiq::Orvella::Picture::cruiser::FromLink(document->children.prev);
    ASSERT_EQ(group->kind, Zantiq::Orvella::Picture::kCruiserGroup);
    ASSERT_EQ(Zantiq::Orvella::Picture::cruiser::FromLink(Layers::members_of(group)->next), upper);
    group->flags |= Zantiq::Orvella::Picture::kCruiserHidden;

    struct Expected {
        std::string name;
        Rect bounds;
        int opacity;
        bool visible;
        short method;
        const char* blend;
        Formats::LayerRole role = Formats::LayerRole::pixels;
    };
    const int width = document->width, height = document->height;
    const Expected expected[] = {
        {"Canvas", Rect{0, 0, int16_t(height), int16_t(width)}, 255, true, Umbral::MergeModes::alg_normal, "norm"},
        {"Ink wash", lower->bounds, 128, true, Umbral::MergeModes::alg_multiply, "mul "},
        {"</Layer group>", Rect{0, 0, 0, 0}, 255, true, Umbral::MergeModes::alg_normal, "norm",
         Formats::LayerRole::groupBegin},
        {"Top marks", upper->bounds, 255, false, Umbral::MergeModes::alg_darken, "dark"},
        {group->name.GetUTF8(), Rect{0, 0, 0, 0}, 255, false, Umbral::MergeModes::alg_normal, "pass",
         Formats::LayerRole::group},
    };

    const std::string saved = scratch.path() + "/layers.psd";
    ASSERT_EQ(shell->handle({"save", saved}), "");

    // The records by the file layout.
    std::vector<PsdLayerBytes> records;
    std::string why;
    ASSERT_TRUE(ReadPsdLayerBytes(SavedFileBytes(saved), records, why)) << why;
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(records[i].name, e.name);
        EXPECT_EQ(records[i].top, e.bounds.top);
        EXPECT_EQ(records[i].left, e.bounds.left);
        EXPECT_EQ(records[i].bottom, e.bounds.bottom);
        EXPECT_EQ(records[i].right, e.bounds.right);
        EXPECT_EQ(records[i].channels, (std::vector<int>{-1, 0, 1, 2}));
        EXPECT_EQ(records[i].blend, e.blend);
        EXPECT_EQ(records[i].opacity, e.opacity);
        EXPECT_EQ(records[i].hidden, !e.visible);
    }

    // The same through our reader, with the pixels: a layer holds its dark
    // stroke, transparent where nothing was painted; the canvas keeps its
    // strokes.
    const Formats::ReadResult read = Formats::ReadPictureFile(saved);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.picture.layers.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Formats::LayerDescription& l = read.picture.layers[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(l.role, e.role);
        if (e.role != Formats::LayerRole::pixels) {
            EXPECT_EQ(l.visible, e.visible);
            if (e.role == Formats::LayerRole::group) EXPECT_EQ(l.name, e.name);
            continue;
        }
        EXPECT_EQ(l.name, e.name);
        EXPECT_EQ(l.left, e.bounds.left);
        EXPECT_EQ(l.top, e.bounds.top);
        EXPECT_EQ(l.width, unsigned(e.bounds.right - e.bounds.left));
        EXPECT_EQ(l.height, unsigned(e.bounds.bottom - e.bounds.top));
        EXPECT_EQ(l.opacity, e.opacity);
        EXPECT_EQ(l.visible, e.visible);
        EXPECT_EQ(l.compositeMethod, e.method);
    }
    auto pixelOf = [](const Formats::LayerDescription& l, int x, int y) {
        const uint8_t* p = &l.rgba[(size_t(y - l.top) * l.width + size_t(x - l.left)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const Formats::LayerDescription& wash = read.picture.layers[1];
    const std::array<int, 4> washStroke = pixelOf(wash, 30 + 7, 100 + 5);
    EXPECT_EQ(washStroke[3], 255) << "the stroke covers its layer";
    EXPECT_LT(washStroke[0] + washStroke[1] + washStroke[2], 3 * 128) << "the stroke is dark";
    EXPECT_EQ(pixelOf(wash, wash.left, wash.top)[3], 0)
        << "a layer is transparent where nothing is painted";
    const std::array<int, 4> canvasStroke = pixelOf(read.picture.layers[0], 22, 60);
    EXPECT_EQ(canvasStroke[3], 255);
    EXPECT_LT(canvasStroke[0] + canvasStroke[1] + canvasStroke[2], 3 * 128) << "the canvas keeps its stroke";
    EXPECT_EQ(read.picture.width, unsigned(width));
    EXPECT_EQ(read.picture.height, unsigned(height));

    // ImageMagick, when installed, reads the same layers: name, place, and
    // its composite operator (None for a hidden layer).
    if (std::system("command -v identify > /dev/null 2>&1") != 0) {
        std::printf("ImageMagick's identify is not installed: the PSD is not checked with it\n");
    } else {
        const std::string command = "identify -format '%[label]|%wx%h%X%Y|%[compose]\\n' '" + saved + "' 2>/dev/null";
        std::string listed;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) listed += buffer;
            pclose(pipe);
        }
        // It reads no groups: their records hold no pixels and are passed over.
        const char* composes[] = {"Over", "Multiply", "None"};
        std::string wanted = "|" + std::to_string(width) + "x" + std::to_string(height) + "+0+0|Over\n";
        size_t shown = 0;
        for (const Expected& e : expected) {
            if (e.role != Formats::LayerRole::pixels) continue;
            const Rect& b = e.bounds;
            wanted += e.name + "|" + std::to_string(b.right - b.left) + "x" + std::to_string(b.bottom - b.top) + "+" +
                      std::to_string(b.left) + "+" + std::to_string(b.top) + "|" + composes[shown++] + "\n";
        }
        EXPECT_EQ(listed, wanted) << "the composite, then each layer";
    }

    // With the document's impasto shown, a layer with heights of its own is
    // written lit by them (as it looks alone); its place and opacity stay.
    ASSERT_TRUE(Zantiq::Orvella::Picture::picture_database::new_database(document->depth_db, document, int16_t(width), int16_t(height), 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    const int washWidth = lower->width, washHeight = lower->height;
    // The layer's ridges stand on the flat level its plane is filled with.
    ASSERT_TRUE(Zantiq::Orvella::Picture::picture_database::new_database(lower->depth_db, lower, int16_t(washWidth), int16_t(washHeight),
                                               Zantiq::Orvella::Picture::kDepthFlat, RIP::tile_data_pixels, true, 0, 0));
    std::vector<unsigned int> ridges(static_cast<size_t>(washWidth));
    for (int y = 0; y < washHeight; ++y) {
        for (int x = 0; x < washWidth; ++x) ridges[size_t(x)] = Zantiq::Orvella::Picture::kDepthFlat + uint32_t((x % 5) * 900);
        ASSERT_TRUE(tile_store::put_row(lower->depth_db.get(), y, 0, washWidth, ridges.data()));
    }
    // A grey row painted on the layer (two rows below the top of its bounds)
    // shows the light.
    const int boundsWidth = lower->bounds.right - lower->bounds.left;
    std::vector<unsigned int> grey(static_cast<size_t>(boundsWidth), 0x00808080u);
    ASSERT_TRUE(tile_store::put_row(lower->pixel_db.get(), lower->bounds.top + 2 - lower->v,
                                    lower->bounds.left - lower->h, boundsWidth, grey.data()));
    lower->depth_method = 2;
    document->impasto_enabled = true;
    const std::string lit = scratch.path() + "/lit.psd";
    ASSERT_EQ(shell->handle({"save", lit}), "");
    document->impasto_enabled = false;
    const Formats::ReadResult litRead = Formats::ReadPictureFile(lit);
    ASSERT_TRUE(litRead.ok) << litRead.error;
    ASSERT_EQ(litRead.picture.layers.size(), std::size(expected));
    const Formats::LayerDescription& litWash = litRead.picture.layers[1];
    EXPECT_EQ(litWash.left, wash.left);
    EXPECT_EQ(litWash.width, wash.width);
    int shaded = 0;
    for (int x = litWash.left; x < litWash.left + int(litWash.width); ++x) {
        const std::array<int, 4> after = pixelOf(litWash, x, litWash.top + 2);
        EXPECT_EQ(after[3], 255);
        shaded += after != std::array<int, 4>{128, 128, 128, 255};
    }
    EXPECT_GT(shaded, 5) << "the grey row is lit by its layer's ridges";
    EXPECT_EQ(pixelOf(litWash, litWash.left, litWash.top)[3], 0);

    // A group left in a document when the program ends is not freed (a fault
    // of its own): the test deletes it.
    document->set_selected_cruiser(group);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
}

// A document with a layer of every composite method the Layers panel
// offers, each chosen in the panel's list by its name, and a text and a
// shape layer, saved as PSD: read by the file layout alone, each layer's
// blend mode is the PSD mode of the method of that name (or its stated
// nearest), its Unicode name its UTF-8 name and its Pascal name that name in
// Latin-1; the text and the shape are layers of the pixels they show.
TEST_F(SavedPictureContents, EveryPanelMethodIsWrittenAsItsModeAndShapesAndTextAsPixels) {
    const struct {
        const char* panelName;
        const char* key;
    } kModes[] = {
        {"Default", "norm"},    {"Normal", "norm"},       {"Gel", "mul "},        {"Colorize", "colr"},
        {"Reverse-Out", "diff"}, {"Shadow Map", "mul "},  {"Magic Combine", "lgCl"}, {"Pseudocolor", "hue "},
        {"Dissolve", "diss"},   {"Multiply", "mul "},     {"Screen", "scrn"},     {"Overlay", "over"},
        {"Soft Light", "sLit"}, {"Hard Light", "hLit"},   {"Darken", "dark"},     {"Lighten", "lite"},
        {"Difference", "diff"}, {"Hue", "hue "},          {"Saturation", "sat "}, {"Color", "colr"},
        {"Luminosity", "lum "}, {"GelCover", "norm"},
    };
    ASSERT_TRUE(shell->launch({{"play", orvella_test::test_data_path("script/strokes/three_strokes.txt")}}));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    namespace DB = Zantiq::Orvella::DataBinding;
    auto* methods = dynamic_cast<DB::ListDataSource<Umbral::MergeModes::LayerCombine>*>(
        DB::DataSourceRegistry::instance()->find("layer-merge-modes", false));
    ASSERT_NE(methods, nullptr);
    // The panel's entries, as the panel fills the list from its file.
    if (methods->count() == 0) methods->load();
    ASSERT_EQ(methods->count(), std::size(kModes));
    // "É" and "✓" make the names UTF-8 of two and three bytes a character.
    auto nameOf = [](const char* panelName) { return std::string("Éc ") + panelName + " ✓"; };
    int row = 4;
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.panelName);
        Zantiq::Orvella::Picture::layer* made = PaintedLayer(*shell, scratch, nameOf(mode.panelName), row, 10, 40);
        ASSERT_NE(made, nullptr);
        row += 6;
        const std::wstring panelName(mode.panelName, mode.panelName + std::strlen(mode.panelName));
        const unsigned long index = methods->getIndexOfValue(panelName);
        ASSERT_NE(index, DB::NoSelection);
        methods->setSelectedIndex(index);
        EXPECT_EQ(made->composite_method, short(methods->getKeyAtIndex(index)));
    }
    // A text and a shape layer, on top.
    const int at[2] = {60 * 65536, 40 * 65536};
    Zantiq::Orvella::Picture::text_cruiser* text = Zantiq::Orvella::Text::new_text(at, document, nullptr);
    ASSERT_NE(text, nullptr);
    TKvoStringUTF8 typed;
    typed.FromUTF8("Été");
    text->text->SetPointSize(30.0f);
    text->text->ColorChange(CPixel(0x00C01010u));
    text->text->ChangeText(typed);
    text->text->UpdateFloaterBounds();
    text->name = typed;
    insqueue(document->children.prev, &text->link);
    Registered<Zantiq::Orvella::Picture::ILayersModel>::get().set_floating_picture(document, text, true, true);
    append_cruiser(&document->children, RedBox(120, 20, 160, 50, "Boîte"));

    const std::string saved = scratch.path() + "/methods.psd";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    std::vector<PsdLayerBytes> records;
    std::string why;
    ASSERT_TRUE(ReadPsdLayerBytes(SavedFileBytes(saved), records, why)) << why;
    // The canvas, every method's layer, the text and the shape.
    ASSERT_EQ(records.size(), 1 + std::size(kModes) + 2);
    auto latin1 = [](const std::string& utf8) {
        std::string bytes;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const uint8_t c = uint8_t(utf8[i]);
            if (c < 0x80) bytes += char(c);
            else if ((c & 0xE0) == 0xC0) bytes += char(((c & 0x1F) << 6) | (uint8_t(utf8[++i]) & 0x3F));
            else {
                bytes += '?';
                while (i + 1 < utf8.size() && (uint8_t(utf8[i + 1]) & 0xC0) == 0x80) ++i;
            }
        }
        return bytes;
    };
    for (size_t i = 0; i < std::size(kModes); ++i) {
        const PsdLayerBytes& record = records[1 + i];
        SCOPED_TRACE(kModes[i].panelName);
        EXPECT_EQ(record.blend, kModes[i].key);
        EXPECT_EQ(record.unicodeName, nameOf(kModes[i].panelName));
        EXPECT_EQ(record.name, latin1(nameOf(kModes[i].panelName)));
    }
    const PsdLayerBytes& textRecord = records[records.size() - 2];
    const PsdLayerBytes& shapeRecord = records.back();
    EXPECT_EQ(textRecord.unicodeName, "Été");
    EXPECT_EQ(textRecord.name, "\xC9t\xE9");
    EXPECT_EQ(shapeRecord.unicodeName, "Boîte");
    for (const PsdLayerBytes* record : {&textRecord, &shapeRecord}) {
        EXPECT_EQ(record->blend, "norm");
        EXPECT_EQ(record->channels, (std::vector<int>{-1, 0, 1, 2}));
        EXPECT_GT(record->right - record->left, 10);
        EXPECT_GT(record->bottom - record->top, 10);
    }
    // The pixels they show: the text's red glyphs, the shape's fill.
    const Formats::ReadResult read = Formats::ReadPictureFile(saved);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.picture.layers.size(), records.size());
    auto covered = [](const Formats::LayerDescription& l, uint32_t colour) {
        size_t n = 0;
        for (size_t p = 0; p + 3 < l.rgba.size(); p += 4)
            n += l.rgba[p + 3] == 255 && std::abs(int(l.rgba[p]) - int((colour >> 16) & 0xFF)) < 8 &&
                 std::abs(int(l.rgba[p + 1]) - int((colour >> 8) & 0xFF)) < 8 &&
                 std::abs(int(l.rgba[p + 2]) - int(colour & 0xFF)) < 8;
        return n;
    };
    EXPECT_GT(covered(read.picture.layers[records.size() - 2], 0x00C01010u), 50u) << "the text's glyphs";
    EXPECT_GT(covered(read.picture.layers.back(), 0x00FF0000u), 30u * 20u) << "the shape's fill";
}

// A 300 dpi picture opened and saved in each format that carries a
// resolution keeps 300 dpi, directly and through a native document.
TEST_F(SavedPictureContents, ResolutionSurvivesOpeningAndSaving) {
    Formats::PictureDescription source;
    source.width = 8;
    source.height = 6;
    source.rgba.assign(size_t(8) * 6 * 4, 200);
    source.resolution = 300.0;
    const std::string opened = scratch.path() + "/source.png";
    ASSERT_TRUE(Formats::WritePictureFile(source, opened, Formats::FileType::PNG).ok);
    ASSERT_TRUE(shell->launch({{"open", opened}}));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_NEAR(document->resolution, 300.0, 0.01) << "the opened document takes the picture's resolution";

    struct Case {
        const char* name;
        double tolerance; // the format's own rounding
    };
    const Case cases[] = {{"a.png", 0.01}, {"a.tif", 0.01}, {"a.psd", 0.001}, {"a.bmp", 0.01},
                          {"a.pcx", 0.0},  {"a.jpg", 0.0}};
    for (const bool throughNative : {false, true}) {
        if (throughNative) {
            const std::string native = scratch.path() + "/kept.riff";
            ASSERT_EQ(shell->handle({"save", native}), "");
            ASSERT_EQ(shell->handle({"open", native}), "");
            document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
            EXPECT_NEAR(document->resolution, 300.0, 0.01) << "the native document keeps the resolution";
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughNative ? " after a native document" : ""));
            const std::string saved = scratch.path() + "/" + c.name;
            ASSERT_EQ(shell->handle({"save", saved}), "");
            const Formats::ReadResult read = Formats::ReadPictureFile(saved);
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_NEAR(read.picture.resolution, 300.0, c.tolerance);
        }
    }
}

} // namespace
} // namespace app_test
