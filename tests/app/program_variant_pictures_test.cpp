// Every shipped variant chosen by a played script paints its stroke into the
// picture the started program saves: the grounds of the variants that change
// paint already there, the liquid inks' own layers, and the cloners' red
// clone source.
#include "app/app_services_impl.h"
#include "app/feature.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/platform_environment.h"
#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/quit.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/system_events.h"
#include "app/request_server.h"
#include "commands/command_table.h"
#include "content/types/typed_libraries.h"
#include "platform/timer/run_loop.h"
#include "app/ux_bridge.h"
#include "brush/engine/detect_avx.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
#include "platform/services/app_services.h"
#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "commands/update_dispatch.h"
#include "commands/palette_dispatch.h"
#include "databinding/data_source.h"
#include "databinding/data_source_names.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "document/doc_event.h"
#include "tools/adjuster_tool.h"
#include "tools/cloner_tool.h"
#include "content/content_services.h"
#include "databinding/data_source_registry.h"
#include "resources/file_dialogs.h"
#include "tools/pen_ends.h"
#include "resources/string_lists.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "selection/selection_state.h"
#include "picture/memory_info.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "rip/tile.h"
#include "picture/undo.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_services.h"
#include "brushparams/brush_parameters.h"
#include "brushlib/current_variant.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"
#include "program_fixture.h"
#include "program_run.h"
#include "support/golden_image.h"
#include "rip/tile_store_probe.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "layerops/layer_operation.h"
#include "app/paper_binding.h"
#include "script/recording.h"
#include "platform/image/image_buffer.h"
#include "selection/rect_selection.h"
#include "script/spooler.h"
#include "support/session_text.h"
#include "platform/tablet/kvo_tablet.h"
#include "support/test_support.h"
#include "shipped_variants.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class ProgramVariantPictures : public Program {};

// A 320 x 200 picture of one colour, written into the scratch folder.
std::string SolidPngIn(orvella_test::ScratchFolder& scratch, const std::string& name, std::array<uint16_t, 3> rgb) {
    orvella_test::PngContent png{320, 200, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, {}};
    png.samples.resize(size_t(png.width) * png.height * 3);
    uint16_t* sample = png.samples.data();
    for (size_t i = 0; i < png.samples.size(); i += 3) {
        sample[i] = rgb[0];
        sample[i + 1] = rgb[1];
        sample[i + 2] = rgb[2];
    }
    return scratch.write(name, orvella_test::EncodePng(png));
}

// Each shipped variant, chosen by a script's "variant" line (the watercolour
// ones on a watercolour layer the script makes first), paints its stroke
// into the saved picture; one that changes paint already there strokes over
// the paint of its grounds laid first, along the same path or across it. The liquid-ink
// variants make their own liquid-ink layer when the stroke starts: those
// that lay ink ink every 10-pixel column of the path; Ink Resist, which lays
// no ink, is drawn over the first half of a Smooth Ink stroke and takes the
// ink off that half's path. One started program plays them all, each into a
// new document.
TEST_F(ProgramVariantPictures, EveryShippedVariantPaintsTheSavedPicture) {
    const auto variants = ShippedVariants();
    ASSERT_GE(variants.size(), 12u);
    // The cloners' pictures are only opened, never saved over: written once.
    const std::string source = SolidPngIn(scratch, "source.png", {200, 30, 30});
    const std::string target = SolidPngIn(scratch, "target.png", {255, 255, 255});
    // One started program plays every variant's script.
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    ASSERT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    for (const auto& [category, variant] : variants) {
        SCOPED_TRACE(category + " / " + variant);
        const bool resists = category == "Liquid Ink" && variant == "Ink Resist";
        const std::vector<shipped_variants::Ground>& grounds = shipped_variants::GroundOf(category + "/" + variant);
        const bool ink = category == "Liquid Ink" && (grounds.empty() || resists);
        const std::string script = scratch.path() + "/variant.txt";
        {
            std::ofstream out(script);
            out << "is_orvella_3\nscript_version_number version 1\n";
            if (category == "Digital Watercolor") out << "create_new_water_color_layer\n";
            // A stroke down the path, or across it at its middle height.
            const auto stroke = [&](const std::string& key, int points, bool across = false) {
                const size_t slash = key.find('/');
                out << "variant \"Orvella Brushes\" \"" << key.substr(0, slash) << "\" \"" << key.substr(slash + 1)
                    << "\"\nstroke_start\n";
                for (int i = 0; i < points; ++i)
                    out << "pnt x " << 40 + 4 * i << ".0 y " << (across ? 110 : 80 + i) << ".0 time " << 100 + i
                        << " prs 0.8\n";
                out << "stroke_end\n";
            };
            if (resists) stroke("Liquid Ink/Smooth Ink", 60);
            else
                for (const shipped_variants::Ground& ground : grounds) stroke(ground.variant, 60, ground.across);
            stroke(category + "/" + variant, resists ? 30 : 60);
        }
        const std::string picture = scratch.path() + "/variant.png";
        std::filesystem::remove(picture);
        reporter.lines.clear();
        // The documents of the variant before closed, each variant paints
        // into a new one.
        ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
        const bool clones = category == "Cloners";
        if (clones) {
            // A cloner paints with the colours of its clone source: a red
            // document is the source, the script paints into a white one.
            ASSERT_EQ(shell->handle({"open", source}), "");
            Zantiq::Orvella::Picture::clone_source = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
            ASSERT_EQ(shell->handle({"open", target}), "");
        } else {
            ASSERT_NE(NewHeadlessDocument(), nullptr);
        }
        ASSERT_EQ(shell->handle({"play", script}), "") << (reporter.lines.empty() ? "" : reporter.lines.back());
        ASSERT_EQ(shell->handle({"save", picture}), "");
        EXPECT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
        EXPECT_TRUE(reporter.lines.empty()) << reporter.lines.front();
        EXPECT_EQ(w_to_utf8(BrushLib::State().installed_variant), variant);
        Picture saved;
        ASSERT_TRUE(saved.read(picture));
        int painted = 0, notFromTheSource = 0;
        for (int y = 60; y < 160; ++y)
            for (int x = 20; x < 300; ++x)
                if (saved.lightness(x, y) < 245) {
                    ++painted;
                    const uint8_t* p = &saved.rgb[(size_t(y) * saved.width + x) * 3];
                    notFromTheSource += p[0] <= p[1] || std::abs(p[1] - p[2]) > 2; // red over white
                }
        EXPECT_GT(painted, 200) << "pixels painted";
        if (ink) {
            // The path's points, 4 pixels apart: every 10-pixel column along
            // the inked part has ink on the path, the resisted part none.
            const auto inked = [&](int i) {
                const int x = 40 + 4 * i, y = 80 + i;
                return saved.lightness(x, y) < 128 || saved.lightness(x + 2, y) < 128;
            };
            for (int i = resists ? 30 : 0; i < 59; i += 2) EXPECT_TRUE(inked(i)) << "ink at x " << 40 + 4 * i;
            if (resists) {
                int left = 0;
                for (int i = 2; i < 28; ++i) left += inked(i);
                EXPECT_LE(left, 2) << "the resist took the ink off its path";
            }
        }
        if (clones) EXPECT_EQ(notFromTheSource, 0) << "the cloner paints the source's red, not the brush colour";
        Zantiq::Orvella::Picture::clone_source = nullptr;
    }
}

} // namespace
} // namespace app_test
