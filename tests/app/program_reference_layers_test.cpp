// Reference layers in the started program without a window: Free Transform
// turns the current layer into a reference that shows the same pixels, a
// set_transform line scales it from its untouched source, Commit gives back a
// plain layer rendered bilinearly, each one undo step; the four script lines
// read, write and play; and a reference with its transform saves and reopens
// exactly. Beside them, the lens layers the Plugins items make: the
// kaleidoscope's fold and the liquid lens's field, each following paint
// beneath it, undone and committed, the liquid lens saved with its field; and the
// equalize, brightness and contrast, and liquid lens dialogs working on copies of their
// layers' settings, the liquid lens's dialog, and the burn, tear and bevel
// edge layers with their dialogs.
#include "app/brightness_contrast_dialog.h"
#include "app/equalize_layer_dialog.h"
#include "app/bevel_dialog_previews.h"
#include "app/edge_options_dialog.h"
#include "databinding/events.h"
#include "platform/ui/mouse_event_arguments.h"
#include "app/liquid_lens_dialog.h"
#include "app/plugin_layer_commands.h"
#include "app/plugin_slider_ends.h"
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "commands/command_table.h"
#include "commands/dialog_layout_source.h"
#include "fileio/native_records.h"
#include "fileio/riff_document.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_picking.h"
#include "layerops/reference_layers.h"
#include "brush/media/digital_wet.h"
#include "masks/channel_list.h"
#include "masks/frisket.h"
#include "masks/layer_mask.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/semi_modal_dialog.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/posterize_dialog.h"
#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/edge_settings.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/host/edge_host_suite.h"
#include "plugins/builtin/posterize_layer.h"
#include "document/guide_options_dialog.h"
#include "plugins/host/plugin_layers.h"
#include "support/data_source_lookup.h"
#include "platform/classic/memory.h"
#include "plugins/builtin/liquid_lens_settings.h"
#include "plugins/host/picture_suite.h"
#include "program_fixture.h"
#include "program_reference_layers_fixture.h"
#include "answering_dialogs.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"
#include "support/slider_ends_answer.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_reference_layers_test {

TEST_F(ProgramReferenceLayers, FreeTransformShowsTheSamePixelsAndUndoesInOneStep) {
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    const Rect bounds = painted->bounds;
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    ASSERT_EQ(Command("MenuOther|CreateReference"), "");
    EXPECT_NE(channel.text().find("free_transform\n"), std::string::npos) << "the step is recorded";
    Picture::layer* ref = Current();
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ref, painted);
    EXPECT_TRUE(Ops::is_reference_with_source(ref));
    EXPECT_EQ(ref->reference_source, painted) << "the layer itself is the untouched source";
    EXPECT_EQ(Ops::GetCruiserType(ref), 8) << "the panel shows a reference layer";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kFreeTransformUndo);
    EXPECT_EQ(undo_entry_name(newest_undo_entry(doc)), L"Free Transform");
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            ASSERT_EQ(At(ref, x, y), At(painted, x, y))
                << "the identity changes no pixel at " << x << ", " << y;
    EXPECT_EQ(countqueue(&doc->children), 1) << "the reference stands in the layer's place";

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Picture::cruiser::FromLink(doc->children.next), painted) << "the layer is back";
    EXPECT_EQ(countqueue(&doc->children), 1);
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    EXPECT_TRUE(Ops::is_reference_with_source(Picture::cruiser::FromLink(doc->children.next)));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramReferenceLayers, SetTransformRendersFromTheSourceAndUndoesToTheOldTransform) {
    ASSERT_NE(PaintedLayer(), nullptr);
    ASSERT_EQ(Play("free_transform\n"), "");
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    const Picture::ref_trans identity = ref->reference_transform;
    const int steps = Steps();
    // Twice, so that the second scales the untouched source again rather
    // than the first's pixels.
    ASSERT_EQ(Play(DoubleSize() + DoubleSize()), "");
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(ref->reference_transform.forwards_xx, 0x20000);
    EXPECT_EQ(ref->reference_transform.source_x, identity.source_x)
        << "the layer's own source point is kept";
    // The layer covers the document; its source point (0, 0) goes to (10, 20)
    // and nearest pixels show source (x, y) at document (10 + 2x, 20 + 2y),
    // a half pixel rounding up to the next.
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, 2 * doc->width);
    EXPECT_EQ(ref->bounds.left, 10);
    EXPECT_EQ(ref->bounds.top, 20);
    const struct {
        int x, y;
        uint32_t expected;
    } cases[] = {{30, 60, 0},         {31, 61, 10 + 1000}, {32, 60, 10},
                 {44, 66, 70 + 3000}, {34, 64, 20 + 2000}, {28, 58, kClear}};
    for (const auto& c : cases)
        EXPECT_EQ(At(ref, c.x, c.y), c.expected) << c.x << ", " << c.y;

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(ref->reference_transform == identity) << "undo gives the old transform back";
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, doc->width) << "and renders it again";
    EXPECT_EQ(At(ref, 17, 23), 70u + 3000u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramReferenceLayers, CommitGivesAPlainLayerRenderedBilinearly) {
    ASSERT_NE(PaintedLayer(), nullptr);
    ASSERT_EQ(Play("free_transform\n" + DoubleSize()), "");
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    ASSERT_EQ(ref->reference_aux, 0) << "the reference shows nearest pixels";
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    ASSERT_EQ(Command("MenuOrientation|Commit"), "");
    EXPECT_NE(channel.text().find("commit_transform\n"), std::string::npos);
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain, ref);
    EXPECT_FALSE(plain->is_reference);
    EXPECT_EQ(plain->reference_source, nullptr);
    EXPECT_EQ(Ops::GetCruiserType(plain), 0);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kCommitTransformUndo);
    // Document (33, 60) samples the source halfway between columns 11 and 12
    // (colours 10 and 20); nearest sampling would give one of them.
    EXPECT_EQ(At(plain, 33, 60) & 0xFFu, 15u);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Current(), ref);
    EXPECT_TRUE(Ops::is_reference_with_source(Picture::cruiser::FromLink(doc->children.next)));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Each new transform renews the reference's path selections: without
// retain-mask one four-sided outline of the source's picture, relative to the
// layer's bounds and named from the running path counter; with it the
// source's own path selections, mapped through the transform into the
// layer's pixels.
TEST_F(ProgramReferenceLayers, ATransformRenewsTheOutlineOrMapsTheSourcesPathSelections) {
    for (const bool retain : {false, true}) {
        SCOPED_TRACE(retain ? "retained" : "an outline");
        Picture::layer* painted = PaintedLayer();
        ASSERT_NE(painted, nullptr);
        // The masking flag decides whether free transform retains paths.
        painted->mask_protect = retain;
        const int32_t square[10] = {11 << 16, 21 << 16, 15 << 16, 21 << 16, 15 << 16,
                                    23 << 16, 11 << 16, 23 << 16, 11 << 16, 21 << 16};
        ASSERT_TRUE(Registered<Picture::IMasks>::get().add_outline_frisket(&painted->frisket_queue, square));
        std::string line = DoubleSize();
        if (retain) line.replace(line.find("retain_mask 0"), 13, "retain_mask 1");
        ASSERT_EQ(Play("free_transform\n" + line + line), "") << "renewed, not added to";
        Picture::layer* ref = Current();
        ASSERT_TRUE(Ops::is_reference_with_source(ref));
        EXPECT_EQ(ref->reference_option, retain);
        ASSERT_EQ(countqueue(&ref->frisket_queue), 1);
        const frisket* path = frisket::of(ref->frisket_queue.next);
        ASSERT_EQ(path->point_count, 4);
        EXPECT_EQ(path->flags, FRI_SELECTED | FRI_RENDERED);
        const Picture::ref_trans& t = ref->reference_transform;
        for (int i = 0; i < 5; ++i) {
            int32_t expected[2];
            if (retain) {
                expected[0] = square[2 * i], expected[1] = square[2 * i + 1];
                Ops::reference_to_instance(t, expected);
                expected[0] -= ref->h << 16, expected[1] -= ref->v << 16;
            } else {
                const Picture::picture* source = ref->reference_source;
                const int32_t corner[5][2] = {{0, 0}, {source->width, 0}, {source->width, source->height},
                                              {0, source->height}, {0, 0}};
                expected[0] = corner[i][0] << 16, expected[1] = corner[i][1] << 16;
                Ops::reference_to_instance(t, expected);
                expected[0] -= ref->bounds.left << 16, expected[1] -= ref->bounds.top << 16;
            }
            EXPECT_EQ(path->point_array()[i].x, expected[0]) << "point " << i;
            EXPECT_EQ(path->point_array()[i].y, expected[1]) << "point " << i;
        }
        EXPECT_GT(path->bounds[2], path->bounds[0]) << "bounds recomputed";
        ASSERT_NE(path->name.GetUTF8(), nullptr);
        EXPECT_FALSE(std::string(path->name.GetUTF8()).empty());
        ASSERT_EQ(Command("MenuLayers|Delete_Layer"), "");
    }
}

