// Every variant the program ships, in the started program without a window:
// each paints a played stroke on a new document (a variant that changes
// paint rather than lays it strokes over paint laid first), an impasto
// variant raises the depth it draws to and enables Clear Impasto; a wash
// after wet oil paints on a layer of its own; and the library holds a
// variant of every medium the engine paints, each with its preview and
// stroke pictures, and a picture for every category.
#include "brush/engine/brush_engine.h"
#include "brushpanels/variant_preview.h"
#include "brush/engine/engine_context.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "shipped_variants.h"
#include "utility/pixel.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"
#include "support/word_hashes.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_shipped_variants_test {

namespace fs = std::filesystem;

using shipped_variants::GroundOf;
using shipped_variants::Library;
using shipped_variants::Variant;

bool DrawsDepth(const Variant& v) {
    return v.Attribute("z-drawing-mask").find("DrawDepth") != std::string::npos;
}
bool DrawsColour(const Variant& v) {
    return !DrawsDepth(v) || v.Attribute("z-drawing-mask").find("DrawColor") != std::string::npos;
}

// The colour of the stroke tried, unlike every ground's.
constexpr uint32_t kStrokeColour = 0x28A050;

class ProgramShippedVariants : public app_test::DocumentProgramTest {
protected:
    // The documents of the variant tried before closed, and a new white one.
    void NewDocument() {
        ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
        ASSERT_EQ(Play("new.txt",
                       "new_3 \"Variants\" width 240 height 160 resolution   72.00000 width_unit 1 "
                       "height_unit 1 resolution_unit 1 paper_color red 255 green 255 blue 255 "
                       "movie 0 frames 1\n"),
                  "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
    }
    // A stroke of `key` ("category/variant") along a path, a point every
    // four pixels: a zigzag across the document, or a straight line across
    // it at the zigzag's middle height.
    enum class Path { kZigzag, kLine };
    std::string Stroke(const std::string& key, Path path = Path::kZigzag) {
        const size_t slash = key.find('/');
        std::ostringstream lines;
        lines << "variant \"Orvella Brushes\" \"" << key.substr(0, slash) << "\" \""
              << key.substr(slash + 1) << "\"\nstart_random 11 11\nstroke_start\n";
        for (int i = 0; i <= 45; ++i) {
            const int zig = (i / 15) % 2 ? 15 - i % 15 : i % 15;
            lines << "pnt x " << 30 + 4 * i << ".0 y "
                  << (path == Path::kZigzag ? 58 + 3 * zig : 80) << ".0 time " << 100 + i
                  << " prs 0.8\n";
        }
        lines << "stroke_end\n";
        return Play("stroke.txt", lines.str());
    }
    // The current colour as the colour panel gives it to the brush (the
    // program has no colour panel without its window).
    static void ChooseColour(uint32_t rgb) {
        *engine_context().current_rgb = rgb;
        *engine_context().current_hsv = Utility::rgb2hsv(rgb);
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), rgb);
        brush_color_change(engine(), active_brush());
    }
    // What shows: the document's composite, layers and lighting included.
    std::vector<uint32_t> Composite() {
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
                doc, y, 0, doc->width, out.data() + size_t(y) * doc->width));
        return out;
    }
    // The canvas's depth plane; empty while it has none.
    std::vector<uint32_t> Depth() {
        if (!doc->depth_db.valid()) return {};
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(tile_store::get_row(doc->depth_db.get(), y, 0, doc->width,
                                            out.data() + size_t(y) * doc->width));
        return out;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                         uint32_t bits) {
        if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += ((a[i] ^ b[i]) & bits) != 0;
        return n;
    }
    std::string Said() const {
        std::string s;
        for (const std::string& t : alerts.texts)
            s += t + "; ";
        return s;
    }
};

// What one variant's stroke did to a new document, painted once for the two
// tests below: the grounds of a variant that changes paint laid first, then
// the stroke in a colour unlike every ground's.
struct PaintedVariant {
    bool impastoOnANewDocument = false; // Clear Impasto enabled before any stroke
    std::vector<std::string> groundsSaid;
    std::string strokeSaid, alertsSaid;
    int shownChanged = 0, depthChanged = 0, colourChanged = 0;
    bool impastoAfter = false;
    std::string hash; // of the composite, the canvas's colour and its depth
};

