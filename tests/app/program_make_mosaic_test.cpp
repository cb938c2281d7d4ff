// Effects > Esoterica > Make Mosaic in the started program: the menu item
// opens the dialog beside the document and starts a mosaic as one step;
// strokes on the canvas lay tiles that show on the canvas, each stroke one
// step and one "lay_tiles" line that undo takes back; shift erases; the
// select mode's keys select and colour every tile; Clear, once confirmed,
// takes every tile out; OK keeps every stroke. The tessellation mode takes sites from Add
// Points and strokes, shows them over the canvas and lays their tiles as one
// step when applied, when the mode changes or at OK.
#include "app/shell.h"
#include "brush/engine/engine_context.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_commands.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "effects/esoterica/make_mosaic_dialog.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/tess_overlay.h"
#include "effects/semi_modal_dialog.h"
#include "effects/semi_modal_effects_dialog.h"
#include "imaging/tile_outline.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "platform/binding/data_binding_events.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_make_mosaic_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;
using Dlg = Fx::EsotericaMakeMosaicDialog;

// Keeps what an overlay draws: its lines' pens and its polygons.
struct MosaicOverlayDrawn final : Orvella::Document::IOverlayContext {
    void SetPen(uint32_t argb, int) override { pen = argb; }
    void SetBrush(uint32_t) override {}
    void DrawLine(int, int, int, int) override { linePens.push_back(pen); }
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int count, bool) override { polygons.push_back(count); }
    void DrawText(const std::wstring&, int, int) override {}
    std::vector<uint32_t> linePens;
    std::vector<int> polygons;
    uint32_t pen = 0;
};

class ProgramMakeMosaic : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        before = Fx::SemiModalHost::set(&host);
        area =
            new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        Pixels row(size_t(doc->width), 0x00F0F0F0u);
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Fx::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", Fx::kMakeMosaicCommand}), "");
        auto* open =
            dynamic_cast<Fx::SemiModalEffectsDialog<Dlg>*>(Orvella::Effects::SemiModalDialog::current());
        EXPECT_NE(open, nullptr) << "the menu item opens the dialog beside the document";
        return open != nullptr ? &open->hosted() : nullptr;
    }
    Orvella::Document::DocEvent At(int h, int v, uint32_t modifiers) {
        Orvella::Document::DocEvent e(area);
        e.windowPoint = Orvella::Document::DocPoint{h, v};
        e.picturePoint = Orvella::Document::DocPoint{h, v};
        e.modifiers = modifiers;
        e.when = ticks;
        ticks += 10;
        return e;
    }
    // A stroke from (h, v) `length` pixels to the right.
    void Stroke(int h, int v, int length, uint32_t modifiers = 0) {
        auto& pointer = Orvella::Document::SemiModalPointer::get();
        (void)pointer.mouseDown(At(h, v, modifiers));
        for (int d = 2; d < length; d += 2)
            (void)pointer.mouseMove(At(h + d, v, modifiers));
        (void)pointer.mouseUp(At(h + length, v, modifiers));
    }
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
    }
    static void Fire(const char* name) {
        DB::IEventResponder* responder = DB::EventResponderRegistry::instance()->find(name);
        ASSERT_NE(responder, nullptr) << name;
        Press(responder);
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    int Tiles() {
        if (doc->mosaic_tiles.next == nullptr) return 0;
        return countqueue(&doc->mosaic_tiles);
    }
    MosaicOverlayDrawn Overlay() {
        MosaicOverlayDrawn drawn;
        Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current();
        EXPECT_NE(open, nullptr);
        if (open != nullptr) EXPECT_TRUE(open->onOverlayDraw(drawn, area));
        return drawn;
    }
    static bool AllOf(const std::vector<uint32_t>& pens, uint32_t pen) {
        for (uint32_t p : pens)
            if (p != pen) return false;
        return !pens.empty();
    }
    uint32_t Pixel(int x, int y) {
        unsigned int px = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &px));
        return px & 0x00FFFFFFu;
    }

    app_test::SemiModalAnswers host;
    Fx::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
    uint32_t ticks = 100;
};