// The reference shares its source's layer mask (the same object, owned by
// the source); Commit gives the plain layer a copy of its own over the whole
// canvas. Undo, redo and the layers' ends leave each mask freed once.
TEST_F(ProgramReferenceLayers, TheSourcesLayerMaskIsSharedAndCommitGivesACopyOverTheCanvas) {
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    ASSERT_TRUE(new_layer_mask(painted, painted->bounds, 0));
    ASSERT_EQ(Play("free_transform\n" + DoubleSize()), "");
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    EXPECT_EQ(ref->mask, painted->mask) << "shared, not copied";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    ASSERT_EQ(Play("commit_transform\n"), "");
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    ASSERT_FALSE(plain->is_reference);
    ASSERT_NE(plain->mask, nullptr);
    EXPECT_NE(plain->mask, painted->mask) << "a mask of its own";
    const Rect full = plain->mask->GetFullRect();
    EXPECT_LE(full.left, 0);
    EXPECT_LE(full.top, 0);
    EXPECT_GE(full.right, doc->width);
    EXPECT_GE(full.bottom, doc->height);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuLayers|Delete_Layer"), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Wet watercolour is dried before the layer becomes a source, and the
// source's impasto depth is rendered through the transform beside its
// colour.
TEST_F(ProgramReferenceLayers, WetPaintIsDriedFirstAndDepthFollowsTheTransform) {
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    painted->digital_wet = new Brush::DigitalWet(painted, 65, true, active_brush().bdef.pen_type);
    Registered<Picture::IMediaState>::get().create_impasto_db(painted);
    ASSERT_TRUE(painted->depth_db.valid());
    for (int x = 0; x < 8; ++x) {
        const unsigned int depth = unsigned(100 + x);
        for (int y = 0; y < 4; ++y)
            ASSERT_TRUE(tile_store::put_row(painted->depth_db.get(), 20 + y - painted->v,
                                            10 + x - painted->h, 1, &depth));
    }
    ASSERT_EQ(Play("free_transform\n" + DoubleSize()), "");
    EXPECT_EQ(painted->digital_wet, nullptr) << "dried";
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    ASSERT_TRUE(ref->depth_db.valid());
    for (int x = 0; x < 8; ++x) {
        int32_t p[2] = {(10 + x) << 16, 21 << 16};
        Ops::reference_to_instance(ref->reference_transform, p);
        unsigned int depth = 0;
        ASSERT_TRUE(tile_store::get_row_extended(ref->depth_db.get(), (p[1] >> 16) - ref->v,
                                                 (p[0] >> 16) - ref->h, 1, &depth));
        EXPECT_EQ(depth, unsigned(100 + x)) << "column " << x;
    }
}

// A duplicated reference keeps its source, transform and rendering.
TEST_F(ProgramReferenceLayers, ADuplicateKeepsTheReferencesTransformAndInterpolation) {
    ASSERT_NE(PaintedLayer(), nullptr);
    std::string smooth = DoubleSize();
    smooth.replace(smooth.find("interpolation 0"), 15, "interpolation 1");
    ASSERT_EQ(Play("free_transform\n" + smooth), "");
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    ASSERT_EQ(Command("MenuLayers|Duplicate_Layer"), "");
    Picture::layer* copy = Current();
    ASSERT_NE(copy, ref);
    ASSERT_TRUE(Ops::is_reference_with_source(copy));
    EXPECT_EQ(copy->reference_source, ref->reference_source);
    EXPECT_TRUE(copy->reference_transform == ref->reference_transform);
    EXPECT_EQ(copy->reference_aux, 1) << "still rendered bilinearly";
}

TEST_F(ProgramReferenceLayers, LinesWithoutAReferenceChangeNothing) {
    ASSERT_NE(PaintedLayer(), nullptr);
    const int steps = Steps();
    ASSERT_EQ(Play(DoubleSize() + "commit_transform\n"), "");
    EXPECT_EQ(Steps(), steps) << "a plain layer takes no transform and has nothing to commit";
    EXPECT_FALSE(Current()->is_reference);
}

// Lines read into tokens and written back: the readers' limits hold.
TEST_F(ProgramReferenceLayers, LinesReadWithTheirLimits) {
    const struct {
        std::string line, written;
    } cases[] = {
        {"free_transform\n", "free_transform\n"},
        {"set_transform retain_mask 5 interpolation 1 source_x 0 source_y 0 forwards_xx 1.5 "
         "forwards_xy 0\n"
         "settransform2 forwards_yx 0 forwards_yy 1 backwards_xx 0.66667 backwards_xy 0\n"
         "settransform3 backwards_yx 0 backwards_yy 1 dest_x -3.25 dest_y 4\n",
         "set_transform retain_mask 1 interpolation 1 source_x  0.00000 source_y  0.00000 "
         "forwards_xx  1.50000 "
         "forwards_xy  0.00000\nsettransform2 forwards_yx  0.00000 forwards_yy  1.00000 "
         "backwards_xx  0.66667 "
         "backwards_xy  0.00000\nsettransform3 backwards_yx  0.00000 backwards_yy  1.00000 dest_x "
         "-3.25000 dest_y  "
         "4.00000\n"},
        {"set_duplicate_transform h_offset 3 v_offset -2 h_scale 20 v_scale 0.5 slant 100 angle "
         "45\n",
         "set_duplicate_transform h_offset 3.00 v_offset -2.00 h_scale   10.000 v_scale    0.500 "
         "slant 90.00 angle "
         "45.00\n"},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const std::vector<unsigned char> token = orvella_test::session_from_text(c.line, &ok);
        ASSERT_TRUE(ok) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(token), c.written) << c.line;
    }
    // Continuation lines must follow in order.
    bool ok = true;
    (void)orvella_test::session_from_text(
        "set_transform retain_mask 0 interpolation 0 source_x 0 source_y 0 "
        "forwards_xx 1 forwards_xy 0\nsettransform3 backwards_yx 0\n",
        &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ProgramReferenceLayers, DuplicateTransformLineSetsTheShapesTransform) {
    ASSERT_EQ(
        Play(
            "set_duplicate_transform h_offset 3 v_offset -2 h_scale 2 v_scale 2 slant 0 angle 0\n"),
        "");
    const Picture::ref_trans& t = Ops::duplicate_transform();
    EXPECT_EQ(t.dest_x, 3 << 16);
    EXPECT_EQ(t.dest_y, -(2 << 16) + 1) << "a half added, then truncated toward zero";
    EXPECT_NEAR(t.forwards_xx, 0x20000, 2);
    EXPECT_NEAR(t.forwards_yy, 0x20000, 2);
    EXPECT_NEAR(t.backwards_xx, 0x8000, 2);
}

// Saved and opened again: the reference, its source and all twelve values
// of its transform come back, and the reopened document shows the same
// pixels, depth and outline path.
TEST_F(ProgramReferenceLayers, AReferenceSavesAndReopensWithItsTransform) {
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    Registered<Picture::IMediaState>::get().create_impasto_db(painted);
    for (int x = 0; x < 8; ++x) {
        const unsigned int depth = unsigned(300 + 7 * x);
        ASSERT_TRUE(tile_store::put_row(painted->depth_db.get(), 21 - painted->v, 10 + x - painted->h, 1, &depth));
    }
    ASSERT_TRUE(new_layer_mask(painted, painted->bounds, 0));
    ASSERT_EQ(Play("free_transform\n" + DoubleSize()), "");
    Picture::layer* ref = Current();
    ASSERT_TRUE(Ops::is_reference_with_source(ref));
    ref->reference_option = true;
    FileIO::RiffReadResult read = SavedAndReopened(doc);
    ASSERT_NE(read.document, nullptr);
    auto* back = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(read.document->children.next));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Ops::is_reference_with_source(back));
    EXPECT_TRUE(back->reference_transform == ref->reference_transform);
    EXPECT_TRUE(back->reference_option);
    EXPECT_EQ(back->reference_aux, ref->reference_aux);
    EXPECT_EQ(back->bounds.left, ref->bounds.left);
    EXPECT_EQ(back->bounds.bottom, ref->bounds.bottom);
    ASSERT_TRUE(back->depth_db.valid());
    for (int y = ref->bounds.top; y < ref->bounds.bottom; ++y)
        for (int x = ref->bounds.left; x < ref->bounds.right; ++x) {
            ASSERT_EQ(At(back, x, y), At(ref, x, y));
            unsigned int a = 0, b = 1;
            ASSERT_TRUE(tile_store::get_row_extended(back->depth_db.get(), y - back->v, x - back->h, 1, &a));
            ASSERT_TRUE(tile_store::get_row_extended(ref->depth_db.get(), y - ref->v, x - ref->h, 1, &b));
            ASSERT_EQ(a, b) << x << ", " << y;
        }
    ASSERT_EQ(countqueue(&back->frisket_queue), countqueue(&ref->frisket_queue));
    EXPECT_NE(back->mask, nullptr) << "the shared layer mask is kept with the reference";
    FileIO::dispose_document(read.document);
}

// The built-in sample's lens layer in the same started program: the Layers
// menu's list names its kind, picking it makes the lens over the document
// showing the document inverted, and a stroke played on the canvas beneath
// shows through it inverted at once.
TEST_F(ProgramReferenceLayers, TheSampleLensFromTheLayersMenuFollowsAStrokeBeneathIt) {
    Picture::cruiser_plugin* lens = nullptr;
    ASSERT_NO_FATAL_FAILURE(lens = SampleLensFromTheLayersMenu());
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->kind, Picture::kCruiserPlugin);
    const uint32_t paper = At(doc, 40, 40) & 0x00FFFFFFu;
    EXPECT_EQ(At(lens, 40, 40) & 0x00FFFFFFu, paper ^ 0x00FFFFFFu);

    // The canvas made current, as a click on its row of the layers panel
    // does, and a stroke across it.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    ASSERT_EQ(Play("stroke.txt",
                   "stroke_start\npnt x 10 y 30 time 100 prs 1\npnt x 60 y 30 time 101 prs 1\n"
                   "pnt x 110 y 30 time 102 prs 1\nstroke_end\n"),
              "");
    const uint32_t painted = At(doc, 60, 30) & 0x00FFFFFFu;
    ASSERT_NE(painted, paper) << "the stroke painted the canvas";
    EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, painted ^ 0x00FFFFFFu);
    EXPECT_EQ(At(lens, 40, 80) & 0x00FFFFFFu, paper ^ 0x00FFFFFFu);
}

TEST_F(ProgramReferenceLayers, TheSampleLensFollowsItsDragKeepsAStrokeLaidOnItAndRendersAfterAResize) {
    const std::string stroke_at_30 =
        "stroke_start\npnt x 10 y 30 time 100 prs 1\npnt x 60 y 30 time 101 prs 1\n"
        "pnt x 110 y 30 time 102 prs 1\nstroke_end\n";
    ASSERT_EQ(Play("stroke.txt", stroke_at_30), "");
    const uint32_t paper = At(doc, 60, 60) & 0x00FFFFFFu;
    const uint32_t painted = At(doc, 60, 30) & 0x00FFFFFFu;
    ASSERT_NE(painted, paper);

    Picture::cruiser_plugin* lens = nullptr;
    ASSERT_NO_FATAL_FAILURE(lens = SampleLensFromTheLayersMenu());
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(At(lens, 60, 50) & 0x00FFFFFFu, paper ^ 0x00FFFFFFu);

    // Dragged 20 pixels up, the lens shows, when the display draws it, what
    // lies beneath its dragged place before anything has moved.
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(doc, Point{40, 60}, false));
    drag.move(Point{20, 60});
    Registered<Picture::IDocumentWindows>::get().inval_back(doc, nullptr, nullptr);
    EXPECT_EQ(lens->v, 0) << "no layer moves before the release";
    EXPECT_EQ(At(lens, 60, 50) & 0x00FFFFFFu, painted ^ 0x00FFFFFFu);
    ASSERT_TRUE(drag.release());
    EXPECT_EQ(lens->v, -20);
    EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, painted ^ 0x00FFFFFFu) << "rendered where it stands";
    // A drawing after the drag no longer takes the lens as moved.
    Registered<Picture::IDocumentWindows>::get().inval_back(doc, nullptr, nullptr);
    EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, painted ^ 0x00FFFFFFu);

    // The same stroke laid on the lens, over the canvas's stroke, stays: the
    // lens is not rendered over it while the stroke runs.
    ASSERT_EQ(Play("on_lens.txt", stroke_at_30), "");
    ASSERT_EQ(doc->selected_cruiser, lens);
    EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, painted);

    // Resized with the document, the lens is rendered again from what lies
    // beneath it: the stroke laid on it is gone.
    ASSERT_EQ(Play("double.txt", "resize_image scale 2\n"), "");
    EXPECT_EQ(At(lens, 120, 60) & 0x00FFFFFFu, painted ^ 0x00FFFFFFu);
    EXPECT_EQ(At(lens, 120, 120) & 0x00FFFFFFu, paper ^ 0x00FFFFFFu);
}

