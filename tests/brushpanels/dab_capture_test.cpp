// Dab capture from the started pieces: the selection rectangle made the
// current dab, the refusals, the menu command and the script line.
#include "brushpanels/dab_capture.h"

#include "selection/selection_fixture.h"
#include "support/alert_recorder.h"
#include "support/engine_reset.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/pen_picture.h"
#include "commands/command_table.h"
#include "picture/cruiser.h"
#include "selection/rect_selection.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace PenPicture = Zantiq::Orvella::BrushParams::PenPicture;
namespace Selection = Zantiq::Orvella::Selection;

namespace dab_capture_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;
using selection_test::Recording;
using selection_test::SelectionTest;

class DabCapture : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        Resources::AlertPresenterSlot::set(&mAlerts);
        brush_init();
        active_brush().bdef = Brush::engine_start_brush();
        active_brush().built_bdef = active_brush().bdef;
        update_brush_globals();
        // The script tables take the procedure when they are made.
        attach_dab_capture();
        terminate_script_tables();
        ASSERT_TRUE(initialize_scripts());
    }
    void TearDown() override {
        Brush::dispose_brush(engine().pens);
        PenPicture::ZapPenPicture();
        brush_terminate();
        orvella_test::ResetEngineAndBrush();
        Resources::AlertPresenterSlot::set(nullptr);
        SelectionTest::TearDown();
    }
    // A white document with a block of `colour` over `block`.
    Picture::canvas* Painted(const Rect& block, uint32_t colour) {
        Picture::canvas* c = Document(40, 60);
        std::vector<unsigned int> row(60);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const bool in = y >= block.top && y < block.bottom && x >= block.left && x < block.right;
                row[size_t(x)] = 0xFF000000u | (in ? colour : 0x00FFFFFFu);
            }
            EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 60, row.data()));
        }
        return c;
    }
    // Whether the recording ends with the bare capture token (the dab build
    // and the interface reset record their own tokens before it).
    static bool RecordsCapture(const std::vector<unsigned char>& bytes) {
        const std::vector<unsigned char> bare{0x00, 0x7c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
        return bytes.size() >= bare.size() && std::equal(bare.begin(), bare.end(), bytes.end() - 8);
    }
    static std::vector<uint8_t> Picture() {
        const PenPicture::PenPictureStore& s = PenPicture::Store();
        return s.body;
    }
    orvella_test::RecordingAlertPresenter mAlerts;
    orvella_test::ShippedStrings mStrings;
};

TEST_F(DabCapture, ARectangleSelectionBecomesTheCapturedDab) {
    Picture::canvas* c = Painted(Rect{10, 10, 20, 20}, 0x000000u);
    ASSERT_TRUE(Selection::make_new_rect_selection(c, Rect{10, 10, 20, 20}, false));
    Recording recording;
    EXPECT_EQ(CapturePenPicture(c), CaptureOutcome::captured);
    EXPECT_EQ(PenPicture::PenPictureWidth(), 10);
    EXPECT_EQ(PenPicture::PenPictureHeight(), 10);
    EXPECT_EQ(Picture(), std::vector<uint8_t>(100, 255));
    EXPECT_EQ(active_brush().bdef.dab_type, 4);
    EXPECT_EQ(active_brush().built_bdef.dab_type, 4) << "the dab was built from the picture";
    EXPECT_EQ(*engine_context().pen_picture_width, 10);
    EXPECT_TRUE(RecordsCapture(recording.bytes()));
    // A second capture replaces the first picture.
    ASSERT_TRUE(Selection::make_new_rect_selection(c, Rect{0, 0, 4, 4}, false));
    EXPECT_EQ(CapturePenPicture(c), CaptureOutcome::captured);
    EXPECT_EQ(Picture(), std::vector<uint8_t>(16, 0)) << "white gives no paint";
}

TEST_F(DabCapture, AnOvalCapturesItsWholeBoundingRectangle) {
    Picture::canvas* c = Painted(Rect{0, 0, 40, 60}, 0x808080u);
    ASSERT_TRUE(Selection::make_new_oval_selection(c, Rect{5, 5, 13, 11}));
    EXPECT_EQ(CapturePenPicture(c), CaptureOutcome::captured);
    ASSERT_EQ(PenPicture::PenPictureWidth(), 8);
    // Rows all 8 filled, columns 1 to 6, corners outside the oval included.
    const std::vector<uint8_t> p = Picture();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) EXPECT_EQ(p[size_t(i * 8 + j)], (j >= 1 && j <= 6) ? 127 : 0) << i << "," << j;
}

TEST_F(DabCapture, RefusalsChangeNothing) {
    Picture::canvas* c = Painted(Rect{0, 0, 10, 10}, 0x000000u);
    active_brush().bdef.dab_type = 1;
    // No document, and no selection: silently nothing.
    EXPECT_EQ(CapturePenPicture(nullptr), CaptureOutcome::no_canvas);
    EXPECT_EQ(CapturePenPicture(c), CaptureOutcome::no_rectangle);
    EXPECT_TRUE(mAlerts.shown.empty());
    // A layer targeted: the warning, even with a rectangle selected.
    ASSERT_TRUE(Selection::make_new_rect_selection(c, Rect{0, 0, 10, 10}, false));
    Picture::layer* l = Picture::make_picture_scrap(4, 4, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->kind = Picture::kCruiserImage;
    append_cruiser(&c->children, l);
    c->selected_cruiser = l;
    EXPECT_EQ(CapturePenPicture(c), CaptureOutcome::layer_targeted);
    ASSERT_EQ(mAlerts.shown.size(), 1u);
    EXPECT_NE(mAlerts.shown[0].find("layer"), std::string::npos) << mAlerts.shown[0];
    c->selected_cruiser = nullptr;
    DisposeLayers(c);
    EXPECT_EQ(PenPicture::PenPictureBody(), nullptr);
    EXPECT_EQ(active_brush().bdef.dab_type, 1);
}

TEST_F(DabCapture, TheMenuCommandAndTheScriptLine) {
    Picture::canvas* c = Painted(Rect{0, 0, 6, 6}, 0x000000u);
    ASSERT_TRUE(Selection::make_new_rect_selection(c, Rect{0, 0, 6, 6}, false));
    CMDParams params;
    params.guid = "MenuFile|Capture_Dab";
    ASSERT_TRUE(execute_command("MenuFile|Capture_Dab", params));
    EXPECT_EQ(PenPicture::PenPictureWidth(), 6);
    PenPicture::ZapPenPicture();
    // The script line replays the capture and is recorded again.
    Recording recording;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(
        "is_orvella_3\nscript_version_number version 1\ncapture_brush\n", nullptr);
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "capture", false));
    EXPECT_EQ(PenPicture::PenPictureWidth(), 6);
    EXPECT_TRUE(RecordsCapture(recording.bytes()));
    // With no document the playback refuses the line (it needs a document
    // and a selection) and nothing changes.
    PenPicture::ZapPenPicture();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_FALSE(playback_session(bytes.data(), bytes.size(), "capture", false));
    EXPECT_EQ(PenPicture::PenPictureBody(), nullptr);
}

} // namespace dab_capture_test
