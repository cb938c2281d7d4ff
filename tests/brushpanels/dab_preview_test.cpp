// The dab preview: its types and clicks, the redraws and the ghost, the
// radius limit and the flat-dab scale, the toggle source and handle pictures.
#include "brushpanels/dab_preview.h"

#include <gtest/gtest.h>

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushpanels/brush_panels_state.h"
#include "brushparams/brush_parameters.h"
#include "databinding/data_source_registry.h"
#include "platform/classic/memory.h"
#include "support/engine_reset.h"

#include "support/current_brush.h"
#include <cstring>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace dab_preview_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;

class GhostCounter : public IBrushControls {
public:
    void invalidate_brush_ghost() override { ++ghosts; }
    int ghosts = 0;
};

class DabPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        brush_init();
        active_brush().bdef = Brush::engine_start_brush();
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.base_angle = 0.0f;
        // A hard-edged profile, so the dab's width reads off one row.
        active_brush().bdef.profile = 3;
        update_brush_globals();
        update_transform(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef);
        mBefore = Registered<IBrushControls>::set(&mGhost);
    }
    void TearDown() override {
        Registered<IBrushControls>::set(mBefore);
        brush_terminate();
        orvella_test::ResetEngineAndBrush();
    }
    // How many pixels of the middle row hold paint.
    static int DarkWidth(const unsigned int* pixels, int w, int h) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            if ((pixels[size_t(h / 2) * size_t(w) + size_t(x)] & 0xFF) < 255) ++n;
        return n;
    }
    GhostCounter mGhost;
    IBrushControls* mBefore = nullptr;
};

TEST_F(DabPreviewTest, ClicksCycleTheTypesAndEachRedraws) {
    BrushDabPreview preview;
    // Before loading only the ghost is redrawn.
    preview.InvalidateBrushPreview(true);
    EXPECT_EQ(mGhost.ghosts, 1);
    EXPECT_EQ(preview.Image(), nullptr);
    preview.OnBrushDabPreviewLoaded(nullptr, nullptr);
    ASSERT_TRUE(preview.IsLoaded());
    ASSERT_NE(preview.Image(), nullptr);
    EXPECT_EQ(preview.Image()->width, 128u);
    EXPECT_EQ(preview.GetBrushPreviewType(), kPreviewDab);
    const BrushPreviewType expected[] = {kPreviewShape, kPreviewSqueeze, kPreviewDab};
    int redraws = preview.Redraws();
    for (BrushPreviewType type : expected) {
        preview.OnBrushDabPreviewClicked(nullptr, nullptr);
        EXPECT_EQ(preview.GetBrushPreviewType(), type);
        EXPECT_EQ(preview.Redraws(), ++redraws);
    }
    // The same type again changes nothing, not even the ghost.
    const int ghosts = mGhost.ghosts;
    preview.SetPreviewMode(kPreviewDab);
    EXPECT_EQ(mGhost.ghosts, ghosts);
    EXPECT_EQ(preview.Redraws(), redraws);
    // Both forms of the refresh behave alike.
    preview.InvalidateBrushPreview(false);
    preview.InvalidateBrushPreview(true);
    EXPECT_EQ(preview.Redraws(), redraws + 2);
    EXPECT_EQ(mGhost.ghosts, ghosts + 2);
}

TEST_F(DabPreviewTest, TheToggleSourceChoosesTheType) {
    BrushDabPreview preview;
    preview.OnBrushDabPreviewLoaded(nullptr, nullptr);
    auto* toggle = dynamic_cast<DataBinding::TypedDataSource<short>*>(
        DataBinding::DataSourceRegistry::instance()->find("brushdab-preview-toggle", false));
    ASSERT_NE(toggle, nullptr);
    const int redraws = preview.Redraws();
    toggle->setValue(2, nullptr);
    EXPECT_EQ(preview.Redraws(), redraws) << "the present value changes nothing";
    toggle->setValue(1, nullptr);
    EXPECT_TRUE(preview.PreviewingSqueeze());
    EXPECT_EQ(preview.Redraws(), redraws + 1);
    // Out of range: ignored.
    toggle->setValue(7, nullptr);
    EXPECT_TRUE(preview.PreviewingSqueeze());
}