class ProgramEveryShippedVariant : public ProgramShippedVariants {
protected:
    // Every shipped variant painted, by key: painted by the first test that
    // asks, in its own started program, and kept only when every variant
    // painted to its end.
    const std::map<std::string, PaintedVariant>& Painted() {
        static std::map<std::string, PaintedVariant> kept;
        if (!kept.empty()) return kept;
        std::map<std::string, PaintedVariant> painted;
        for (const Variant& v : shipped_variants::ShippedVariants()) {
            PaintedVariant& p = painted[v.Key()];
            NewDocument();
            if (HasFatalFailure()) return kept;
            p.impastoOnANewDocument = is_command_enabled("MenuCanvas|Clear_Impasto", "");
            // The watercolour diffusion reads its random table on from where
            // the strokes before left it, whatever the document: each variant
            // starts it at the same place.
            RandomBuffer::instance().Reset(1);
            for (const shipped_variants::Ground& g : GroundOf(v.Key())) {
                ChooseColour(g.colour);
                p.groundsSaid.push_back(Stroke(g.variant, g.across ? Path::kLine : Path::kZigzag));
                if (!p.groundsSaid.back().empty()) p.groundsSaid.back() += " " + Said();
            }
            ChooseColour(kStrokeColour);
            const std::vector<uint32_t> shown = Composite(), depth = Depth(), colour = Read(doc);
            alerts.texts.clear();
            p.strokeSaid = Stroke(v.Key());
            p.alertsSaid = Said();
            const std::vector<uint32_t> shownAfter = Composite(), depthAfter = Depth(),
                                        colourAfter = Read(doc);
            p.shownChanged = Differing(shown, shownAfter, 0x00FFFFFFu);
            p.depthChanged = Differing(depth, depthAfter, 0xFFFFu);
            p.colourChanged = Differing(colour, colourAfter, 0x00FFFFFFu);
            p.impastoAfter = is_command_enabled("MenuCanvas|Clear_Impasto", "");
            uint64_t h = orvella_test::kFnvOffset;
            h = orvella_test::fnv1a_word_bytes(h, shownAfter);
            h = orvella_test::fnv1a_word_bytes(h, colourAfter);
            h = orvella_test::fnv1a_word_bytes(h, depthAfter);
            std::ostringstream hex;
            hex << std::hex << std::setw(16) << std::setfill('0') << h;
            p.hash = hex.str();
        }
        kept = std::move(painted);
        return kept;
    }
};

TEST_F(ProgramEveryShippedVariant, PaintsAStrokeOnANewDocument) {
    const std::vector<Variant> variants = shipped_variants::ShippedVariants();
    ASSERT_GT(variants.size(), 60u);
    const std::map<std::string, PaintedVariant>& painted = Painted();
    ASSERT_EQ(painted.size(), variants.size());
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.Key());
        const PaintedVariant& p = painted.at(v.Key());
        EXPECT_FALSE(p.impastoOnANewDocument) << "a new document has no impasto";
        for (const std::string& said : p.groundsSaid)
            EXPECT_EQ(said, "") << "a ground's stroke";
        EXPECT_EQ(p.strokeSaid, "") << p.alertsSaid;
        EXPECT_EQ(p.alertsSaid, "");
        EXPECT_GT(p.shownChanged, 40) << "the stroke shows";
        if (DrawsDepth(v)) {
            EXPECT_GT(p.depthChanged, 40) << "the stroke raised the paint";
            EXPECT_TRUE(p.impastoAfter) << "there is impasto to clear";
            if (!DrawsColour(v)) EXPECT_EQ(p.colourChanged, 0) << "depth alone";
        }
    }
}