// The posterize and equalize lenses made from their Plugins items show the
// paint beneath through their tones and follow a stroke beneath them; undo
// takes the stroke and then the layer away; Commit leaves an image layer of
// the lens's pixels. With a window to ask in, the posterize dialog previews
// its count, OK stores it big-endian as part of the making, and Cancel takes
// the new layer away.
TEST_F(ProgramReferenceLayers, ThePosterizeAndEqualizeItemsMakeLensesThatFollowPaintUndoAndCommit) {
    namespace Builtin = Zantiq::Orvella::Plugins::Builtin;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto posterized = [](int levels, uint32_t p) {
        uint8_t t[256];
        EXPECT_TRUE(Builtin::Posterize::posterize_table(levels, t));
        return uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
    };
    auto equalized = [](uint32_t p) {
        uint8_t b[16], t[256];
        Builtin::Equalize::pack(Builtin::Equalize::Settings{}, b);
        Builtin::Equalize::settings_table(b, t);
        return uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
    };
    const std::string stroke = "stroke_start\npnt x 10 y 30 time 100 prs 1\npnt x 60 y 30 time 101 prs 1\n"
                               "pnt x 110 y 30 time 102 prs 1\nstroke_end\n";
    const uint32_t paper = At(doc, 40, 40) & 0x00FFFFFFu;
    const struct {
        const char* item;
        Bytes block;
        std::function<uint32_t(uint32_t)> shown;
    } kinds[] = {
        {"Plugins|Posterize", {0x00, 0x08}, [&](uint32_t p) { return posterized(8, p); }},
        {"Plugins|Equalize", {0, 0, 0, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0x64, 0, 0x64, 0, 0}, equalized},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.item);
        const int layers = countqueue(&doc->children), steps = Steps();
        ASSERT_EQ(Command(k.item), "");
        auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(block(lens), k.block);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(At(lens, 40, 40) & 0x00FFFFFFu, k.shown(paper));
        EXPECT_EQ(undo_entry_name(newest_undo_entry(doc)), L"New Plug-in Layer");
        // Paint beneath, on the canvas made current as a click on its row does.
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
        ASSERT_EQ(Play("stroke.txt", stroke), "");
        const uint32_t painted = At(doc, 60, 30) & 0x00FFFFFFu;
        ASSERT_NE(painted, paper);
        EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, k.shown(painted));
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(At(lens, 60, 30) & 0x00FFFFFFu, k.shown(paper)) << "the stroke undone beneath";
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(countqueue(&doc->children), layers) << "the layer undone";
    }

    // Commit: an image layer with the lens's pixels.
    ASSERT_EQ(Command("Plugins|Equalize"), "");
    ASSERT_NE(dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser), nullptr);
    ASSERT_EQ(Play("commit.txt", "commit_to_floater\n"), "");
    auto* committed = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
    ASSERT_NE(committed, nullptr);
    EXPECT_EQ(committed->kind, Picture::kCruiserImage);
    EXPECT_EQ(At(committed, 40, 40) & 0x00FFFFFFu, equalized(paper));
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");

    // The posterize dialog, shown semi-modally.
    app_test::SemiModalAnswers answers;
    auto* before = Zantiq::Orvella::Effects::SemiModalHost::set(&answers);
    Zantiq::Orvella::Document::EditArea area(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
    Zantiq::Orvella::Document::EditArea::SetCurrent(&area);
    const int layers = countqueue(&doc->children), steps = Steps();
    ASSERT_EQ(Command("Plugins|Posterize"), "");
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "it stays open beside the document";
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], Zantiq::Orvella::Effects::kPosterizeLayout);
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    auto* levels = app_test::RegisteredSource<float>(Zantiq::Orvella::Effects::kPosterizeLevelsName);
    ASSERT_NE(levels, nullptr);
    levels->setValue(3.0f, nullptr);
    EXPECT_EQ(At(lens, 40, 40) & 0x00FFFFFFu, posterized(3, paper)) << "the preview";
    EXPECT_EQ(block(lens), (Bytes{0x00, 0x08})) << "the stored count until OK";
    app_test::PressAnswer(answers.last->ok);
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(block(lens), (Bytes{0x00, 0x03}));
    EXPECT_EQ(Steps(), steps + 1);
    // Layers > Options opens it again on the layer's count; Cancel keeps the block.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    ASSERT_EQ(answers.asked.size(), 2u);
    levels = app_test::RegisteredSource<float>(Zantiq::Orvella::Effects::kPosterizeLevelsName); // the dialog's own
    ASSERT_NE(levels, nullptr);
    EXPECT_FLOAT_EQ(levels->getValue(), 3.0f);
    levels->setValue(20.0f, nullptr);
    EXPECT_EQ(At(lens, 40, 40) & 0x00FFFFFFu, posterized(20, paper));
    app_test::PressAnswer(answers.last->cancel);
    EXPECT_EQ(block(lens), (Bytes{0x00, 0x03}));
    EXPECT_EQ(At(lens, 40, 40) & 0x00FFFFFFu, posterized(3, paper));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("Plugins|Posterize"), "");
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    app_test::PressAnswer(answers.last->cancel);
    EXPECT_EQ(countqueue(&doc->children), layers) << "Cancel takes the new layer away";
    Zantiq::Orvella::Document::EditArea::SetCurrent(nullptr);
    Zantiq::Orvella::Effects::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The kaleidoscope from its Plugins item: a square layer folding the
// document beneath it (the side is the dialog's, which nobody answers here:
// OK at 100), rendered again when a stroke is painted beneath it, one undo
// step, and committed to an image layer showing the same pixels.
// A user who types a side into the kaleidoscope's dialog and presses OK.
struct Typing : Zantiq::Orvella::Document::IDocumentDialogs {
    float side = 0;
    int runModal(const std::string&) override {
        auto* size = orvella_test::registered_source<float>("kaleidoscope-plugins-size");
        if (size == nullptr) return -1;
        size->setValue(side, nullptr);
        return 1;
    }
};

// One pixel of a picture at a document point.
uint32_t PixelAt(Picture::picture* p, int x, int y) {
    unsigned int v = 0;
    EXPECT_TRUE(tile_store::get_row_extended(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
    return v;
}

// Every pixel of the layer against the fold of the document beneath it:
// row j (mirrored about height / 2) and column x (mirrored left to right)
// show the pixel at row min(x, j), column max(x, j).
void ExpectFolded(Picture::canvas* doc, Picture::cruiser_plugin* lens) {
    const int w = lens->width, h = lens->height, half = w / 2;
    for (int r = 0; r < h; ++r) {
        const int j = r <= h / 2 ? r : h - r;
        for (int c = 0; c < w; ++c) {
            int x = c < half ? c : w - 1 - c;
            if ((w & 1) != 0 && c == half) x = half - 1;
            const uint32_t beneath = PixelAt(doc, lens->h + std::max(x, j), lens->v + std::min(x, j));
            ASSERT_EQ(PixelAt(lens, lens->h + c, lens->v + r), beneath & 0x00FFFFFFu) << "row " << r << " column " << c;
        }
    }
}

// The canvas made current, as a click on its row of the layers panel does.
void CanvasCurrent(Picture::canvas* doc) {
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    ASSERT_EQ(doc->selected_cruiser, nullptr);
}

int PluginLayers(Picture::canvas* c) {
    int n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        n += Picture::cruiser::FromLink(q)->kind == Picture::kCruiserPlugin ? 1 : 0;
    return n;
}

Picture::cruiser_plugin* FirstPluginLayer(Picture::canvas* c) {
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(q))) return p;
    return nullptr;
}

TEST_F(ProgramReferenceLayers, TheKaleidoscopeFoldsWhatLiesBeneathFollowsAStrokeUndoesAndCommits) {
    ASSERT_EQ(Play("stroke1.txt", "stroke_start\npnt x 250 y 200 time 100 prs 1\npnt x 300 y 205 time 101 prs 1\n"
                                  "pnt x 340 y 215 time 102 prs 1\nstroke_end\n"),
              "");
    // Made at a side typed into the dialog: grown from its top-left corner.
    {
        Typing typing;
        typing.side = 150.7f;
        auto* was = Zantiq::Orvella::Document::DocumentDialogs::set(&typing);
        ASSERT_EQ(Command("Plugins|Kaleidoscope"), "");
        Zantiq::Orvella::Document::DocumentDialogs::set(was);
        auto* wide = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(wide->width, 150);
        EXPECT_EQ(wide->height, 150);
        EXPECT_EQ(wide->h, 270);
        EXPECT_EQ(wide->v, 190);
        EXPECT_EQ(wide->bounds.right - wide->bounds.left, 150);
        EXPECT_EQ(wide->bounds.bottom - wide->bounds.top, 150);
        ASSERT_NO_FATAL_FAILURE(ExpectFolded(doc, wide));
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        ASSERT_EQ(PluginLayers(doc), 0) << "the resize and the making undone";
        ASSERT_NO_FATAL_FAILURE(CanvasCurrent(doc));
    }
    const int steps = Steps();
    ASSERT_EQ(Command("Plugins|Kaleidoscope"), "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(lens->width, 100);
    EXPECT_EQ(lens->height, 100);
    EXPECT_EQ(lens->plugin_data, nullptr) << "the kaleidoscope stores no settings";
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(doc, lens));
    EXPECT_NE(At(lens, lens->h + 20, lens->v + 12), At(lens, lens->h + 20, lens->v + 45)) << "the stroke shows";
    EXPECT_EQ(lens->h, 270) << "centred on the view";
    EXPECT_EQ(lens->v, 190);


    // A second stroke beneath, across the layer's top-left triangle.
    ASSERT_NO_FATAL_FAILURE(CanvasCurrent(doc));
    ASSERT_EQ(Play("stroke2.txt", "stroke_start\npnt x 275 y 190 time 100 prs 1\npnt x 300 y 225 time 101 prs 1\n"
                                  "pnt x 330 y 260 time 102 prs 1\nstroke_end\n"),
              "");
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(doc, lens));

    // The layer's options: the side typed into its dialog resizes it about
    // its top-left corner, and it is folded again at its new size.
    Typing typing;
    typing.side = 120;
    const int16_t left0 = lens->h, top0 = lens->v;
    auto* was = Zantiq::Orvella::Document::DocumentDialogs::set(&typing);
    Zantiq::Orvella::Plugins::Host::pf_options(lens);
    Zantiq::Orvella::Document::DocumentDialogs::set(was);
    EXPECT_EQ(lens->width, 120);
    EXPECT_EQ(lens->height, 120);
    EXPECT_EQ(lens->h, left0);
    EXPECT_EQ(lens->v, top0);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(doc, lens));
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(lens->width, 100) << "the resize is a step of its own";

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(PluginLayers(doc), 0) << "the layer's making is one undo step";
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    ASSERT_EQ(PluginLayers(doc), 1);
    lens = FirstPluginLayer(doc);
    ASSERT_NE(lens, nullptr);
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, lens, true, false);
    ASSERT_EQ(doc->selected_cruiser, lens);
    std::vector<uint32_t> shown;
    for (int y = 0; y < lens->height; ++y)
        for (int x = 0; x < lens->width; ++x) shown.push_back(At(lens, lens->h + x, lens->v + y));
    const int16_t left = lens->h, top = lens->v;
    ASSERT_EQ(Play("commit.txt", "commit_to_floater\n"), "");
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    EXPECT_EQ(PluginLayers(doc), 0);
    std::vector<uint32_t> committed;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) committed.push_back(At(plain, left + x, top + y) & 0x00FFFFFFu);
    EXPECT_EQ(committed, shown);
}

// A kaleidoscope wider than the columns read down at a time, over a
// document whose every pixel tells its place: each row, on either side of
// where one gathering of columns ends and the next begins, folds as a
// narrow one does.
TEST_F(ProgramReferenceLayers, AKaleidoscopeOfAThousandPixelsFoldsEveryRowAlike) {
    Picture::canvas* big = Zantiq::Orvella::App::NewHeadlessDocument(1200, 1100);
    ASSERT_NE(big, nullptr);
    std::vector<unsigned int> row(1200);
    for (int y = 0; y < 1100; ++y) {
        for (int x = 0; x < 1200; ++x) row[size_t(x)] = unsigned(x + 2048 * y);
        ASSERT_TRUE(tile_store::put_row(big->pixel_db.get(), y, 0, 1200, row.data()));
    }
    Typing typing;
    typing.side = 1100;
    auto* was = Zantiq::Orvella::Document::DocumentDialogs::set(&typing);
    const std::string made = Command("Plugins|Kaleidoscope");
    Zantiq::Orvella::Document::DocumentDialogs::set(was);
    ASSERT_EQ(made, "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(big->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->width, 1100);
    EXPECT_EQ(lens->height, 1100);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(big, lens));
    Zantiq::Orvella::App::CloseHeadlessDocument(big);
}