TEST_F(ProgramMakeMosaic, StrokesLayTilesOnTheCanvasEachOneStepAndOneLine) {
    const int steps = Steps();
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], Fx::kMakeMosaicLayout);
    EXPECT_EQ(Steps(), steps + 1) << "the mosaic starts as one step";
    EXPECT_EQ(Tiles(), 0);
    const uint32_t grout = doc->paper_color & 0x00FFFFFFu;

    orvella_test::RecordingChannel channel;
    Stroke(20, 30, 80);
    const int laid = Tiles();
    EXPECT_GT(laid, 3) << "a stroke lays tiles";
    EXPECT_EQ(Steps(), steps + 2) << "the stroke is one step";
    auto* label = Source<std::wstring>(Dlg::kTilesLabelName);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getValue(), std::to_wstring(laid)) << "the label counts the tiles";
    // Each tile is drawn in its colour over the grout at its centre.
    int drawn = 0;
    for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next) {
        const Orvella::Imaging::TileOutline* o = Picture::mosaic_tile_of(q)->outline;
        const int cx = ((o->left >> 16) + (o->right >> 16)) / 2,
                  cy = ((o->top >> 16) + (o->bottom >> 16)) / 2;
        if (Pixel(cx, cy) == (Picture::mosaic_tile_of(q)->colour & 0x00FFFFFFu) && Pixel(cx, cy) != grout)
            ++drawn;
    }
    EXPECT_EQ(drawn, laid) << "the tiles show on the canvas";

    // A second stroke; shift erases the tiles a stroke passes over.
    Stroke(20, 60, 60);
    const int more = Tiles();
    EXPECT_GT(more, laid);
    Stroke(20, 30, 80, Orvella::Document::kModShift);
    const int erased = Tiles();
    EXPECT_LT(erased, more);

    // The select mode's keys select every tile, then colour them.
    auto* mode = Source<short>(Dlg::kModeName);
    ASSERT_NE(mode, nullptr);
    mode->setValue(short(Fx::MakeMosaicMode::select_tiles), nullptr);
    dialog->onSemiModalKeyDownOnDialog(0); // A
    for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
        EXPECT_TRUE(Picture::mosaic_tile_of(q)->flags & Fx::kMosaicTileSelected);
    const int beforeColour = Steps();
    dialog->onSemiModalKeyDownOnDialog(8); // C
    EXPECT_EQ(Steps(), beforeColour + 1);

    // Clear, confirmed, takes every tile out as one step; OK closes and
    // keeps it so.
    Fire(Dlg::kClearEventName);
    ASSERT_EQ(alerts.texts.size(), 1u) << "Clear asks first";
    alerts.texts.clear();
    EXPECT_EQ(Tiles(), 0);
    EXPECT_EQ(Steps(), beforeColour + 2);
    EXPECT_EQ(label->getValue(), L"0");
    // Each action recorded its line, in order.
    const std::string recorded = channel.text();
    size_t at = 0;
    for (const char* line :
         {"lay_tiles", "lay_tiles", "erase_tiles", "color_tiles", "reset_mosaic"}) {
        at = recorded.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << recorded;
        at += std::string(line).size();
    }
    Press(host.last->ok);
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closed";
    EXPECT_EQ(Tiles(), 0);

    // Undo takes back one action at a time: the clear, the colouring, the
    // erasing stroke, the second stroke.
    const auto undoOnce = [this] { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); };
    undoOnce();
    EXPECT_EQ(Tiles(), erased);
    undoOnce();
    undoOnce();
    EXPECT_EQ(Tiles(), more);
    undoOnce();
    EXPECT_EQ(Tiles(), laid);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramMakeMosaic, TheTessellationModePlacesSitesShowsThemAndLaysTheirTilesAsOneStep) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* mode = Source<short>(Dlg::kModeName);
    auto* label = Source<std::wstring>(Dlg::kTilesLabelName);
    auto* kind = Source<short>(Dlg::kTessTileName);
    ASSERT_TRUE(mode != nullptr && label != nullptr && kind != nullptr);
    Stroke(20, 30, 80);
    const int handLaid = Tiles();
    ASSERT_GT(handLaid, 3);
    mode->setValue(short(Fx::MakeMosaicMode::make_tessellation), nullptr);
    EXPECT_EQ(label->getValue(), L"0") << "the label counts sites, none yet";

    // Add Points lays sites out evenly; the label counts them, the overlay
    // shows the cells, or the triangles once the list says so.
    Fire(Dlg::kTessAddPointsEventName);
    const int sites = dialog->tessellation().point_count();
    ASSERT_GT(sites, 10);
    EXPECT_EQ(label->getValue(), std::to_wstring(sites));
    EXPECT_EQ(Tiles(), handLaid) << "sites are not tiles yet";
    EXPECT_TRUE(AllOf(Overlay().linePens, Fx::Tessellation::kTessCellPen));
    kind->setValue(Fx::Tessellation::kTessTriangles, nullptr);
    EXPECT_TRUE(AllOf(Overlay().linePens, Fx::Tessellation::kTessTrianglePen));

    // A stroke places sites along it, drawn as dots while it runs; they go
    // in when it ends.
    auto& pointer = Orvella::Document::SemiModalPointer::get();
    (void)pointer.mouseDown(At(30, 150, 0));
    for (int d = 2; d < 120; d += 2)
        (void)pointer.mouseMove(At(30 + d, 150, 0));
    EXPECT_FALSE(Overlay().polygons.empty()) << "the stroke's ink";
    (void)pointer.mouseUp(At(150, 150, 0));
    EXPECT_TRUE(Overlay().polygons.empty()) << "the ink goes with the stroke";
    const int stroked = dialog->tessellation().point_count();
    EXPECT_GT(stroked, sites) << "the stroke placed sites";
    EXPECT_EQ(label->getValue(), std::to_wstring(stroked));
    EXPECT_EQ(Tiles(), handLaid) << "a stroke here lays no tiles";

    // Clear throws the sites away and keeps the tiles.
    const int steps = Steps();
    Fire(Dlg::kClearEventName);
    EXPECT_EQ(dialog->tessellation().point_count(), 0);
    EXPECT_EQ(label->getValue(), L"0");
    EXPECT_EQ(Tiles(), handLaid);
    EXPECT_EQ(Steps(), steps);

    // Apply, a change of mode and OK each turn the sites into the mosaic's
    // tiles as one step, recorded as their lines; the tiles replace those
    // there were. Undo takes each step back once the dialog is closed.
    enum class Way { apply, mode_change, ok };
    for (Way way : {Way::apply, Way::mode_change, Way::ok}) {
        SCOPED_TRACE(int(way));
        if (Orvella::Effects::SemiModalDialog::current() == nullptr) break;
        mode->setValue(short(Fx::MakeMosaicMode::make_tessellation), nullptr);
        Fire(Dlg::kTessAddPointsEventName);
        ASSERT_GT(dialog->tessellation().point_count(), 10);
        const int before = Steps();
        orvella_test::RecordingChannel channel;
        switch (way) {
        case Way::apply:
            Fire(Dlg::kTessApplyEventName);
            EXPECT_EQ(label->getValue(), L"0") << "a new tessellation starts";
            EXPECT_EQ(kind->getValue(), Fx::Tessellation::kTessTriangles);
            EXPECT_EQ(dialog->tessellation().tile_kind(), Fx::Tessellation::kTessTriangles)
                << "the new tessellation keeps the list's kind";
            break;
        case Way::mode_change:
            mode->setValue(short(Fx::MakeMosaicMode::apply_tiles), nullptr);
            EXPECT_EQ(label->getValue(), std::to_wstring(Tiles())) << "the label counts tiles";
            break;
        case Way::ok:
            Press(host.last->ok);
            EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
            break;
        }
        const int laid = Tiles();
        EXPECT_GT(laid, 10) << "one tile per triangle";
        EXPECT_NE(laid, handLaid);
        EXPECT_EQ(Steps(), before + 1) << "one step";
        const std::string recorded = channel.text();
        EXPECT_NE(recorded.find("reset_mosaic"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("lay_tiles"), std::string::npos) << recorded;
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "OK closed the dialog";
    for (int i = 0; i < 3; ++i) {
        const int before = Steps();
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Steps(), before - 1);
    }
    EXPECT_EQ(Tiles(), handLaid) << "Undo brings the hand-laid tiles back";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramMakeMosaic, EachModeShowsItsOwnPictureAndPanel) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* mode = Source<short>(Dlg::kModeName);
    ASSERT_NE(mode, nullptr);
    struct Row {
        Fx::MakeMosaicMode mode;
        const char* panel; // none for the removing mode
    };
    const Row rows[] = {
        {Fx::MakeMosaicMode::apply_tiles, Dlg::kApplyPanelName},
        {Fx::MakeMosaicMode::remove_tiles, nullptr},
        {Fx::MakeMosaicMode::select_tiles, Dlg::kSelectPanelName},
        {Fx::MakeMosaicMode::change_colour, Dlg::kColourPanelName},
        {Fx::MakeMosaicMode::stroke_fill, Dlg::kStrokeFillPanelName},
        {Fx::MakeMosaicMode::render_tiles, Dlg::kRenderPanelName},
        {Fx::MakeMosaicMode::make_tessellation, Dlg::kTessPanelName},
    };
    // The panel flags and the picture the dialog shows now.
    const auto shownFor = [&](const Row& row) {
        SCOPED_TRACE(int(row.mode));
        for (const char* panel : {Dlg::kApplyPanelName, Dlg::kSelectPanelName,
                                  Dlg::kColourPanelName, Dlg::kStrokeFillPanelName,
                                  Dlg::kRenderPanelName, Dlg::kTessPanelName}) {
            auto* shown = Source<bool>(panel);
            EXPECT_NE(shown, nullptr) << panel;
            if (shown != nullptr)
                EXPECT_EQ(shown->getValue(), row.panel != nullptr && std::string(row.panel) == panel)
                    << panel;
        }
        auto* picture = Source<Orvella::Platform::ImageBuffer*>(Dlg::kPictureName);
        EXPECT_NE(picture, nullptr);
        if (picture != nullptr) EXPECT_EQ(picture->getValue(), &dialog->modePicture());
        const Orvella::Platform::ImageBuffer& image = dialog->modePicture();
        EXPECT_NE(image.pixels, nullptr) << "the mode's picture is read";
        if (image.pixels == nullptr) return Pixels{};
        EXPECT_GT(image.width, 32u);
        EXPECT_GT(image.height, 32u);
        return Pixels(image.pixels, image.pixels + image.width * image.height);
    };
    // It opens on the first mode's; each mode has a picture of its own.
    std::vector<Pixels> pictures;
    for (const Row& row : rows) {
        if (row.mode != Fx::MakeMosaicMode::apply_tiles) mode->setValue(short(row.mode), nullptr);
        Pixels px = shownFor(row);
        for (const Pixels& other : pictures)
            EXPECT_NE(px, other) << int(row.mode);
        pictures.push_back(std::move(px));
    }
    mode->setValue(short(Fx::MakeMosaicMode::apply_tiles), nullptr);
    EXPECT_EQ(shownFor(rows[0]), pictures.front()) << "back to the first picture";
}