// What every shipped variant paints, as a hash of the composite, the
// canvas's own colour and its depth after the stroke, against the hashes
// kept in tests/data/media/shipped_variant_bytes.txt: a change to the engine
// that changes a single byte a user's variant paints shows here. Setting
// ORVELLA_UPDATE_GOLDEN=1 writes the file instead.
TEST_F(ProgramEveryShippedVariant, PaintsTheBytesItPaintedBefore) {
    const std::string path = orvella_test::test_data_path("media/shipped_variant_bytes.txt");
    std::map<std::string, std::string> kept;
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.size() > 17 && line[16] == ' ') kept[line.substr(17)] = line.substr(0, 16);
    }
    std::map<std::string, std::string> painted;
    for (const auto& [key, p] : Painted()) {
        EXPECT_EQ(p.strokeSaid, "") << key;
        painted[key] = p.hash;
    }
    ASSERT_FALSE(painted.empty()) << "the variants did not all paint";
    if (const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
        std::ofstream out(path);
        for (const auto& [key, hash] : painted)
            out << hash << ' ' << key << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    ASSERT_FALSE(kept.empty()) << "no hashes kept in " << path;
    for (const auto& [key, hash] : painted) {
        const auto found = kept.find(key);
        if (found == kept.end()) {
            ADD_FAILURE() << key << " has no kept hash";
            continue;
        }
        EXPECT_EQ(hash, found->second) << key << " paints other bytes than before";
    }
    for (const auto& [key, hash] : kept)
        EXPECT_TRUE(painted.count(key)) << key << " is kept but no longer ships";
}

// A wet-oil stroke paints on a temporary layer over the document; a
// watercolour stroke after it finishes the oil, which takes that layer
// away, and paints on a watercolour layer of its own.
TEST_F(ProgramShippedVariants, AWatercolourStrokeAfterWetOilPaintsOnANewWatercolourLayer) {
    NewDocument();
    ASSERT_EQ(Stroke("Real Watercolor/Real Wet Oil"), "") << Said();
    const std::vector<uint32_t> oiled = Composite();
    for (const char* wash : {"Real Watercolor/Real Cover", "Watercolor/Grainy Wash"}) {
        SCOPED_TRACE(wash);
        const std::vector<uint32_t> before = Composite();
        ASSERT_EQ(Stroke(wash, Path::kLine), "") << Said();
        EXPECT_NE(as_water_color_layer(doc->selected_cruiser), nullptr);
        EXPECT_GT(Differing(before, Composite(), 0x00FFFFFFu), 40) << "the wash shows";
    }
    EXPECT_TRUE(alerts.texts.empty()) << Said();
    EXPECT_GT(Differing(std::vector<uint32_t>(oiled.size(), 0x00FFFFFFu), Composite(), 0x00FFFFFFu),
              40)
        << "the oil stays on the document";
}

// The media of the engine, each as the attribute values that choose it: a
// variant of each ships.
TEST_F(ProgramShippedVariants, AVariantOfEveryMediumShipsWithItsPreview) {
    const std::vector<Variant> variants = shipped_variants::ShippedVariants();
    struct Medium {
        const char* name;
        const char* attribute;
        const char* value;
    };
    const Medium media[] = {
        {"impasto colour and depth", "z-drawing-mask", "DrawColor|DrawDepth"},
        {"impasto depth alone", "z-drawing-mask", "DrawDepth"},
        {"grainy watercolour", "pen-type", "GrainWetSubtractive"},
        {"lattice watercolour", "pen-type", "WetLBMBuildup"},
        {"lattice wet oil", "pen-type", "WetLBMOil"},
        {"digital watercolour", "pen-type", "GrainDigitalWetSubtractive"},
        {"round blend bristles", "dab-type", "BlendCamelHair"},
        {"flat blend bristles", "dab-type", "BlendFlat"},
        {"watercolour flow particles", "dab-type", "WaterColorFlowParticles"},
        {"watercolour orbit particles", "dab-type", "WaterColorOrbitParticles"},
        {"watercolour spring particles", "dab-type", "WaterColorSpringParticles"},
        {"watercolour bristles", "dab-type", "WaterColorCamelHair"},
        {"liquid ink and colour", "liquid-ink-type", "InkPlusColor"},
        {"liquid ink alone", "liquid-ink-type", "InkOnly"},
        {"liquid colour alone", "liquid-ink-type", "ColorOnly"},
        {"softened ink and colour", "liquid-ink-type", "SoftenInkPlusColor"},
        {"softened ink alone", "liquid-ink-type", "SoftenInkOnly"},
        {"softened colour alone", "liquid-ink-type", "SoftenColorOnly"},
        {"ink resist", "liquid-ink-type", "Resist"},
        {"ink eraser", "liquid-ink-type", "Erase"},
        {"presoftened ink", "liquid-ink-type", "PresoftenedInkPlusColor"},
        {"liquid-ink bristles", "dab-type", "LiquidInkCamelHair"},
        {"liquid-ink flat", "dab-type", "LiquidInkFlat"},
        {"liquid-ink knife", "dab-type", "LiquidInkPaletteKnife"},
        {"liquid-ink spray", "dab-type", "LiquidInkBristleSpray"},
        {"liquid-ink airbrush", "dab-type", "LiquidInkAirbrush"},
        {"liquid-ink particles", "dab-type", "LiquidInkFlowParticles"},
        {"image hose", "stroke-type", "ImageHose"},
    };
    for (const Medium& m : media) {
        const bool shipped = std::any_of(variants.begin(), variants.end(), [&](const Variant& v) {
            return v.Attribute(m.attribute) == m.value;
        });
        EXPECT_TRUE(shipped) << "no variant of " << m.name << " ships";
    }
    std::set<std::string> categories;
    std::map<std::string, std::string> strokes; // picture bytes, by variant
    for (const Variant& v : variants) {
        categories.insert(v.category);
        EXPECT_TRUE(fs::exists(Library() / v.category / (v.name + ".nib")))
            << v.Key() << " has no preview";
        // The stroke picture the selector shows: the stroke preview's size, small.
        const fs::path stroke = Library() / v.category / (v.name + ".stk");
        Zantiq::Orvella::Platform::ImageBuffer picture;
        std::string why;
        EXPECT_TRUE(Zantiq::Orvella::BrushPanels::read_variant_preview(stroke.wstring(), picture, &why))
            << v.Key() << " has no stroke picture: " << why;
        EXPECT_EQ(picture.width, 204u) << v.Key();
        EXPECT_EQ(picture.height, 44u) << v.Key();
        if (fs::exists(stroke)) {
            EXPECT_LT(fs::file_size(stroke), 8u * 1024u) << v.Key();
            strokes[v.Key()] = orvella_test::ScratchFolder::read(stroke.string());
        }
    }
    // Pictures painted by the variants themselves, not one for all (the
    // preview paints some alike: the erasers' on their grounds, variants
    // that differ only in what a short sample stroke cannot show).
    std::set<std::string> distinct;
    for (const auto& [key, bytes] : strokes) distinct.insert(bytes);
    EXPECT_GT(distinct.size(), strokes.size() * 2 / 3);
    for (const std::string& c : categories)
        EXPECT_TRUE(fs::exists(Library() / (c + ".jpg")))
            << "the category " << c << " has no picture";
}

