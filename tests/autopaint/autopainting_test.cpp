// The auto-painting engine: a run through the auto playback with a host that
// keeps every generated stroke, the generator's transform and spread, the
// stroke count, pacing and cancelling, what a run puts back afterwards,
// source copy as one undo step, the strokes list and the settings swap.
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../layerops/layer_script_fixture.h"
#include "autopaint/ap_document_settings.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_default.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "resources/event_clock.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "support/current_brush.h"
#include "utility/queues.h"
#include "utility/random.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace autopainting_test {

namespace AP = Zantiq::Orvella::AutoPaint;
namespace Script = Zantiq::Orvella::Script;
using Points = std::vector<Utility::BrushSavePnt>;

Utility::BrushSavePnt Point(double x, double y, int32_t pressure) {
    Utility::BrushSavePnt p;
    p.x = int32_t(x * 65536);
    p.y = int32_t(y * 65536);
    p.pressure = pressure;
    return p;
}

// One saved stroke, "Dash", of three points.
struct OneSavedStroke : AP::ISavedStrokes {
    Points dash{Point(1, 0, 0x8000), Point(0, 1, 0xC000), Point(2, 2, 0x10000)};
    std::vector<std::wstring> deleted;
    void get_strokes(std::vector<std::wstring>& names) override { names = {L"Dash", L"Loop"}; }
    bool set_stroke(const std::wstring& name, Utility::BrushSavePnt* points, int capacity,
                    int16_t& count) override {
        if (name != L"Dash" || capacity < 3) return false;
        std::copy(dash.begin(), dash.end(), points);
        count = 3;
        return true;
    }
    void delete_stroke_resource(const std::wstring& name) override { deleted.push_back(name); }
};

// The auto playback's view of the program: the main canvas, an undo entry
// that always opens, and strokes that are kept rather than painted. Its
// auto-painting questions go to the engine, as the program's host does.
struct KeepingHost : Script::IAutoPlaybackHost {
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
    Rect SelectionRect() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return Rect{0, 0, c->height, c->width};
    }
    bool OpenUndo(target, const Rect&) override { return true; }
    bool PlayStroke(Fixed, Fixed, short mode) override {
        modes.push_back(mode);
        const recorded_stroke_state& s = recorded_stroke();
        strokes.emplace_back(s.stroke_array, s.stroke_array + s.nstroke);
        radii.push_back(active_brush().bdef.radius);
        playing.push_back(AP::AutopaintingPlaying().getValue());
        if (int(strokes.size()) == cancelAt) AP::AutoPainting::instance()->cancel();
        if (int(strokes.size()) == failAt) throw std::bad_alloc();
        return true;
    }
    bool AutoPaintingApplying() override { return AP::AutoPainting::instance()->autoPlayback(); }
    float NumberOfRandomStrokes() override { return AP::AutoPainting::NumberOfRandomStrokes(); }
    void GenerateNextStroke() override { AP::AutoPainting::instance()->generateNextStroke(); }
    bool YieldToSpeedSettings() override { return AP::AutoPainting::instance()->YieldToSpeedSettings(); }
    bool TestCancel() override { return AP::AutoPainting::instance()->test_cancel(); }

    std::vector<Points> strokes;
    std::vector<short> modes;
    std::vector<float> radii;
    std::vector<bool> playing;
    int cancelAt = -1;
    int failAt = -1; // the stroke whose painting runs out of memory
};

// A clock that moves one tick at every reading.
struct StepClock : IEventClock {
    UInt32 now = 1000;
    int reads = 0;
    UInt32 ticks() override {
        ++reads;
        return now++;
    }
};

class AutoPaintingTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        AP::AttachAutoPaintingEngine();
        doc = Shown(30, 40);
        Script::AutoPlaybackHostSlot::set(&host);
        AP::SavedStrokes::set(&saved);
        AP::AutoPainting::instance()->redo_stroke_menu();
        AP::AutopaintingStrokes().setSelectedIndex(0);
        AP::AutoPaintingSettings& s = engine()->settings();
        s = AP::AutoPaintingSettings{};
        s.randomStrokes = false;
        s.pressure = 0x10000;
        s.length = 0x10000;
        s.speed = 0x10000;
        s.numberOfStrokes = 0x10000; // 60 strokes over 30 x 40 pixels
        active_brush().bdef.radius = 8.0f;
        recorded = recorded_stroke();
        Picture::clone_source = nullptr;
        Utility::seed = 4242;
        Utility::random_going = true;
    }
    void TearDown() override {
        recorded_stroke() = recorded;
        Picture::clone_source = nullptr;
        AP::SavedStrokes::set(nullptr);
        Script::AutoPlaybackHostSlot::set(nullptr);
        AP::DetachAutoPaintingEngine();
        LayerTokens::TearDown();
    }
    static AP::AutoPainting* engine() { return AP::AutoPainting::instance(); }
    // A recorded stroke of two points, and random strokes at a share of the
    // size (half unless told).
    void RandomRunOverATwoPointStroke(int32_t brushSize = 0x8000) {
        recorded_stroke_state& r = recorded_stroke();
        r.nstroke = 2;
        r.stroke_array[0] = Point(5, 5, 0x1000);
        r.stroke_array[1] = Point(6, 5, 0x2000);
        AP::AutoPaintingSettings& s = engine()->settings();
        s.randomStrokes = true;
        s.brushSize = brushSize;
    }
    // After such a run, however it ended: the strokes painted at half the
    // size, and the brush's size and dab, the recorded stroke and the
    // template as before it.
    void ExpectTheBrushAndTheRecordedStrokeBack() {
        EXPECT_EQ(host.radii[0], 4.0f);
        EXPECT_EQ(active_brush().bdef.radius, 8.0f);
        EXPECT_EQ(active_brush().built_bdef.radius, 8.0f) << "the dab is built at the size put back";
        EXPECT_EQ(recorded_stroke().nstroke, 2);
        EXPECT_EQ(recorded_stroke().stroke_array[1].x, 6 * 65536);
        EXPECT_EQ(engine()->templateStroke(), nullptr);
        EXPECT_FALSE(recorded_stroke().stroke_playback);
    }
    // The strokes a run paints: until the count reaches the wanted number
    // (about 60 here; a float just above 60 makes 61).
    static size_t Wanted() { return size_t(std::ceil(AP::AutoPainting::NumberOfRandomStrokes())); }

    Picture::canvas* doc = nullptr;
    KeepingHost host;
    OneSavedStroke saved;
    recorded_stroke_state recorded;
};

TEST_F(AutoPaintingTest, WithoutRandomnessEveryStrokeIsTheSavedShapeScaledRotatedAndPressedAsSet) {
    AP::AutoPaintingSettings& s = engine()->settings();
    s.length = 0x20000;                            // twice as long
    s.rotation = int32_t(std::lround(M_PI / 2 * 65536)); // a quarter turn
    s.pressure = 0x18000;                          // one and a half times the pressure
    const int undo = countqueue(&doc->undo_queue);
    engine()->play();

    ASSERT_EQ(host.strokes.size(), Wanted()) << "full density paints 50000 strokes per million pixels";
    const double c = 2 * std::cos(double(s.rotation) / 65536), sn = 2 * std::sin(double(s.rotation) / 65536);
    for (const Points& stroke : host.strokes) {
        ASSERT_EQ(stroke.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const double x = saved.dash[i].x, y = saved.dash[i].y;
            EXPECT_NEAR(stroke[i].x, c * x + sn * y, 2.0);
            EXPECT_NEAR(stroke[i].y, -sn * x + c * y, 2.0);
        }
        EXPECT_EQ(stroke[0].pressure, 0xC000);
        EXPECT_EQ(stroke[1].pressure, 0x10000) << "a pressure pushed past full is stored as full";
        EXPECT_EQ(stroke[2].pressure, 0x10000);
    }
    for (short mode : host.modes) EXPECT_EQ(mode, 3);
    EXPECT_EQ(countqueue(&doc->undo_queue), undo + 1) << "the whole run is one undo step";
}

TEST_F(AutoPaintingTest, FullRandomnessSpreadsEachValueBelowTwiceItsSetting) {
    AP::AutoPaintingSettings& s = engine()->settings();
    s.randomness = 0x10000;
    s.randomPressure = s.randomLength = s.randomRotation = true;
    s.pressure = 0x4000;
    s.length = 0x10000;
    s.rotation = 0x8000;
    engine()->play();
    ASSERT_EQ(host.strokes.size(), Wanted());
    double smallest = 1e9, largest = 0;
    for (const Points& stroke : host.strokes) {
        // The third point lies at (2, 2): its distance is the length factor times 2.83.
        const double scale = std::hypot(double(stroke[2].x), double(stroke[2].y)) / std::hypot(2.0 * 65536, 2.0 * 65536);
        EXPECT_LT(scale, 2.0 + 1e-4);
        smallest = std::min(smallest, scale);
        largest = std::max(largest, scale);
        EXPECT_LT(stroke[2].pressure, 2 * 0x4000) << "pressure below twice its setting";
    }
    EXPECT_LT(smallest, 0.5);
    EXPECT_GT(largest, 1.5) << "the lengths spread over the whole range";
}

