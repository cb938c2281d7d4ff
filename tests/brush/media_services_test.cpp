// The media tools' service slots filled with the real line rasteriser: a
// bristle line and a spatter streak land on a real picture.
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/media/bristle_services.h"
#include "brush/media/media_services.h"
#include "brush/media/spatter_slots.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace media_services_tests {

// Strokes here save nothing for undo.
class NoUndoHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

// The service slots are shared state outside the fixture, so it takes out what they hold, installs
// the services under test and puts the old ones back afterwards.
class MediaServicesTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_lines = Brush::BristleLines::set(nullptr);
        saved_ink = Brush::BristleInk::set(nullptr);
        saved_spatter = Brush::SpatterMedia::set(nullptr);
        // Saved before span_mode changes below, so restoring the whole record undoes that as well.
        saved_state = active_brush().BSR;
        active_brush().BSR.span_mode = 1;
        install_media_services(Brush::ActiveBrushOwner::get().engine());
        Brush::BrushHost::set(&host);
        doc = Document(200, 200, 0x00FFFFFFu);
        Picture::main_drawing_buffer = doc;
    }
    // Runs while host and doc still exist: the slot that points at host and the global that points
    // at doc are cleared before the base fixture tears down.
    void TearDown() override {
        Brush::BristleLines::set(saved_lines);
        Brush::BristleInk::set(saved_ink);
        Brush::SpatterMedia::set(saved_spatter);
        active_brush().BSR = saved_state;
        Picture::main_drawing_buffer = nullptr;
        Brush::BrushHost::set(nullptr);
        UndoTest::TearDown();
    }
    Brush::IBristleLines* saved_lines = nullptr;
    Brush::IBristleInk* saved_ink = nullptr;
    Brush::ISpatterMedia* saved_spatter = nullptr;
    Brush::brush_state_record saved_state;
    Picture::canvas* doc = nullptr;
    NoUndoHost host;
};

TEST_F(MediaServicesTest, BristleLinesAndStreaksDrawThroughTheLineRasteriser) {
    Brush::IBristleLines& b = Brush::BristleLines::get();
    void* line = b.new_line(active_brush(), doc, doc, nullptr, Utility::CRect(0, 0, 200, 200),
                            g_engine_stroke().binding);
    Utility::CRect changed;
    // Starts empty, so a non-empty rectangle after the call shows that the line reported what it
    // changed.
    changed.Nullify();
    // The line runs level from x 20 to x 120 at y 50.5, the middle of row 50. Pixel (70, 50)
    // therefore sits halfway along it, and (70, 120) is 70 rows away.
    ASSERT_TRUE(b.picture_line_to(line, 20.0f, 50.5f, 1.0f, 0x00000000u, 120.0f, 50.5f, 1.0f,
                                  0x00000000u, changed, Brush::BlendMode(1), false, false, false));
    b.delete_line(line);
    EXPECT_FALSE(changed.IsEmpty());
    EXPECT_NE(PixelAt(doc, 70, 50) & 0xFFFFFF, 0xFFFFFFu); // darkened along the line
    EXPECT_EQ(PixelAt(doc, 70, 120) & 0xFFFFFF, 0xFFFFFFu); // nothing far from it
    // A picture with no ink planes is no liquid-ink layer.
    EXPECT_FALSE(Brush::BristleInk::get().is_liquid_ink_layer(doc));

    ASSERT_TRUE(Brush::SpatterMedia::get().draws_streaks());
    // An upright streak at x 30.5 from y 10 to y 90. The pixel checked, (30, 40), lies ten rows
    // above the bristle line drawn earlier, so its darkening is the streak's and not that line's.
    Brush::spatter_streak s;
    s.target = doc;
    s.stroke_canvas = doc;
    s.state = &active_brush().BSR;
    s.brush = &active_brush().bdef;
    s.x0 = 30.5f;
    s.y0 = 10.0f;
    s.x1 = 30.5f;
    s.y1 = 90.0f;
    s.end_colour = CPixel(0x00000000u);
    const Utility::CRect streak = Brush::SpatterMedia::get().draw_streak(s);
    EXPECT_FALSE(streak.IsEmpty());
    EXPECT_NE(PixelAt(doc, 30, 40) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(Brush::SpatterMedia::get().is_pigment_layer(doc));
}

} // namespace media_services_tests