TEST_F(ProgramMakeMosaic, TheColourSwatchesSetTheTileColourAndTheGroutColourAsAStep) {
    auto& colours = Orvella::Tools::DropperColors::get();
    colours.SetRGB(0x00C08040u, 0);
    const uint32_t oldGrout = doc->paper_color;
    ASSERT_NE(Open(), nullptr);
    auto* tile = Source<unsigned int>(Dlg::kTileColourName);
    auto* grout = Source<unsigned int>(Dlg::kGroutColourName);
    ASSERT_TRUE(tile != nullptr && grout != nullptr);
    EXPECT_EQ(tile->getValue(), 0x00C08040u) << "the tile swatch shows the current colour";
    EXPECT_EQ(grout->getValue(), oldGrout & 0x00FFFFFFu) << "the grout swatch the canvas's";
    Stroke(20, 30, 80);
    ASSERT_GT(Tiles(), 3);
    const auto firstTile = [this] { return Picture::mosaic_tile_of(doc->mosaic_tiles.next); };
    const Orvella::Imaging::TileOutline* o = firstTile()->outline;
    const int cx = ((o->left >> 16) + (o->right >> 16)) / 2,
              cy = ((o->top >> 16) + (o->bottom >> 16)) / 2;
    EXPECT_EQ(Pixel(cx, cy), 0x00C08040u);

    // A new grout colour draws every tile again against it, as one step
    // and one line.
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    grout->setValue(0x002040A0u, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->paper_color, 0xFF2040A0u);
    EXPECT_EQ(Pixel(2, doc->height - 3), 0x002040A0u) << "the grout is drawn anew";
    EXPECT_EQ(Pixel(cx, cy), 0x00C08040u) << "the tiles keep their colour";
    EXPECT_NE(channel.text().find("grout_color_change"), std::string::npos) << channel.text();

    // The tile swatch sets the current colour, which the next stroke lays.
    tile->setValue(0x0010C020u, nullptr);
    EXPECT_EQ(colours.ActiveColorValue() & 0x00FFFFFFu, 0x0010C020u);
    Stroke(20, 90, 40);
    EXPECT_EQ(Picture::mosaic_tile_of(doc->mosaic_tiles.prev)->colour & 0x00FFFFFFu, 0x0010C020u);
    // A colour chosen elsewhere shows in the tile swatch.
    colours.SetRGB(0x000000FFu, 0);
    Orvella::Effects::SemiModalDialog::current()->onColorSelectChanged();
    EXPECT_EQ(tile->getValue(), 0x000000FFu);
    EXPECT_EQ(doc->paper_color, 0xFF2040A0u) << "the grout stays";

    // Undo takes the grout back after the second stroke.
    Press(host.last->ok);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(doc->paper_color, oldGrout);
    EXPECT_EQ(Pixel(2, doc->height - 3), oldGrout & 0x00FFFFFFu);
    EXPECT_EQ(Pixel(cx, cy), 0x00C08040u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramMakeMosaic, TheBoxesSetTheCloneColourTracingPaperTrianglesAndTheFrame) {
    active_brush().bdef.clone_sample = 1;
    ASSERT_NE(Open(), nullptr);
    auto* clone = Source<bool>(Dlg::kCloneColourName);
    auto* paper = Source<bool>(Dlg::kTracingPaperName);
    auto* triangles = Source<bool>(Dlg::kTrianglesName);
    auto* edges = Source<bool>(Dlg::kRespectEdgesName);
    ASSERT_TRUE(clone != nullptr && paper != nullptr && triangles != nullptr && edges != nullptr);

    // The clone colour box shows the brush's setting and sets it.
    EXPECT_TRUE(clone->getValue());
    clone->setValue(false, nullptr);
    EXPECT_EQ(active_brush().bdef.clone_sample, 0);
    clone->setValue(true, nullptr);
    EXPECT_EQ(active_brush().bdef.clone_sample, 1);
    clone->setValue(false, nullptr);

    // Without a clone source there is no tracing paper: the box stays off.
    paper->setValue(true, nullptr);
    EXPECT_FALSE(paper->getValue());
    EXPECT_FALSE(Orvella::Document::is_tracing_paper_on());

    // Respect edges frames the empty canvas with tiles the label does not
    // count, and records the setting; OK takes the frame away.
    orvella_test::RecordingChannel channel;
    edges->setValue(true, nullptr);
    EXPECT_EQ(Tiles(), 4) << "a frame tile along each edge";
    auto* label = Source<std::wstring>(Dlg::kTilesLabelName);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getValue(), L"0");
    EXPECT_NE(channel.text().find("respect_edge"), std::string::npos) << channel.text();

    // Start with triangles makes a stroke's first tile a wedge: fewer
    // corners than the tiles after it.
    triangles->setValue(true, nullptr);
    EXPECT_TRUE(Fx::mosaic_laying().start_with_triangles);
    Stroke(20, 60, 80);
    const int laid = Tiles() - 4;
    ASSERT_GT(laid, 3);
    std::vector<int> corners;
    for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
        corners.push_back(Picture::mosaic_tile_of(q)->outline->count);
    EXPECT_LT(corners[4], corners[5]) << "the first tile of the stroke is a wedge";
    triangles->setValue(false, nullptr);
    EXPECT_FALSE(Fx::mosaic_laying().start_with_triangles);

    Press(host.last->ok);
    EXPECT_EQ(Tiles(), laid) << "OK takes the frame away";
    ASSERT_NE(Open(), nullptr);
    edges = Source<bool>(Dlg::kRespectEdgesName);
    ASSERT_NE(edges, nullptr);
    EXPECT_TRUE(edges->getValue()) << "the setting stays for the next opening";
    edges->setValue(false, nullptr);
}

