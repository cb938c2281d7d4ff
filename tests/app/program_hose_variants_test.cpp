// The image-hose variants the program ships, in the started program: one in
// the "Image Hose" category for each shipped nozzle, choosing it chooses its
// nozzle, and its stroke is made of that nozzle's items (their own colours,
// with the paper showing around them), not a dab of the current colour; a
// recorded hose stroke, played by a separate run of the program, paints the
// same pixels, even when strokes before the recording had stepped the hose's
// sequence on.
#include "app/feature.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/image_hose.h"
#include "color/current_color.h"
#include "content/types/nozzle_hose.h"
#include "content/types/script_item.h"
#include "picture/canvas.h"
#include "program_run.h"
#include "script/recording.h"
#include "shipped_variants.h"
#include "support/current_brush.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace program_hose_variants_test {
namespace {

namespace Content = Zantiq::Orvella::Content;

// The shipped hose variants and the nozzle each paints.
const std::map<std::string, std::wstring> kHoseNozzles = {
    {"Image Hose/Grass", L"Grass"},
    {"Image Hose/Leaves", L"Leaves"},
    {"Image Hose/Pebbles", L"Pebbles"},
    {"Image Hose/Stars", L"Stars"},
};

// A colour no nozzle holds: a round dab of it would show.
constexpr uint32_t kMagenta = 0xFF00FF;

class ProgramHoseVariants : public app_test::DocumentProgramTest {
protected:
    // A zigzag stroke across the document at full pressure (the items at
    // their own size), a point every seven pixels.
    static std::string Zigzag() {
        std::string s = "start_random 11 11\nstroke_start\n";
        for (int i = 0; i <= 45; ++i) {
            const int zig = (i / 15) % 2 ? 15 - i % 15 : i % 15;
            s += "pnt x " + std::to_string(30 + 7 * i) + ".0 y " + std::to_string(58 + 6 * zig) + ".0 time " +
                 std::to_string(100 + i) + " prs 1.0\n";
        }
        return s + "stroke_end\n";
    }
    static std::string VariantLine(const std::string& key) {
        const std::size_t slash = key.find('/');
        return "variant \"Orvella Brushes\" \"" + key.substr(0, slash) + "\" \"" + key.substr(slash + 1) + "\"\n";
    }
    // The current colour, chosen as the colour panel chooses it.
    static void Colour(uint32_t rgb) { Zantiq::Orvella::Color::CurrentColor::instance().setForeRGB(rgb, true); }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
};

TEST_F(ProgramHoseVariants, EachShippedHoseVariantPaintsTheItemsOfItsNozzle) {
    std::set<std::string> hoses;
    for (const shipped_variants::Variant& v : shipped_variants::ShippedVariants())
        if (v.Attribute("stroke-type") == "ImageHose") hoses.insert(v.Key());
    std::set<std::string> expected;
    for (const auto& [key, nozzle] : kHoseNozzles) expected.insert(key);
    EXPECT_EQ(hoses, expected) << "a hose variant for each shipped nozzle";

    for (const auto& [key, nozzle] : kHoseNozzles) {
        SCOPED_TRACE(key);
        Picture::canvas* fresh = Zantiq::Orvella::App::NewHeadlessDocument();
        ASSERT_NE(fresh, nullptr);
        const std::vector<uint32_t> before = Read(fresh);
        Colour(kMagenta);
        ASSERT_EQ(Play(VariantLine(key)), "");
        const Content::NozzlePicture* current = Content::NozzleHose().current();
        ASSERT_NE(current, nullptr) << "choosing the variant chooses its nozzle";
        EXPECT_EQ(current->name, nozzle);
        ASSERT_TRUE(Brush::image_hose().loaded());
        ASSERT_NE(Brush::image_hose().held_pixels(), nullptr);
        ASSERT_EQ(Play(Zigzag()), "");
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

        // The colours the nozzle's items have where they are opaque.
        const Picture::picture* source = Brush::image_hose().source();
        std::set<uint32_t> items;
        for (int64_t i = 0; i < int64_t(source->width) * source->height; ++i)
            if ((Brush::image_hose().held_pixels()[i] >> 24) == 0)
                items.insert(Brush::image_hose().held_pixels()[i] & 0xFFFFFFu);
        ASSERT_GE(items.size(), 4u);
        const std::vector<uint32_t> painted = Read(fresh);
        ASSERT_EQ(painted.size(), before.size());
        int changed = 0, itemColoured = 0, magenta = 0;
        std::set<uint32_t> colours;
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const uint32_t p = painted[i] & 0xFFFFFFu;
            if (p == (before[i] & 0xFFFFFFu)) continue;
            ++changed;
            colours.insert(p);
            itemColoured += items.count(p) != 0;
            magenta += p == kMagenta;
        }
        EXPECT_GT(changed, 1500) << "the stroke shows";
        EXPECT_EQ(magenta, 0) << "no dab of the current colour";
        // The rest are the items' soft edges over the paper and each other.
        EXPECT_GT(itemColoured, changed * 2 / 5) << "the items' own colours";
        EXPECT_GT(colours.size(), 8u) << "the items' shades, not one flat colour";
        // The paper shows between and around the items: the stroke is no
        // solid band of cells.
        int paper = 0;
        const uint32_t* row = painted.data() + size_t(58) * size_t(fresh->width);
        for (int x = 30; x < 345; ++x) paper += (row[x] & 0xFFFFFFu) == 0xFFFFFFu;
        EXPECT_GT(paper, 40) << "clear cells leave the paper as it was";
    }
}