// Every variant's pictures show the stroke it paints: ink (a pixel visibly
// darker than the paper) covers a share of each picture, the dab preview's
// at least 2 % (a pencil's thin line covers about that) and the stroke
// picture the Brush Selector lists it by at least 3 % (a pencil's there
// covers 6 %), as the brush's stroke in the window does. Brushes that lay
// paint over time or by the points they get (particles, airbrushes,
// deformable bristles) showed nearly nothing from a stroke of a few points
// far apart, and the airbrushes' stroke pictures nearly nothing from drops a
// tenth of a pixel wide.
TEST_F(ProgramShippedVariants, EveryPreviewShowsTheStrokeItsVariantPaints) {
    struct PictureKind {
        const char* extension;
        size_t leastPercent;
    };
    const PictureKind pictures[] = {{".nib", 2}, {".stk", 3}};
    for (const PictureKind& kind : pictures) {
        SCOPED_TRACE(kind.extension);
        std::string blank;
        int previews = 0;
        for (const Variant& v : shipped_variants::ShippedVariants()) {
            const fs::path preview = Library() / v.category / (v.name + kind.extension);
            Zantiq::Orvella::Platform::ImageBuffer picture;
            std::string why;
            if (!Zantiq::Orvella::BrushPanels::read_variant_preview(preview.wstring(), picture, &why)) {
                ADD_FAILURE() << v.Key() << ": " << why;
                continue;
            }
            ++previews;
            size_t ink = 0;
            const size_t pixels = size_t(picture.width) * size_t(picture.height);
            for (size_t i = 0; i < pixels; ++i) {
                const uint32_t p = picture.pixels[i];
                const int grey = (int(p >> 16 & 0xFF) * 30 + int(p >> 8 & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
                if (grey < 245) ++ink;
            }
            if (ink * 100 < pixels * kind.leastPercent)
                blank += " " + v.Key() + " (" + std::to_string(ink * 100 / pixels) + " %)";
        }
        EXPECT_GT(previews, 80);
        EXPECT_EQ(blank, "") << "pictures nearly blank";
    }
}

} // namespace program_shipped_variants_test