// The liquid lens from its Plugins item: a layer of the canvas's size with
// no displacement (transparent) and the settings block of the initial
// settings. With a field written into its base picture, as its tools write
// it, a stroke beneath shows through displaced; the layer with its field and
// block saves and reopens byte for byte, undoes in one step and commits.
TEST_F(ProgramReferenceLayers, TheLiquidLensShowsThroughItsFieldSavesWithItAndCommits) {
    const int steps = Steps();
    ASSERT_EQ(Command("Plugins|Liquid_Lens"), "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(lens->width, doc->width);
    EXPECT_EQ(lens->height, doc->height);
    ASSERT_NE(lens->plugin_data, nullptr);
    ASSERT_EQ(GetHandleSize(lens->plugin_data), kLiquidSettingsSize);
    const LiquidSettings initial = liquid_initial_settings();
    uint8_t want[kLiquidSettingsSize];
    liquid_pack_settings(&initial, want);
    EXPECT_EQ(std::memcmp(*lens->plugin_data, want, sizeof want), 0);
    EXPECT_EQ(At(lens, 100, 100), kClear);
    EXPECT_EQ(At(lens, 500, 400), kClear);

    // The field: 30 pixels to the right over rows 100 to 119, columns 100 to
    // 199, and 0.5 down in dy.
    Picture::picture* base = Zantiq::Orvella::Plugins::Host::floater_base_picture(lens);
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->wet_db.valid()) << "dy lives in the base picture's temporary plane";
    const float dx = 30.0f, dy = 0.5f;
    uint32_t dx_word, dy_word;
    std::memcpy(&dx_word, &dx, 4);
    std::memcpy(&dy_word, &dy, 4);
    const std::vector<uint32_t> dxs(100, dx_word), dys(100, dy_word);
    for (int y = 100; y < 120; ++y) {
        ASSERT_TRUE(tile_store::put_row(base->pixel_db.get(), y, 100, 100, dxs.data()));
        ASSERT_TRUE(tile_store::put_row(base->wet_db.get(), y, 100, 100, dys.data()));
    }
    ASSERT_NO_FATAL_FAILURE(CanvasCurrent(doc));
    ASSERT_EQ(Play("stroke.txt", "stroke_start\npnt x 200 y 110 time 100 prs 1\npnt x 260 y 110 time 101 prs 1\n"
                                 "pnt x 320 y 110 time 102 prs 1\nstroke_end\n"),
              "");
    for (int x = 100; x < 200; x += 9) {
        // Half a pixel down: the mean of rows 110 and 111, 30 columns on.
        const uint32_t a = At(doc, x + 30, 110), b = At(doc, x + 30, 111);
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int from = int((a >> shift) & 0xFF), to = int((b >> shift) & 0xFF);
            mean |= uint32_t(from + (((to - from) * 16384) >> 15)) << shift;
        }
        ASSERT_EQ(At(lens, x, 110), mean) << x;
    }
    EXPECT_EQ(At(lens, 250, 110), kClear) << "no displacement there";
    EXPECT_NE(At(lens, 185, 110), At(doc, 185, 110) & 0x00FFFFFFu) << "the stroke shows 30 pixels early";

    FileIO::RiffReadResult read = SavedAndReopened(doc);
    ASSERT_NE(read.document, nullptr);
    Picture::cruiser_plugin* back = FirstPluginLayer(read.document);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->plugin_data, nullptr);
    ASSERT_EQ(GetHandleSize(back->plugin_data), kLiquidSettingsSize);
    EXPECT_EQ(std::memcmp(*back->plugin_data, want, sizeof want), 0);
    Picture::picture* back_base = Zantiq::Orvella::Plugins::Host::floater_base_picture(back);
    ASSERT_NE(back_base, nullptr);
    ASSERT_TRUE(back_base->wet_db.valid());
    std::vector<uint32_t> row(size_t(lens->width)), back_row(row.size());
    for (int y = 0; y < lens->height; ++y) {
        ASSERT_TRUE(tile_store::get_row(base->pixel_db.get(), y, 0, lens->width, row.data()));
        ASSERT_TRUE(tile_store::get_row(back_base->pixel_db.get(), y, 0, lens->width, back_row.data()));
        ASSERT_EQ(back_row, row) << "dx of row " << y;
        ASSERT_TRUE(tile_store::get_row(base->wet_db.get(), y, 0, lens->width, row.data()));
        ASSERT_TRUE(tile_store::get_row(back_base->wet_db.get(), y, 0, lens->width, back_row.data()));
        ASSERT_EQ(back_row, row) << "dy of row " << y;
        ASSERT_TRUE(tile_store::get_row(lens->pixel_db.get(), y, 0, lens->width, row.data()));
        ASSERT_TRUE(tile_store::get_row(back->pixel_db.get(), y, 0, lens->width, back_row.data()));
        ASSERT_EQ(back_row, row) << "pixels of row " << y;
    }
    FileIO::dispose_document(read.document);

    // A block out of range (as a damaged document would bring: a size of
    // 4000 pixels) is refused before anything renders: the layer keeps its
    // pixels and the user is told once.
    const std::vector<uint32_t> before = Read(lens);
    (*lens->plugin_data)[12] = char(0x0F);
    (*lens->plugin_data)[13] = char(0xA0);
    const size_t told = alerts.texts.size();
    ASSERT_EQ(Play("stroke3.txt", "stroke_start\npnt x 150 y 105 time 100 prs 1\npnt x 190 y 118 time 101 prs 1\n"
                                  "stroke_end\n"),
              "");
    EXPECT_EQ(Read(lens), before);
    EXPECT_EQ(alerts.texts.size(), told + 1);
    std::memcpy(*lens->plugin_data, want, sizeof want);
    alerts.texts.clear();

    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, lens, true, false);
    ASSERT_EQ(doc->selected_cruiser, lens);
    const uint32_t shown = At(lens, 185, 110);
    ASSERT_EQ(Play("commit.txt", "commit_to_floater\n"), "");
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    EXPECT_EQ(At(plain, 185, 110) & 0x00FFFFFFu, shown);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(PluginLayers(doc), 1);
    // The two strokes, then the layer's making.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(PluginLayers(doc), 0);
}

// The framework's dialog run modally, answered by the test: `during` runs
// inside the modal run, then `answer` ends it. Semi-modal showings keep
// their buttons for the test to press.
class ModalAnswer final : public Zantiq::Orvella::Framework::IDialog {
public:
    ModalAnswer(std::function<void()> during, int answer) : during(std::move(during)), answer(answer) {}
    int run() override {
        if (during) during();
        return answer;
    }
    void release() override { delete this; }
    bool openSemiModal(Zantiq::Orvella::DataBinding::IEventResponder* okButton,
                       Zantiq::Orvella::DataBinding::IEventResponder* cancelButton) override {
        ok = okButton;
        cancel = cancelButton;
        return true;
    }
    bool isReady() override { return true; }
    std::function<void()> during;
    int answer;
    Zantiq::Orvella::DataBinding::IEventResponder* ok = nullptr;
    Zantiq::Orvella::DataBinding::IEventResponder* cancel = nullptr;
};

class ModalAnswers final : public Zantiq::Orvella::Effects::ISemiModalHost {
public:
    Zantiq::Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        last = new ModalAnswer(during, answer);
        return last;
    }
    std::vector<std::wstring> asked;
    std::function<void()> during;
    int answer = 1;
    ModalAnswer* last = nullptr;
};

void FireNamed(const char* name) {
    Zantiq::Orvella::DataBinding::IEventResponder* responder = _AppServices()->findEvent(name);
    ASSERT_NE(responder, nullptr) << name;
    app_test::PressAnswer(responder);
}

// The equalize layer's dialog, modal: previews on the layer while the block
// stays, auto set and reset with one preview each, OK storing the values,
// Cancel after options keeping the block and the pixels; while the posterize
// dialog is open beside the document, the item leaves that one untouched.
TEST_F(ProgramReferenceLayers, TheEqualizeLayerDialogPreviewsStoresOnOkAndKeepsTheBlockOnCancel) {
    namespace Builtin = Zantiq::Orvella::Plugins::Builtin;
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto stored = [](int black, int white, int gamma) {
        Builtin::Equalize::Settings s;
        s.black = int16_t(black);
        s.white = int16_t(white);
        s.gamma = gamma;
        Bytes b(16);
        Builtin::Equalize::pack(s, b.data());
        return b;
    };
    auto shown = [](const Bytes& b, uint32_t p) {
        uint8_t t[256];
        Builtin::Equalize::settings_table(b.data(), t);
        return uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
    };
    // A painted layer beneath gives the lens mid tones a curve changes.
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    const uint32_t paper = At(painted, 17, 20) & 0x00FFFFFFu;
    ASSERT_EQ(paper, 70u);
    ModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    Zantiq::Orvella::Document::EditArea area(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
    Zantiq::Orvella::Document::EditArea::SetCurrent(&area);
    const int steps = Steps();
    Picture::cruiser_plugin* lens = nullptr;
    answers.during = [&] {
        lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(lens, nullptr);
        auto* black = app_test::RegisteredSource<float>(Fx::kEqualizeBlackName);
        auto* white = app_test::RegisteredSource<float>(Fx::kEqualizeWhiteName);
        ASSERT_NE(black, nullptr);
        ASSERT_NE(white, nullptr);
        EXPECT_FLOAT_EQ(white->getValue(), 1.0f);
        black->setValue(0.2f, nullptr);
        EXPECT_EQ(At(lens, 17, 20) & 0x00FFFFFFu, shown(stored(51, 255, 0x8000), paper)) << "the preview";
        EXPECT_EQ(block(lens), stored(0, 255, 0x8000)) << "the layer's block until OK";
        // Auto Set moves the markers from the histogram and previews them.
        FireNamed(App::kEqualizeLayerAutoSetName);
        EXPECT_FLOAT_EQ(white->getValue(), 1.0f) << "the paper is the brightest level";
        EXPECT_EQ(At(lens, 17, 20) & 0x00FFFFFFu,
                  shown(stored(scale_float_to_byte(black->getValue()), 255, 0x8000), paper));
        FireNamed(App::kEqualizeLayerResetName);
        EXPECT_FLOAT_EQ(black->getValue(), 0.0f);
        EXPECT_FLOAT_EQ(white->getValue(), 1.0f);
        white->setValue(0.8f, nullptr);
    };
    ASSERT_EQ(Command("Plugins|Equalize"), "");
    ASSERT_EQ(answers.asked, std::vector<std::wstring>{App::kEqualizeLayerLayout});
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(block(lens), stored(0, 204, 0x8000));
    EXPECT_EQ(At(lens, 17, 20) & 0x00FFFFFFu, shown(stored(0, 204, 0x8000), paper));
    EXPECT_EQ(Steps(), steps + 1) << "the new layer is the one step";

    // Options: the dialog opens on the stored values; Cancel keeps the block
    // and shows it again.
    answers.answer = 0;
    answers.during = [&] {
        auto* white = app_test::RegisteredSource<float>(Fx::kEqualizeWhiteName);
        ASSERT_NE(white, nullptr);
        EXPECT_FLOAT_EQ(white->getValue(), 0.8f);
        app_test::RegisteredSource<float>(Fx::kEqualizeGammaName)->setValue(0.25f, nullptr);
        EXPECT_NE(At(lens, 17, 20) & 0x00FFFFFFu, shown(stored(0, 204, 0x8000), paper));
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(lens), stored(0, 204, 0x8000));
    EXPECT_EQ(At(lens, 17, 20) & 0x00FFFFFFu, shown(stored(0, 204, 0x8000), paper));
    EXPECT_EQ(Steps(), steps + 1);

    // Options with OK: one undo step that brings the old block back.
    answers.answer = 1;
    answers.during = [&] { app_test::RegisteredSource<float>(Fx::kEqualizeBlackName)->setValue(0.1f, nullptr); };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(lens), stored(26, 204, 0x8000));
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(block(lens), stored(0, 204, 0x8000));

    // While the posterize dialog is open beside the document the item is
    // refused before anything is made, and that dialog stays open, current
    // and answering.
    answers.during = nullptr;
    ASSERT_EQ(Command("Plugins|Posterize"), "");
    Zantiq::Orvella::Effects::SemiModalDialog* open = Zantiq::Orvella::Effects::SemiModalDialog::current();
    ASSERT_NE(open, nullptr);
    ModalAnswer* posterizeWindow = answers.last;
    auto* posterize = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    const int layers = countqueue(&doc->children);
    EXPECT_NE(Command("Plugins|Equalize"), "");
    EXPECT_EQ(countqueue(&doc->children), layers);
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), open);
    app_test::PressAnswer(posterizeWindow->ok);
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(block(posterize), (Bytes{0x00, 0x08}));

    Zantiq::Orvella::Document::EditArea::SetCurrent(nullptr);
    Fx::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The brightness and contrast item: a lens recomputed live while its modal