// Choosing a hose variant chooses its nozzle only in an edition whose
// variants choose the content they are linked to; a nozzle the painter
// chooses afterwards is the one the variant paints with.
TEST_F(ProgramHoseVariants, AVariantChoosesItsNozzleOnlyWhereVariantsChooseTheirContent) {
    ASSERT_EQ(Play(VariantLine("Image Hose/Pebbles") + "nozzle_change \"Nozzles\" \"Stars\"\n"), "");
    std::set<std::string> edition;
    staticFeaturesInitialize(edition);
    std::set<std::string> without = edition;
    ASSERT_EQ(without.erase("BrushLinkedToContent"), 1u);
    Zantiq::Orvella::App::setFeaturesEnabled(without);
    const std::string played = Play(VariantLine("Image Hose/Leaves"));
    Zantiq::Orvella::App::setFeaturesEnabled(edition);
    ASSERT_EQ(played, "");
    ASSERT_NE(Content::NozzleHose().current(), nullptr);
    EXPECT_EQ(Content::NozzleHose().current()->name, L"Stars") << "the nozzle stays";

    ASSERT_EQ(Play(VariantLine("Image Hose/Pebbles")), "");
    EXPECT_EQ(Content::NozzleHose().current()->name, L"Pebbles");
    ASSERT_EQ(Play("nozzle_change \"Nozzles\" \"Grass\"\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(Play(Zigzag()), "");
    EXPECT_EQ(Content::NozzleHose().current()->name, L"Grass") << "the painter's choice";
    EXPECT_NE(Read(doc), before);
    // Brushes linked to nothing leave the nozzle alone.
    ASSERT_EQ(Play(VariantLine("Basic Round/Large Round") + VariantLine("Pencils/Soft Pencil")), "");
    EXPECT_EQ(Content::NozzleHose().current()->name, L"Grass");
}

// A painter paints a stroke with the sequential stars, then records a
// second one: a separate run of the program that plays the recording paints
// those stars, the same pixels, on its own new document.
TEST_F(ProgramHoseVariants, ARecordedHoseStrokeReplaysToTheSamePixelsHeadless) {
    Colour(kMagenta);
    // One star, so that the sequence stands between its first and last item.
    ASSERT_EQ(Play(VariantLine("Image Hose/Stars") + "stroke_start\npnt x 40.0 y 40.0 time 10 prs 1.0\nstroke_end\n"),
              "");
    ASSERT_EQ(Brush::image_hose().counter(0), 1);
    Picture::canvas* fresh = Zantiq::Orvella::App::NewHeadlessDocument();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    ASSERT_TRUE(script_recording().full_recording);
    ASSERT_EQ(Play(Zigzag()), "");
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    const std::vector<uint32_t> recorded = Read(fresh);
    const short number = Content::ScriptStore::Current();
    ASSERT_GE(number, 0);
    const std::string text = orvella_test::session_to_text(Content::ScriptStore::ReadScriptBytes(number));
    EXPECT_NE(text.find("\"Image Hose\" \"Stars\""), std::string::npos) << text;
    EXPECT_NE(text.find("nozzle_change \"Nozzles\" \"Stars\""), std::string::npos) << text;
    const std::string script = scratch.write("recorded hose.txt", text);

    app_test::Headless headless;
    const std::string picture = scratch.path() + "/replayed hose.png";
    const app_test::ProgramRun run =
        app_test::RunProgramOutput("--play '" + script + "' --save '" + picture + "'", scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    app_test::Picture replayed;
    ASSERT_TRUE(replayed.read(picture));
    ASSERT_EQ(replayed.width, fresh->width);
    ASSERT_EQ(replayed.height, fresh->height);
    int differing = 0, painted = 0;
    for (int y = 0; y < replayed.height; ++y)
        for (int x = 0; x < replayed.width; ++x) {
            const uint8_t* p = replayed.at(x, y);
            const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            const uint32_t want = recorded[size_t(y) * size_t(fresh->width) + size_t(x)] & 0xFFFFFFu;
            differing += rgb != want;
            painted += want != 0xFFFFFFu;
        }
    EXPECT_GT(painted, 1500) << "the recorded stroke painted stars";
    EXPECT_EQ(differing, 0) << "the replay paints what was recorded";
}

} // namespace
} // namespace program_hose_variants_test
