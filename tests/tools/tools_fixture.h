// Shared set-up of the tool tests: headless document windows over real
// canvases (the document tests' fixture), the brush engine initialised as
// the program does, the selector registered as the document's tool, pen
// samples fed by the test, and the alerts the tools show recorded.
#pragma once

#include "support/stroke_display.h"
#include "support/test_support.h"
#include <deque>
#include <string>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "document/document_fixture.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "script/playback.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/session_text.h"
#include "tools/brush_substitution.h"
#include "tools/brush_tool.h"
#include "tools/draw_point_processor.h"
#include "tools/dropper_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "utility/color_mix.h"

namespace tools_test {

using namespace Zantiq::Orvella::Tools;
using Zantiq::Orvella::Document::DocPoint;

// Gives a tool test a complete painting environment and takes it apart again afterwards. SetUp
// points process-wide slots at members of the fixture, starts the brush engine from an opened
// resource file and selects the brush tool; NewDocument then supplies the canvas, window and built
// brush that the event and pixel helpers need. Samples queued by a test are pulled by the tool,
// and points that reach the drawing sink are recorded in g_driver before they go on to the stroke
// driver. The scripted variant adds script tables and a playback host on top, and removes them
// before the base is torn down.
constexpr uint32_t kBlank = 0x00FFFFFFu;
// The top byte is transparency, not opacity: 00 is opaque, so this is a solid colour with red C0,
// green 20 and blue 40.
constexpr uint32_t kPaint = 0x00C02040u;

// Pen samples handed to the brush tool as the test queues them.
class QueuedSamples : public IStrokeSamples {
public:
    void Press(const DocEvent&) override { ++presses; }
    void BeginBatch(const DocEvent&) override {}
    // Hands samples out in the order queued. On an empty queue it returns false and leaves s
    // untouched.
    bool Next(const DocEvent&, Zantiq::Orvella::Utility::BrushSavePnt& s) override {
        if (queue.empty()) return false;
        s = queue.front();
        queue.pop_front();
        return true;
    }
    // True before anything is queued as well as after the last sample is taken, so a test queues
    // its samples before the tool asks.
    bool Done() override { return queue.empty(); }
    void Release() override { ++releases; }
    std::deque<Zantiq::Orvella::Utility::BrushSavePnt> queue;
    int presses = 0;
    int releases = 0;
};

using RecordingAlerts = orvella_test::RecordingAlertPresenter;

// A layer that the test can lock, hide behind a mask or make a group.
class TestLayer : public IPaintingLayer {
public:
    // The flag can only add a lock: with it false, the base class's own answer still counts.
    bool LayerLocked() override { return locked || IPaintingLayer::LayerLocked(); }
    int LayerKind() override { return kind; }
    int MaskKind() override { return maskKind; }
    bool MaskVisible() override { return maskVisible; }
    // Counts the request before answering, so refused requests are counted too.
    bool PrepareWatercolourLayer() override {
        ++prepared;
        return preparable;
    }
    bool locked = false;
    int kind = 0;
    int maskKind = -1;
    bool maskVisible = true;
    // Readying a layer for a wet brush: how often asked, and whether it can.
    int prepared = 0;
    bool preparable = true;
};

// What reaches the stroke driver, recorded on its way there.
struct DriverPoint {
    // 'F' for a point sent to draw_first_point, 'N' for one sent to draw_next_point.
    char kind;
    Zantiq::Orvella::Utility::BrushSavePnt p; // picture coordinates, as queued
};
// Lives at namespace scope because the sink's lambdas capture nothing and so cannot reach the
// fixture. It outlasts each test, hence the clear in SetUp.
inline std::vector<DriverPoint> g_driver;

class ToolTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        InstallFlippers();
        // Must come before the engine context is filled in, which carries this file's number to
        // BEInit.
        ASSERT_EQ(OpenResourceFileAtPath(orvella_test::resource_path("BrushEngine.rsrc").c_str(), fsRdPerm, &rsrc), noErr);
        Zantiq::Orvella::Brush::EngineContext context;
        fill_stroke_host(context);
        context.main_rsrcid = rsrc;
        BEInit(Zantiq::Orvella::Brush::ActiveBrushOwner::get(), context);
        ASSERT_TRUE(BrushEngine_brush_init(*Zantiq::Orvella::RIP::RIP_instance(),
                                           Zantiq::Orvella::Brush::ActiveBrushOwner::get()));
        // The display callback does nothing and the second returns 1000 on each call, so neither
        // varies from run to run.
        orvella_test::SetStrokeDisplay({[](Zantiq::Orvella::Picture::canvas*, const Rect&) {}, [] { return uint32_t(1000); }, nullptr});
        g_driver.clear();
        // Each point is copied before it is forwarded, so the record keeps what arrived even if
        // the driver changes the point through its pointer.
        DrawPointProcessor::SetSink(DrawPointSink{[](Zantiq::Orvella::Utility::BrushSavePnt* p) {
                                                      g_driver.push_back({'F', *p});
                                                      return draw_first_point(p);
                                                  },
                                                  [](Zantiq::Orvella::Utility::BrushSavePnt* p) {
                                                      g_driver.push_back({'N', *p});
                                                      draw_next_point(p);
                                                  }});
        DrawPointProcessor::Instance().Clear();
        StrokeSamples::set(&samples);
        PaintingLayer::set(&layer);
        Zantiq::Orvella::Document::DocumentTool::set(&g_Tool());
        stroke_tracking_settings() = StrokeTrackingSettings{};
        // Selected last, once the sample source, the layer and the default tracking settings are
        // in place.
        ASSERT_TRUE(set_tool(kBrushToolNumber));
    }
    void TearDown() override {
        // A test may stop in mid-stroke, so the brush tool is made current first and then its busy
        // flag and the shared tracking flags are cleared for the next test.
        g_Tool().SetNewTool(kBrushToolNumber);
        g_Tool().GetCurrentTool()->busy = false;
        g_Tool().tracking = false;
        g_Tool().replacing = false;
        brush_tracking = false;
        CDropperTool::droppering = false;
        // The slots hold addresses of fixture members, so they are emptied before the fixture is
        // destroyed.
        Zantiq::Orvella::Document::DocumentTool::set(nullptr);
        PaintingLayer::set(nullptr);
        StrokeSamples::set(nullptr);
        DrawPointProcessor::Instance().Clear();
        DrawPointProcessor::SetSink({});
        BrushSubstitution::finalize();
        clear_drawing_buffer();
        // Null when the test never called NewDocument.
        if (doc) {
            doc->dispose_undo_redo();
            Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        }
        Zantiq::Orvella::Picture::clone_source = nullptr;
        Zantiq::Orvella::Brush::dispose_brush(engine().pens);
        Zantiq::Orvella::Brush::deallocate_brush_buffers(engine());
        BrushEngine_brush_terminate(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine(), Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush());
        orvella_test::ResetEngineAndBrush();
        Zantiq::Orvella::Brush::clear_engine_hosts();
        orvella_test::SetStrokeDisplay({});
        // Closed only after the engine that was given this file has been terminated and reset.
        CloseResFile(rsrc);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        DocumentTest::TearDown();
    }

    // A white document of side x side in a window of the same size, made
    // current, and a round brush painting kPaint.
    void NewDocument(int side, float radius = 4.0f) {
        // A failed ASSERT here returns from NewDocument alone; the calling test goes on unless it
        // checks for a fatal failure.
        doc = MakeCanvas(side, side, kBlank);
        ASSERT_NE(doc, nullptr);
        window = OpenWindow(*doc, side, side);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(doc);
        active_brush().bdef.profile = 2;
        active_brush().bdef.radius = radius;
        active_brush().bdef.advance = 0.25f;
        active_brush().bdef.min_advance = 1.0f;
        active_brush().bdef.pen_type = 2;
        set_brush_state_cur_color(Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush(), kPaint);
        set_pen_type(Zantiq::Orvella::Brush::ActiveBrushOwner::get());
        // Built last, after the brush fields, colour and pen type above are set.
        ASSERT_EQ(build_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine(),
                              Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush(), nullptr,
                              nullptr),
                  Zantiq::Orvella::Brush::kBuildDone);
    }

    // Takes window coordinates, horizontal first, and needs the window NewDocument opens.
    DocEvent Event(int h, int v, uint32_t modifiers = 0) const {
        return DocEvent(window, DocPoint{h, v}, true, modifiers);
    }
    static Zantiq::Orvella::Utility::BrushSavePnt
    Sample(double h, double v, int32_t pressure = 0x10000, int32_t time = 0) {
        Zantiq::Orvella::Utility::BrushSavePnt s;
        // Converts to 16.16 fixed point: 10.5 becomes 688128. Magnitudes of 32768 or more do not
        // fit.
        s.x = int32_t(h * 65536.0);
        s.y = int32_t(v * 65536.0);
        s.pressure = pressure;
        s.time = time;
        return s;
    }
    // Window 16.16 to picture 16.16 through the window's edit area.
    void ToPicture(int32_t& x, int32_t& y) const {
        int in[2] = {x, y}, out[2];
        window->GetEditArea()->window_fixed_to_picture_fixed(in, out);
        x = out[0];
        y = out[1];
    }
    Point PicturePixel(int h, int v) const {
        // Point stores the vertical value first, the reverse of this method's arguments and of
        // DocPoint.
        Point in{int16_t(v), int16_t(h)}, out{};
        window->GetEditArea()->window_point_to_picture_point(&in, &out);
        return out;
    }
    uint32_t Pixel(int x, int y) const {
        unsigned int v = 0;
        // The store takes the row before the column. A failed read is reported without stopping
        // the test.
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    int UndoEntries() const { return countqueue(doc->get_undo_stack()); }
    int PaintedPixels() const {
        // Counts pixels that differ from kBlank in any byte, so painting opaque white over white
        // adds nothing.
        int n = 0;
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x) n += Pixel(x, y) != kBlank;
        return n;
    }

    Zantiq::Orvella::Picture::canvas* doc = nullptr;
    doc_test::TestWindow* window = nullptr;
    QueuedSamples samples;
    TestLayer layer;
    RecordingAlerts alerts;
    short rsrc = 0;
};