TEST_F(ProgramMakeMosaic, ClearTurnsTheFrameOff) {
    ASSERT_NE(Open(), nullptr);
    auto* edges = Source<bool>(Dlg::kRespectEdgesName);
    ASSERT_NE(edges, nullptr);
    edges->setValue(true, nullptr);
    ASSERT_EQ(Tiles(), 4);
    Fire(Dlg::kClearEventName);
    EXPECT_EQ(Tiles(), 0);
    EXPECT_FALSE(edges->getValue());
}

TEST_F(ProgramMakeMosaic, ThePressureAndRandomnessSlidersSetTheTileSettings) {
    ASSERT_NE(Open(), nullptr);
    Fx::MosaicSettings& settings = Fx::mosaic_laying().settings;
    struct Row {
        const char* name;
        float value;
        int32_t Fx::MosaicSettings::*setting;
        int32_t expected; // trunc(value x 65536 + 0.5)
    };
    const Row rows[] = {
        {Dlg::kPressureName, 0.25f, &Fx::MosaicSettings::pressure_min_fraction, 0x4000},
        {Dlg::kRandomWidthName, 0.5f, &Fx::MosaicSettings::random_width_tolerance, 0x8000},
        {Dlg::kRandomLengthName, 0.125f, &Fx::MosaicSettings::random_length_tolerance, 0x2000},
        {Dlg::kRandomAngleName, 0.24434599f, &Fx::MosaicSettings::random_angle_spread, 16013},
        {Dlg::kRandomGroutName, 0.31f, &Fx::MosaicSettings::random_grout_tolerance, 20316},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* slider = Source<float>(row.name);
        ASSERT_NE(slider, nullptr);
        const float before = slider->getValue();
        slider->setValue(row.value, nullptr);
        EXPECT_EQ(settings.*row.setting, row.expected);
        // A value no tile can have is not taken.
        slider->setValue(-0.5f, nullptr);
        EXPECT_EQ(settings.*row.setting, row.expected);
        slider->setValue(before, nullptr);
    }

    // The list shows the dimension or the randomness sliders, and neither
    // outside the laying mode.
    auto* set = Source<short>(Dlg::kSliderSetName);
    auto* dims = Source<bool>(Dlg::kDimensionsShownName);
    auto* randomness = Source<bool>(Dlg::kRandomnessShownName);
    auto* mode = Source<short>(Dlg::kModeName);
    ASSERT_TRUE(set != nullptr && dims != nullptr && randomness != nullptr && mode != nullptr);
    EXPECT_TRUE(dims->getValue());
    EXPECT_FALSE(randomness->getValue());
    set->setValue(1, nullptr);
    EXPECT_FALSE(dims->getValue());
    EXPECT_TRUE(randomness->getValue());
    mode->setValue(short(Fx::MakeMosaicMode::remove_tiles), nullptr);
    EXPECT_FALSE(dims->getValue());
    EXPECT_FALSE(randomness->getValue());
    mode->setValue(short(Fx::MakeMosaicMode::apply_tiles), nullptr);
    EXPECT_TRUE(randomness->getValue());
    set->setValue(0, nullptr);
    EXPECT_TRUE(dims->getValue());
}

