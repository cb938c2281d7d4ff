// The crosshair that follows where a cloning stroke samples its source: the
// stroke driver hides it at the first point, moves it for every further
// point to the mapped source position, and hides it at the end; brushes that
// do not clone move it only for the rubber stamp. The edit area's overlay
// draws it only in its own area while it is shown.
#include "tools_fixture.h"

#include "document/ghost_fixture.h"

#include "brush/engine/clone_mapping.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "tools/cloner_tool.h"

#include "support/current_brush.h"
#include <algorithm>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tools_test {
namespace {

// Every marker call of the stroke driver, in order.
class MarkerProbe : public Brush::IEngineCloneHost {
public:
    void init_clone_marker() override { calls.push_back("init"); }
    void remove_clone_marker() override { calls.push_back("remove"); }
    void update_clone_marker(short h, short v, bool same) override {
        calls.push_back("update");
        updates.push_back({h, v, same});
    }
    bool rubber_stamp_current() override { return rubberStamp; }
    struct Update {
        short h, v;
        bool same;
    };
    std::vector<std::string> calls;
    std::vector<Update> updates;
    bool rubberStamp = false;
};

class SamplingMarker : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        saved = *engine().clone_control;
        Brush::EngineCloneHost::set(&probe);
        clone_markers() = CloneMarkers{};
        NewDocument(100, 5.0f);
        source = MakeCanvas(100, 100, 0x00336699u);
        Picture::clone_source = source;
    }
    void TearDown() override {
        clone_markers() = CloneMarkers{};
        *engine().clone_control = saved;
        Brush::refigure_clone_mapping(engine());
        Brush::EngineCloneHost::set(nullptr);
        ToolTest::TearDown();
    }
    void Brush(int16_t pen, uint8_t cloneSample, int32_t behaviour = 0) {
        active_brush().bdef.pen_type = pen;
        active_brush().bdef.clone_sample = cloneSample;
        active_brush().bdef.behavior_flags = behaviour;
        active_brush().bdef.opacity = 1.0f;
        set_pen_type(Brush::ActiveBrushOwner::get());
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
    }
    // A one-point clone reading 20 pixels left and up of the brush.
    void OffsetClone() {
        Brush::clone_control_state& cs = *engine().clone_control;
        cs = Brush::clone_control_state{};
        cs.clone_type = Brush::kCloneNormal;
        cs.clone_max = 1;
        cs.clone_cnt = 1;
        cs.clone_org_h[0] = cs.clone_org_v[0] = 10;
        cs.clone_dest_h[0] = cs.clone_dest_v[0] = 30;
        cs.clone_src[0] = cs.clone_src[1] = 10;
        cs.clone_dest[0] = cs.clone_dest[1] = 30;
        Brush::refigure_clone_mapping(engine());
    }
    // A drag along row 50 from x = 40 to 80 in steps of 10.
    void Drag() {
        samples.queue.push_back(Sample(40, 50));
        EDI__mouse_down_event(Event(40, 50));
        for (int x = 50; x <= 80; x += 10) {
            samples.queue.push_back(Sample(x, 50, 0x10000, x));
            EDI__null_event(Event(x, 50));
        }
        EDI__mouse_up_event(Event(80, 50));
    }
    MarkerProbe probe;
    Brush::clone_control_state saved;
    Picture::canvas* source = nullptr;
};

TEST_F(SamplingMarker, ACloningStrokeMovesTheMarkerToEachMappedSourcePosition) {
    Brush(11, 1); // clone opacity, colour from the clone source
    OffsetClone();
    Drag();
    ASSERT_GE(probe.calls.size(), 3u);
    EXPECT_EQ(probe.calls.front(), "init");
    EXPECT_EQ(probe.calls.back(), "remove");
    EXPECT_EQ(std::count(probe.calls.begin(), probe.calls.end(), "init"), 1);
    EXPECT_EQ(std::count(probe.calls.begin(), probe.calls.end(), "remove"), 1);
    std::vector<Utility::BrushSavePnt> further;
    for (const DriverPoint& d : g_driver)
        if (d.kind == 'N') further.push_back(d.p);
    ASSERT_FALSE(further.empty());
    ASSERT_EQ(probe.updates.size(), further.size()) << "one for every point after the first";
    for (size_t i = 0; i < further.size(); ++i) {
        EXPECT_EQ(probe.updates[i].h, ((further[i].x + 0x8000) >> 16) - 20) << i;
        EXPECT_EQ(probe.updates[i].v, ((further[i].y + 0x8000) >> 16) - 20) << i;
        EXPECT_FALSE(probe.updates[i].same) << i;
    }
    // Without an offset the source is sampled under the brush.
    probe = MarkerProbe{};
    *engine().clone_control = Brush::clone_control_state{};
    Brush::refigure_clone_mapping(engine());
    Drag();
    ASSERT_FALSE(probe.updates.empty());
    EXPECT_TRUE(probe.updates.back().same);
}