// A tool test with the script vocabulary, the tools' script commands and a
// player: recorded tool actions can be written as text and replayed.
class ScriptPlaybackHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    // Playback acts on the current main canvas, which NewDocument sets.
    Zantiq::Orvella::Picture::canvas* ActiveDocument() override { return Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(); }
};

class ScriptedToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        reset_session_channels();
        // The tables must exist before the tools' handlers are attached.
        ASSERT_TRUE(initialize_scripts());
        attach_tool_script_handlers();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&player);
        // Saved before it is overwritten, so TearDown can put it back.
        savedVersion = GetScriptVersionNumber();
        SetScriptVersionNumber(20); // the reader takes versions up to the program's own
    }
    // Stops playbacks until none is left while the player is still installed, then undoes SetUp,
    // ending with the base fixture.
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        SetScriptVersionNumber(savedVersion);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        kill_all_sessions();
        terminate_script_tables();
        ToolTest::TearDown();
    }
    // Returns false without playing anything when the text cannot be turned into a session.
    bool Play(const std::string& text) {
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(text, &ok);
        return ok && playback_session(bytes.data(), bytes.size(), "s", false);
    }
    // As a member it is constructed before SetUp runs and lasts until after TearDown.
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    ScriptPlaybackHost player;
    int savedVersion = 0;
};

} // namespace tools_test