// dialog changes (values outside -100 to 100 change nothing), OK storing two
// big-endian floats, Reset, Cancel after options keeping the block, undo of
// an options change, and Cancel at creation taking the layer away.
TEST_F(ProgramReferenceLayers, TheBrightnessAndContrastItemMakesALensItsDialogRecomputesLive) {
    namespace BC = Zantiq::Orvella::Plugins::Builtin::BrightnessContrast;
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto shown = [](float b, float c, uint32_t p) {
        uint8_t t[256];
        EXPECT_TRUE(BC::brightness_contrast_table(b, c, t));
        return uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
    };
    auto value = [](const char* name) { return app_test::RegisteredSource<float>(name); };
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    const uint32_t beneath = At(painted, 17, 21) & 0x00FFFFFFu; // 1070: green 4, blue 46
    ModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    const int layers = countqueue(&doc->children), steps = Steps();
    Picture::cruiser_plugin* lens = nullptr;
    answers.during = [&] {
        lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, beneath) << "0 and 0 show the picture beneath";
        ASSERT_NE(value(App::kBrightnessLayerName), nullptr);
        value(App::kBrightnessLayerName)->setValue(50.0f, nullptr);
        EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, 0, beneath)) << "recomputed live";
        EXPECT_EQ(block(lens), Bytes(8, 0)) << "the layer's block until OK";
        value(App::kContrastLayerName)->setValue(150.0f, nullptr);
        EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, 0, beneath)) << "outside the range: nothing";
        value(App::kContrastLayerName)->setValue(-25.0f, nullptr);
        EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, -25, beneath));
    };
    ASSERT_EQ(Command("Plugins|Brightness_and_Contrast"), "");
    ASSERT_EQ(answers.asked, std::vector<std::wstring>{App::kBrightnessContrastLayerLayout});
    ASSERT_NE(lens, nullptr);
    const Bytes chosen{0x42, 0x48, 0x00, 0x00, 0xC1, 0xC8, 0x00, 0x00};
    EXPECT_EQ(block(lens), chosen);
    EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, -25, beneath));
    EXPECT_EQ(Steps(), steps + 1);

    // Options: opens on the stored values; Reset shows the picture beneath;
    // Cancel keeps the block and shows it again.
    answers.answer = 0;
    answers.during = [&] {
        EXPECT_FLOAT_EQ(value(App::kBrightnessLayerName)->getValue(), 50.0f);
        EXPECT_FLOAT_EQ(value(App::kContrastLayerName)->getValue(), -25.0f);
        FireNamed(App::kBrightnessContrastResetName);
        EXPECT_FLOAT_EQ(value(App::kBrightnessLayerName)->getValue(), 0.0f);
        EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, beneath);
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(lens), chosen);
    EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, -25, beneath));
    EXPECT_EQ(Steps(), steps + 1);

    // Options with OK: one step; undo brings the old block back, which the
    // next render uses.
    answers.answer = 1;
    answers.during = [&] { value(App::kBrightnessLayerName)->setValue(-50.0f, nullptr); };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(BC::unpack(block(lens).data()).brightness, -50.0f);
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(block(lens), chosen);
    EXPECT_EQ(At(lens, 17, 21) & 0x00FFFFFFu, shown(50, -25, beneath));

    // Cancel at creation takes the new layer away.
    answers.answer = 0;
    answers.during = nullptr;
    ASSERT_EQ(Command("Plugins|Brightness_and_Contrast"), "");
    EXPECT_EQ(countqueue(&doc->children), layers + 1);
    Fx::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The liquid lens dialog works on a copy of the settings: Rain drops balls
// drawn from the settings (never the clock) and OK stores the sliders'
// values; out-of-range values are not taken; options with Cancel put the
// field and the block back; the tool value 0 returns to the opened values;
// OK after options is an undo step.
TEST_F(ProgramReferenceLayers, TheLiquidLensDialogRainsStoresOnOkAndPutsBackOnCancel) {
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto value = [](const char* name) { return app_test::RegisteredSource<float>(name); };
    auto fixed = [](const Bytes& b, size_t at) {
        return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
    };
    app_test::SemiModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    // The dialog stays open beside the document after its item returned.
    auto press = [&](bool ok) {
        ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
        app_test::PressAnswer(ok ? answers.last->ok : answers.last->cancel);
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    };
    const int layers = countqueue(&doc->children), steps = Steps();
    ASSERT_EQ(Command("Plugins|Liquid_Lens"), "");
    ASSERT_EQ(answers.asked, std::vector<std::wstring>{App::kLiquidLensLayout});
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    const Bytes opened = block(lens);
    ASSERT_EQ(opened.size(), size_t(kLiquidSettingsSize));
    const std::vector<uint32_t> clear(size_t(lens->width) * size_t(lens->height), kClear);
    EXPECT_EQ(Read(lens), clear) << "a new lens shows nothing";
    EXPECT_NE(Command("MenuLayers|New_Layer"), "") << "the document's commands wait while the dialog is open";
    ASSERT_NE(value(App::kLiquidLensSizeName), nullptr);
    value(App::kLiquidLensSizeName)->setValue(30.0f, nullptr);
    value(App::kLiquidLensAmountName)->setValue(2.0f, nullptr);
    value(App::kLiquidLensSizeName)->setValue(5000.0f, nullptr); // outside 0..1000: not taken
    value(App::kLiquidLensSmoothName)->setValue(std::nanf(""), nullptr);
    FireNamed(App::kLiquidLensRainName);
    EXPECT_NE(Read(lens), clear) << "the rain shows the picture beneath through its drops";
    EXPECT_EQ(block(lens), opened) << "the layer's block until OK";
    ASSERT_NO_FATAL_FAILURE(press(true));
    Bytes chosen = block(lens);
    ASSERT_EQ(chosen.size(), size_t(kLiquidSettingsSize));
    EXPECT_EQ(fixed(chosen, 12), 30 * 65536) << "size";
    EXPECT_EQ(fixed(chosen, 4), 2 * 65536) << "amount";
    EXPECT_EQ(fixed(chosen, 8), fixed(opened, 8)) << "a smoothness that is not a number is not taken";
    const std::vector<uint32_t> rained = Read(lens);
    EXPECT_NE(rained, clear);
    EXPECT_EQ(Steps(), steps + 1) << "the making is the one step";

    // Options with Cancel: Clear and more rain, and a tool value 0 that
    // returns to the opened values; the field, pixels and block come back.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_FLOAT_EQ(value(App::kLiquidLensSizeName)->getValue(), 30.0f);
    FireNamed(App::kLiquidLensClearName);
    EXPECT_EQ(Read(lens), clear) << "Clear";
    FireNamed(App::kLiquidLensRainName);
    EXPECT_EQ(Read(lens), rained) << "the same settings and press rain alike";
    value(App::kLiquidLensAmountName)->setValue(-3.0f, nullptr);
    FireNamed(App::kLiquidLensRainName);
    app_test::RegisteredSource<short>(App::kLiquidLensToolName)->setValue(short(0), nullptr);
    EXPECT_FLOAT_EQ(value(App::kLiquidLensAmountName)->getValue(), 2.0f) << "back to the opened values";
    ASSERT_NO_FATAL_FAILURE(press(false));
    EXPECT_EQ(block(lens), chosen);
    EXPECT_EQ(Read(lens), rained);
    EXPECT_EQ(Steps(), steps + 1);

    // Options with OK: one named step; undo brings the old block back, and
    // a second undo takes the layer away.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    value(App::kLiquidLensAmountName)->setValue(-1.5f, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(true));
    EXPECT_EQ(fixed(block(lens), 4), -98303) << "-1.5 x 65536 + 0.5, its integer part";
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(block(lens), chosen);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(countqueue(&doc->children), layers);

    // Cancel at creation leaves no layer.
    ASSERT_EQ(Command("Plugins|Liquid_Lens"), "");
    ASSERT_NO_FATAL_FAILURE(press(false));
    EXPECT_EQ(countqueue(&doc->children), layers);
    Fx::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The Burn, Tear and Bevel items make their layers over the current layer:
// the content's edges change, what lies outside stays clear, and the record
// is stored packed (the kind in machine order, the host reference zero).
// Undo takes the layer away. With a dialog to ask in, a first cancel takes
// the new layer away; Layers > Options re-renders with the dialog's choice
// as one undo step, undone and redone; the three layers save and reopen
// byte for byte, and a second render repeats the pixels.
TEST_F(ProgramReferenceLayers, TheBurnTearAndBevelItemsMakeEdgeLayersWithOptionsUndoAndRedo) {
    namespace Edges = Zantiq::Orvella::Plugins::Builtin::Edges;
    namespace PH = Zantiq::Orvella::Plugins::Host;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto pixels = [](Picture::picture* p) { return Area(p); };
    constexpr uint32_t kBody = 0x00806040u;
    // A new layer with an opaque 60 x 40 block at (20, 20).
    auto block_layer = [&]() -> Picture::layer* {
        EXPECT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::layer* l = Current();
        if (l == nullptr) return nullptr;
        std::vector<unsigned int> row(60, kBody);
        for (int y = 20; y < 60; ++y) EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, 20 - l->h, 60, row.data()));
        return l;
    };
    const struct {
        const char* item;
        int64_t kind;
    } kinds[] = {{"Plugins|Burn", Edges::kBurn}, {"Plugins|Tear", Edges::kTear}, {"Plugins|Bevel_World", Edges::kBevel}};
    std::vector<Picture::cruiser_plugin*> made;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.item);
        ASSERT_NE(block_layer(), nullptr);
        const int layers = countqueue(&doc->children), steps = Steps();
        ASSERT_EQ(Command(k.item), "");
        auto* edge = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(edge, nullptr) << "the item made a layer";
        const Bytes stored = block(edge);
        ASSERT_EQ(stored.size(), Edges::kRecordSize);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), Bytes(8, 0)) << "no host reference is stored";
        int64_t kind = 0;
        std::memcpy(&kind, stored.data() + 8, 8);
        EXPECT_EQ(kind, k.kind);
        EXPECT_EQ(stored[16], 1) << "rendered";
        EXPECT_EQ(Edges::block_fault(stored.data(), stored.size()), nullptr);
        EXPECT_EQ(Steps(), steps + 1);
        // Burnt and torn edges leave the middle alone; a bevel lights its flat
        // plateau evenly.
        if (k.kind == Edges::kBevel) EXPECT_EQ(At(edge, 50, 40), At(edge, 45, 38));
        else EXPECT_EQ(At(edge, 50, 40), kBody) << "the middle is untouched";
        EXPECT_EQ(At(edge, 10, 10) >> 24, 0xFFu) << "outside stays clear";
        int changed = 0;
        for (int x = 20; x < 80; ++x) changed += At(edge, x, 20) != kBody;
        EXPECT_GT(changed, 20) << "the top edge changed";
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(countqueue(&doc->children), layers) << "the layer undone";
        ASSERT_EQ(Command("MenuEdit|Redo"), "");
        auto* again = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(again, nullptr);
        made.push_back(again);
    }

    struct Dialog final : PH::IEdgeLayerDialog {
        int32_t answer = 0;
        int32_t jaggedness = 0;
        int shown = 0;
        int32_t show(const XqzEdgeDialogRequest& request) override {
            ++shown;
            if (answer != 0) return answer;
            Edges::EdgeRecord r;
            Edges::unpack(request.settings, r);
            r.jaggedness = jaggedness;
            r.margin = Edges::kFixedOne / 4;
            Edges::pack(r, request.settings);
            // A preview of settings out of range renders nothing.
            Bytes bad(request.settings, request.settings + Edges::kRecordSize);
            bad[84] = 0x00, bad[85] = 0x5A, bad[86] = 0, bad[87] = 0; // a 90-degree cliff
            EXPECT_EQ(request.calls->redo(request.layer, bad.data(), 1), int32_t(kXqzBadParameter));
            EXPECT_EQ(request.calls->redo(request.layer, request.settings, 0), int32_t(kXqzNoError));
            return kXqzNoError;
        }
    } dialog;
    auto* kept = PH::EdgeLayerDialog::set(&dialog);

    // Cancel after a menu hit: the document is as it was.
    ASSERT_NE(block_layer(), nullptr);
    dialog.answer = kXqzUserCancelled;
    const int layers = countqueue(&doc->children), steps = Steps();
    (void)Command("Plugins|Tear");
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(countqueue(&doc->children), layers);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser), nullptr);

    // Options on the tear layer: one undo step, undone and redone with renders.
    Picture::cruiser_plugin* tear = made[1];
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, tear, true, false);
    ASSERT_EQ(doc->selected_cruiser, tear);
    const Bytes before = block(tear);
    const std::vector<uint32_t> before_pixels = pixels(tear);
    dialog.answer = 0;
    dialog.jaggedness = Edges::kFixedOne;
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(dialog.shown, 2);
    const Bytes after = block(tear);
    ASSERT_EQ(after.size(), Edges::kRecordSize);
    EXPECT_EQ(after[44], 0x00);
    EXPECT_EQ(after[45], 0x01) << "jaggedness 1.0, big-endian";
    const std::vector<uint32_t> after_pixels = pixels(tear);
    EXPECT_NE(after_pixels, before_pixels);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(block(tear), before);
    EXPECT_EQ(pixels(tear), before_pixels) << "undo renders the earlier settings";
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    EXPECT_EQ(block(tear), after);
    EXPECT_EQ(pixels(tear), after_pixels) << "redo renders the same pixels again";
    PH::EdgeLayerDialog::set(kept);

    // Saved and opened again: every record byte for byte.
    std::string bytes;
    FileIO::RiffReadResult read = SavedAndReopened(doc, &bytes);
    ASSERT_NE(read.document, nullptr) << read.error;
    std::vector<Bytes> reopened;
    for (Utility::queue* q = read.document->children.next; q != &read.document->children;
         q = q->next)
        if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(q)))
            if (GetHandleSize(p->plugin_data) == long(Edges::kRecordSize)) reopened.push_back(block(p));
    ASSERT_EQ(reopened.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(reopened[i], block(made[i])) << i;
    FileIO::dispose_document(read.document);
    // The fuzz target's seeds: each layer's save object cut from the file
    // (it starts two bytes before its counted kind; its pack size, at a
    // fixed place, says how long it is).
    if (const char* folder = std::getenv("ORVELLA_EDGE_SEEDS"))
        for (int64_t kind = Edges::kBurn; kind <= Edges::kBevel; ++kind) {
            const char* identifier = Edges::kind_identifier(kind);
            const size_t at = bytes.find(std::string(1, char(std::strlen(identifier))) + identifier);
            ASSERT_NE(at, std::string::npos);
            const auto* object = reinterpret_cast<const uint8_t*>(bytes.data()) + at - 2;
            const uint8_t* size_at = object + FileIO::kPluginPackSizeAt;
            const size_t length = FileIO::kPluginSaveBytes + (size_t(size_at[0]) << 24 | size_t(size_at[1]) << 16 |
                                                              size_t(size_at[2]) << 8 | size_at[3]);
            std::ofstream(std::string(folder) + "/" + Edges::kind_name(kind), std::ios::binary)
                .write(reinterpret_cast<const char*>(object), std::streamsize(length));
        }
}