TEST_F(AutoPaintingTest, TheSameSeedGivesTheSameStrokes) {
    AP::AutoPaintingSettings& s = engine()->settings();
    s.randomness = 0x8000;
    s.randomPressure = s.randomLength = s.randomRotation = true;
    s.pressure = s.rotation = 0x8000;
    engine()->play();
    const std::vector<Points> first = host.strokes;
    host.strokes.clear();
    Utility::seed = 4242;
    engine()->play();
    ASSERT_EQ(host.strokes.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = 0; j < first[i].size(); ++j) {
            EXPECT_EQ(host.strokes[i][j].x, first[i][j].x);
            EXPECT_EQ(host.strokes[i][j].y, first[i][j].y);
            EXPECT_EQ(host.strokes[i][j].pressure, first[i][j].pressure);
        }
}

TEST_F(AutoPaintingTest, ARunPutsBackTheRecordedStrokeTheRadiusAndTheStoppedState) {
    RandomRunOverATwoPointStroke(0x1000); // a sixteenth: 8 pixels would be 0.5, held at 1
    recorded_stroke_state& r = recorded_stroke();
    engine()->play();
    ASSERT_FALSE(host.radii.empty());
    for (float radius : host.radii) EXPECT_EQ(radius, 1.0f) << "a random stroke's radius is at least 1";
    for (bool playing : host.playing) EXPECT_TRUE(playing);
    EXPECT_EQ(active_brush().bdef.radius, 8.0f);
    EXPECT_EQ(r.nstroke, 2);
    EXPECT_EQ(r.stroke_array[1].x, 6 * 65536);
    EXPECT_EQ(engine()->templateStroke(), nullptr);
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
    EXPECT_TRUE(AP::AutopaintingEnabled().getValue());
    EXPECT_FALSE(AP::AutoPainting::isAutopaintingOrUnderpaintingPlaying());
}

// A run left by an exception (a stroke that runs out of memory) puts back
// what it changed all the same: the brush's size and dab, the recorded
// stroke and the template.
TEST_F(AutoPaintingTest, ARunLeftByAFailingStrokePutsBackTheBrushAndTheRecordedStroke) {
    RandomRunOverATwoPointStroke();
    host.failAt = 3;
    EXPECT_THROW(engine()->play(), std::bad_alloc);
    ASSERT_EQ(host.radii.size(), 3u);
    ExpectTheBrushAndTheRecordedStrokeBack();
}

TEST_F(AutoPaintingTest, WithoutASavedStrokeARunPaintsTheRecordedOneElseItsOwn) {
    AP::AutopaintingStrokes().setSelectedIndex(1); // "Loop" is listed but holds no points
    recorded_stroke_state& r = recorded_stroke();
    r.nstroke = 2;
    r.stroke_array[0] = Point(-1, 0, 0x10000);
    r.stroke_array[1] = Point(1, 0, 0x10000);
    engine()->play();
    ASSERT_FALSE(host.strokes.empty());
    EXPECT_EQ(host.strokes[0].size(), 2u);
    EXPECT_EQ(host.strokes[0][1].x, 65536);

    host.strokes.clear();
    r.nstroke = 0;
    engine()->play();
    ASSERT_FALSE(host.strokes.empty());
    const Points& own = host.strokes[0];
    ASSERT_GT(own.size(), 2u);
    EXPECT_NE(own.front().x, own.back().x) << "never a stroke of points left at the origin";
}

TEST_F(AutoPaintingTest, ACancelStopsTheRunAtTheNextTestAndItStillEndsAsOneStep) {
    host.cancelAt = 3;
    const int undo = countqueue(&doc->undo_queue);
    engine()->play();
    EXPECT_EQ(host.strokes.size(), 3u);
    EXPECT_EQ(countqueue(&doc->undo_queue), undo + 1);
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
}