// Which brushes move the marker: a cloning method (clone opacity) with or
// without clone colour; a colour brush only with the rubber stamp current;
// a cloning method that asks for no marker (behaviour flag 0x10) never.
TEST_F(SamplingMarker, OnlyCloningBrushesAndTheRubberStampMoveIt) {
    const struct {
        const char* brush;
        int16_t pen;
        uint8_t cloneSample;
        int32_t behaviour;
        bool rubberStamp;
        bool moves;
    } cases[] = {
        {"clone opacity", 11, 0, 0, false, true},
        {"colour brush", 2, 0, 0, false, false},
        {"colour brush with the rubber stamp", 2, 0, 0, true, true},
        {"colour brush taking clone colour", 2, 1, 0, false, true},
        {"clone opacity without a marker", 11, 1, 0x10, true, false},
    };
    for (const auto& c : cases) {
        probe = MarkerProbe{};
        probe.rubberStamp = c.rubberStamp;
        Brush(c.pen, c.cloneSample, c.behaviour);
        Drag();
        EXPECT_EQ(!probe.updates.empty(), c.moves) << c.brush;
        EXPECT_EQ(probe.calls.front(), "init") << c.brush;
        EXPECT_EQ(probe.calls.back(), "remove") << c.brush;
    }
}

// The clone-source panel with image cloning on.
class ImageCloningOn : public Picture::ICloneSourcePanel {
public:
    bool isImageCloningOn() override { return true; }
};

// Image cloning shown in the clone reference document: the marker gets the
// embedded image's own pixels (it lies centred in the document), never
// "under the brush". Without the reference open it gets the document's.
TEST_F(SamplingMarker, TheReferenceDocumentGetsTheEmbeddedImagesOwnPixels) {
    ImageCloningOn panel;
    Picture::CloneSourcePanel::set(&panel);
    auto* image = new Picture::CloneSourceImage(doc, 60, 40, TKvoStringUTF8("image"));
    doc->clone_images.push_back(image);
    doc->clone_prefs.current_name = image->name;
    Picture::clone_source = doc->clone_picture;
    *engine().clone_control = Brush::clone_control_state{};
    Brush::refigure_clone_mapping(engine());
    Brush(11, 1);
    Drag();
    ASSERT_FALSE(probe.updates.empty());
    const MarkerProbe::Update document = probe.updates.back();
    EXPECT_TRUE(document.same) << "no reference: the document's own pixels";

    probe = MarkerProbe{};
    doc->clone_reference = MakeCanvas(40, 60);
    Drag();
    doc->clone_reference = nullptr;
    Picture::CloneSourcePanel::set(nullptr);
    ASSERT_FALSE(probe.updates.empty());
    EXPECT_EQ(probe.updates.back().h, document.h - 30);
    EXPECT_EQ(probe.updates.back().v, document.v - 20);
    EXPECT_FALSE(probe.updates.back().same);
}

TEST_F(SamplingMarker, TheOverlayDrawsTheCrosshairOnlyInItsAreaWhileShown) {
    EditArea* area = window->GetEditArea();
    CloneMarkers& m = clone_markers();
    MoveCloneMarker(area, Point{30, 40}, Point{30, 40});
    ASSERT_FALSE(window->area()->overlays.empty()) << "the new place is redrawn";
    ghost_test::RecordingContext hidden;
    draw_clone_sampling_marker(hidden, *area);
    EXPECT_TRUE(hidden.lines.empty()) << "not shown yet";
    m.markerOnScreen = true;
    ghost_test::RecordingContext shown;
    draw_clone_sampling_marker(shown, *area);
    ASSERT_FALSE(shown.lines.empty());
    for (const auto& line : shown.lines) {
        // Each stroke of the cross passes through the marker's point.
        EXPECT_TRUE((line.y1 == 30 && line.y2 == 30 && line.x1 < 40 && line.x2 > 40) ||
                    (line.x1 == 40 && line.x2 == 40 && line.y1 < 30 && line.y2 > 30));
    }
    doc_test::TestWindow* other = OpenWindow(*MakeCanvas(20, 20), 20, 20);
    ghost_test::RecordingContext elsewhere;
    draw_clone_sampling_marker(elsewhere, *other->GetEditArea());
    EXPECT_TRUE(elsewhere.lines.empty()) << "another window shows no marker";
}

} // namespace
} // namespace tools_test