// The tear and burn dialogs: each control edits its field of a working copy
// and re-renders the layer when the stored value changes (the same value, a
// value that does not fit, or not a number renders nothing); OK stores the
// copy as one step, Cancel keeps the record and its pixels, Reset goes back
// to the values at opening with one render.
TEST_F(ProgramReferenceLayers, TheTearAndBurnDialogsRenderEachChangeStoreOnOkAndKeepTheRecordOnCancel) {
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto pixels = [](Picture::picture* p) { return Area(p); };
    auto number = [](const char* name) { return app_test::RegisteredSource<float>(name); };
    auto colour = [](const char* name) { return app_test::RegisteredSource<uint32_t>(name); };
    auto onOff = [](const char* name) { return app_test::RegisteredSource<bool>(name); };
    // A new layer with an opaque 60 x 40 block at (20, 20).
    auto body = [&] {
        ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::layer* l = Current();
        ASSERT_NE(l, nullptr);
        std::vector<unsigned int> row(60, 0x00806040u);
        for (int y = 20; y < 60; ++y)
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, 20 - l->h, 60, row.data()));
    };
    body();

    alerts.texts.clear();
    ModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    const int steps = Steps();
    Picture::cruiser_plugin* tear = nullptr;
    answers.answer = 1;
    answers.during = [&] {
        tear = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(tear, nullptr);
        const Bytes stored = block(tear);
        ASSERT_NE(number("tear-margin"), nullptr);
        EXPECT_EQ(number("tear-margin")->getValue(), 0.19999695f) << "the factory margin";
        EXPECT_EQ(number("tear-strength")->getValue(), 0.5f);
        EXPECT_EQ(colour("tear-color")->getValue(), 0xD2CDC2u);
        EXPECT_TRUE(onOff("tear-tear-color")->getValue());
        EXPECT_TRUE(onOff("tear-interior-edges")->getValue());
        const auto opened = pixels(tear);
        number("tear-margin")->setValue(0.2f, nullptr); // 13107 again
        number("tear-strength")->setValue(0.500001f, nullptr);
        EXPECT_EQ(pixels(tear), opened) << "the same stored values render nothing";
        number("tear-jaggedness")->setValue(1.0f, nullptr);
        const auto jagged = pixels(tear);
        EXPECT_NE(jagged, opened) << "rendered live";
        EXPECT_EQ(block(tear), stored) << "the layer's record until OK";
        for (float bad : {std::nanf(""), 40000.0f, -1e30f}) {
            number("tear-strength")->setValue(bad, nullptr);
            EXPECT_EQ(pixels(tear), jagged) << bad;
        }
        colour("tear-color")->setValue(0xFF0000u, nullptr);
    };
    ASSERT_EQ(Command("Plugins|Tear"), "");
    ASSERT_EQ(answers.asked.back(), App::kTearDialogLayout);
    ASSERT_NE(tear, nullptr);
    Bytes chosen = block(tear);
    ASSERT_EQ(chosen.size(), size_t(kXqzEdgeSettingsSize));
    EXPECT_EQ(Bytes(chosen.begin() + 44, chosen.begin() + 48), (Bytes{0, 1, 0, 0})) << "jaggedness 1.0";
    EXPECT_EQ(Bytes(chosen.begin() + 48, chosen.begin() + 54), (Bytes{0xFF, 0xFF, 0, 0, 0, 0})) << "red";
    EXPECT_EQ(Bytes(chosen.begin() + 56, chosen.begin() + 60), (Bytes{0, 0, 0x80, 0})) << "strength kept";
    EXPECT_EQ(Steps(), steps + 1);
    const auto shown = pixels(tear);

    // Options, Cancel: the record and its pixels stay.
    answers.answer = 0;
    answers.during = [&] {
        EXPECT_EQ(colour("tear-color")->getValue(), 0xFF0000u);
        onOff("tear-interior-edges")->setValue(false, nullptr);
        number("tear-margin")->setValue(0.3f, nullptr);
        EXPECT_NE(pixels(tear), shown);
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(tear), chosen);
    EXPECT_EQ(pixels(tear), shown);

    // Options, Reset: the values at opening, one render; OK keeps them.
    answers.answer = 1;
    answers.during = [&] {
        number("tear-margin")->setValue(-0.25f, nullptr);
        FireNamed(Fx::kResetPluginDialogName);
        EXPECT_EQ(number("tear-margin")->getValue(), 0.19999695f);
        EXPECT_EQ(pixels(tear), shown);
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(tear), chosen);

    // The burn dialog: the wind direction in radians, stored as whole degrees.
    Picture::cruiser_plugin* burn = nullptr;
    answers.during = [&] {
        burn = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(number("burn-options-wind-direction"), nullptr);
        EXPECT_EQ(number("burn-options-burn-margin")->getValue(), 0.049987793f);
        EXPECT_EQ(colour("burn-options-color")->getValue(), 0xC09040u);
        EXPECT_FALSE(onOff("burn-options-use-paper-texture")->getValue());
        number("burn-options-wind-direction")->setValue(1e30f, nullptr); // does not fit: nothing
        number("burn-options-wind-direction")->setValue(-0.5f, nullptr); // -28.6 degrees
        number("burn-options-wind-strength")->setValue(0.5f, nullptr);
    };
    body();
    ASSERT_EQ(Command("Plugins|Burn"), "");
    ASSERT_EQ(answers.asked.back(), App::kBurnOptionsDialogLayout);
    ASSERT_NE(burn, nullptr);
    const Bytes burnt = block(burn);
    ASSERT_EQ(burnt.size(), size_t(kXqzEdgeSettingsSize));
    EXPECT_EQ(Bytes(burnt.begin() + 60, burnt.begin() + 64), (Bytes{0xFF, 0xE4, 0, 0})) << "-28 degrees";
    EXPECT_EQ(Bytes(burnt.begin() + 64, burnt.begin() + 68), (Bytes{0, 0, 0x80, 0}));
    Fx::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The liquid lens's tools on the document while its dialog is open beside