TEST_F(DabPreviewTest, TheRadiusIsHeldInsideThePreviewAndFlatDabsShrink) {
    BrushDabPreview preview;
    std::vector<unsigned int> pixels(128 * 128);
    const Rect r{0, 0, 128, 128};
    active_brush().bdef.radius = 100.0f;
    preview.RenderBrushPreview(&r, pixels.data());
    const int wide = DarkWidth(pixels.data(), 128, 128);
    EXPECT_GE(wide, 120);
    EXPECT_LE(wide, 126) << "radius 62 at most";
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu) << "the corner keeps the background";
    // Dab type 27 is drawn at 58982/65536 of what type 26 gets.
    struct Case {
        int32_t dabType;
        int low, high;
    } cases[] = {{26, 38, 42}, {27, 34, 37}};
    active_brush().bdef.radius = 20.0f;
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dabType;
        preview.RenderBrushPreview(&r, pixels.data());
        const int width = DarkWidth(pixels.data(), 128, 128);
        EXPECT_GE(width, c.low) << c.dabType;
        EXPECT_LE(width, c.high) << c.dabType;
    }
    // No rectangle or no pixels: nothing.
    preview.RenderBrushPreview(nullptr, pixels.data());
    preview.RenderBrushPreview(&r, nullptr);
}

TEST_F(DabPreviewTest, AHandlePictureIsDrawnAndDarkened) {
    BrushDabPreview preview;
    const int side = 50;
    Handle h = NewHandle(Size(sizeof(Rect) + side * side * 4));
    ASSERT_NE(h, nullptr);
    const Rect bounds{0, 0, side, side};
    std::memcpy(*h, &bounds, sizeof bounds);
    active_brush().bdef.radius = 5.0f;
    preview.RenderBrushPreview(h, nullptr, kPreviewDab, BrushDabPreview::BackgroundColor, BrushDabPreview::Opacity,
                               side / 3.0f, true);
    const auto* pixels = reinterpret_cast<const unsigned int*>(*h + sizeof(Rect));
    // The white corner moved toward black by 8960/65536, its top byte kept.
    EXPECT_EQ(pixels[0], 0xFF000000u | 0x00DDDDDDu);
    EXPECT_LT(pixels[size_t(side / 2) * side + side / 2] & 0xFF, 0x80u) << "the dab is drawn";
    DisposeHandle(h);
    // A handle without its record is left alone.
    Handle empty = NewHandle(0);
    preview.RenderBrushPreview(empty, nullptr, kPreviewDab, 0, 0);
    DisposeHandle(empty);
}

// The brush panels keep the program's preview: a plain one until start-up
// makes its own, loaded, once; a later start-up keeps it.
TEST_F(DabPreviewTest, StartUpMakesTheProgramsPreviewOnceAndLoadsIt) {
    BrushPanelsState& state = BrushPanelsOfProgram();
    BrushDabPreview* plain = nullptr;
    if (!state.dabPreviewStarted) {
        plain = &DabPreview();
        EXPECT_EQ(plain->Image(), nullptr) << "not loaded before start-up";
    }
    install_dab_preview();
    BrushDabPreview& started = DabPreview();
    EXPECT_NE(started.Image(), nullptr) << "start-up loads it";
    if (plain != nullptr) {
        EXPECT_NE(&started, plain);
        EXPECT_EQ(plain->Image(), nullptr) << "the plain one is kept as it was";
    }
    const int redraws = started.Redraws();
    install_dab_preview();
    EXPECT_EQ(&DabPreview(), &started);
    EXPECT_EQ(started.Redraws(), redraws) << "a later start-up neither makes nor loads it again";
}

} // namespace dab_preview_test