TEST_F(ProgramMakeMosaic, APanelTheProgramDoesNotHaveIsSaidToBeNotAvailable) {
    ASSERT_NE(Open(), nullptr);
    for (const char* button : {Dlg::kColourVariabilityEventName, Dlg::kCloneSourceEventName}) {
        SCOPED_TRACE(button);
        alerts.texts.clear();
        Fire(button);
        EXPECT_FALSE(alerts.texts.empty()) << "told, not silently nothing";
    }
}

TEST_F(ProgramMakeMosaic, CommandClickingATileTakesTheSettingsItWasLaidWith) {
    ASSERT_NE(Open(), nullptr);
    auto* width = Source<float>(Dlg::kWidthName);
    auto* grout = Source<float>(Dlg::kGroutName);
    auto* spread = Source<float>(Dlg::kRandomAngleName);
    ASSERT_TRUE(width != nullptr && grout != nullptr && spread != nullptr);
    width->setValue(9.0f, nullptr);
    grout->setValue(3.0f, nullptr);
    spread->setValue(0.5f, nullptr);
    Stroke(20, 30, 80);
    ASSERT_GT(Tiles(), 3);
    Fx::MosaicSettings& settings = Fx::mosaic_laying().settings;
    int32_t laidWith[8];
    settings.values(laidWith);
    EXPECT_EQ(laidWith[0], 9 << 16);
    width->setValue(4.0f, nullptr);
    grout->setValue(1.0f, nullptr);
    spread->setValue(0.1f, nullptr);

    // A click with the command key on empty canvas lays nothing and keeps
    // the settings; on a tile it takes that tile's.
    const int tiles = Tiles(), steps = Steps();
    Stroke(20, 150, 0, Orvella::Document::kModCommand);
    EXPECT_EQ(settings.base_tile_width, 4 << 16);
    const Orvella::Imaging::TileOutline* o = Picture::mosaic_tile_of(doc->mosaic_tiles.next)->outline;
    Stroke(((o->left >> 16) + (o->right >> 16)) / 2, ((o->top >> 16) + (o->bottom >> 16)) / 2, 0,
           Orvella::Document::kModCommand);
    int32_t taken[8];
    settings.values(taken);
    EXPECT_TRUE(std::equal(taken, taken + 8, laidWith));
    EXPECT_EQ(width->getValue(), 4.0f) << "the slider is not moved";
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_EQ(Steps(), steps) << "no step";
    // The sliders are kept between openings: back to where they started.
    width->setValue(5.8f, nullptr);
    grout->setValue(2.0f, nullptr);
    spread->setValue(0.24434599f, nullptr);
}