// it: each stroke tool changes the lens along its path and nothing far from
// it, Option reverses a push, restore takes displacement back, the ball
// tool's drag makes one ball (none without a move), points far outside
// change nothing; OK after Options is one step whose undo gives back the
// field, the pixels and the block, and whose redo the edits; Cancel puts
// everything back.
TEST_F(ProgramReferenceLayers, TheLiquidLensToolsShapeTheLensOnTheDocumentAndUndoOrCancelPutsItBack) {
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    namespace Doc = Zantiq::Orvella::Document;
    using Words = std::vector<uint32_t>;
    // A picture beneath that changes along both axes.
    for (int y = 0; y < 300 && y < doc->height; ++y) {
        Words row(300);
        for (int x = 0; x < 300; ++x) row[size_t(x)] = uint32_t((3 * x) & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40u;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, short(std::min<int>(300, doc->width)), row.data()));
    }
    app_test::SemiModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    auto press = [&](bool ok) {
        ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
        app_test::PressAnswer(ok ? answers.last->ok : answers.last->cancel);
        ASSERT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    };
    auto tool = [](short t) { app_test::RegisteredSource<short>(App::kLiquidLensToolName)->setValue(t, nullptr); };
    auto drag = [](const std::vector<std::pair<int, int>>& points, uint32_t modifiers = 0) {
        Doc::ISemiModalPointer& pointer = Doc::SemiModalPointer::get();
        Doc::DocEvent event;
        event.modifiers = modifiers;
        event.picturePoint = {points.front().first, points.front().second};
        EXPECT_TRUE(pointer.mouseDown(event));
        for (size_t i = 1; i < points.size(); ++i) {
            event.picturePoint = {points[i].first, points[i].second};
            EXPECT_TRUE(pointer.mouseMove(event));
        }
        EXPECT_TRUE(pointer.mouseUp(event));
    };
    const int steps = Steps();
    ASSERT_EQ(Command("Plugins|Liquid_Lens"), "");
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    const int width = lens->width;
    app_test::RegisteredSource<float>(App::kLiquidLensSizeName)->setValue(12.0f, nullptr);
    app_test::RegisteredSource<float>(App::kLiquidLensAmountName)->setValue(0.5f, nullptr);
    app_test::RegisteredSource<float>(App::kLiquidLensSpacingName)->setValue(0.25f, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(true));
    Picture::picture* base = Zantiq::Orvella::Plugins::Host::floater_base_picture(lens);
    ASSERT_NE(base, nullptr);
    // The field's dx and dy planes, one after the other.
    auto field = [&] {
        Words out(size_t(base->width) * size_t(base->height) * 2);
        for (int y = 0; y < base->height; ++y) {
            EXPECT_TRUE(tile_store::get_row(base->pixel_db.get(), y, 0, base->width, &out[size_t(y) * size_t(base->width)]));
            EXPECT_TRUE(tile_store::get_row(base->wet_db.get(), y, 0, base->width,
                                            &out[(size_t(base->height) + size_t(y)) * size_t(base->width)]));
        }
        return out;
    };
    auto block = [&] {
        return std::vector<uint8_t>(*lens->plugin_data, *lens->plugin_data + GetHandleSize(lens->plugin_data));
    };
    // The first and last rows in which two renders differ (-1 when none).
    auto changed_rows = [&](const Words& a, const Words& b) {
        int first = -1, last = -1;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                const int row = int(i / size_t(width));
                if (first < 0) first = row;
                last = row;
            }
        return std::pair{first, last};
    };
    // Renders after undo and redo are the host's of the whole area; they may
    // differ from the renders of the drag's balls by one step of a channel
    // (the picture beneath is sampled from rows held at other times).
    auto near = [](const Words& a, const Words& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) > 1) return false;
        return true;
    };
    const Words pixels0 = Read(lens), field0 = field();
    const std::vector<uint8_t> block0 = block();

    ASSERT_EQ(Command("MenuLayers|Options"), "");
    // Push, bulge, pinch and the two twirls, each along its own row.
    const struct {
        short tool;
        int row;
    } strokes[] = {{1, 30}, {2, 80}, {3, 130}, {4, 180}, {5, 230}};
    for (const auto& stroke : strokes) {
        tool(stroke.tool);
        const Words earlier = Read(lens);
        drag({{40, stroke.row}, {70, stroke.row}, {100, stroke.row + 3}, {140, stroke.row}});
        const auto [first, last] = changed_rows(earlier, Read(lens));
        EXPECT_GE(first, stroke.row - 25) << "tool " << stroke.tool;
        EXPECT_LE(last, stroke.row + 28) << "tool " << stroke.tool;
        EXPECT_GE(first, 0) << "tool " << stroke.tool << " changed nothing";
    }
    // The horizontal displacement over rows `row` - 10 to `row` + 10 of the
    // stroke: summed, or summed in size.
    auto push_dx = [&](const Words& f, int row = 30, bool signed_sum = false) {
        double sum = 0;
        for (int y = row - 10; y < row + 10; ++y)
            for (int x = 40; x < 140; ++x) {
                float v = 0;
                std::memcpy(&v, &f[size_t(y) * size_t(width) + size_t(x)], 4);
                sum += signed_sum ? v : std::fabs(v);
            }
        return sum;
    };
    // A push to the right shows what lay to the left; with Option held it
    // drags the other way.
    EXPECT_LT(push_dx(field(), 30, true), 0.0);
    tool(1);
    drag({{40, 280}, {90, 280}, {140, 280}}, Doc::kModOption);
    EXPECT_GT(push_dx(field(), 280, true), 0.0) << "Option reverses the push";
    const double pushed = push_dx(field());
    EXPECT_GT(pushed, 0.0);
    tool(7);
    drag({{40, 30}, {90, 30}, {140, 30}});
    EXPECT_LT(push_dx(field()), pushed * 0.9) << "restore";
    // The ball tool: a press without a move makes none; a drag out and back
    // to the pressed point keeps the ball of the last point away from it.
    tool(6);
    Words earlier = Read(lens);
    drag({{260, 260}});
    EXPECT_EQ(Read(lens), earlier);
    drag({{260, 260}, {266, 260}, {272, 260}, {260, 260}});
    const auto [first, last] = changed_rows(earlier, Read(lens));
    EXPECT_GE(first, 260 - 40);
    EXPECT_LE(last, 260 + 40);
    EXPECT_GE(first, 0) << "the ball changed nothing";
    // Points far off the layer, held to the document's range, change nothing.
    tool(1);
    earlier = Read(lens);
    drag({{-50000, 99999}, {70000, -70000}});
    EXPECT_EQ(Read(lens), earlier);
    const Words pixels1 = Read(lens), field1 = field();
    ASSERT_NO_FATAL_FAILURE(press(true));
    EXPECT_EQ(Steps(), steps + 2) << "the making and one named step";
    EXPECT_EQ(Read(lens), pixels1);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Read(lens), pixels0) << "undo gives the pixels back";
    EXPECT_EQ(field(), field0) << "and the field";
    EXPECT_EQ(block(), block0);
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    EXPECT_EQ(field(), field1) << "redo gives the edited field back";
    EXPECT_TRUE(near(Read(lens), pixels1)) << "and its render";

    // Cancel after edits puts the field, pixels and block back, no step.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    tool(4);
    app_test::RegisteredSource<float>(App::kLiquidLensAmountName)->setValue(1.5f, nullptr);
    drag({{100, 100}, {150, 120}, {200, 100}});
    EXPECT_NE(Read(lens), pixels1);
    const std::vector<uint8_t> block1 = block();
    ASSERT_NO_FATAL_FAILURE(press(false));
    EXPECT_EQ(field(), field1);
    EXPECT_TRUE(near(Read(lens), pixels1));
    EXPECT_EQ(block(), block1);
    EXPECT_EQ(Steps(), steps + 2);
    Fx::SemiModalHost::set(before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A stand-in for the plug-in's calls: every render answers `sRedoAnswer`.
int32_t sRedoAnswer = 0;
int sRedoCalls = 0;
int32_t AnsweringRedo(void*, const uint8_t*, uint8_t) {
    ++sRedoCalls;
    return sRedoAnswer;
}
int32_t NoProfile(const uint8_t*, int16_t, int16_t, uint32_t*) { return int32_t(kXqzBadParameter); }

// The word at (x, y) of a 140 x 140 preview.
uint32_t PreviewAt(const Zantiq::Orvella::Platform::ImageBuffer& image, int x, int y) {
    return image.pixels[size_t(y) * image.width + size_t(x)];
}

void PointAt(const char* event, int x, int y) {
    namespace DB = Zantiq::Orvella::DataBinding;
    const Zantiq::Orvella::Framework::MouseEventArguments where(x, y);
    DB::Event fired;
    ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(event, &fired)) << event;
    fired.fireEvent(nullptr, &where);
}