// A run the user stops part-way puts back what it changed as a finished one
// does: the brush's size and dab, the recorded stroke and the template.
TEST_F(AutoPaintingTest, ACancelledRunPutsBackTheBrushAndTheRecordedStroke) {
    RandomRunOverATwoPointStroke();
    host.cancelAt = 2;
    engine()->play();
    ASSERT_EQ(host.radii.size(), 2u);
    ExpectTheBrushAndTheRecordedStrokeBack();
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
}

TEST_F(AutoPaintingTest, WithoutADocumentARunDoesNothing) {
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    engine()->play();
    EXPECT_TRUE(host.strokes.empty());
    EXPECT_FALSE(AP::AutopaintingEnabled().getValue());
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
    Picture::canvas::SetCanvasMainBuffer(doc);
}

TEST_F(AutoPaintingTest, SourceCopyCopiesTheCloneSourceAsOneUndoStepAndPaintsNoStroke) {
    Picture::canvas* source = Document(20, 50);
    std::vector<uint32_t> row(50, 0x00336699u);
    for (int y = 0; y < 20; ++y) ASSERT_TRUE(tile_store::put_row(source->pixel_db.get(), y, 0, 50, row.data()));
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::clone_source = source;
    engine()->settings().sourceCopy = true;
    const int undo = countqueue(&doc->undo_queue);
    engine()->play();
    EXPECT_TRUE(host.strokes.empty());
    EXPECT_EQ(countqueue(&doc->undo_queue), undo + 1);
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue()) << "the copy ends the run";
    std::vector<uint32_t> got(40);
    ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), 19, 0, 40, got.data()));
    EXPECT_EQ(got[39] & 0xFFFFFF, 0x336699u) << "copied where both pictures reach";
    ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), 20, 0, 40, got.data()));
    EXPECT_NE(got[0] & 0xFFFFFF, 0x336699u) << "nothing below the source";
}

TEST_F(AutoPaintingTest, TheStrokeCountFollowsTheDensityAndTheCloneSourceSize) {
    Picture::canvas* source = Document(1000, 1000);
    Picture::canvas::SetCanvasMainBuffer(doc);
    struct Case {
        int32_t density;
        bool withSource;
        float strokes;
    } cases[] = {
        {0x10000, true, 50000.f}, {0x30000, true, 50000.f}, {0, true, 500.f}, {-5, true, 500.f},
        {0x8000, true, 25000.f},  {0x10000, false, 60.f},   // the document's 30 x 40 pixels
    };
    for (const Case& c : cases) {
        Picture::clone_source = c.withSource ? source : nullptr;
        engine()->settings().numberOfStrokes = c.density;
        EXPECT_FLOAT_EQ(AP::AutoPainting::NumberOfRandomStrokes(), c.strokes) << c.density;
    }
    Picture::clone_source = nullptr;
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_EQ(AP::AutoPainting::NumberOfRandomStrokes(), 0.f) << "no document, no clone source";
    Picture::canvas::SetCanvasMainBuffer(doc);
}

TEST_F(AutoPaintingTest, PacingWaitsHalfASecondAtSpeedZeroNothingAtFullSpeedAndStopsOnCancel) {
    StepClock clock;
    orvella_test::ScopedSlot<EventClock> useClock(&clock);
    struct Case {
        int32_t speed;
        UInt32 start;
        int reads; // readings of the clock
        bool cancel;
        bool answer;
    } cases[] = {
        {0x10000, 1000, 0, false, true},         // no pause
        {0, 1000, 1 + 30, false, true},          // 30 ticks
        {0x8000, 1000, 1 + 15, false, true},     // a quarter of a second
        {0, 0xFFFFFFF0u, 1, false, true},        // a deadline near the clock's wrap: no pause
        {0, 1000, 1 + 1, true, false},           // cancelled at the first test
    };
    for (const Case& c : cases) {
        clock.now = c.start;
        clock.reads = 0;
        engine()->settings().speed = c.speed;
        if (c.cancel) engine()->cancel();
        EXPECT_EQ(engine()->YieldToSpeedSettings(), c.answer) << c.speed;
        EXPECT_EQ(clock.reads, c.reads) << c.speed;
        engine()->set_play_state(); // clears the cancel request
    }
}