// Answers each alert from a list (then the first button), keeping its text.
class MosaicAnsweringAlerts final : public Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(::w_to_utf8(text));
        return next();
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        shown.push_back(key);
        return next();
    }
    signed char next() {
        if (answers.empty()) return 1;
        const signed char a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<signed char> answers;
    std::vector<std::string> shown;
};

TEST_F(ProgramMakeMosaic, ClearAsksFirstAndOnlyTheFirstButtonClears) {
    ASSERT_NE(Open(), nullptr);
    Stroke(20, 30, 80);
    const int laid = Tiles();
    ASSERT_GT(laid, 3);
    const Pixels before = Read(doc);
    MosaicAnsweringAlerts answering;
    Orvella::Resources::AlertPresenterSlot::set(&answering);
    // Cancel (the default) and any other answer leave every tile.
    answering.answers = {2, 0};
    for (int i = 0; i < 2; ++i) {
        const int steps = Steps();
        orvella_test::RecordingChannel channel;
        Fire(Dlg::kClearEventName);
        EXPECT_EQ(Tiles(), laid);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(channel.text(), "");
    }
    ASSERT_EQ(answering.shown.size(), 2u);
    EXPECT_NE(answering.shown[0].find("Take every tile out"), std::string::npos)
        << answering.shown[0];
    // The first button clears, as one step.
    const int steps = Steps();
    Fire(Dlg::kClearEventName);
    EXPECT_EQ(Tiles(), 0);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(answering.shown.size(), 3u);
    Orvella::Resources::AlertPresenterSlot::set(&alerts);
    // Undo, once the dialog is closed, brings every tile back.
    Press(host.last->ok);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Tiles(), laid);
}

TEST_F(ProgramMakeMosaic, TheOverlayOutlinesTheSelectedTiles) {
    ASSERT_NE(Open(), nullptr);
    Stroke(20, 30, 80);
    EXPECT_TRUE(Overlay().polygons.empty()) << "nothing is selected";
    auto* mode = Source<short>(Dlg::kModeName);
    ASSERT_NE(mode, nullptr);
    mode->setValue(short(Fx::MakeMosaicMode::select_tiles), nullptr);
    Fire(Dlg::kSelectAllEventName);
    EXPECT_EQ(int(Overlay().polygons.size()), Tiles());
}

} // namespace program_make_mosaic_test