// The bevel dialog: it opens on the layer's light, shape and colours; a
// slider or a click in the light preview re-renders the layer live (the
// direction and height controls following the light, a light below the
// horizon kept at height 0); a value out of its range renders nothing; both
// previews follow; simple directions disable the angle controls; OK stores
// the copy as one step, Cancel keeps the record and its pixels, Reset goes
// back to the opening values. A render that fails is told once.
TEST_F(ProgramReferenceLayers, TheBevelDialogLightsAndShapesTheLayerLiveStoresOnOkAndKeepsTheRecordOnCancel) {
    namespace Fx = Zantiq::Orvella::Effects;
    namespace App = Zantiq::Orvella::App;
    namespace PH = Zantiq::Orvella::Plugins::Host;
    using Bytes = std::vector<uint8_t>;
    auto block = [](const Picture::cruiser_plugin* p) {
        return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
    };
    auto field = [](const Bytes& b, int at) { return Bytes(b.begin() + at, b.begin() + at + 4); };
    auto degrees = [](const Bytes& b, int at) { return int16_t(b[size_t(at)] << 8 | b[size_t(at) + 1]); };
    auto number = [](const char* name) { return app_test::RegisteredSource<float>(name); };
    auto colour = [](const char* name) { return app_test::RegisteredSource<uint32_t>(name); };
    auto onOff = [](const char* name) { return app_test::RegisteredSource<bool>(name); };
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    Picture::layer* body = Current();
    ASSERT_NE(body, nullptr);
    std::vector<unsigned int> row(60, 0x00806040u);
    for (int y = 20; y < 60; ++y)
        ASSERT_TRUE(tile_store::put_row(body->pixel_db.get(), y - body->v, 20 - body->h, 60, row.data()));

    alerts.texts.clear();
    ModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    const int steps = Steps();
    Picture::cruiser_plugin* bevel = nullptr;
    Bytes opened_profile;
    uint32_t painting = 0;
    answers.answer = 1;
    answers.during = [&] {
        bevel = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(bevel, nullptr);
        const Bytes stored = block(bevel);
        ASSERT_NE(number("dovud-ivode-light-direction"), nullptr);
        // The factory light and shape.
        const struct {
            const char* name;
            float value;
        } opening[] = {{"dovud-ivode-light-direction", 2.0943952f}, {"dovud-ivode-light-height", 1.0471976f},
                       {"dovud-ivode-brightness", 1.0f},            {"dovud-ivode-scatter", 0.5f},
                       {"dovud-ivode-shine", 0.5f},                 {"dovud-ivode-reflection", 0.0f},
                       {"dovud-ivode-bevel-width", 0.25f},          {"dovud-ivode-cliff-slope", 0.7853982f},
                       {"dovud-ivode-base-slope", 0.7853982f},      {"dovud-ivode-cliff-height", 0.5f}};
        for (const auto& c : opening) EXPECT_EQ(number(c.name)->getValue(), c.value) << c.name;
        EXPECT_EQ(colour("dovud-ivode-outside-color")->getValue(), 0xE01010u);
        EXPECT_EQ(colour("dovud-ivode-light-color")->getValue(), 0xFFFFF0u);
        EXPECT_TRUE(onOff("dovud-ivode-bevel-interiror-edges")->getValue());
        EXPECT_TRUE(onOff("dovud-ivode-document-preview")->getValue());
        EXPECT_FALSE(onOff("dovud-ivode-off")->getValue());
        // Both previews are drawn, 140 x 140 and opaque.
        auto* light = app_test::RegisteredSource<Zantiq::Orvella::Platform::ImageBuffer*>("dovud-ivode-light-preview");
        auto* profile =
            app_test::RegisteredSource<Zantiq::Orvella::Platform::ImageBuffer*>("dovud-ivode-profile-preview");
        ASSERT_NE(light, nullptr);
        ASSERT_NE(profile, nullptr);
        const Zantiq::Orvella::Platform::ImageBuffer& lit = *light->getValue();
        const Zantiq::Orvella::Platform::ImageBuffer& cut = *profile->getValue();
        ASSERT_EQ(lit.width, 140u);
        ASSERT_EQ(cut.height, 140u);
        EXPECT_EQ(PreviewAt(lit, 0, 0) >> 24, 0xFFu) << "opaque even outside the sphere";
        EXPECT_NE(PreviewAt(lit, 40, 40), PreviewAt(lit, 100, 100)) << "the light from the upper left";
        opened_profile.assign(reinterpret_cast<const uint8_t*>(cut.pixels),
                              reinterpret_cast<const uint8_t*>(cut.pixels + 140 * 140));
        const auto opened = Area(bevel);

        // A slider: rendered live, the record kept; a profile value draws
        // the profile again.
        number("dovud-ivode-bevel-width")->setValue(0.1f, nullptr);
        number("dovud-ivode-cliff-height")->setValue(1.25f, nullptr);
        const auto narrow = Area(bevel);
        EXPECT_NE(narrow, opened);
        EXPECT_NE(Bytes(reinterpret_cast<const uint8_t*>(cut.pixels),
                        reinterpret_cast<const uint8_t*>(cut.pixels + 140 * 140)),
                  opened_profile);
        EXPECT_EQ(block(bevel), stored) << "the layer's record until OK";
        // Out of range or not a number: nothing stored, nothing rendered.
        const struct {
            const char* name;
            float value;
        } refused[] = {{"dovud-ivode-cliff-slope", 1.5707964f}, {"dovud-ivode-rim-slope", -1.6f},
                       {"dovud-ivode-brightness", -0.5f},       {"dovud-ivode-scatter", 1.5f},
                       {"dovud-ivode-light-height", -0.2f},     {"dovud-ivode-bevel-width", std::nanf("")},
                       {"dovud-ivode-smoothing", 1e30f}};
        for (const auto& c : refused) {
            number(c.name)->setValue(c.value, nullptr);
            EXPECT_EQ(Area(bevel), narrow) << c.name;
        }
        // A click right of the centre: the light from the right, 30 degrees up.
        const uint32_t lit_before = PreviewAt(lit, 110, 69);
        PointAt("dovud-ivode-light-preview-onMouseDown", 104, 69);
        EXPECT_NEAR(number("dovud-ivode-light-direction")->getValue(), 0.0f, 0.02f);
        EXPECT_NEAR(number("dovud-ivode-light-height")->getValue(), 0.5236f, 0.02f);
        EXPECT_NE(PreviewAt(lit, 110, 69), lit_before) << "the light preview follows";
        const auto from_right = Area(bevel);
        EXPECT_NE(from_right, narrow);
        // A drag past the rim: below the horizon, so height 0 in that direction.
        PointAt("dovud-ivode-light-preview-onDrag", 0, 0);
        EXPECT_EQ(number("dovud-ivode-light-height")->getValue(), 0.0f);
        EXPECT_NEAR(number("dovud-ivode-light-direction")->getValue(), 2.356f, 0.02f);
        PointAt("dovud-ivode-light-preview-onDrag", 104, 69);
        EXPECT_EQ(Area(bevel), from_right) << "the same light, the same pixels";
        // Simple directions: the angle controls are off, the light snaps.
        auto* simple = onOff("dovud-ivode-simple-direction-control");
        ASSERT_NE(simple, nullptr);
        simple->setValue(true, nullptr);
        EXPECT_FALSE(onOff("dovud-ivode-light-direction-enabled")->getValue());
        EXPECT_FALSE(onOff("dovud-ivode-light-height-enabled")->getValue());
        EXPECT_NEAR(number("dovud-ivode-light-direction")->getValue(), 2.356f, 0.02f) << "upper left";
        const float snapped = number("dovud-ivode-light-height")->getValue();
        PointAt("dovud-ivode-light-preview-onMouseDown", 70, 75); // no snap place there
        EXPECT_EQ(number("dovud-ivode-light-height")->getValue(), snapped);
        simple->setValue(false, nullptr);
        EXPECT_TRUE(onOff("dovud-ivode-light-direction-enabled")->getValue());
        PointAt("dovud-ivode-light-preview-onMouseDown", 104, 69);
        // The outside colour follows the current colour; the light colour
        // does once it has the focus.
        auto* current = colour("current-color-rgb");
        ASSERT_NE(current, nullptr);
        painting = current->getValue();
        current->setValue(0x2040C0u, nullptr);
        EXPECT_EQ(colour("dovud-ivode-outside-color")->getValue(), 0x2040C0u);
        FireNamed("dovud-ivode-light-color-onGotFocus");
        current->setValue(0xFFC080u, nullptr);
        EXPECT_EQ(colour("dovud-ivode-light-color")->getValue(), 0xFFC080u);
        EXPECT_EQ(colour("dovud-ivode-outside-color")->getValue(), 0x2040C0u);
    };
    ASSERT_EQ(Command("Plugins|Bevel_World"), "");
    colour("current-color-rgb")->setValue(painting, nullptr);
    ASSERT_EQ(answers.asked.back(), App::kBevelDialogLayout);
    ASSERT_NE(bevel, nullptr);
    const Bytes chosen = block(bevel);
    ASSERT_EQ(chosen.size(), size_t(kXqzEdgeSettingsSize));
    EXPECT_EQ(field(chosen, 36), (Bytes{0, 0, 0x19, 0x9A})) << "width 0.1";
    EXPECT_GE(degrees(chosen, 60), 0) << "the light from the right";
    EXPECT_LE(degrees(chosen, 60), 1);
    EXPECT_EQ(field(chosen, 72), (Bytes{0, 1, 0x40, 0})) << "cliff height 1.25";
    EXPECT_GE(degrees(chosen, 104), 29);
    EXPECT_LE(degrees(chosen, 104), 31);
    EXPECT_EQ(field(chosen, 84), (Bytes{0, 0x2D, 0, 0})) << "the refused cliff slope kept 45 degrees";
    EXPECT_EQ(field(chosen, 56), (Bytes{0, 1, 0, 0})) << "brightness kept";
    EXPECT_EQ(Bytes(chosen.begin() + 48, chosen.begin() + 54), (Bytes{0x20, 0x20, 0x40, 0x40, 0xC0, 0xC0}));
    EXPECT_EQ(Bytes(chosen.begin() + 96, chosen.begin() + 102), (Bytes{0xFF, 0xFF, 0xC0, 0xC0, 0x80, 0x80}));
    EXPECT_EQ(Steps(), steps + 1);
    const auto shown = Area(bevel);

    // Options, Cancel: the record and its pixels stay.
    answers.answer = 0;
    answers.during = [&] {
        EXPECT_NEAR(number("dovud-ivode-bevel-width")->getValue(), 0.1f, 1e-4f) << "opened on the layer's shape";
        number("dovud-ivode-cliff-height")->setValue(1.5f, nullptr);
        onOff("dovud-ivode-bevel-interiror-edges")->setValue(false, nullptr);
        EXPECT_NE(Area(bevel), shown);
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(bevel), chosen);
    EXPECT_EQ(Area(bevel), shown);
    EXPECT_EQ(Steps(), steps + 1);

    // Options, Reset: the values at opening, one render; OK keeps them.
    answers.answer = 1;
    answers.during = [&] {
        number("dovud-ivode-base-slope")->setValue(-0.5f, nullptr);
        PointAt("dovud-ivode-light-preview-onMouseDown", 30, 40);
        FireNamed(Fx::kResetPluginDialogName);
        EXPECT_EQ(number("dovud-ivode-base-slope")->getValue(), 0.7853982f);
        EXPECT_EQ(Area(bevel), shown);
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(block(bevel), chosen);

    // Options without document preview: changes wait for OK, which renders
    // them all; the off switch shows the layer without its bevel.
    answers.during = [&] {
        onOff("dovud-ivode-off")->setValue(true, nullptr);
        const auto bare = Area(bevel);
        EXPECT_NE(bare, shown);
        onOff("dovud-ivode-off")->setValue(false, nullptr);
        EXPECT_EQ(Area(bevel), shown);
        onOff("dovud-ivode-document-preview")->setValue(false, nullptr);
        number("dovud-ivode-cliff-height")->setValue(2.0f, nullptr);
        EXPECT_EQ(Area(bevel), shown) << "not rendered while preview is off";
    };
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    EXPECT_EQ(field(block(bevel), 72), (Bytes{0, 2, 0, 0}));
    EXPECT_NE(Area(bevel), shown) << "OK renders what waited";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A render that fails is told once, until a render succeeds.
    const XqzEdgeDialogCalls failing{AnsweringRedo, NoProfile};
    Bytes settings = chosen;
    const XqzEdgeDialogRequest request{bevel, settings.data(), &failing, 0, {}};
    sRedoCalls = 0;
    answers.during = [&] {
        sRedoAnswer = int32_t(kXqzCannot);
        number("dovud-ivode-bevel-width")->setValue(0.3f, nullptr);
        number("dovud-ivode-bevel-width")->setValue(0.35f, nullptr);
        EXPECT_EQ(alerts.texts.size(), 1u);
        sRedoAnswer = 0;
        number("dovud-ivode-bevel-width")->setValue(0.4f, nullptr);
        sRedoAnswer = int32_t(kXqzOutOfMemory);
        number("dovud-ivode-bevel-width")->setValue(0.45f, nullptr);
        EXPECT_EQ(alerts.texts.size(), 2u);
    };
    EXPECT_EQ(PH::EdgeLayerDialog::get().show(request), 0);
    EXPECT_EQ(sRedoCalls, 5) << "four changes and OK";
    EXPECT_EQ(alerts.texts.size(), 2u) << "OK's failed render is the same failure";
    sRedoAnswer = 0;
    Fx::SemiModalHost::set(before);
}

// The bevel light's angles and vector: whole degrees there and back, the
// direction kept in -179..180 and a light beneath the picture negative.
TEST(BevelLightAngles, GoToAVectorAndBackToTheSameWholeDegrees) {
    namespace App = Zantiq::Orvella::App;
    const struct {
        int direction, height, back;
    } cases[] = {{120, 60, 120}, {0, 0, 0}, {180, 45, 180}, {-180, 45, 180}, {-90, 30, -90},
                 {300, 10, -60}, {23, 89, 23}, {45, -30, 45}};
    for (const auto& c : cases) {
        float v[3];
        App::bevel_light_vector(c.direction, c.height, v);
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5f);
        EXPECT_EQ(App::bevel_light_direction(v[0], v[1]), c.back) << c.direction;
        EXPECT_EQ(App::bevel_light_height(v[0], v[1], v[2]), c.height) << c.height;
    }
    EXPECT_EQ(App::bevel_light_height(0, 0, 1), 90);
    EXPECT_EQ(App::bevel_light_height(0, 0, -1), -90);
    EXPECT_EQ(App::bevel_light_direction(0, 0), 0) << "straight above has no direction";
    EXPECT_EQ(App::bevel_light_direction(std::nanf(""), 1), 0);
}

// The started program answers the plug-in layers' dialogs' sliders in front
// of the effects' dialog layouts, which still answer their own sliders and
// laid-out dialogs; a slider in degrees answers its ends in the degrees it
// shows, a control that is no slider answers nothing, and joining again
// leaves one link in front.
TEST_F(ProgramReferenceLayers, ThePluginLayersDialogsShowTheirSlidersEndsInFrontOfTheEffects) {
    namespace Commands = Zantiq::Orvella::Commands;
    const orvella_test::SliderEndsCase cases[] = {
        {"tear-strength", true, {0, 1, 1000, 3}},
        {"burn-options-wind-direction", true, {-180, 180, 1, 0}},
        {"dovud-ivode-cliff-height", true, {0, 2, 100, 2}},
        {"dovud-ivode-rim-slope", true, {-89, 89, 1, 0}},
        {"dovud-ivode-light-direction", true, {-180, 180, 1, 0}},
        {"dovud-ivode-light-height", true, {0, 90, 1, 0}},
        {"tear-color", false, {}},
        {"dodovi-varud-amount-slider", true, {-10, 10, 100, 2}},
        {"liquid-lens-size-slider", true, {0, 200, 10, 1}},
        {"bright-cont-plug-contrast", true, {-100, 100, 10, 2}},
        {"highpass-amount", true, {0, 100, 10, 2}},
        {"DropShadow-Dialog-Radius", true, {0, 1000, 2, 1}},
    };
    const auto check = [&] {
        for (const orvella_test::SliderEndsCase& c : cases) orvella_test::expect_slider_ends(c);
        EXPECT_NE(Commands::DialogLayoutSource::get().dialogLayout("EffectsManager/FX Posterize Dialog"), "");
    };
    check();
    const Commands::IDialogLayoutSource* front = &Commands::DialogLayoutSource::get();
    Zantiq::Orvella::App::join_plugin_slider_ends();
    EXPECT_EQ(&Commands::DialogLayoutSource::get(), front);
    check();
}

} // namespace program_reference_layers_test