TEST_F(AutoPaintingTest, TheStrokesListFollowsTheChosenNumberAndTheSettingsCarryTheName) {
    AP::AutoPainting* e = engine();
    e->set_stroke(0);
    EXPECT_EQ(e->strokeNumber(), 1);
    e->set_stroke(5);
    e->redo_stroke_menu();
    EXPECT_EQ(AP::AutopaintingStrokes().getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection)
        << "a number beyond the list selects nothing";
    e->set_stroke(1);
    e->redo_stroke_menu();
    EXPECT_EQ(AP::AutopaintingStrokes().getSelectedIndex(), 1u);
    const AP::AutoPaintingSettings s = e->GetSettings();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.strokeName + 1), s.strokeName[0]), "Loop");

    // Another document's settings choose their stroke by name; an unknown
    // name keeps the number.
    AP::AutoPaintingSettings other = s;
    std::memcpy(other.strokeName, "\x04" "Dash", 5);
    e->SetSettings(other);
    EXPECT_EQ(e->strokeNumber(), 1);
    EXPECT_EQ(AP::AutopaintingStrokes().getSelectedIndex(), 0u) << "the list shows the document's stroke";
    std::memcpy(other.strokeName, "\x05" "Spray", 6);
    e->SetSettings(other);
    EXPECT_EQ(e->strokeNumber(), 1);

    e->DeleteStroke();
    EXPECT_EQ(saved.deleted, std::vector<std::wstring>{L"Dash"});
    e->set_stroke(-1);
    e->DeleteStroke();
    EXPECT_EQ(saved.deleted.size(), 1u) << "no stroke chosen, nothing deleted";
}

TEST_F(AutoPaintingTest, ALongStrokeNameIsCutToTheSettingsField) {
    saved.dash.resize(3);
    struct LongName : OneSavedStroke {
        void get_strokes(std::vector<std::wstring>& names) override { names = {std::wstring(140, L'x')}; }
    } longName;
    AP::SavedStrokes::set(&longName);
    engine()->set_stroke(0);
    engine()->redo_stroke_menu();
    const AP::AutoPaintingSettings& s = engine()->GetSettings();
    EXPECT_EQ(s.strokeName[0], 100);
    EXPECT_EQ(s.strokeName[100], 'x');
    AP::SavedStrokes::set(&saved);
}

TEST_F(AutoPaintingTest, EachDocumentKeepsItsSettingsAcrossASwitch) {
    AP::AttachDocumentSettings();
    // No stroke chosen: the stroke name in force is empty, as in the records.
    AP::AutopaintingStrokes().setSelectedIndex(Zantiq::Orvella::DataBinding::NoSelection);
    Picture::canvas* a = Shown(20, 20);
    Picture::canvas* b = Shown(20, 20);
    ASSERT_TRUE(a->autopaint && b->autopaint);
    Zantiq::Orvella::Document::goto_buffer(a);
    // b, active until now, took what was in force then; give it a record of its own making.
    b->autopaint->settings = AP::AutoPaintingSettings{};
    b->autopaint->settings.randomness = 0x3000;
    b->autopaint->own = false;
    engine()->settings().randomness = 0x7000; // changed while a is active
    Zantiq::Orvella::Document::goto_buffer(b);
    EXPECT_EQ(a->autopaint->settings.randomness, 0x7000);
    EXPECT_TRUE(a->autopaint->own) << "a changed record is the document's own, saved with it";
    EXPECT_EQ(engine()->settings().randomness, 0x3000);
    EXPECT_FALSE(b->autopaint->own);
    Zantiq::Orvella::Document::goto_buffer(a);
    EXPECT_EQ(engine()->settings().randomness, 0x7000);
    EXPECT_FALSE(b->autopaint->own) << "an unchanged record stays the style's";
}

TEST(WaterColourBrush, DabStrokeAndMethodDecide) {
    struct Case {
        int dab, stroke, pen;
        bool watercolour;
    } cases[] = {{27, 0, 0, true}, {0, 0, 25, true}, {0, 3, 25, false}, {20, 0, 25, false},
                 {45, 0, 0, true}, {48, 0, 22, true}, {6, 0, 25, false}, {0, 0, 30, false}};
    for (const Case& c : cases) {
        BrushDef::BrushDefinition b;
        b.dab_type = c.dab;
        b.stroke_type = int16_t(c.stroke);
        b.pen_type = int16_t(c.pen);
        EXPECT_EQ(b.is_water_color_brush(), c.watercolour) << c.dab << " " << c.stroke << " " << c.pen;
    }
}

} // namespace autopainting_test
