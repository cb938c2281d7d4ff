// The auto-painting palette in the started program: its sources are found by
// name with the shipped styles listed; a style chosen from the list (also
// while the custom style is current) is the one the next run paints with;
// the random-strokes switch turns a source copy into painted strokes; the
// photo-painting controls follow a clone and switch its tracing paper.
#include "../commands/quiet_palette_object.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_palette.h"
#include "commands/palette_dispatch.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "program_fixture.h"
#include "script/auto_playback.h"
#include "utility/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_autopainting_palette_test {

namespace AP = Zantiq::Orvella::AutoPaint;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t kRed = 0x00C80A14u, kBlue = 0x001430B4u;

// A palette check box as the dispatcher reads it.
class Box : public orvella_test::QuietPaletteObject<> {
public:
    explicit Box(bool state) : on(state) {}
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    bool on;
};

template <class T> T* Named(const char* name) {
    return dynamic_cast<T*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

// Each test starts the program anew: a running program would keep
// the palette's switches from the test before.
class ProgramAutopaintingPalette : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = (x / 20) % 2 ? kBlue : kRed;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        source = Read(doc);
        styles = Named<DB::ListDataSource<short>>("autopainting-styles");
        ASSERT_NE(styles, nullptr);
        saved = AP::AutoPainting::instance()->settings();
    }
    void TearDown() override {
        AP::AutoPainting::instance()->settings() = saved;
        AP::RemoveCustomAPStyle();
        DocumentProgramTest::TearDown();
    }
    // A white clone of the document with a cloner that lays the source's
    // colours unmixed.
    Picture::canvas* MakeClone() {
        EXPECT_EQ(Play("clone.txt", "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"), "");
        Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
        EXPECT_NE(clone, doc);
        EXPECT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"
                                    "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\nclone_type 0\n"),
                  "");
        return clone;
    }
    // The entry of the styles list that shows the named style.
    unsigned long EntryOf(const std::wstring& name) {
        for (unsigned long i = 0; i < styles->count(); ++i)
            if (styles->getValueAtIndex(i) == name) return i;
        ADD_FAILURE() << "no style " << std::string(name.begin(), name.end());
        return 0;
    }
    // Picks the entry as the palette's list does, from another one.
    void Choose(unsigned long entry) {
        styles->setSelectedIndex(entry == 0 ? 1 : 0);
        styles->setSelectedIndex(entry);
    }
    void PlayRun() {
        Utility::seed = 7;
        Utility::random_going = true;
        EXPECT_EQ(shell->handle({"command", "AP Play Script"}), "");
    }
    Pixels source;
    DB::ListDataSource<short>* styles = nullptr;
    AP::AutoPaintingSettings saved;
};

TEST_F(ProgramAutopaintingPalette, TheSourcesAreFoundByNameWithTheShippedStylesListed) {
    for (const char* name : {"photopainting-thumbnail", "photopainting-controls-enabled", "photopainting-checkbox-enabled",
                             "photopainting-show-image-controls", "photopainting-show-thumbnail",
                             "photopainting-tracing-paper-controls-enabled", "photopainting-tracing-paper",
                             "photo-painting-visible", "autopainting-strokes"})
        EXPECT_NE(DB::DataSourceRegistry::instance()->find(std::string(name), false), nullptr) << name;
    const AP::AutoPaintingStyleState& state = AP::StyleState();
    ASSERT_GE(state.styles.count, 3);
    ASSERT_EQ(styles->count(), static_cast<unsigned long>(state.styles.count));
    for (int i = 0; i < state.styles.count; ++i) {
        EXPECT_EQ(styles->getValueAtIndex(static_cast<unsigned long>(i)), state.styles.entries[i].name);
        EXPECT_EQ(styles->getKeyAtIndex(static_cast<unsigned long>(i)), short(i + 1));
    }
    EXPECT_EQ(styles->getSelectedIndex(), static_cast<unsigned long>(state.currentStyle - 1));
}

TEST_F(ProgramAutopaintingPalette, TheChosenStyleIsTheOneARunPaintsWithAlsoFromTheCustomStyle) {
    Picture::canvas* clone = MakeClone();
    ASSERT_NE(clone, nullptr);
    const unsigned long copy = EntryOf(L"Source Copy");
    // The user's changed style is current when Source Copy is picked.
    AP::CreateCustomAPStyle(true);
    ASSERT_TRUE(AP::StyleState().isCustomStyle);
    Choose(copy);
    EXPECT_FALSE(AP::StyleState().isCustomStyle);
    EXPECT_TRUE(AP::AutoPainting::instance()->settings().sourceCopy);
    PlayRun();
    const Pixels copied = Read(clone);
    ASSERT_EQ(copied.size(), source.size());
    for (size_t i = 0; i < copied.size(); ++i)
        ASSERT_EQ(copied[i] & 0xFFFFFFu, source[i] & 0xFFFFFFu) << "the run copies the clone source, pixel " << i;

    // The random-strokes switch paints strokes instead of copying.
    ASSERT_EQ(Play("white2.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"), "");
    const Pixels white = Read(clone);
    Box on(true);
    function_dispatcher("AP Random Strokes", &on, 0, 0);
    AP::AutoPaintingSettings& s = AP::AutoPainting::instance()->settings();
    EXPECT_FALSE(s.sourceCopy);
    EXPECT_TRUE(s.randomStrokes);
    EXPECT_FALSE(s.smartStrokes);
    s.numberOfStrokes = 0x400;
    PlayRun();
    const Pixels painted = Read(clone);
    EXPECT_NE(painted, white) << "strokes were painted";
    EXPECT_NE(painted, source) << "not a copy of the source";
}

TEST_F(ProgramAutopaintingPalette, ThePhotoPaintingControlsFollowTheCloneAndSwitchItsTracingPaper) {
    Zantiq::Orvella::AutoPaint::AutopaintingPalette* palette = Zantiq::Orvella::AutoPaint::AutopaintingPalette::Existing();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->controlsEnabled.getValue());
    EXPECT_TRUE(palette->showImageControls.getValue()) << "the new document has no embedded image";
    EXPECT_FALSE(palette->tracingPaperEnabled.getValue());
    Picture::canvas* clone = MakeClone();
    ASSERT_NE(clone, nullptr);
    ASSERT_FALSE(clone->clone_images.empty());
    EXPECT_FALSE(palette->showImageControls.getValue());
    EXPECT_TRUE(palette->showThumbnail.getValue());
    EXPECT_TRUE(palette->tracingPaperEnabled.getValue());
    const Picture::CloneSourceImage* image = CloneSourceImageFind(*clone);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(palette->thumbnail.getValue(), image->icon);
    ASSERT_FALSE(clone->clone_prefs.tracing_paper);
    // The check box writes the source; the document follows.
    palette->tracingPaper.setValue(true, nullptr);
    EXPECT_TRUE(clone->clone_prefs.tracing_paper);
    palette->tracingPaper.setValue(false, nullptr);
    EXPECT_FALSE(clone->clone_prefs.tracing_paper);
    // Back on the original: its image controls again.
    Zantiq::Orvella::Document::make_buffer_active(doc);
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    EXPECT_TRUE(palette->showImageControls.getValue());
    EXPECT_FALSE(palette->tracingPaperEnabled.getValue());
    // No document left: nothing to use.
    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_FALSE(palette->controlsEnabled.getValue());
    EXPECT_TRUE(palette->showImageControls.getValue());
    EXPECT_FALSE(palette->showThumbnail.getValue());
}

} // namespace program_autopainting_palette_test
